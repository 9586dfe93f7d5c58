#ifndef KORDASIM_HMIFORMAT_H
#define KORDASIM_HMIFORMAT_H

/* Value text of a custom page field: a value as text by the field's format, and
   an edited text back into a value. Format texts are never handed to printf or
   scanf: each is parsed by the format language of its type. */

#include <stdint.h>

#include "iec_runtime_interface.h" /* IEC_BASE_* */

/* 0, 1 (lower-case hexadecimal) or 2 (upper-case): set by the last formatting. */
extern uint8_t g_hexEditFlag;

#define HMI_FLAG_PLUS 1u
#define HMI_FLAG_ZERO 2u
#define HMI_FLAG_SIGNED 4u
#define HMI_FLAG_UPPER 8u

/* Length written, or below 1 when the value cannot be formatted. */
int FormatValueText(char *out, uint32_t size, const char *format, uint32_t typeCode, const uint8_t *value);
int FormatInteger(char *out, uint32_t size, const char *format, int64_t value);
int FormatTime(char *out, uint32_t size, const char *format, const uint8_t *value);
int FormatDate(char *out, uint32_t size, const char *format, const uint8_t *value);
int FormatDateTime(char *out, uint32_t size, const char *format, const uint8_t *value);
/* Writes one conversion between out and end; returns the position after it. */
char *IntegerToDigits(char *out, char *end, uint64_t magnitude, int negative, unsigned base, int width, int places,
                      unsigned flags);
/* 1 when the text gave one value (little-endian at the start of value, 8 bytes room). */
int ParseValueText(const char *text, const char *format, uint32_t typeCode, uint8_t *value);

#endif
