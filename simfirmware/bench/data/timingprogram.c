/* A user program for the timing benchmark, built as "plc.dll": a 1 ms and a
   10 ms cyclic task that count their runs and the 1 ms task's periods longer
   than 2 ms, measured on the monotonic clock. */
#include <stdint.h>
#include <time.h>

typedef struct TaskEntry
{
    uint32_t kind;
    union {
        uintptr_t interval;
        int (*condition)(void);
    } trigger;
    void (*body)(void);
    uint32_t stats[7];
} TaskEntry;

typedef struct VarEntry
{
    void *value;
    uint32_t typeCode;
} VarEntry;

typedef struct RuntimeRecord
{
    uint32_t marker;
    uint32_t version;
    void (*log)(const char *format, ...);
    void *(*resolve)(uint32_t record);
    void *(*lookup)(const char *name);
    TaskEntry **taskTable;
    uint32_t *taskCount;
    VarEntry **varTable;
    uint32_t *varCount;
    uint32_t **retainList;
    uint32_t *retainCount;
    uint32_t *extraMemory;
    uint32_t endMarker;
} RuntimeRecord;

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

static TaskEntry s_tasks[2] = {{0, {.interval = 1}, task1, {0}}, {0, {.interval = 10}, task10, {0}}};
static VarEntry s_vars[4] = {{&runs1, 4}, {&runs10, 4}, {&late1, 4}, {&worst1, 4}};

__attribute__((visibility("default"))) int InitIecPro(int count, RuntimeRecord **cell)
{
    (void)count;
    RuntimeRecord *r = *cell;
    if (r->marker != 0xA1C3B2D4u || r->endMarker != 0xA1C3B2D4u)
        return 0x20;
    *r->taskTable = s_tasks;
    *r->taskCount = 2;
    *r->varTable = s_vars;
    *r->varCount = 4;
    *r->retainList = 0;
    *r->retainCount = 0;
    *r->extraMemory = 0;
    runs1 = runs10 = late1 = worst1 = 0;
    s_last1 = 0;
    return 0;
}
