#ifndef KORDASIM_PROGIFACE_H
#define KORDASIM_PROGIFACE_H

/* Records shared with the user program library plc.dll: the runtime
   interface, the task table and the variable table, as the runtime declares them. */
#include "iec_runtime_interface.h"

#endif
