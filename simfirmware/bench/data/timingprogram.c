/* A user program for the timing benchmark, built as "plc.dll": a 1 ms and a
   10 ms cyclic task that count their runs and the 1 ms task's periods longer
   than 2 ms, measured on the monotonic clock. */
#include "iec_runtime_interface.h"

#include <stdint.h>
#include <time.h>

static int32_t runs1;   /* 0: runs of the 1 ms task */
static int32_t runs10;  /* 1: runs of the 10 ms task */
static int32_t late1;   /* 2: 1 ms periods longer than 2 ms */
static int32_t worst1;  /* 3: longest 1 ms period (microseconds) */

static int64_t s_last1;

static int64_t micros(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static void task1(void)
{
    const int64_t now = micros();
    if (s_last1 != 0) {
        const int64_t period = now - s_last1;
        if (period > 2000)
            ++late1;
        if (period > worst1)
            worst1 = (int32_t)period;
    }
    s_last1 = now;
    ++runs1;
}

static void task10(void)
{
    ++runs10;
}

static PlcTaskEntry s_tasks[2];
static DebugVarDescriptor s_vars[4] = {{&runs1, 4}, {&runs10, 4}, {&late1, 4}, {&worst1, 4}};

__attribute__((visibility("default"))) int InitIecPro(int count, IecRuntimeInterface **cell)
{
    (void)count;
    IecRuntimeInterface *r = *cell;
    if (r->marker != IEC_RUNTIME_MARKER || r->endMarker != IEC_RUNTIME_MARKER)
        return 0x20;
    s_tasks[0].trigger.intervalMs = 1;
    s_tasks[0].body = task1;
    s_tasks[1].trigger.intervalMs = 10;
    s_tasks[1].body = task10;
    *r->taskTable = s_tasks;
    *r->taskCount = 2;
    *r->variableTable = s_vars;
    *r->variableCount = 4;
    *r->retainList = 0;
    *r->retainCount = 0;
    *r->extraMemorySize = 0;
    runs1 = runs10 = late1 = worst1 = 0;
    s_last1 = 0;
    return 0;
}
