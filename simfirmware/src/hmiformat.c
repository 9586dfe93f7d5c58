/*
 * Turns typed value bytes into display text and edited text back into bytes, with the field's
 * format text choosing the layout. FormatValueText picks a formatter by type; integers and
 * durations share IntegerToDigits, while dates, reals and strings go through snprintf with
 * specifications written here. The formatters return the text length, with 0 for a failure or a
 * text that does not fit. ParseValueText is the way back and depends on g_hexEditFlag: a field has
 * to be formatted just before its edited text is parsed, since the flag left by that formatting
 * decides between hexadecimal and decimal reading.
 */
#include "hmiformat.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

uint8_t g_hexEditFlag;

/* Least significant byte first on any host: 0x34 0x12 gives 0x1234. The cast to 64 bits must come
   before the shift, which goes up to 56 bits for n = 8. */
static uint64_t le(const uint8_t *v, int n)
{
    uint64_t x = 0;
    for (int i = 0; i < n; ++i)
        x |= (uint64_t)v[i] << (8 * i);
    return x;
}

static void putLe(uint8_t *v, uint64_t x, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = (uint8_t)(x >> (8 * i));
}

/* Flags and width of a conversion after its "%"; returns the position after them. */
static const char *parseFlagsWidth(const char *p, unsigned *flags, int *width)
{
    *flags = 0;
    *width = -1;
    /* A zero is taken as a flag here, so a width starts with 1 to 9: "%08d" gives the zero flag
       and width 8. */
    for (;; ++p) {
        if (*p == '+')
            *flags |= HMI_FLAG_PLUS;
        else if (*p == '0')
            *flags |= HMI_FLAG_ZERO;
        else
            break;
    }
    if (isdigit((unsigned char)*p)) {
        int w = 0;
        while (isdigit((unsigned char)*p)) {
            /* Stops growing after four digits, so a long run cannot overflow the int; the
               remaining digits are still skipped to reach the conversion letter. */
            if (w < 1000)
                w = w * 10 + (*p - '0');
            ++p;
        }
        *width = w;
    }
    return p;
}

/* Builds the digits in a local buffer, then copies sign, zero padding and digits while room lasts.
   It writes no NUL: the returned position goes to finish or to the next conversion. The width
   counts only with the zero flag; there is no padding with blanks. */
char *IntegerToDigits(char *out, char *end, uint64_t magnitude, int negative, unsigned base, int width, int places,
                      unsigned flags)
{
    char digits[80];
    int n = 0;
    const char *set = (flags & HMI_FLAG_UPPER) ? "0123456789ABCDEF" : "0123456789abcdef";
    /* Digits are collected last first, and the do loop gives a zero its one digit. */
    do {
        digits[n++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0 && n < 64);
    char text[96];
    int t = 0;
    if (places > 0) {
        if (places > 40)
            places = 40;
        /* 1234 with 2 places has n = 4 and gets its point after the digit at index 2: 12.34. */
        if (n > places) {
            for (int i = n - 1; i >= 0; --i) {
                text[t++] = digits[i];
                if (i == places)
                    text[t++] = '.';
            }
        } else {
            /* 5 with 2 places has n = 1, so one zero goes between "0." and the digit: 0.05. */
            text[t++] = '0';
            text[t++] = '.';
            for (int i = places; i > n; --i)
                text[t++] = '0';
            for (int i = n - 1; i >= 0; --i)
                text[t++] = digits[i];
        }
    } else {
        for (int i = n - 1; i >= 0; --i)
            text[t++] = digits[i];
    }
    char sign = 0;
    if (flags & HMI_FLAG_SIGNED) {
        if (negative)
            sign = '-';
        else if (flags & HMI_FLAG_PLUS)
            sign = '+';
    }
    int used = t + (sign ? 1 : 0);
    if (sign && out < end)
        *out++ = sign;
    /* The sign is already written and counted in used, so the zeros follow it: -5 with width 4
       gives -005. */
    if (flags & HMI_FLAG_ZERO)
        for (; used < width; ++used)
            if (out < end)
                *out++ = '0';
    for (int i = 0; i < t; ++i)
        if (out < end)
            *out++ = text[i];
    return out;
}

/* Writes the text with its NUL; the result as the formatters report it. */
static int finish(char *out, uint32_t size, char *pos)
{
    if (size == 0)
        return 0;
    /* A position at the end means a full buffer. The last character gives way to the NUL and the
       text counts as not fitting, even if just one byte was missing. */
    if (pos >= out + size) {
        out[size - 1] = 0;
        return 0;
    }
    *pos = 0;
    return (int)(pos - out);
}

/* Drops what earlier conversions wrote. Needs a size of at least 1, which FormatInteger checks
   first. */
static int fail(char *out)
{
    out[0] = 0;
    return 0;
}

/* The format is a chain of conversions that each print the same value: "%d%x" with 10 gives 10a. A
   character outside a conversion makes the whole text fail. */
int FormatInteger(char *out, uint32_t size, const char *format, int64_t value)
{
    if (size == 0 || format == NULL)
        return 0;
    char *pos = out, *end = out + size;
    const char *p = format;
    if (*p == 0)
        return finish(out, size, pos);
    while (*p != 0) {
        if (*p != '%')
            return fail(out);
        unsigned flags;
        int width;
        p = parseFlagsWidth(p + 1, &flags, &width);
        int places = 0;
        if (*p == '.') {
            ++p;
            while (isdigit((unsigned char)*p)) {
                if (places < 100)
                    places = places * 10 + (*p - '0');
                ++p;
            }
        }
        unsigned base = 10;
        int isSigned = 0;
        switch (*p) {
        case 'd':
            isSigned = 1;
            break;
        case 'u':
            break;
        case 'x':
            base = 16;
            g_hexEditFlag = 1;
            break;
        case 'X':
            base = 16;
            flags |= HMI_FLAG_UPPER;
            g_hexEditFlag = 2;
            break;
        default:
            return fail(out);
        }
        ++p;
        /* A zero flag without a width fills the buffer up to the NUL: with size 8, 42 under "%0d"
           becomes 0000042. */
        if ((flags & HMI_FLAG_ZERO) && width < 0)
            width = (int)size - 1;
        uint64_t magnitude;
        int negative = 0;
        if (isSigned) {
            flags |= HMI_FLAG_SIGNED;
            negative = value < 0;
            /* Unsigned negation also covers the smallest int64_t, whose magnitude 2^63 does not
               fit in an int64_t. */
            magnitude = negative ? 0u - (uint64_t)value : (uint64_t)value;
        } else {
            magnitude = (uint64_t)value;
        }
        /* Digits past the end are dropped; a text that reaches the end has no room
           for its NUL, which finish reports. */
        pos = IntegerToDigits(pos, end, magnitude, negative, base, width, places, flags);
    }
    return finish(out, size, pos);
}

/* Shows a 32-bit count of milliseconds in one unit, cut to whole units: 90000 under "%m" gives 1.
   Text after the unit letter is ignored. The early returns leave out untouched; FormatValueText
   has emptied it before the call. */
int FormatTime(char *out, uint32_t size, const char *format, const uint8_t *value)
{
    if (size == 0 || format == NULL || format[0] != '%')
        return 0;
    unsigned flags;
    int width;
    const char *p = parseFlagsWidth(format + 1, &flags, &width);
    uint32_t ms = (uint32_t)le(value, 4);
    uint64_t q;
    switch (*p) {
    case 'D':
        q = ms / 86400000u;
        break;
    case 'h':
        q = ms / 3600000u;
        break;
    case 'm':
        q = ms / 60000u;
        break;
    case 's':
        q = ms / 1000u;
        break;
    case 't':
        q = ms;
        break;
    default:
        return 0;
    }
    if ((flags & HMI_FLAG_ZERO) && width < 0)
        width = (int)size - 1;
    char *next = IntegerToDigits(out, out + size, q, 0, 10, width, 0, flags | HMI_FLAG_SIGNED);
    return finish(out, size, next);
}

static const int s_daysBefore[2][12] = { { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 },
                                         { 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335 } };

static int isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

/* Takes whole years off a count of seconds since 1970-01-01. 32 bits of seconds reach into 2106,
   so the loop moves on by at most 136 years. */
static void civil(uint32_t seconds, int *year, int *month, int *day, uint32_t *secondOfDay)
{
    uint32_t days = seconds / 86400u;
    *secondOfDay = seconds % 86400u;
    int y = 1970;
    for (;;) {
        uint32_t len = isLeap(y) ? 366u : 365u;
        if (days < len)
            break;
        days -= len;
        ++y;
    }
    int leap = isLeap(y);
    /* Searches back from December for the month that holds the day. Day index 59 is 1 March in a
       common year (59 - 59 + 1) but 29 February in a leap year (59 - 31 + 1). */
    int m = 11;
    while (m > 0 && (int)days < s_daysBefore[leap][m])
        --m;
    *year = y;
    *month = m + 1;
    *day = (int)days - s_daysBefore[leap][m] + 1;
}

/* snprintf returns the length the full text needs, so n at or above size means the text was cut,
   which is reported as 0. */
static int printed(char *out, uint32_t size, int n)
{
    if (n < 0 || (uint32_t)n >= size)
        return size ? (out[size - 1] = 0, 0) : 0;
    return n;
}

int FormatDate(char *out, uint32_t size, const char *format, const uint8_t *value)
{
    (void)format;
    int y, m, d;
    uint32_t sod;
    civil((uint32_t)le(value, 4), &y, &m, &d, &sod);
    return printed(out, size, snprintf(out, size, "%02d-%02d-%02d", y, m, d));
}

int FormatDateTime(char *out, uint32_t size, const char *format, const uint8_t *value)
{
    int y, m, d;
    uint32_t sod;
    civil((uint32_t)le(value, 4), &y, &m, &d, &sod);
    /* Six characters are compared, so a format that merely begins this way also selects the time;
       the others, NULL included, give the date. */
    if (format != NULL && strncmp(format, "%h:m:s", 6) == 0)
        return printed(out, size,
                       snprintf(out, size, "%02u:%02u:%02u", sod / 3600u, (sod / 60u) % 60u, sod % 60u));
    return printed(out, size, snprintf(out, size, "%02d-%02d-%02d", y, m, d));
}

/* One floating conversion: %[+0][w][.p|.*](f|lf) and nothing else. */
static int formatReal(char *out, uint32_t size, const char *format, double v)
{
    if (format == NULL || format[0] != '%')
        return 0;
    unsigned flags;
    int width;
    const char *p = parseFlagsWidth(format + 1, &flags, &width);
    int precision = -1, star = 0;
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            star = 1;
            ++p;
        } else {
            precision = 0;
            while (isdigit((unsigned char)*p)) {
                if (precision < 40)
                    precision = precision * 10 + (*p - '0');
                ++p;
            }
        }
    }
    if (p[0] == 'l')
        ++p;
    if (p[0] != 'f' || p[1] != 0)
        return 0;
    if (width > 64)
        width = 64;
    char spec[16];
    /* Width and precision are passed as arguments, so the specification holds just the flags:
       "%+08.2f" becomes "%+0*.*f", and 3.14159 prints as +0003.14. */
    snprintf(spec, sizeof(spec), "%%%s%s*.*f", (flags & HMI_FLAG_PLUS) ? "+" : "", (flags & HMI_FLAG_ZERO) ? "0" : "");
    int w = width < 0 ? 0 : width;
    if (star) {
        /* As many decimals as fit, at most six. */
        for (int places = 6; places >= 0; --places) {
            /* With size 8, 123.456 needs 10 characters at 6 places and still 8 at 4; at 3 places
               its 7 characters leave room for the NUL. */
            int n = snprintf(out, size, spec, w, places, v);
            if (n >= 0 && (uint32_t)n < size)
                return n;
        }
        return printed(out, size, -1);
    }
    return printed(out, size, snprintf(out, size, spec, w, precision < 0 ? 6 : precision, v));
}

/* %[w]s and nothing else. */
static int formatString(char *out, uint32_t size, const char *format, const uint8_t *value)
{
    if (format == NULL || format[0] != '%')
        return 0;
    const char *p = format + 1;
    int width = 0;
    while (isdigit((unsigned char)*p)) {
        if (width < 1000)
            width = width * 10 + (*p - '0');
        ++p;
    }
    if (p[0] != 's' || p[1] != 0)
        return 0;
    char text[127];
    /* The first byte is the length, limited to what text holds with its NUL. A NUL among the
       characters ends the string earlier. */
    int n = value[0] > 126 ? 126 : value[0];
    memcpy(text, value + 1, (size_t)n);
    text[n] = 0;
    for (int i = 0; i < n; ++i)
        if (text[i] == 0)
            n = i;
    return printed(out, size, snprintf(out, size, "%*.*s", width, n, text));
}

int FormatValueText(char *out, uint32_t size, const char *format, uint32_t typeCode, const uint8_t *value)
{
    g_hexEditFlag = 0;
    if (size == 0)
        return 0;
    out[0] = 0;
    if (typeCode >= 60)
        return 0;
    /* Codes fall into three groups of 20 with the same base types, so 3, 23 and 43 are formatted
       alike. */
    switch (typeCode % 20) {
    case IEC_BASE_REAL: {
        float f;
        /* Copied rather than cast, since value need not be aligned. Unlike le, this takes the
           bytes in host order. */
        memcpy(&f, value, 4);
        return formatReal(out, size, format, f);
    }
    case IEC_BASE_LREAL: {
        double d;
        memcpy(&d, value, 8);
        return formatReal(out, size, format, d);
    }
    case IEC_BASE_SINT:
        /* The narrowing casts restore the sign: byte 0xFF reaches FormatInteger as -1 here, but as
           255 for the unsigned types. */
        return FormatInteger(out, size, format, (int8_t)value[0]);
    case IEC_BASE_INT:
        return FormatInteger(out, size, format, (int16_t)le(value, 2));
    case IEC_BASE_DINT:
        return FormatInteger(out, size, format, (int32_t)le(value, 4));
    case IEC_BASE_LINT:
        return FormatInteger(out, size, format, (int64_t)le(value, 8));
    case IEC_BASE_USINT:
    case IEC_BASE_BYTE:
    case IEC_BASE_BOOL:
        return FormatInteger(out, size, format, (int64_t)value[0]);
    case IEC_BASE_UINT:
    case IEC_BASE_WORD:
        return FormatInteger(out, size, format, (int64_t)le(value, 2));
    case IEC_BASE_UDINT:
    case IEC_BASE_DWORD:
        return FormatInteger(out, size, format, (int64_t)le(value, 4));
    case IEC_BASE_ULINT:
    case IEC_BASE_LWORD:
        return FormatInteger(out, size, format, (int64_t)le(value, 8));
    case IEC_BASE_TIME:
        return FormatTime(out, size, format, value);
    case IEC_BASE_STRING:
        return formatString(out, size, format, value);
    case IEC_BASE_DATE:
        return FormatDate(out, size, format, value);
    case IEC_BASE_TOD: {
        uint32_t s = (uint32_t)le(value, 4) / 1000u;
        /* 86399 is the last second of a day, so later times have no text. The format is not used. */
        if (s > 86399u)
            return 0;
        return printed(out, size, snprintf(out, size, "%02u:%02u:%02u", s / 3600u, (s / 60u) % 60u, s % 60u));
    }
    case IEC_BASE_DT:
        return FormatDateTime(out, size, format, value);
    default:
        return 0;
    }
}

/* Relies on the order of the IEC_BASE_ codes: whatever lies between the ends of a range counts as
   an integer type. */
static int isIntegerBase(uint32_t base)
{
    return (base >= IEC_BASE_SINT && base <= IEC_BASE_ULINT) || (base >= IEC_BASE_BYTE && base <= IEC_BASE_BOOL);
}

/* Leading white space, an optional sign, then digits; 1 when at least one digit. */
static int readInteger(const char *text, unsigned base, int allowSign, uint64_t *magnitude, int *negative)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    *negative = 0;
    if (allowSign && (*p == '-' || *p == '+')) {
        *negative = *p == '-';
        ++p;
    }
    uint64_t v = 0;
    int digits = 0;
    for (;; ++p) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        /* Further digits are skipped without being added; 20 are enough for any 64-bit decimal.
           The scan stops at the first other character, so "12 kg" reads as 12. */
        if (digits < 20)
            v = v * base + (uint64_t)d;
        ++digits;
    }
    *magnitude = v;
    return digits > 0;
}

/* Value is written only on success. Types without a case, such as dates, return 0 and so cannot be
   edited. */
int ParseValueText(const char *text, const char *format, uint32_t typeCode, uint8_t *value)
{
    (void)format;
    if (text == NULL || typeCode >= 60)
        return 0;
    uint32_t base = typeCode % 20;
    uint64_t m;
    int negative;
    if (g_hexEditFlag != 0) {
        if (!isIntegerBase(base) || !readInteger(text, 16, 0, &m, &negative))
            return 0;
        putLe(value, m, 8);
        return 1;
    }
    /* Removing the points reverses the places of FormatInteger: 1234 shown as 12.34 is read back
       as 1234. Reals use the original text, where the point matters. */
    char stripped[64];
    size_t n = 0;
    for (const char *p = text; *p != 0 && n + 1 < sizeof(stripped); ++p)
        if (*p != '.')
            stripped[n++] = *p;
    stripped[n] = 0;
    switch (base) {
    case IEC_BASE_REAL: {
        char *end;
        double d = strtod(text, &end);
        if (end == text)
            return 0;
        float f = (float)d;
        memcpy(value, &f, 4);
        return 1;
    }
    case IEC_BASE_LREAL: {
        char *end;
        double d = strtod(text, &end);
        if (end == text)
            return 0;
        memcpy(value, &d, 8);
        return 1;
    }
    case IEC_BASE_SINT:
    case IEC_BASE_INT:
    case IEC_BASE_DINT:
    case IEC_BASE_LINT:
    case IEC_BASE_USINT:
    case IEC_BASE_UINT:
    case IEC_BASE_UDINT:
    case IEC_BASE_ULINT:
    case IEC_BASE_BYTE:
    case IEC_BASE_WORD:
    case IEC_BASE_DWORD:
    case IEC_BASE_LWORD:
    case IEC_BASE_BOOL:
        if (!readInteger(stripped, 10, 1, &m, &negative))
            return 0;
        /* Negation modulo 2^64 gives two's complement: -5 becomes FB and seven FF bytes, so its
           low two bytes are a 16-bit -5. */
        putLe(value, negative ? 0u - m : m, 8);
        return 1;
    case IEC_BASE_TIME: {
        /* The unit is found only in the format, so a number cannot be read without it. */
        if (format == NULL || format[0] != '%')
            return 0;
        unsigned flags;
        int width;
        const char *p = parseFlagsWidth(format + 1, &flags, &width);
        uint64_t factor;
        switch (*p) {
        case 'D':
            factor = 86400000u;
            break;
        case 'h':
            factor = 3600000u;
            break;
        case 'm':
            factor = 60000u;
            break;
        case 's':
            factor = 1000u;
            break;
        case 't':
            factor = 1u;
            break;
        default:
            return 0;
        }
        if (!readInteger(text, 10, 0, &m, &negative))
            return 0;
        /* 2 under "%h" becomes 7200000 ms. Formatting cuts partial units, so 90000 ms shown as 1
           under "%m" comes back as 60000. */
        putLe(value, (uint32_t)(m * factor), 4);
        return 1;
    }
    case IEC_BASE_STRING: {
        /* Takes a single word: leading blanks are skipped and the next one ends it, so "pump one"
           gives "pump" with length byte 4. */
        const char *p = text;
        while (*p == ' ' || *p == '\t' || *p == '\n')
            ++p;
        size_t len = 0;
        while (p[len] != 0 && p[len] != ' ' && p[len] != '\t' && p[len] != '\n' && len < 126)
            ++len;
        if (len == 0)
            return 0;
        value[0] = (uint8_t)len;
        memcpy(value + 1, p, len);
        return 1;
    }
    default:
        return 0;
    }
}
