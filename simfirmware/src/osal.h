#ifndef KORDASIM_OSAL_H
#define KORDASIM_OSAL_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* Small real-time-kernel layer on POSIX threads. */

typedef struct osThreadAttr_t
{
    const char *name;
    uint32_t attr_bits;
    void *cb_mem;
    uint32_t cb_size;
    void *stack_mem;
    uint32_t stack_size;
    int32_t priority;
    uint32_t reserved[2];
} osThreadAttr_t;

typedef struct osThreadCb osThreadCb;
typedef osThreadCb *osThreadId_t;

/* Size a caller must supply as control-block memory (at least). */
#define OS_THREAD_CB_SIZE 64u
#define OS_MUTEX_CB_SIZE 64u

typedef void (*osThreadFunc_t)(void *argument);

osThreadId_t osThreadNew(osThreadFunc_t func, void *argument, const osThreadAttr_t *attr);
osThreadId_t osThreadGetId(void);
void osThreadExit(void);
/* Waits for the thread's end; frees its block when the layer allocated it. */
int osThreadJoin(osThreadId_t thread);
/* The thread's registry number (1-based), 0 when not registered. */
int osThreadNumber(void);

typedef struct osMutexAttr_t
{
    const char *name;
    uint32_t attr_bits;
    void *cb_mem;
    uint32_t cb_size;
} osMutexAttr_t;

typedef struct osMutexCb osMutexCb;
typedef osMutexCb *osMutexId_t;

/* Mutexes are always recursive. */
osMutexId_t osMutexNew(const osMutexAttr_t *attr);
int osMutexAcquire(osMutexId_t mutex);
int osMutexRelease(osMutexId_t mutex);
void osMutexDelete(osMutexId_t mutex);

/* Counting semaphore. */
typedef struct osSemaphoreCb osSemaphoreCb;
typedef osSemaphoreCb *osSemaphoreId_t;
osSemaphoreId_t osSemaphoreNew(const char *name, uint32_t initial);
/* timeoutMs 0xFFFFFFFF waits for ever; result 0 when taken. */
int osSemaphoreAcquire(osSemaphoreId_t sem, uint32_t timeoutMs);
int osSemaphoreRelease(osSemaphoreId_t sem);

/* Tick boundaries (1 ms grid) of CLOCK_MONOTONIC; callers use the low 32 bits wrap-safe. */
uint64_t GetTick(void);
/* Sleeps until the ms-th next tick boundary (0: returns at once). */
void osDelay(uint32_t ms);

/* Software timers, run on the "softTimer" thread. */
#define SOFT_TIMER_ARMED 0x01u
#define SOFT_TIMER_PERIODIC 0x02u
#define SOFT_TIMER_MAX_INTERVAL 0x7FFFFFFEu

typedef void (*osTimerFunc_t)(uintptr_t argument);

typedef struct SoftTimer
{
    struct SoftTimer *next;
    struct SoftTimer *prev;
    uint8_t state;
    uint32_t interval;
    uint32_t expiry;
    osTimerFunc_t callback;
    uintptr_t argument;
    uint32_t flags; /* 16 = allocated by the layer */
    char name[16];
} SoftTimer;

/* Prepares caller-owned timer memory. */
void osTimerInit(SoftTimer *timer, const char *name, osTimerFunc_t callback, uintptr_t argument,
                 uint32_t intervalMs, bool periodic);
/* Allocates a timer owned by the layer (freed by osTimerRelease). */
SoftTimer *osTimerNew(const char *name, osTimerFunc_t callback, uintptr_t argument, uint32_t intervalMs,
                      bool periodic);
void osTimerSetInterval(SoftTimer *timer, uint32_t intervalMs);
int osTimerStart(SoftTimer *timer);
/* Unlinks and disarms; frees the timer when the layer allocated it. */
void osTimerRelease(SoftTimer *timer);
bool osTimerIsArmed(const SoftTimer *timer);

/* Empties the timer list and starts the "softTimer" thread; 0 on success. */
int SoftTimerServiceStart(void);

#endif
