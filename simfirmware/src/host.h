#ifndef KORDASIM_HOST_H
#define KORDASIM_HOST_H

#include "kordasim.h"

#include <stdbool.h>
#include <stdint.h>

/* The slots copied from the host's table; defaults installed when it is absent. */
extern HostCallbackTable g_host;

/* LED state byte: bit 0 LED 1 (run), bit 1 LED 2 (stop), bit 2 any alarm (not sent). */
extern volatile uint8_t g_ledState;

/* Installs the host's table (or the defaults); result true when accepted. */
bool HostBind(int argc, char **argv);

/* True once the host asks the firmware to stop, or the firmware failed. */
bool HostStopRequested(void);

/* The firmware cannot go on: its tasks end and main returns code (non-zero);
   the first failure's code is kept. */
void FwFail(int code);

/* The data folder, or NULL when the host gave none. */
const char *FwDataFolder(void);
void FwSetDataFolder(const char *folder);

/* printf-style console output through the host's print slot. */
int FwPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Sends the LED state to the host when it changed since the last update. */
void LedUpdate(void);

/* The whole of main: bind, start up, run the tasks, write retain data back;
   0, or the code of FwFail. */
int KordasimRun(int argc, char **argv);

/* Handed to setKeyNotifier: notes the keys down and wakes the HMI task. */
void KeyNotify(void);

/* The keys down now and those pressed since the last call: a press released
   before the HMI task woke still reaches it, as the key interrupt latches it. */
uint16_t KeysTaken(void);

#endif
