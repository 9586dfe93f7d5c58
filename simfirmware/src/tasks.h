#ifndef KORDASIM_TASKS_H
#define KORDASIM_TASKS_H

#include "osal.h"

/* Creates the task set ("PlcCl", "MbTS", "MbTM", "hmi", "di") and registers
   the PLC task for main to wait on. */
void CreateApplicationTasks(void);
/* Waits for every registered thread. */
void WaitRegisteredThreads(void);

/* Entries the communication side provides. Weak defaults here return at once
   (server, master) or do nothing, so the firmware links without them. */
void ModbusTcpSlaveTask(void *argument);
void ModbusTcpMasterTask(void *argument);
/* The argument handed to "MbTM" (the Ethernet master record), NULL by default. */
void *ModbusTcpMasterArgument(void);
/* Run/stop switch: set or clear the master tasks' run flag and resume them. */
void ModbusMasterSetRun(int run);
/* Program load: set the reload flag of each master task and resume it. */
void ModbusMasterReload(void);

#endif
