/*
 * Maps threads, recursive mutexes, counting semaphores, a millisecond tick and software timers
 * onto POSIX threads. Threads are entered in a fixed registry, through which a running thread
 * finds its own control block and number. Timers wait in a list sorted by expiry; one thread
 * sleeps until the head is due, runs its callback without the lock and re-arms it if periodic.
 * Arming, releasing and firing share s_timerLock. SoftTimerServiceStart must come before the first
 * osTimerStart, because it empties the list.
 */
#define _GNU_SOURCE
#include "osal.h"

#include "host.h"

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Marks memory that this layer allocated and must free itself. Thread blocks, mutex blocks and
   SoftTimer.flags use the same bit; caller-owned memory leaves it clear. */
#define CB_ALLOCATED 16u
#define REGISTRY_SIZE 30

struct osThreadCb
{
    uint32_t flags;
    pthread_t handle;
    uint32_t reserved;
};

struct osMutexCb
{
    uint32_t flags;
    pthread_mutex_t mutex;
};

struct osSemaphoreCb
{
    pthread_mutex_t lock;
    pthread_cond_t cond;
    uint32_t count;
};

typedef struct ThreadStart
{
    osThreadFunc_t func;
    void *argument;
} ThreadStart;

/* Entries are appended under s_registryLock and keep their place, so index + 1 serves as a lasting
   thread number. */
static struct
{
    osThreadCb *cb;
    pthread_t id;
} s_registry[REGISTRY_SIZE];
static int s_registryCount;
static pthread_mutex_t s_registryLock = PTHREAD_MUTEX_INITIALIZER;
static unsigned s_mutexCounter;

/* If a structure outgrows the size promised to callers in the header, the build stops here instead
   of osThreadNew returning NULL at run time. */
_Static_assert(sizeof(struct osThreadCb) <= OS_THREAD_CB_SIZE, "thread block size");
_Static_assert(sizeof(struct osMutexCb) <= OS_MUTEX_CB_SIZE, "mutex block size");

static void *threadTrampoline(void *p)
{
    ThreadStart start = *(ThreadStart *)p;
    /* Freed before func runs, so a thread that ends through osThreadExit leaves no start block
       behind. */
    free(p);
    start.func(start.argument);
    return NULL;
}

/* The caller's memory when it is big enough, cleared, or a new block; NULL when neither. */
static void *controlBlock(void *mem, uint32_t memSize, size_t size)
{
    if (mem == NULL)
        return calloc(1, size);
    if (memSize < size)
        return NULL;
    memset(mem, 0, size);
    return mem;
}

osThreadId_t osThreadNew(osThreadFunc_t func, void *argument, const osThreadAttr_t *attr)
{
    if (func == NULL)
        return NULL;
    osThreadCb *cb = controlBlock(attr != NULL ? attr->cb_mem : NULL, attr != NULL ? attr->cb_size : 0, sizeof(*cb));
    if (cb == NULL)
        return NULL;
    if (attr == NULL || attr->cb_mem == NULL)
        cb->flags = CB_ALLOCATED;
    ThreadStart *start = malloc(sizeof(*start));
    if (start == NULL) {
        if (cb->flags & CB_ALLOCATED)
            free(cb);
        return NULL;
    }
    start->func = func;
    start->argument = argument;

    /* Stack sizes of the controller are far below what the desktop's C library
       (and the sanitizers) need, so threads keep the default stack. */
    pthread_mutex_lock(&s_registryLock);
    /* The registry lock is held across the creation: a new thread that asks for its own id at once
       blocks in findSelf until its entry is written. On success the trampoline owns start; on
       failure it is still ours to free. */
    if (pthread_create(&cb->handle, NULL, threadTrampoline, start) != 0) {
        pthread_mutex_unlock(&s_registryLock);
        free(start);
        if (cb->flags & CB_ALLOCATED)
            free(cb);
        return NULL;
    }
    if (attr != NULL && attr->name != NULL) {
        /* Linux takes thread names of at most 15 characters plus the terminator and rejects longer
           ones, so the name is cut to fit. */
        char name[16];
        snprintf(name, sizeof(name), "%s", attr->name);
        pthread_setname_np(cb->handle, name);
    }
    /* With a full registry the thread still runs, but osThreadNumber gives it 0 and osThreadGetId
       gives it NULL. */
    if (s_registryCount < REGISTRY_SIZE) {
        s_registry[s_registryCount].cb = cb;
        s_registry[s_registryCount].id = cb->handle;
        ++s_registryCount;
    }
    pthread_mutex_unlock(&s_registryLock);
    return cb;
}

static int findSelf(osThreadCb **cb)
{
    int found = 0;
    pthread_t self = pthread_self();
    pthread_mutex_lock(&s_registryLock);
    /* No early exit: entries outlive their threads and the system may hand out a pthread id again,
       so the last match is the current owner. */
    for (int i = 0; i < s_registryCount; ++i) {
        if (pthread_equal(s_registry[i].id, self)) {
            found = i + 1;
            if (cb)
                *cb = s_registry[i].cb;
        }
    }
    pthread_mutex_unlock(&s_registryLock);
    return found;
}

osThreadId_t osThreadGetId(void)
{
    osThreadCb *cb = NULL;
    if (!findSelf(&cb)) {
        FwPrintf("osThreadGetId error\n");
        return NULL;
    }
    return cb;
}

int osThreadNumber(void)
{
    return findSelf(NULL);
}

void osThreadExit(void)
{
    pthread_exit(NULL);
}

/* Blocks until the thread has ended. An id whose block came from this layer must not be used
   afterwards, as its memory is gone. */
int osThreadJoin(osThreadId_t thread)
{
    if (thread == NULL)
        return -1;
    int rc = pthread_join(thread->handle, NULL);
    if (thread->flags & CB_ALLOCATED) {
        /* The registry keeps its entry (entries are never removed) but no
           longer points at freed memory. */
        pthread_mutex_lock(&s_registryLock);
        for (int i = 0; i < s_registryCount; ++i)
            if (s_registry[i].cb == thread)
                s_registry[i].cb = NULL;
        pthread_mutex_unlock(&s_registryLock);
        free(thread);
    }
    return rc == 0 ? 0 : -1;
}

osMutexId_t osMutexNew(const osMutexAttr_t *attr)
{
    osMutexCb *cb = controlBlock(attr != NULL ? attr->cb_mem : NULL, attr != NULL ? attr->cb_size : 0, sizeof(*cb));
    if (cb == NULL)
        return NULL;
    if (attr == NULL || attr->cb_mem == NULL)
        cb->flags = CB_ALLOCATED;
    if (attr == NULL || attr->name == NULL)
        __atomic_fetch_add(&s_mutexCounter, 1, __ATOMIC_RELAXED);
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    /* The owner may lock again without blocking itself, and must release as often as it acquired. */
    pthread_mutexattr_settype(&ma, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cb->mutex, &ma);
    pthread_mutexattr_destroy(&ma);
    return cb;
}

int osMutexAcquire(osMutexId_t mutex)
{
    return mutex ? pthread_mutex_lock(&mutex->mutex) : -1;
}

int osMutexRelease(osMutexId_t mutex)
{
    return mutex ? pthread_mutex_unlock(&mutex->mutex) : -1;
}

void osMutexDelete(osMutexId_t mutex)
{
    if (mutex == NULL)
        return;
    pthread_mutex_destroy(&mutex->mutex);
    if (mutex->flags & CB_ALLOCATED)
        free(mutex);
}

/* Condition variables time their waits on the real-time clock by default. The deadlines here come
   from CLOCK_MONOTONIC, so the condition has to use that clock too, and setting the wall clock
   then does not stretch or cut a wait. */
static void initMonotonicCond(pthread_cond_t *cond)
{
    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(cond, &ca);
    pthread_condattr_destroy(&ca);
}

static struct timespec deadlineIn(uint32_t ms)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += (long)(ms % 1000) * 1000000L;
    /* One carry is enough, since both parts are below a second: 1500 ms from 10.7 s gives 11 s and
       1200000000 ns, which becomes 12.2 s. */
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_nsec -= 1000000000L;
        ts.tv_sec += 1;
    }
    return ts;
}

osSemaphoreId_t osSemaphoreNew(const char *name, uint32_t initial)
{
    (void)name;
    osSemaphoreCb *sem = calloc(1, sizeof(*sem));
    if (sem == NULL)
        return NULL;
    pthread_mutex_init(&sem->lock, NULL);
    initMonotonicCond(&sem->cond);
    sem->count = initial;
    return sem;
}

int osSemaphoreAcquire(osSemaphoreId_t sem, uint32_t timeoutMs)
{
    if (sem == NULL)
        return -1;
    int rc = 0;
    /* Taken once before the loop, so wake-ups that find no count do not extend the total wait. */
    struct timespec deadline = deadlineIn(timeoutMs);
    pthread_mutex_lock(&sem->lock);
    while (sem->count == 0 && rc == 0) {
        if (timeoutMs == 0xFFFFFFFFu)
            pthread_cond_wait(&sem->cond, &sem->lock);
        else if (pthread_cond_timedwait(&sem->cond, &sem->lock, &deadline) == ETIMEDOUT)
            rc = -1;
    }
    /* The count decides, not the timeout: a release that arrives just as the wait expires is still
       taken and reported as 0. */
    if (sem->count > 0) {
        --sem->count;
        rc = 0;
    }
    pthread_mutex_unlock(&sem->lock);
    return rc;
}

int osSemaphoreRelease(osSemaphoreId_t sem)
{
    if (sem == NULL)
        return -1;
    pthread_mutex_lock(&sem->lock);
    ++sem->count;
    pthread_cond_signal(&sem->cond);
    pthread_mutex_unlock(&sem->lock);
    return 0;
}

/* The tick counts the boundaries of a 1 ms grid on the monotonic clock, as the
   controller's kernel tick does. */
uint64_t GetTick(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

/* Wakes at the ms-th next tick boundary, not ms after the call: a loop that
   works and then sleeps one tick keeps the grid instead of adding its own
   work time to every period. */
void osDelay(uint32_t ms)
{
    /* At 5000.4 ms the tick is 5000, so a delay of 1 wakes at 5001, after 0.6 ms. */
    const uint64_t wake = GetTick() + ms;
    const struct timespec at = { (time_t)(wake / 1000u), (long)(wake % 1000u) * 1000000L };
    /* The wake time is absolute, so going back to sleep after a signal does not lengthen the
       delay. */
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR) {
    }
}

/* ---- software timers ---- */

static SoftTimer s_timerList = { &s_timerList, &s_timerList, 0, 0, 0xFFFFFFFFu, NULL, 0, 0, "" };
/* Holds the timer whose callback is running. Being linked here lets osTimerStart or osTimerRelease
   unlink it as usual, and shows the timer thread afterwards whether either was called. */
static SoftTimer s_firedList = { &s_firedList, &s_firedList, 0, 0, 0, NULL, 0, 0, "" };
static pthread_mutex_t s_timerLock = PTHREAD_MUTEX_INITIALIZER;
/* Has no static initializer because it needs the monotonic clock; timerInitOnce sets it up before
   its first use. */
static pthread_cond_t s_timerWake;
static pthread_once_t s_timerOnce = PTHREAD_ONCE_INIT;
/* Both are guarded by s_timerLock and let osTimerRelease leave the freeing to the timer thread
   while the callback runs. */
static SoftTimer *s_runningTimer;
static int s_runningFreePending;
/* What the timer thread waits for: arming wakes it only when that changes. */
enum
{
    TIMER_THREAD_BUSY,
    TIMER_THREAD_IDLE,
    TIMER_THREAD_SLEEPING
};
static int s_timerThreadWait = TIMER_THREAD_BUSY;
/* Expiry tick the thread sleeps for; it has meaning only in the TIMER_THREAD_SLEEPING state. */
static uint32_t s_timerThreadWakeAt;

static void timerInitOnce(void)
{
    initMonotonicCond(&s_timerWake);
}

static void unlinkTimer(SoftTimer *t)
{
    /* A timer that is in no list has null links, so unlinking it again does nothing. */
    if (t->next != NULL && t->prev != NULL) {
        t->prev->next = t->next;
        t->next->prev = t->prev;
    }
    t->next = t->prev = NULL;
}

static void insertBefore(SoftTimer *pos, SoftTimer *t)
{
    t->next = pos;
    t->prev = pos->prev;
    pos->prev->next = t;
    pos->prev = t;
}

/* later: the wrap-safe difference is non-zero and below 0x7FFFFFFF */
static int expiresLater(uint32_t a, uint32_t b)
{
    uint32_t d = a - b;
    return d != 0 && d < 0x7FFFFFFFu;
}

/* Puts the timer into the sorted list, counting its interval from now; s_timerLock must be held. A
   timer already waiting is moved, which makes a repeated start a restart. */
static void armLocked(SoftTimer *t)
{
    unlinkTimer(t);
    t->state &= (uint8_t)~SOFT_TIMER_ARMED;
    if (t->interval > SOFT_TIMER_MAX_INTERVAL)
        FwPrintf("soft timer assert\n");
    t->expiry = (uint32_t)GetTick() + t->interval;
    SoftTimer *pos = s_timerList.next;
    /* Equal expiries are passed over, so timers due on the same tick fire in the order they were
       armed. */
    while (pos != &s_timerList && !expiresLater(pos->expiry, t->expiry))
        pos = pos->next;
    insertBefore(pos, t);
    t->state |= SOFT_TIMER_ARMED;
    /* A busy thread re-reads the list anyway, and one asleep until an earlier
       expiry finds the moved timer then: a watchdog re-armed on every frame
       costs no wake-up. */
    if (s_timerList.next == t
        && (s_timerThreadWait == TIMER_THREAD_IDLE
            || (s_timerThreadWait == TIMER_THREAD_SLEEPING && expiresLater(s_timerThreadWakeAt, t->expiry))))
        pthread_cond_signal(&s_timerWake);
}

/* Clears the whole structure, links included, so it must not be used on a timer that is still in a
   list. */
void osTimerInit(SoftTimer *timer, const char *name, osTimerFunc_t callback, uintptr_t argument,
                 uint32_t intervalMs, bool periodic)
{
    pthread_once(&s_timerOnce, timerInitOnce);
    memset(timer, 0, sizeof(*timer));
    snprintf(timer->name, sizeof(timer->name), "%s", name ? name : "");
    timer->callback = callback;
    timer->argument = argument;
    timer->interval = intervalMs;
    timer->state = periodic ? SOFT_TIMER_PERIODIC : 0;
}

SoftTimer *osTimerNew(const char *name, osTimerFunc_t callback, uintptr_t argument, uint32_t intervalMs,
                      bool periodic)
{
    SoftTimer *t = malloc(sizeof(*t));
    if (t == NULL)
        return NULL;
    osTimerInit(t, name, callback, argument, intervalMs, periodic);
    t->flags = CB_ALLOCATED;
    return t;
}

/* An expiry already set stays as it is; the new interval counts from the next arming, by
   osTimerStart or by the periodic repeat. */
void osTimerSetInterval(SoftTimer *timer, uint32_t intervalMs)
{
    pthread_mutex_lock(&s_timerLock);
    timer->interval = intervalMs;
    pthread_mutex_unlock(&s_timerLock);
}

int osTimerStart(SoftTimer *timer)
{
    if (timer == NULL)
        return -1;
    pthread_once(&s_timerOnce, timerInitOnce);
    pthread_mutex_lock(&s_timerLock);
    armLocked(timer);
    pthread_mutex_unlock(&s_timerLock);
    return 0;
}

/* Does not wait for a callback in progress: it may still be running on the timer thread when this
   returns. */
void osTimerRelease(SoftTimer *timer)
{
    if (timer == NULL)
        return;
    pthread_mutex_lock(&s_timerLock);
    unlinkTimer(timer);
    timer->state &= (uint8_t)~SOFT_TIMER_ARMED;
    int freeIt = (timer->flags & CB_ALLOCATED) != 0;
    if (freeIt && timer == s_runningTimer) {
        /* released by its own callback: the timer thread frees it afterwards */
        s_runningFreePending = 1;
        freeIt = 0;
    }
    pthread_mutex_unlock(&s_timerLock);
    if (freeIt)
        free(timer);
}

bool osTimerIsArmed(const SoftTimer *timer)
{
    pthread_mutex_lock(&s_timerLock);
    bool armed = (timer->state & SOFT_TIMER_ARMED) != 0;
    pthread_mutex_unlock(&s_timerLock);
    return armed;
}

static void softTimerThread(void *argument)
{
    (void)argument;
    pthread_mutex_lock(&s_timerLock);
    for (;;) {
        if (s_timerList.next == &s_timerList || s_timerList.next->expiry == 0xFFFFFFFFu) {
            s_timerThreadWait = TIMER_THREAD_IDLE;
            pthread_cond_wait(&s_timerWake, &s_timerLock);
            s_timerThreadWait = TIMER_THREAD_BUSY;
            continue;
        }
        uint32_t now = (uint32_t)GetTick();
        uint32_t wait = s_timerList.next->expiry - now;
        /* A wait of 0 is due now, and an overdue head wraps to a value above the limit: expiry
           1000 at tick 1005 gives 0xFFFFFFFB. Both go on to the firing loop. */
        if (wait != 0 && wait <= SOFT_TIMER_MAX_INTERVAL) {
            struct timespec deadline = deadlineIn(wait);
            s_timerThreadWait = TIMER_THREAD_SLEEPING;
            s_timerThreadWakeAt = s_timerList.next->expiry;
            pthread_cond_timedwait(&s_timerWake, &s_timerLock, &deadline);
            s_timerThreadWait = TIMER_THREAD_BUSY;
            continue; /* re-check the list after any wake-up */
        }
        FwPrintf("soft timer loop enter\n");
        while (s_timerList.next != &s_timerList) {
            SoftTimer *t = s_timerList.next;
            uint32_t tick = (uint32_t)GetTick();
            /* The head is not due yet: expiry 1000 at tick 990 gives 0xFFFFFFF6 and stops the
               loop, while tick 1005 gives 5 and fires. */
            if ((uint32_t)(tick - t->expiry) > SOFT_TIMER_MAX_INTERVAL)
                break;
            /* A one-shot timer counts as disarmed already inside its callback; a periodic one
               keeps the flag, which is tested again below. */
            if (!(t->state & SOFT_TIMER_PERIODIC))
                t->state &= (uint8_t)~SOFT_TIMER_ARMED;
            unlinkTimer(t);
            insertBefore(&s_firedList, t);
            s_runningTimer = t;
            s_runningFreePending = 0;
            /* Copied while the lock is held, because the timer may be changed or released once it
               is dropped. */
            osTimerFunc_t cb = t->callback;
            uintptr_t arg = t->argument;
            /* The callback runs unlocked, so that it can start or release timers itself;
               s_timerLock is not recursive. */
            pthread_mutex_unlock(&s_timerLock);
            if (cb)
                cb(arg);
            FwPrintf("current tick: %d\n", (int)tick);
            pthread_mutex_lock(&s_timerLock);
            s_runningTimer = NULL;
            if (s_runningFreePending) {
                s_runningFreePending = 0;
                free(t);
                continue;
            }
            /* Only the address is compared. If the timer was restarted or released meanwhile it is
               no longer here, and its memory is left alone. */
            if (s_firedList.next == t) {
                /* the callback left it where it was */
                unlinkTimer(t);
                /* The next period counts from the end of the callback: a 10 ms timer whose
                   callback takes 3 ms fires about every 13 ms. */
                if ((t->state & SOFT_TIMER_PERIODIC) && (t->state & SOFT_TIMER_ARMED))
                    armLocked(t);
            }
        }
        FwPrintf("software timer check leave\n");
    }
}

static osThreadCb s_timerThreadCb;

int SoftTimerServiceStart(void)
{
    pthread_once(&s_timerOnce, timerInitOnce);
    pthread_mutex_lock(&s_timerLock);
    s_timerList.next = s_timerList.prev = &s_timerList;
    pthread_mutex_unlock(&s_timerLock);
    /* The block is static, so it does not carry CB_ALLOCATED and is not freed by a join. */
    osThreadAttr_t attr = { .name = "softTimer", .cb_mem = &s_timerThreadCb, .cb_size = sizeof(s_timerThreadCb),
                            .stack_size = 512, .priority = 54 };
    return osThreadNew(softTimerThread, NULL, &attr) ? 0 : -1;
}
