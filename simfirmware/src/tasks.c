/*
 * Starts the controller's five threads with static control blocks and fixed stack sizes and
 * priorities, and lets a caller wait for the PLC thread to end. The Modbus functions here are
 * weak, so a strong definition elsewhere in the link takes their place. A thread that cannot be
 * created is only logged, and the rest are still started.
 */
#include "tasks.h"

#include "host.h"
#include "hmi.h"
#include "ioconfig.h"
#include "plccycle.h"

#include <stddef.h>

static osThreadCb *s_waitList[4];
static int s_waitCount;

/* Static, because a control block must outlive the function that starts its thread. */
static _Alignas(16) uint8_t s_plcCb[OS_THREAD_CB_SIZE];
static _Alignas(16) uint8_t s_mbtsCb[OS_THREAD_CB_SIZE];
static _Alignas(16) uint8_t s_mbtmCb[OS_THREAD_CB_SIZE];
static _Alignas(16) uint8_t s_hmiCb[OS_THREAD_CB_SIZE];
static _Alignas(16) uint8_t s_diCb[OS_THREAD_CB_SIZE];

/* Defaults for the communication side, replaced by its own definitions. */
__attribute__((weak)) void ModbusTcpSlaveTask(void *argument)
{
    (void)argument;
}

__attribute__((weak)) void ModbusTcpMasterTask(void *argument)
{
    (void)argument;
}

__attribute__((weak)) void *ModbusTcpMasterArgument(void)
{
    return NULL;
}

__attribute__((weak)) void ModbusMasterSetRun(int run)
{
    (void)run;
}

__attribute__((weak)) void ModbusMasterReload(void)
{
}

static osThreadId_t startTask(const char *name, osThreadFunc_t entry, void *argument, void *cb, uint32_t stack,
                              int32_t priority, const char *failure)
{
    osThreadAttr_t attr = { .name = name, .cb_mem = cb, .cb_size = OS_THREAD_CB_SIZE, .stack_size = stack,
                            .priority = priority };
    osThreadId_t id = osThreadNew(entry, argument, &attr);
    if (id == NULL)
        FwPrintf("%s", failure);
    return id;
}

void CreateApplicationTasks(void)
{
    osThreadId_t plc = startTask("PlcCl", PlcCycleTask, NULL, s_plcCb, 16384, 36, "Create PlcCycleTask failed\n");
    startTask("MbTS", ModbusTcpSlaveTask, NULL, s_mbtsCb, 4096, 48, "Create ModbusTcpSlave_Task failed\n");
    startTask("MbTM", ModbusTcpMasterTask, ModbusTcpMasterArgument(), s_mbtmCb, 2048, 39,
              "Create ModbusTcpMasterTask failed\n");
    startTask("hmi", HmiTask, NULL, s_hmiCb, 4096, 34, "Create HmiMeunTask failed\n");
    FwPrintf("LOCAL_DI_NUM[%d]\n", LOCAL_DI_NUM);
    startTask("di", DiFilterTask, NULL, s_diCb, 2048, 46, "Create DiFilterTask failed\n");
    /* Only the PLC thread is registered, so the wait does not depend on the other four ending; a
       failed creation leaves nothing to join. */
    if (plc != NULL && s_waitCount < 4)
        s_waitList[s_waitCount++] = plc;
}

void WaitRegisteredThreads(void)
{
    for (int i = 0; i < s_waitCount; ++i)
        osThreadJoin(s_waitList[i]);
    /* Emptied so that a second call returns at once instead of joining a thread twice. */
    s_waitCount = 0;
}
