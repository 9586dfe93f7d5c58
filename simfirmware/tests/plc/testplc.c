/* A small user program in the form the compiled programs take: it exports
   InitIecPro, binds its located variables through the resolver and publishes
   its tasks, variables and retained variables. */
#include "progiface.h"

#include <stddef.h>
#include <string.h>

/* Packs an address record: area in bits 0 to 2, size in bits 3 to 7, block in bits 8 to 15, index
   from bit 16. REC(1, 2, 1, 1) gives 0x10111. Nothing is masked, so a value too large for its
   field would spill into the next. */
#define REC(area, size, block, index)                                                                              \
    ((uint32_t)(area) | ((uint32_t)(size) << 3) | ((uint32_t)(block) << 8) | ((uint32_t)(index) << 16))

/* Backing cells for the located variables. The pointers start here, so the task bodies have a
   valid target even when an address does not resolve. */
static uint8_t s_private[64];
static uint8_t *di0 = s_private, *di1 = s_private + 1, *di2 = s_private + 2;
static uint8_t *do0 = s_private + 3, *do1 = s_private + 4;
static int16_t *ai0 = (int16_t *)(s_private + 8);
static uint16_t *ao0 = (uint16_t *)(s_private + 10), *ao1 = (uint16_t *)(s_private + 12);
static int (*div0Service)(void);

static int32_t counter;
static int32_t fastCount;
static int32_t quotient;
static uint8_t text[127];
static int32_t checkedDivisor;
static int32_t eventCount;
/* Volatile makes the compiler read it at run time, so the division in mainBody is really executed
   and can trap. */
static volatile int32_t zero;

static void mainBody(void)
{
    *do0 = *di0;
    *ao0 = (uint16_t)(*ai0 * 2);
    counter++;
    *ao1 = (uint16_t)counter;
    if (*di1)
        quotient = 100 / zero;
}

static void fastBody(void)
{
    fastCount++;
}

/* Reports a zero divisor through the div0 service instead of dividing, so unlike mainBody it
   raises no processor exception. */
static void checkedBody(void)
{
    if (checkedDivisor == 0) {
        if (div0Service)
            div0Service();
        quotient = 0;
    } else {
        quotient = 1000 / checkedDivisor;
    }
}

static int eventCondition(void)
{
    return *di2 ? 0x100 | 1 : 0x100; /* only the low byte counts */
}

static void eventBody(void)
{
    eventCount++;
    *do1 = (uint8_t)(eventCount & 1);
}

/* Static because the runtime keeps the pointer after InitIecPro returns; it also holds run
   statistics such as runCount in these entries. */
static PlcTaskEntry s_tasks[4];
static DebugVarDescriptor s_vars[6];
#ifdef TESTPLC_RETAIN_SWAPPED
/* another program: the same variables retained in another order */
static uint32_t s_retain[2] = { 3, 0 };
#else
/* Indices into s_vars: counter is packed at byte 0 and text at byte 4. The swapped build puts text
   first and counter at byte 127. */
static uint32_t s_retain[2] = { 0, 3 };
#endif

__attribute__((visibility("default"))) int InitIecPro(int count, IecRuntimeInterface **cell)
{
    (void)count;
    IecRuntimeInterface *rt = cell ? *cell : NULL;
    /* Both markers must match before any function pointer of the interface is used; otherwise 0x20
       is returned and nothing is bound or published. */
    if (rt == NULL || rt->marker != IEC_RUNTIME_MARKER || rt->endMarker != IEC_RUNTIME_MARKER)
        return 0x20;
    void *p;
    /* A null result leaves the pointer on its private cell. */
    if ((p = rt->ResolveIqmAddress(REC(0, 1, 0, 0))))
        di0 = p;
    if ((p = rt->ResolveIqmAddress(REC(0, 1, 0, 1))))
        di1 = p;
    if ((p = rt->ResolveIqmAddress(REC(0, 1, 0, 2))))
        di2 = p;
    if ((p = rt->ResolveIqmAddress(REC(1, 1, 0, 0))))
        do0 = p;
    if ((p = rt->ResolveIqmAddress(REC(1, 1, 0, 1))))
        do1 = p;
    if ((p = rt->ResolveIqmAddress(REC(0, 2, 1, 0))))
        ai0 = p;
    if ((p = rt->ResolveIqmAddress(REC(1, 2, 1, 0))))
        ao0 = p;
    if ((p = rt->ResolveIqmAddress(REC(1, 2, 1, 1))))
        ao1 = p;
    void *svc = rt->LookupRuntimeService("div0");
    /* Standard C defines no conversion from an object pointer to a function pointer, so the bits
       are copied. A missing service leaves the pointer null, which checkedBody tests. */
    memcpy(&div0Service, &svc, sizeof(svc));

    counter = 0;
    fastCount = 0;
    quotient = 0;
    /* Starts nonzero so that checkedBody divides normally until a test writes 0 into it. */
    checkedDivisor = 1;
    eventCount = 0;
    memset(text, 0, sizeof(text));
    text[0] = 5;
    memcpy(text + 1, "hello", 5);

    /* The kind decides which trigger is filled in: kind 0 has an interval in milliseconds, kind 1
       a condition function. */
    memset(s_tasks, 0, sizeof(s_tasks));
    s_tasks[0].kind = 0;
    s_tasks[0].trigger.intervalMs = 10;
    s_tasks[0].body = mainBody;
    s_tasks[1].kind = 0;
    s_tasks[1].trigger.intervalMs = 1;
    s_tasks[1].body = fastBody;
    s_tasks[2].kind = 0;
    s_tasks[2].trigger.intervalMs = 0;
    s_tasks[2].body = checkedBody;
    s_tasks[3].kind = 1;
    s_tasks[3].trigger.condition = eventCondition;
    s_tasks[3].body = eventBody;

    /* The tests address these by position, for example 0 for counter, 4 for checkedDivisor and 5
       for eventCount, and s_retain refers to them too. */
    s_vars[0] = (DebugVarDescriptor){ &counter, 4 };
    s_vars[1] = (DebugVarDescriptor){ &fastCount, 4 };
    s_vars[2] = (DebugVarDescriptor){ &quotient, 4 };
    s_vars[3] = (DebugVarDescriptor){ text, 16 };
    s_vars[4] = (DebugVarDescriptor){ &checkedDivisor, 4 };
    s_vars[5] = (DebugVarDescriptor){ &eventCount, 4 };

    *rt->taskTable = s_tasks;
    *rt->taskCount = 4;
    *rt->variableTable = s_vars;
    *rt->variableCount = 6;
#ifdef TESTPLC_RETAIN_SWAPPED
    rt->LogToHost("test plc retains text first\n");
#endif
    /* DownloadAt::print in program_test.cpp waits for this text to time a download, so a changed
       wording would break that test. */
    rt->LogToHost("test plc initialised\n");
    *rt->retainList = s_retain;
    *rt->retainCount = 2;
    *rt->extraMemorySize = 0;
    return 0;
}
