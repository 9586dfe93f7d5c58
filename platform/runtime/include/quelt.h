/* libquelt: the runtime library a user program links against. It keeps the
 * runtime interface the firmware handed to InitIecPro and gives the program
 * the services behind it (the compiled resource looks up its own time and
 * division services through config_bind__, see iec_runtime.h). Every call is safe before binding: it then
 * answers with a neutral value (tick 0, no address, nothing logged). */
#ifndef QUELT_H
#define QUELT_H

#include "iec_runtime_interface.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) && !defined(__arm__)
#define QUELT_EXPORT __attribute__((visibility("default")))
#else
#define QUELT_EXPORT
#endif

/* Takes the record for the life of the loaded program and looks up the
 * services. Returns 0, or IEC_INIT_BAD_RECORD when the record is unusable. */
int quelt_bind(const IecRuntimeInterface *runtime);
int quelt_is_bound(void);
/* Forgets the record; the calls below fall back to their neutral answers. */
void quelt_unbind(void);

/* The record InitIecPro checks before it trusts any cell of it. */
int quelt_record_is_valid(const IecRuntimeInterface *runtime);

uint32_t quelt_tick_ms(void); /* "GetTick", low 32 bits */
void quelt_div0(void); /* "div0": reports an integer division by zero */
void quelt_log(const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;
/* Address of a located variable's element, or null when it does not exist. */
void *quelt_locate(unsigned area, unsigned size, unsigned block, unsigned index);
void *quelt_service(const char *name);
int quelt_get_rtc(int32_t record[7]);
int quelt_set_rtc(int32_t second, int32_t minute, int32_t hour, int32_t day, int32_t month, int32_t year);
uint32_t quelt_rand(uint32_t n);
int quelt_show_page(uint16_t page);

/* The task table handed to the firmware holds at most this many tasks; the
 * firmware runs no more than the first 32. */
#define QUELT_MAX_TASKS 32u

/* The debug and retain tables of the user program, which Tabwright writes
 * into plc_debugger.c; InitIecPro, compiled once into this library, hands
 * them to the firmware. */
typedef struct QueltProgramTables {
    DebugVarDescriptor *variables;
    uint32_t variableCount;
    uint32_t *retained;
    uint32_t retainCount;
} QueltProgramTables;
#if defined(__GNUC__) && !defined(__arm__)
__attribute__((visibility("hidden")))
#endif
extern const QueltProgramTables quelt_program_tables;

/* The user program's entry, which the firmware calls first. */
QUELT_EXPORT int InitIecPro(int count, IecRuntimeInterface **cell);

#if defined(__arm__)
/* The device image starts with this record (placed first by the linker script). */
#define QUELT_HEADER_MAGIC 0x504C5451u /* "QTLP" little-endian */
#define QUELT_HEADER_VERSION 1u
typedef struct QueltProgramHeader {
    uint32_t magic;
    uint32_t version;
    InitIecProFunction entry;
    const void *dataLoad; /* where the initial values of .data lie in the image */
    void *dataStart;
    void *dataEnd;
    void *bssStart;
    void *bssEnd;
    const void *imageEnd;
    DebugVarDescriptor *variableTable;
    uint32_t variableCount;
    uint32_t *retainList;
    uint32_t retainCount;
} QueltProgramHeader;

extern const char __quelt_data_load[], __quelt_image_end[];
extern char __quelt_data_start[], __quelt_data_end[], __quelt_bss_start[], __quelt_bss_end[];
#endif

#ifdef __cplusplus
}
#endif

#endif
