/*
 * Runs the controller's cycle: load a program on request, settle run or stop, then scan inputs,
 * run the due tasks, write outputs and save retained variables. Other threads steer it through the
 * request variables, and s_runLock makes taking a request and changing the run state one step.
 * User code is called behind a guard that turns a divide-by-zero signal into an alarm and a stop
 * request. Alarms are kept as bits plus a short history under their own lock. PlcTaskStart must
 * run before the first PlcCycleStep, as PlcCycleTask does.
 */
#define _GNU_SOURCE
#include "plccycle.h"

#include "confnode.h"
#include "flash.h"
#include "fwlog.h"
#include "hmi.h"
#include "host.h"
#include "ioconfig.h"
#include "memarea.h"
#include "osal.h"
#include "rtclock.h"
#include "tasks.h"
#include "userprog.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <string.h>

volatile uint8_t g_runSwitch = 1;
/* 1 is running and 0 stopped. The starting 255 is neither, so the first request for either side
   counts as a change. */
volatile uint8_t g_runState = 255;
/* 1 asks for run and 0 for stop; 255 means that nothing is pending. */
volatile uint8_t g_runRequest = 255;
volatile uint8_t g_loadRequest = 1;
volatile uint8_t g_programReady;
volatile uint8_t g_stayStopped;
volatile uint8_t g_div0Flag;
volatile uint8_t g_blinkCounter;
volatile int16_t g_timeZoneMinutes;
volatile uint32_t g_cycleCount;
uint8_t g_runControl[308];

static AlarmInfo s_alarms;
static pthread_mutex_t s_alarmLock = PTHREAD_MUTEX_INITIALIZER;

static const struct
{
    uint32_t code;
    const char *text;
} s_alarmTexts[35] = {
    { 0, "No Faults" },          { 18, "Manual Stop" },       { 6, "ADC Fault" },          { 232, "Test Led" },
    { 110, "Ext:1 disconnect" }, { 111, "Ext:2 disconnect" }, { 112, "Ext:3 disconnect" }, { 113, "Ext:4 disconnect" },
    { 114, "Ext:5 disconnect" }, { 115, "Ext:6 disconnect" }, { 116, "Ext:7 disconnect" }, { 134, "Ext:1 no power" },
    { 135, "Ext:2 no power" },   { 136, "Ext:3 no power" },   { 137, "Ext:4 no power" },   { 138, "Ext:5 no power" },
    { 139, "Ext:6 no power" },   { 140, "Ext:7 no power" },   { 210, "Ext:1 AI OR" },      { 211, "Ext:2 AI OR" },
    { 212, "Ext:3 AI OR" },      { 213, "Ext:4 AI OR" },      { 214, "Ext:5 AI OR" },      { 215, "Ext:6 AI OR" },
    { 216, "Ext:7 AI OR" },      { 126, "Ext:1 config err" }, { 127, "Ext:2 config err" }, { 128, "Ext:3 config err" },
    { 129, "Ext:4 config err" }, { 130, "Ext:5 config err" }, { 131, "Ext:6 config err" }, { 132, "Ext:7 config err" },
    { 118, "ExtM not found" },   { 7, "No Power" },           { 38, "ZeroDivision Err" },
};

const char *AlarmText(uint32_t code)
{
    /* The bound repeats the array size, so a new alarm text needs both numbers changed. */
    for (int i = 0; i < 35; ++i)
        if (s_alarmTexts[i].code == code)
            return s_alarmTexts[i].text;
    return NULL;
}

/* Splits a code into one of four 64-bit groups and a bit: 232 becomes group 2, bit 31. Multiples
   of 100 have no bit, nor has a remainder above 64, so 165 is refused while 164 is bit 63. */
static int alarmBit(uint32_t code, uint32_t *group, uint32_t *bit)
{
    *group = code / 100;
    if (*group >= 4 || code % 100 == 0)
        return 0;
    *bit = code % 100 - 1;
    return *bit < 64;
}

/* Returns true when the code is refused and false when the alarm was stored. */
bool SetAlarm(uint32_t code)
{
    uint32_t group, bit;
    if (!alarmBit(code, &group, &bit))
        return true;
    pthread_mutex_lock(&s_alarmLock);
    s_alarms.bits[group] |= 1ull << bit;
    AlarmHistoryEntry now = { (uint32_t)ControllerTime(), (uint16_t)code, g_timeZoneMinutes };
    int found = -1;
    for (int i = 0; i < 5; ++i)
        if (s_alarms.history[i].code == code)
            found = i;
    /* The history runs from oldest to newest, each code once. Raising 18 in 6, 7, 18, 38, 110
       closes the gap and gives 6, 7, 38, 110, 18; a new code pushes out the oldest entry instead. */
    int from = found >= 0 ? found : 0;
    for (int i = from; i < 4; ++i)
        s_alarms.history[i] = s_alarms.history[i + 1];
    s_alarms.history[4] = now;
    pthread_mutex_unlock(&s_alarmLock);
    return false;
}

/* Takes back only the active bit; the history keeps the entry, so AlarmNewestCode can still return
   a cleared alarm. */
void ClearAlarm(uint32_t code)
{
    uint32_t group, bit;
    if (!alarmBit(code, &group, &bit))
        return;
    pthread_mutex_lock(&s_alarmLock);
    s_alarms.bits[group] &= ~(1ull << bit);
    pthread_mutex_unlock(&s_alarmLock);
}

void ClearAllAlarms(void)
{
    pthread_mutex_lock(&s_alarmLock);
    memset(s_alarms.bits, 0, sizeof(s_alarms.bits));
    pthread_mutex_unlock(&s_alarmLock);
}

bool AlarmIsSet(uint32_t code)
{
    uint32_t group, bit;
    if (!alarmBit(code, &group, &bit))
        return false;
    pthread_mutex_lock(&s_alarmLock);
    bool set = (s_alarms.bits[group] >> bit) & 1u;
    pthread_mutex_unlock(&s_alarmLock);
    return set;
}

bool AlarmAnyActive(void)
{
    pthread_mutex_lock(&s_alarmLock);
    bool any = (s_alarms.bits[0] | s_alarms.bits[1] | s_alarms.bits[2] | s_alarms.bits[3]) != 0;
    pthread_mutex_unlock(&s_alarmLock);
    return any;
}

void AlarmSnapshot(AlarmInfo *out)
{
    pthread_mutex_lock(&s_alarmLock);
    *out = s_alarms;
    pthread_mutex_unlock(&s_alarmLock);
}

uint16_t AlarmNewestCode(void)
{
    pthread_mutex_lock(&s_alarmLock);
    uint16_t c = s_alarms.history[4].code;
    pthread_mutex_unlock(&s_alarmLock);
    return c;
}

/* ---- division guard ---- */

enum
{
    GUARD_OK = 0,
    GUARD_INT_DIV = 1,
    GUARD_FLOAT_DIV = 2
};

/* One guard for each thread: the signal of a faulting division is delivered to the thread that
   executed it, and must jump back into that thread's own stack. */
static __thread sigjmp_buf *t_guard;
static pthread_once_t s_signalOnce = PTHREAD_ONCE_INIT;

static void fpeHandler(int sig, siginfo_t *info, void *context)
{
    (void)context;
    sigjmp_buf *guard = t_guard;
    int kind = info->si_code == FPE_FLTDIV ? GUARD_FLOAT_DIV : info->si_code == FPE_INTDIV ? GUARD_INT_DIV : 0;
    if (guard == NULL || kind == 0) {
        /* not ours: let the default action end the process */
        signal(sig, SIG_DFL);
        return;
    }
    /* Disarmed before the jump, so a further fault before runGuarded restores the outer guard is
       not sent to a used jump buffer. */
    t_guard = NULL;
    siglongjmp(*guard, kind);
}

static void installHandler(void)
{
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = fpeHandler;
    /* Without SA_NODEFER the signal would stay blocked after the jump out of the handler, and the
       next division by zero would end the process. */
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGFPE, &sa, NULL);
}

/* Runs after the jump, in normal context rather than in the signal handler, so it can use the log. */
static void reportTrap(int kind)
{
    LogPrint(LOG_ERROR, kind == GUARD_FLOAT_DIV ? "float divide by zero exception occurred.\n"
                                                : "INT divide by zero exception occurred.\n");
    g_div0Flag = 1;
    LogPrint(LOG_NOTICE, "simulation and actual device divde by 0 exception handling are different");
    g_runRequest = 0;
}

/* Runs fn(ctx) with a divide by zero trapped and reported; 1 when it trapped. */
static int runGuarded(void (*fn)(void *), void *ctx)
{
    pthread_once(&s_signalOnce, installHandler);
    sigjmp_buf jb;
    /* Restored on both ways out, so that a guarded call inside another one leaves the outer guard
       in force. */
    sigjmp_buf *volatile outer = t_guard;
    int kind = sigsetjmp(jb, 0); /* SA_NODEFER: the mask never changes */
    if (kind == 0) {
        t_guard = &jb;
        fn(ctx);
        t_guard = outer;
        return 0;
    }
    t_guard = outer;
    reportTrap(kind);
    return 1;
}

struct BodyCall
{
    void (*body)(void);
};

static void callBody(void *p)
{
    ((struct BodyCall *)p)->body();
}

void CallUserCodeGuarded(void (*body)(void))
{
    struct BodyCall call = { body };
    runGuarded(callBody, &call);
}

struct ConditionCall
{
    PlcTaskCondition condition;
    uint8_t result;
};

static void callCondition(void *p)
{
    struct ConditionCall *call = p;
    /* Only the low byte counts: a condition that returns 0x100 is false. */
    call->result = (uint8_t)(call->condition() & 0xFF);
}

static uint8_t callConditionGuarded(PlcTaskCondition condition)
{
    struct ConditionCall call = { condition, 0 };
    /* A condition that trapped counts as false, so its task is not due in this cycle. */
    return runGuarded(callCondition, &call) == 0 ? call.result : 0;
}

struct InitCall
{
    InitIecProFunction init;
    IecRuntimeInterface **cell;
    int *result;
};

static void callInit(void *p)
{
    struct InitCall *call = p;
    *call->result = call->init(1, call->cell);
}

/* Returns 1 when the call trapped. *result is then not written and keeps what the caller put
   there. */
int CallInitGuarded(InitIecProFunction init, IecRuntimeInterface **cell, int *result)
{
    struct InitCall call = { init, cell, result };
    return runGuarded(callInit, &call);
}

/* Raises the flag without asking for a stop, unlike reportTrap; runTasks then decides by
   g_runControl[0]. */
int div0(void)
{
    g_div0Flag = 1;
    return 0;
}

/* ---- run/stop ---- */

static uint8_t s_lastSwitch;
static int s_retainInvalid;
static int s_alarmsLoaded;
static uint64_t s_lastIndicator;

/* The request is taken and settled in one step: a request written by another
   thread while this one is applied stays for the next cycle instead of being
   overwritten by the settling. The lock makes taking a request and changing the
   run state one step for a download header, which asks whether the controller
   runs or is about to. */
static pthread_mutex_t s_runLock = PTHREAD_MUTEX_INITIALIZER;

static uint8_t takeRunRequest(void)
{
    /* Exchange rather than read and clear: the trap code writes g_runRequest without s_runLock,
       and a request arriving between two steps would be lost. */
    return __atomic_exchange_n(&g_runRequest, (uint8_t)255, __ATOMIC_SEQ_CST);
}

enum { NO_CHANGE, TO_RUN, TO_STOP };

/* The change a request makes; the run state is set here, under the lock. */
static int decideLocked(uint8_t req, uint8_t *was)
{
    *was = g_runState;
    if (req == 1 && g_runState != 1) {
        /* Without a program a run request becomes a load request and the state stays as it is; the
           next PlcCycleStep does the load. */
        if (!g_programReady) {
            g_loadRequest = 1;
            return NO_CHANGE;
        }
        g_runState = 1;
        return TO_RUN;
    }
    if (req == 0 && g_runState != 0) {
        g_runState = 0;
        return TO_STOP;
    }
    return NO_CHANGE;
}

/* Carries out the effects of a change. Callers have released s_runLock by then, so logging, output
   writes and flash work do not hold up a thread that waits for it. */
static void announce(uint8_t req, int change, uint8_t was)
{
    if (req == 1 && was != 1)
        LogPrint(LOG_NOTICE, "From Stop to Run! \n");
    if (change == TO_RUN) {
        HmiSetEvent(HMI_EVENT_RUNSTATE);
        ModbusMasterSetRun(1);
    } else if (change == TO_STOP) {
        LogPrint(LOG_NOTICE, "From Run to Stop! \r\n");
        HmiSetEvent(HMI_EVENT_RUNSTATE);
        ModbusMasterSetRun(0);
        if (g_runControl[1] != 0)
            WriteStopValues();
        /* keep what the program retained so far, also when the host is killed later */
        if (was == 1 && RetainIsDirty())
            RetainFlush();
    }
}

void PlcRunStopSwitch(void)
{
    pthread_mutex_lock(&s_runLock);
    uint8_t req = takeRunRequest();
    uint8_t sw = g_runSwitch;
    /* Only a movement of the switch to 1 asks for something: a run when stopped, a load when the
       state is still 255. Leaving it at 1 does not undo a stop requested elsewhere. */
    if (sw != s_lastSwitch) {
        if (sw == 1) {
            if (g_runState == 0)
                req = 1;
            else if (g_runState == 255)
                g_loadRequest = 1;
        }
        s_lastSwitch = sw;
    }
    /* A switch at 0 overrides any request on each call; once stopped, decideLocked reports no
       change. */
    if (sw == 0)
        req = 0;
    uint8_t was;
    const int change = decideLocked(req, &was);
    pthread_mutex_unlock(&s_runLock);
    announce(req, change, was);
}

void PlcStopForLoad(void)
{
    pthread_mutex_lock(&s_runLock);
    /* a pending stop (a download header's) is this one; a pending run stays */
    const uint8_t pending = takeRunRequest();
    uint8_t was;
    const int change = decideLocked(0, &was);
    if (pending == 1) {
        uint8_t settled = 255;
        /* The run request goes back only if the slot is still empty, so that a newer request
           written meanwhile wins. */
        __atomic_compare_exchange_n(&g_runRequest, &settled, (uint8_t)1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }
    pthread_mutex_unlock(&s_runLock);
    announce(0, change, was);
}

/* Leaves a stop request for the cycle to carry out and tells whether the controller was running or
   about to. A pending run gives true even in the stopped state; a pending stop gives false even
   while the state is still 1. */
bool PlcStopForDownload(void)
{
    pthread_mutex_lock(&s_runLock);
    const uint8_t pending = __atomic_exchange_n(&g_runRequest, (uint8_t)0, __ATOMIC_SEQ_CST);
    const bool running = pending == 1 || (pending == 255 && g_runState == 1);
    pthread_mutex_unlock(&s_runLock);
    return running;
}

void PlcTaskStart(void)
{
    uint8_t mode = 1;
    if (ConfReadNode(CONF_NODE_START_MODE, &mode, 1) != CONF_OK)
        mode = 1;
    g_runSwitch = mode;
    /* Set equal to the switch, so the first cycle does not take the starting position for a
       movement. */
    s_lastSwitch = mode;
    /* This key bit held at start skips the initial program load. */
    if (g_host.readKeys && (g_host.readKeys() & 0x100u))
        g_loadRequest = 0;
    if (!RetainLoadFromFlash()) {
        uint32_t m;
        memcpy(&m, g_retainImage + RETAIN_DATA_SIZE, 4);
        LogPrint(LOG_ERROR, "retain variables recovery error[0x%08X]\n", m);
        /* Copied to g_mStatus[0] in every cycle; nothing resets it, so it stays until the process
           ends. */
        s_retainInvalid = 1;
    }
    s_alarmsLoaded = 0;
    s_lastIndicator = GetTick();
}

static void loadAlarmsOnce(void)
{
    if (s_alarmsLoaded)
        return;
    s_alarmsLoaded = 1;
    /* Stored layout: 32 bytes of alarm bits, five history entries of 8 bytes from offset 32, and
       the marker at 72. */
    uint8_t raw[80];
    memset(raw, 0, sizeof(raw));
    FlashRead(raw, FLASH_ALARM_INFO, sizeof(raw));
    /* Erased as soon as it is read, so the same record is not recovered a second time. */
    FlashEraseSector(FLASH_ALARM_INFO);
    uint32_t marker;
    memcpy(&marker, raw + 72, 4);
    pthread_mutex_lock(&s_alarmLock);
    if (marker != ALARM_INFO_MARKER) {
        /* The lock is not held during the log call; nothing in s_alarms has been changed yet. */
        pthread_mutex_unlock(&s_alarmLock);
        LogPrint(LOG_ERROR, "alarm info recovery error[0x%08X]\n", marker);
        pthread_mutex_lock(&s_alarmLock);
        memset(&s_alarms, 0, sizeof(s_alarms));
        s_alarms.marker = ALARM_INFO_MARKER;
    } else {
        memcpy(s_alarms.bits, raw, 32);
        for (int i = 0; i < 5; ++i) {
            const uint8_t *e = raw + 32 + 8 * i;
            s_alarms.history[i].time = (uint32_t)e[0] | (uint32_t)e[1] << 8 | (uint32_t)e[2] << 16
                                       | (uint32_t)e[3] << 24;
            s_alarms.history[i].code = (uint16_t)(e[4] | e[5] << 8);
            s_alarms.history[i].zoneMinutes = (int16_t)(e[6] | e[7] << 8);
        }
        s_alarms.marker = marker;
    }
    pthread_mutex_unlock(&s_alarmLock);
    uint8_t node4[199];
    if (ConfReadNode(CONF_NODE_PARAMS, node4, sizeof(node4)) == CONF_OK)
        g_timeZoneMinutes = (int16_t)(node4[135] | node4[136] << 8);
}

static void runTasks(void)
{
    /* The lock covers only taking the pointer and the count. User code runs without it, so online
       commands need not wait for a long task. */
    ProgramTablesLock();
    PlcTaskEntry *tasks = g_taskTable;
    uint32_t count = g_taskCount;
    ProgramTablesUnlock();
    if (tasks == NULL)
        count = 0;
    /* The due mask has one bit per task, and a shift by 32 or more is undefined. */
    if (count > 32)
        count = 32;
    uint32_t due = 0;
    uint32_t now = (uint32_t)GetTick();
    /* All tasks are judged before any runs, so what one task changes cannot alter which others run
       in this cycle. */
    for (uint32_t i = 0; i < count; ++i) {
        PlcTaskEntry *t = &tasks[i];
        if (t->kind & 0xFF) {
            if (callConditionGuarded(t->trigger.condition) != 0)
                due |= 1u << i;
        } else if ((uint32_t)(now - t->lastStart) >= (uint32_t)t->trigger.intervalMs) {
            due |= 1u << i;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!(due & (1u << i)))
            continue;
        PlcTaskEntry *t = &tasks[i];
        uint32_t start = (uint32_t)GetTick();
        t->runCount++;
        /* The measured distance between two starts. The next interval counts from the real start,
           so a late start moves the following ones too. */
        t->period = start - t->lastStart;
        t->lastStart = start;
        CallUserCodeGuarded(t->body);
        uint32_t duration = (uint32_t)GetTick() - start;
        t->lastDuration = duration;
        if (duration > t->longest)
            t->longest = duration;
        if (duration < t->shortest)
            t->shortest = duration;
        if (g_div0Flag) {
            g_div0Flag = 0;
            SetAlarm(ALARM_DIV_ZERO);
            g_mStatus[2] = 1;
            /* With g_runControl[0] at 0 the remaining due tasks are dropped and the stop follows
               at the next PlcRunStopSwitch. Otherwise the loop goes on. */
            if (g_runControl[0] == 0) {
                g_runRequest = 0;
                break;
            }
        } else {
            ClearAlarm(ALARM_DIV_ZERO);
        }
    }
}

void PlcCycleStep(void)
{
    /* The stored alarm record is taken before the first load, so that alarms of
       a failed load at start are not wiped by its recovery. */
    loadAlarmsOnce();
    /* Comes before PlcRunStopSwitch, so a run request settled in this cycle already sees whether
       the load made a program ready. */
    if (g_loadRequest)
        ProgramLoad();
    g_mStatus[0] = (uint8_t)s_retainInvalid;
    /* The copy in flash stays until a whole new one replaces it: a host killed
       while running starts again from the last completed flush. */
    RetainMarkDirty();
    ClearAlarm(ALARM_NO_POWER);
    uint16_t newest = AlarmNewestCode();
    /* Low byte first: alarm 301 is stored as 0x2D and 0x01. */
    g_mStatus[30] = (uint8_t)newest;
    g_mStatus[31] = (uint8_t)(newest >> 8);
    PlcRunStopSwitch();
    if (g_runState == 1) {
        ScanInputs();
        runTasks();
        WriteOutputs();
        SaveRetainVariables();
    }
    if (AlarmAnyActive())
        g_ledState |= 4u;
    else
        g_ledState &= (uint8_t)~4u;
    SyncSystemParameters();
    uint64_t now = GetTick();
    if (now - s_lastIndicator >= 200) {
        s_lastIndicator = now;
        uint8_t led = g_ledState;
        /* Each 200 ms step uses up one count, with bit 2 off on odd and on at even counts. A start
           value of 5 gives off, on, off, on; at 1 the run or stop display returns. */
        if (g_blinkCounter >= 2) {
            if (g_blinkCounter & 1u)
                led &= (uint8_t)~2u;
            else
                led |= 2u;
            g_blinkCounter--;
        } else {
            led = (uint8_t)((led & ~3u) | (g_runState == 1 ? 1u : 2u));
        }
        g_ledState = led;
        LedUpdate();
    }
    g_cycleCount++;
}

void PlcCycleTask(void *argument)
{
    (void)argument;
    PlcTaskStart();
    for (;;) {
        PlcCycleStep();
        /* Sleeps to the next tick boundary, so the work of a short cycle is not added to its
           period. */
        osDelay(1);
        if (HostStopRequested())
            break;
    }
}
