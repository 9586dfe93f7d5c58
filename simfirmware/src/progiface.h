#ifndef KORDASIM_PROGIFACE_H
#define KORDASIM_PROGIFACE_H

/* Records shared with the user program library plc.dll. Field order and markers
   as the program expects them; address and function slots are pointer-sized. */

#include <stdint.h>

#define IEC_RUNTIME_MARKER 0xA1C3B2D4u
#define IEC_RUNTIME_VERSION 2u

typedef struct PlcTaskEntry
{
    uint32_t kind; /* low byte: 0 cyclic, else event */
    union {
        uint32_t interval;        /* cyclic: milliseconds */
        uint8_t (*condition)(void); /* event: due when the low byte is non-zero */
    } trigger;
    void (*body)(void);
    uint32_t lastStart;
    uint32_t lastDuration;
    uint32_t period;
    uint32_t runCount;
    uint32_t longest;
    uint32_t shortest;
    uint32_t reserved;
} PlcTaskEntry;

typedef struct DebugVarDescriptor
{
    void *address;
    uint32_t typeCode;
} DebugVarDescriptor;

typedef struct IecRuntimeInterface
{
    uint32_t marker;
    uint32_t version;
    int (*logToHost)(const char *format, ...);
    void *(*resolveIqmAddress)(uint32_t addressRecord);
    void *(*lookupService)(const char *name);
    PlcTaskEntry **taskTable;
    uint32_t *taskCount;
    DebugVarDescriptor **varTable;
    uint32_t *varCount;
    uint32_t **retainList;
    uint32_t *retainCount;
    uint32_t *extraMemory;
    uint32_t endMarker;
} IecRuntimeInterface;

/* InitIecPro(1, cell holding the address of the record) -> 0 on success. */
typedef int (*InitIecProFunc)(int argument, IecRuntimeInterface **record);

#endif
