/* The record through which the controller firmware and the user program meet.
 * The firmware builds an IecRuntimeInterface and calls the program's exported
 * InitIecPro(1, &cell) with cell holding the record's address; the program
 * stores its task table, variable table and retain list into the cells the
 * record points at. Shared by the firmware, the runtime library and the
 * generated program, so it must stay plain C.
 *
 * Field order and markers are fixed; slots holding an address or a function
 * are pointer-sized (4 bytes on the device, 8 on the 64-bit simulator host). */
#ifndef IEC_RUNTIME_INTERFACE_H
#define IEC_RUNTIME_INTERFACE_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IEC_RUNTIME_MARKER 0xA1C3B2D4u
#define IEC_RUNTIME_VERSION 2u

/* InitIecPro result when the record it was handed is unusable. */
#define IEC_INIT_BAD_RECORD 0x20

/* Base type numbers of a type code; code = form * 20 + base type. */
enum IecBaseType {
    IEC_BASE_REAL = 0,
    IEC_BASE_LREAL = 1,
    IEC_BASE_SINT = 2,
    IEC_BASE_INT = 3,
    IEC_BASE_DINT = 4,
    IEC_BASE_LINT = 5,
    IEC_BASE_USINT = 6,
    IEC_BASE_UINT = 7,
    IEC_BASE_UDINT = 8,
    IEC_BASE_ULINT = 9,
    IEC_BASE_TIME = 10,
    IEC_BASE_BYTE = 11,
    IEC_BASE_WORD = 12,
    IEC_BASE_DWORD = 13,
    IEC_BASE_LWORD = 14,
    IEC_BASE_BOOL = 15,
    IEC_BASE_STRING = 16,
    IEC_BASE_DATE = 17,
    IEC_BASE_TOD = 18,
    IEC_BASE_DT = 19
};

/* Forms of a type code: 0 the descriptor points at the value, 1 and 2 at a
 * cell holding the value's address (input/external and output/located). */
#define IEC_FORM_VALUE 0u
#define IEC_FORM_POINTER 1u
#define IEC_FORM_OUTPUT_POINTER 2u
#define IEC_TYPE_CODE(form, base) ((uint32_t)(form) * 20u + (uint32_t)(base))
#define IEC_TYPE_CODE_LIMIT 60u /* codes from here on carry no meaning */

/* One entry of the variable table, in debug-index order. */
typedef struct DebugVarDescriptor {
    void *value;
    uint32_t typeCode;
} DebugVarDescriptor;

/* One task of the user program; the firmware fills the statistics. */
typedef int (*PlcTaskCondition)(void); /* event task: due when the low byte is non-zero */
typedef void (*PlcTaskBody)(void);

typedef struct PlcTaskEntry {
    uint32_t kind; /* low byte: 0 cyclic, non-zero event */
    union {
        uintptr_t intervalMs; /* cyclic */
        PlcTaskCondition condition; /* event */
    } trigger;
    PlcTaskBody body;
    uint32_t lastStart; /* ms tick */
    uint32_t lastDuration; /* ms */
    uint32_t period; /* ms between the last two starts */
    uint32_t runCount;
    uint32_t longest;
    uint32_t shortest;
    uint32_t reserved;
} PlcTaskEntry;

/* A located address (%I, %Q, %M) as the resolver takes it, packed
 * little-endian into 32 bits: bits 0-2 area (0 I, 1 Q, 2 M, 7 not bound),
 * bits 3-7 element size in bytes, bits 8-15 block, bits 16-31 index. */
#define IEC_AREA_I 0u
#define IEC_AREA_Q 1u
#define IEC_AREA_M 2u
#define IEC_AREA_UNBOUND 7u
#define IEC_LOCATED_RECORD(area, size, block, index)                                                  \
    ((uint32_t)((area)&7u) | ((uint32_t)((size)&31u) << 3) | ((uint32_t)((block)&0xFFu) << 8)          \
     | ((uint32_t)((index)&0xFFFFu) << 16))

typedef void (*IecServiceFunction)(void);
typedef int (*IecLogFunction)(const char *format, ...);
typedef void *(*IecResolveFunction)(uint32_t record); /* element address, or null */
typedef void *(*IecLookupFunction)(const char *name); /* service function, or null */

typedef struct IecRuntimeInterface {
    uint32_t marker; /* IEC_RUNTIME_MARKER */
    uint32_t version; /* IEC_RUNTIME_VERSION */
    IecLogFunction LogToHost;
    IecResolveFunction ResolveIqmAddress;
    IecLookupFunction LookupRuntimeService;
    PlcTaskEntry **taskTable;
    uint32_t *taskCount;
    DebugVarDescriptor **variableTable;
    uint32_t *variableCount;
    uint32_t **retainList;
    uint32_t *retainCount;
    uint32_t *extraMemorySize; /* bytes of extra memory the program needs, 0 none */
    uint32_t endMarker; /* IEC_RUNTIME_MARKER */
} IecRuntimeInterface;

/* The user program's entry, exported by plc.dll as "InitIecPro". */
typedef int (*InitIecProFunction)(int count, IecRuntimeInterface **cell);

/* Signatures of the services LookupRuntimeService hands out, by name. */
typedef uint64_t (*IecGetTickService)(void); /* "GetTick": ms, callers use the low 32 bits */
typedef int (*IecGetRtcService)(int32_t record[7]); /* "GetRTC": s, min, h, day, month, year, weekday (Sunday 7) */
typedef int (*IecSetRtcService)(int32_t second, int32_t minute, int32_t hour, int32_t day, int32_t month,
                                int32_t year); /* "SetRTC" */
typedef int (*IecVsnprintfService)(char *buffer, size_t size, const char *format, va_list args); /* "vsnprintf" */
typedef int (*IecVsscanfService)(const char *text, const char *format, va_list args); /* "vsscanf" */
typedef double (*IecAtofService)(const char *text); /* "atof" */
typedef double (*IecStrtodService)(const char *text, char **end); /* "strtod" */
typedef uint32_t (*IecRandService)(uint32_t n); /* "rand" */
typedef int (*IecPuPageService)(uint16_t page); /* "puPage": 1-based page number */
typedef int (*IecDiv0Service)(void); /* "div0" */

#ifdef __cplusplus
}
#endif

#endif
