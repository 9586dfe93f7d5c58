/* plc.st compiled: the resource Res0 of Config0 with its task and program. */
#include "iec_types.h"
#include "iec_runtime.h"
#include "POUS.h"

__IEC_REAL_t CONFIG0__G;
MAIN RES0__INSTANCE0;

static IEC_GETTICK_FN get_tick__;
static IEC_DIV0_FN div0__;
static IEC_RESOLVE_ADDRESS resolve__;

/* Has to run before config_init__, which resolves the lamp's address through resolve__. A null
   lookup leaves both services null, and their users test for that. */
void config_bind__(IEC_LOOKUP_SERVICE lookup, IEC_RESOLVE_ADDRESS resolve)
{
    get_tick__ = lookup ? (IEC_GETTICK_FN)lookup("GetTick") : 0;
    div0__ = lookup ? (IEC_DIV0_FN)lookup("div0") : 0;
    resolve__ = resolve;
}

/* Without a tick service the time stays 0, so no timer advances. */
static IEC_TIME now__(void)
{
    return get_tick__ ? (IEC_TIME)(uint32_t)get_tick__() : 0;
}

/* The value pointers aim into the same struct, so a bytewise copy of a TON would still work on the
   original's fields. */
static void TON_init__(TON *data__)
{
    data__->IN.value = &data__->IN.fvalue;
    data__->IN.fvalue = 0;
    data__->PT.value = &data__->PT.fvalue;
    data__->PT.fvalue = 0;
    data__->Q.value = &data__->Q.fvalue;
    data__->Q.fvalue = 0;
    data__->ET.value = &data__->ET.fvalue;
    data__->ET.fvalue = 0;
    data__->START.value = 0;
}

static void TON_body__(TON *data__)
{
    if (!*data__->IN.value) {
        *data__->Q.value = 0;
        *data__->ET.value = 0;
        /* Stamped on each call with IN FALSE, so time counts from the last such call. With PT 20
           and that call at 1000, ET is 10 at 1010, and Q rises at 1020. */
        data__->START.value = now__();
        return;
    }
    IEC_TIME elapsed = now__() - data__->START.value;
    if (elapsed >= *data__->PT.value) {
        *data__->Q.value = 1;
        /* Holds ET at PT however long IN stays TRUE. */
        elapsed = *data__->PT.value;
    }
    *data__->ET.value = elapsed;
}

static void MAIN_init__(MAIN *data__, int *unresolved)
{
    data__->START.value = &data__->START.fvalue;
    data__->START.fvalue = 0;
    data__->DONE.value = &data__->DONE.fvalue;
    data__->DONE.fvalue = 0;
    data__->CNT.value = 0;
    TON_init__(&data__->T1);
    data__->LAMP.fvalue = 0;
    data__->LAMP.value = resolve__ ? (IEC_BOOL *)resolve__(0x00010009u) : 0; /* %QX0.1 */
    /* Falling back to its own storage lets the body write the lamp without a null check; the flag
       tells the caller. */
    if (!data__->LAMP.value) {
        data__->LAMP.value = &data__->LAMP.fvalue;
        *unresolved = 1;
    }
    data__->ARR.value.table[0] = 0;
    data__->ARR.value.table[1] = 0;
    data__->LEVEL.value = 0;
    data__->NAME.value.len = 0;
    data__->TOTAL.value = 0;
    /* Points at the shared global, so a write to it is seen in the next cycle. */
    data__->G.value = &CONFIG0__G.value;
}

static void MAIN_body__(MAIN *data__)
{
    data__->CNT.value = (IEC_INT)(data__->CNT.value + 1);
    *data__->DONE.value = data__->CNT.value >= 3;
    *data__->T1.IN.value = *data__->START.value;
    *data__->T1.PT.value = 20;
    /* Inputs are stored before the call and Q is read after it, so the lamp follows the timer
       within the same cycle. */
    TON_body__(&data__->T1);
    *data__->LAMP.value = *data__->T1.Q.value;
    data__->TOTAL.value = data__->TOTAL.value + 1;
    data__->LEVEL.value = *data__->G.value * 2.0f;
    data__->ARR.value.table[1] = data__->CNT.value;
    if (data__->CNT.value == 0 && div0__)
        div0__();
}

static void RES0__task_CYC(void)
{
    MAIN_body__(&RES0__INSTANCE0);
}

const IEC_TASK_DESC __iec_tasks[] = {{0, 10, 1, RES0__task_CYC, 0, "CYC"}};
const unsigned __iec_task_count = 1;

int config_init__(void)
{
    /* Becomes 1 if the lamp's address found no target, and is returned as the result; 0 means all
       was bound. */
    int unresolved = 0;
    CONFIG0__G.value = 0;
    MAIN_init__(&RES0__INSTANCE0, &unresolved);
    return unresolved;
}
