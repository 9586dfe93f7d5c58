/* What a program compiled by iec2c ("Res0.c") gives the runtime, and what it
 * needs from it.
 *
 * Res0.c defines:
 *   __iec_tasks, __iec_task_count   the tasks of the resource, in declaration
 *                                   order; programs without a task get a cyclic
 *                                   task "__DEFAULT" at the common tick
 *   config_bind__(lookup, resolve)  called first by InitIecPro with word 4
 *                                   (LookupRuntimeService) and word 3
 *                                   (ResolveIqmAddress) of the runtime
 *                                   interface record; Res0.c looks up "GetTick",
 *                                   "div0", "GetRTC" and "rand" itself. Any may
 *                                   be null.
 *   config_init__()                 then: sets every variable to its initial
 *                                   value and binds located variables; returns
 *                                   0, or 1 when a located address does not
 *                                   resolve (the variable then uses private
 *                                   storage)
 *
 * A task body runs its programs once; an event task's condition returns
 * non-zero on the rising edge of its SINGLE variable.
 */
#ifndef __IEC_RUNTIME_H
#define __IEC_RUNTIME_H

#include <stdint.h>

typedef struct {
    uint32_t kind;          /* 0 cyclic, 1 event (SINGLE) */
    uint32_t interval_ms;   /* cyclic tasks */
    int32_t priority;
    void (*body)(void);
    int (*condition)(void); /* event tasks, else null */
    const char *name;
} IEC_TASK_DESC;

/* name -> function, as the runtime interface's service lookup */
typedef void *(*IEC_LOOKUP_SERVICE)(const char *name);
/* located address record packed little-endian into 32 bits:
 * bits 0-2 area (0 I, 1 Q, 2 M), bits 3-7 element size in bytes,
 * bits 8-15 block, bits 16-31 index  ->  address, or null */
typedef void *(*IEC_RESOLVE_ADDRESS)(uint32_t record);

/* the services as Res0.c calls them */
typedef uint64_t (*IEC_GETTICK_FN)(void);
typedef int (*IEC_DIV0_FN)(void);
/* s, min, h, day, month, year, weekday (Sunday 7); 0 when read */
typedef int (*IEC_GETRTC_FN)(int32_t record[7]);
typedef uint32_t (*IEC_RAND_FN)(uint32_t n);

extern const IEC_TASK_DESC __iec_tasks[];
extern const unsigned __iec_task_count;
void config_bind__(IEC_LOOKUP_SERVICE lookup, IEC_RESOLVE_ADDRESS resolve);
int config_init__(void);

#endif
