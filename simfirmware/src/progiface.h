#ifndef KORDASIM_PROGIFACE_H
#define KORDASIM_PROGIFACE_H

/* Records shared with the user program library plc.dll. Field order and markers
   as the program expects them; address and function slots are pointer-sized. */

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#define IEC_RUNTIME_MARKER 0xA1C3B2D4u
#define IEC_RUNTIME_VERSION 2u

typedef int (*PlcTaskCondition)(void);
typedef void (*PlcTaskBody)(void);

typedef struct PlcTaskEntry
{
    uint32_t kind; /* low byte: 0 cyclic, else event */
    union {
        uintptr_t intervalMs;       /* cyclic */
        PlcTaskCondition condition; /* event: due when the low byte is non-zero */
    } trigger;
    PlcTaskBody body;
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
    void *value;
    uint32_t typeCode;
} DebugVarDescriptor;

typedef void (*IecLogFunction)(const char *format, ...);
typedef void *(*IecResolveFunction)(uint32_t record);
typedef void *(*IecLookupFunction)(const char *name);

typedef struct IecRuntimeInterface
{
    uint32_t marker;
    uint32_t version;
    IecLogFunction LogToHost;
    IecResolveFunction ResolveIqmAddress;
    IecLookupFunction LookupRuntimeService;
    PlcTaskEntry **taskTable;
    uint32_t *taskCount;
    DebugVarDescriptor **variableTable;
    uint32_t *variableCount;
    uint32_t **retainList;
    uint32_t *retainCount;
    uint32_t *extraMemorySize;
    uint32_t endMarker;
} IecRuntimeInterface;

/* InitIecPro(1, cell holding the address of the record) -> 0 on success. */
typedef int (*InitIecProFunction)(int count, IecRuntimeInterface **cell);

#endif
