#include "hmi.h"

#include "host.h"
#include "osal.h"

#include <stddef.h>

static volatile uint32_t s_events;
static osSemaphoreId_t volatile s_wake; /* "dsEt" */
static volatile uint32_t s_requestedPage;

void HmiSetEvent(uint32_t flags)
{
    __atomic_fetch_or(&s_events, flags, __ATOMIC_SEQ_CST);
    osSemaphoreId_t sem = s_wake;
    if (sem != NULL)
        osSemaphoreRelease(sem);
}

uint32_t HmiTakeEvents(void)
{
    return __atomic_exchange_n(&s_events, 0, __ATOMIC_SEQ_CST);
}

int HmiRequestPage(uint32_t page)
{
    s_requestedPage = page;
    return 0;
}

void HmiShowPage(uint32_t pageId)
{
    (void)pageId;
}

void HmiTask(void *argument)
{
    (void)argument;
    /* The menu pages are not drawn yet: the task only keeps its semaphore and
       event word alive so that the other tasks can signal it. */
    s_wake = osSemaphoreNew("dsEt", 0);
    HmiTakeEvents();
    while (!HostStopRequested()) {
        osSemaphoreAcquire(s_wake, 100);
        HmiTakeEvents();
    }
}
