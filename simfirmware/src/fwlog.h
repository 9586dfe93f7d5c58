#ifndef KORDASIM_FWLOG_H
#define KORDASIM_FWLOG_H

#include <stdarg.h>
#include <stdint.h>

/* Level code: bits 16-31 tag, bit 8 always output, bit 9 also to flash, bits 0-7 level. */
#define LOG_NOTICE 0x40104u
#define LOG_ERROR 0x40302u
#define LOG_ASSERT 0x40300u
#define LOG_TAG_PLC 0x40000u

#define LOG_CACHE_SIZE 16384u
#define LOG_SECTOR_DATA 4084u
#define LOG_SECTOR_MARKER 0xEF30EF30u
#define LOG_LINE_MAX 256u

/* Initialises the flash log at the area start and the RAM cache. */
void LogInit(uint32_t flashArea);
void LogPrint(uint32_t code, const char *format, ...) __attribute__((format(printf, 2, 3)));
void LogOutput(const char *format, uint32_t code, va_list args);
void LogAssertHook(const char *expression, const char *function, long line);

int ef_log_write(const void *data, uint32_t size);
/* Log bytes in the flash log and in the cache (without headers). */
uint32_t FlashLogLength(void);
uint32_t LogCacheLength(void);
int FlashLogRead(uint32_t index, void *buffer, uint32_t size);
int LogCacheRead(uint32_t index, void *buffer, uint32_t size);

/* Copies source 0 (cache) or 1 (flash log) in pieces of up to 1024 bytes to sink. */
typedef void (*LogUploadSink)(const void *data, uint32_t length);
void DumpLogToUpload(int source, LogUploadSink sink);

#endif
