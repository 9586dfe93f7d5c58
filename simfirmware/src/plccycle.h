#ifndef KORDASIM_PLCCYCLE_H
#define KORDASIM_PLCCYCLE_H

#include <stdbool.h>
#include <stdint.h>

#include "progiface.h"

/* Run control bytes, written whole by any thread, applied by the PLC task. */
extern volatile uint8_t g_runSwitch;   /* 1 RUN, 0 STOP */
extern volatile uint8_t g_runState;    /* 1 running, 0 stopped, 255 never run */
extern volatile uint8_t g_runRequest;  /* 1 run, 0 stop, 255 settled */
extern volatile uint8_t g_loadRequest;
extern volatile uint8_t g_programReady;
extern volatile uint8_t g_stayStopped;
extern volatile uint8_t g_div0Flag;
extern volatile uint8_t g_blinkCounter; /* transfer blink of LED 2 */

/* Node 11 as read by the last IO configuration build. */
extern uint8_t g_runControl[308];

typedef struct AlarmHistoryEntry
{
    uint32_t time;
    uint16_t code;
    int16_t zoneMinutes;
} AlarmHistoryEntry;

typedef struct AlarmInfo
{
    uint64_t bits[4];
    AlarmHistoryEntry history[5]; /* oldest first */
    uint32_t marker;
    uint32_t unused;
} AlarmInfo;

#define ALARM_INFO_MARKER 0xDBCA5368u
#define ALARM_NO_POWER 7
#define ALARM_DIV_ZERO 38
#define ALARM_TEST_LED 232

/* false when recorded, true when the code is outside the valid ranges. */
bool SetAlarm(uint32_t code);
void ClearAlarm(uint32_t code);
void ClearAllAlarms(void);
bool AlarmIsSet(uint32_t code);
bool AlarmAnyActive(void);
void AlarmSnapshot(AlarmInfo *out);
/* Code of the newest history entry, 0 when none. */
uint16_t AlarmNewestCode(void);
/* The HMI's text of a code, NULL when the table has none. */
const char *AlarmText(uint32_t code);
/* The time-zone offset in minutes (node 4). */
extern volatile int16_t g_timeZoneMinutes;

void PlcCycleTask(void *argument);
void PlcRunStopSwitch(void);
/* The stop that every program load begins with; a run pending stays pending. */
void PlcStopForLoad(void);
/* The stop of a download header, in place of any request pending; whether the
   controller ran or was asked to run (so that a refused download resumes it). */
bool PlcStopForDownload(void);

/* Calls a task body with the division guard around it. */
void CallUserCodeGuarded(void (*body)(void));
int div0(void);
/* Calls InitIecPro under the same guard; 0 when it returned (result in *result). */
int CallInitGuarded(InitIecProFunction init, IecRuntimeInterface **cell, int *result);

/* Task start and one cycle of the PLC task (the thread loops them). */
void PlcTaskStart(void);
void PlcCycleStep(void);
/* Pause after the stop of a program load (ms). */
extern uint32_t g_loadSettleMs;

/* Cycle statistics for the benchmark: duration of the last cycle (microseconds). */
extern volatile uint32_t g_cycleCount;

#endif
