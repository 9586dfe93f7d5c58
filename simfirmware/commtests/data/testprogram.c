/* A user program for the simulator tests, built as "plc.dll": one cyclic task
   that counts, copies a word the Modbus master reads into a variable and
   enables master device 0. Records laid out as the firmware reads them. */
#include <stdint.h>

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

static int32_t counter;       /* 0: DINT */
static int16_t setpoint = 7;  /* 1: INT, written by the tests */
static int16_t fromMaster;    /* 2: INT, the word the master read into %MW0.0 */
static uint8_t running = 1;   /* 3: BOOL */
static int16_t doubled;       /* 4: INT, setpoint * 2 */

static int16_t *s_masterWord;
static uint8_t *s_enable;

static void mainTask(void)
{
    ++counter;
    doubled = (int16_t)(setpoint * 2);
    if (s_enable != 0)
        *s_enable = 1;
    if (s_masterWord != 0)
        fromMaster = *s_masterWord;
}

static TaskEntry s_tasks[1] = {{0, {.interval = 10}, mainTask, {0}}};
static VarEntry s_vars[5] = {{&counter, 4}, {&setpoint, 3}, {&fromMaster, 3}, {&running, 15}, {&doubled, 3}};

static uint32_t address(int area, int size, int block, int index)
{
    return (uint32_t)((area & 7) | (size << 3)) | ((uint32_t)block << 8) | ((uint32_t)index << 16);
}

__attribute__((visibility("default"))) int InitIecPro(int count, RuntimeRecord **cell)
{
    (void)count;
    RuntimeRecord *r = *cell;
    if (r->marker != 0xA1C3B2D4u || r->endMarker != 0xA1C3B2D4u)
        return 0x20;
    *r->taskTable = s_tasks;
    *r->taskCount = 1;
    *r->varTable = s_vars;
    *r->varCount = 5;
    *r->retainList = 0;
    *r->retainCount = 0;
    *r->extraMemory = 0;
    s_masterWord = r->resolve(address(2, 2, 0, 0));
    s_enable = r->resolve(address(2, 1, 9, 0));
    counter = 0;
    r->log("test program started\n");
    return 0;
}
