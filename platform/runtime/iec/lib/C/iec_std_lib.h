/* Helpers the C code of iec2c calls: arithmetic that wraps instead of
 * overflowing, checked division, conversions and the standard functions on
 * strings. Included once, by Res0.c. */
#ifndef __IEC_STD_LIB_H
#define __IEC_STD_LIB_H

#include "iec_runtime.h"
#include "iec_types.h"

#include <stddef.h>

/* The C library functions this header and the generated code call, declared
 * here: the library's own headers would cost every build more parse time
 * than the program itself. */
void *memcpy(void *dst, const void *src, size_t n);
void *memmove(void *dst, const void *src, size_t n);
void *memset(void *dst, int c, size_t n);
int memcmp(const void *a, const void *b, size_t n);
size_t strlen(const char *s);
int strcmp(const char *a, const char *b);
char *strchr(const char *s, int c);
int snprintf(char *buf, size_t n, const char *format, ...);
int sprintf(char *buf, const char *format, ...);
double strtod(const char *s, char **end);
unsigned long strtoul(const char *s, char **end, int base);
double trunc(double x);
double floor(double x);
double ceil(double x);
double fabs(double x);
float fabsf(float x);
double sqrt(double x);
float sqrtf(float x);
double exp(double x);
float expf(float x);
double log(double x);
float logf(float x);
double log10(double x);
float log10f(float x);
double pow(double x, double y);
double sin(double x);
float sinf(float x);
double cos(double x);
float cosf(float x);
double tan(double x);
float tanf(float x);
double asin(double x);
float asinf(float x);
double acos(double x);
float acosf(float x);
double atan(double x);
float atanf(float x);

/* runtime services, bound by config_bind__ */
static IEC_GETTICK_FN __iec_gettick_fn;
static IEC_DIV0_FN __iec_div0_fn;
static IEC_GETRTC_FN __iec_getrtc_fn;
static IEC_RAND_FN __iec_rand_fn;
static IEC_RESOLVE_ADDRESS __iec_resolve_fn;

/* the tick of the running cycle: read when a task whose programs use time
 * starts and on each turn of a loop that may wait for time to pass */
static IEC_TIME __iec_tick;

static inline void __iec_tick_read(void)
{
    /* Only the low 32 bits of the 64-bit count are kept, so the time wraps and 4294967296 reads as
       0 again. Without the service the tick stays 0 and no time passes for the program. */
    __iec_tick = __iec_gettick_fn ? (IEC_TIME)(uint32_t)__iec_gettick_fn() : 0;
}

/* Returns the stored tick rather than asking the service, so the time stands still between two
   calls of __iec_tick_read and all blocks that ask in that span agree on it. */
static inline IEC_TIME __iec_now(void) { return __iec_tick; }

/* one field of the clock, 0 without a clock or for a field it does not have */
static inline IEC_DINT __iec_rtc(IEC_DINT field)
{
    int32_t r[7] = {0, 0, 0, 0, 0, 0, 0};
    /* The null and range tests come first, so the service is called only for a field that r can be
       indexed with. A non-zero result means the clock was not read, and r is then ignored. */
    if (!__iec_getrtc_fn || field < 0 || field > 6 || __iec_getrtc_fn(r) != 0)
        return 0;
    return (IEC_DINT)r[field];
}

/* a number below n; 0 for n 0 or without the service */
static inline IEC_UDINT __iec_random(IEC_UDINT n)
{
    if (!__iec_rand_fn || n == 0)
        return 0;
    /* The remainder keeps the result below n whatever the service returns: 10 for n = 10 becomes
       0. The test for n = 0 above also keeps this from dividing by zero. */
    return (IEC_UDINT)(__iec_rand_fn((uint32_t)n) % (uint32_t)n);
}

static inline void __iec_div0(void)
{
    /* The service's return value is ignored. Without a service the fault goes unreported, but the
       callers still return their substitute value. */
    if (__iec_div0_fn)
        __iec_div0_fn();
}

static inline void *__iec_resolve(uint32_t record)
{
    /* A missing resolver looks the same to the caller as an address that does not resolve: both
       give null. */
    return __iec_resolve_fn ? __iec_resolve_fn(record) : 0;
}

/* An array index out of range is a program fault: reported as the runtime
 * reports a division by zero. The access goes to a zeroed spare of the
 * element's size instead, so that no other element is read or written. */
static __attribute__((noinline, cold, unused)) void *__iec_index_fault(void *spare, size_t size)
{
    __iec_div0();
    /* Cleared on each fault, because an earlier faulty write may have left a value in the spare
       that a later faulty read would otherwise return. */
    memset(spare, 0, size);
    return spare;
}

/* the same for an array of block instances: the spare is an instance of
 * the type, started at start-up, that such calls keep */
static __attribute__((noinline, cold, unused)) void *__iec_index_fault_in(void *spare)
{
    __iec_div0();
    /* Unlike the plain spare this one is not zeroed: it is a started instance, and clearing it
       would wipe the initial values it was given. */
    return spare;
}

/* an index into an array of arrays of block instances: out of range it is
 * reported and kept at the nearest end */
static inline long long __iec_idx(long long i, long long lo, long long hi)
{
    /* inside the array: one compare, the offset seen unsigned */
    const unsigned long long k = (unsigned long long)i - (unsigned long long)lo;
    /* One unsigned compare covers both ends, since an index below lo wraps to a huge k. With lo =
       1 and hi = 10, i = 10 gives k = 9 and passes, while i = 0 gives the largest 64-bit value and
       fails. */
    if (__builtin_expect(k <= (unsigned long long)(hi - lo), 1))
        return (long long)k;
    __iec_div0();
    /* The result is an offset from lo, not an index: with bounds 1 and 10, i = 0 gives offset 0
       and i = 11 gives offset 9. */
    return i < lo ? 0 : hi - lo;
}

/* a zero divisor is counted by the runtime and gives 0 */
#define __IEC_DIV0_GUARD(b)                                                                        \
    if ((b) == 0) {                                                                                \
        __iec_div0();                                                                              \
        return 0;                                                                                  \
    }

/* Division, remainder and absolute value for a signed type T, with UT an unsigned type at least as
   wide. A divisor of -1 is handled apart because the most negative value divided by -1 overflows
   in C, and so does its remainder. Negating in UT wraps instead: DINT -2147483648 divided by -1
   stays -2147483648, and its absolute value is the same number. The guard contains a return, so it
   has to stand directly in the function body. */
#define __IEC_SDIV(T, UT)                                                                          \
    static inline IEC_##T __iec_div_##T(IEC_##T a, IEC_##T b)                                      \
    {                                                                                              \
        __IEC_DIV0_GUARD(b)                                                                        \
        if (b == -1)                                                                               \
            return (IEC_##T)(0 - (UT)a);                                                           \
        return (IEC_##T)(a / b);                                                                   \
    }                                                                                              \
    static inline IEC_##T __iec_mod_##T(IEC_##T a, IEC_##T b)                                      \
    {                                                                                              \
        __IEC_DIV0_GUARD(b)                                                                        \
        if (b == -1)                                                                               \
            return 0;                                                                              \
        return (IEC_##T)(a % b);                                                                   \
    }                                                                                              \
    static inline IEC_##T __iec_abs_##T(IEC_##T a) { return a < 0 ? (IEC_##T)(0 - (UT)a) : a; }

/* The unsigned counterpart needs no case for -1, as no quotient can overflow. The absolute value
   is the argument itself and exists so that generated names work for unsigned types too. */
#define __IEC_UDIV(T)                                                                              \
    static inline IEC_##T __iec_div_##T(IEC_##T a, IEC_##T b)                                      \
    {                                                                                              \
        __IEC_DIV0_GUARD(b)                                                                        \
        return (IEC_##T)(a / b);                                                                   \
    }                                                                                              \
    static inline IEC_##T __iec_mod_##T(IEC_##T a, IEC_##T b)                                      \
    {                                                                                              \
        __IEC_DIV0_GUARD(b)                                                                        \
        return (IEC_##T)(a % b);                                                                   \
    }                                                                                              \
    static inline IEC_##T __iec_abs_##T(IEC_##T a) { return a; }

/* The narrow types use uint32_t as well: INT -32768 becomes 0xFFFF8000, its negation is 0x8000,
   and the cast back gives -32768. LINT needs uint64_t, since a 32-bit UT would drop its upper
   half. */
__IEC_SDIV(SINT, uint32_t)
__IEC_SDIV(INT, uint32_t)
__IEC_SDIV(DINT, uint32_t)
__IEC_SDIV(LINT, uint64_t)
__IEC_SDIV(TIME, uint32_t)
__IEC_UDIV(USINT)
__IEC_UDIV(UINT)
__IEC_UDIV(UDINT)
__IEC_UDIV(ULINT)
__IEC_UDIV(BYTE)
__IEC_UDIV(WORD)
__IEC_UDIV(DWORD)
__IEC_UDIV(LWORD)

#define __IEC_MINMAX(T)                                                                            \
    static inline IEC_##T __iec_max_##T(IEC_##T a, IEC_##T b) { return a > b ? a : b; }           \
    static inline IEC_##T __iec_min_##T(IEC_##T a, IEC_##T b) { return a < b ? a : b; }           \
    static inline IEC_##T __iec_limit_##T(IEC_##T mn, IEC_##T in, IEC_##T mx)                      \
    {                                                                                              \
        return in < mn ? mn : (in > mx ? mx : in);                                                 \
    }

__IEC_MINMAX(BOOL)
__IEC_MINMAX(SINT)
__IEC_MINMAX(INT)
__IEC_MINMAX(DINT)
__IEC_MINMAX(LINT)
__IEC_MINMAX(USINT)
__IEC_MINMAX(UINT)
__IEC_MINMAX(UDINT)
__IEC_MINMAX(ULINT)
__IEC_MINMAX(BYTE)
__IEC_MINMAX(WORD)
__IEC_MINMAX(DWORD)
__IEC_MINMAX(LWORD)
__IEC_MINMAX(REAL)
__IEC_MINMAX(LREAL)
__IEC_MINMAX(TIME)
__IEC_MINMAX(TOD)
__IEC_MINMAX(DATE)
__IEC_MINMAX(DT)

/* shifts and rotations of bit strings; counts beyond the width give 0 */
#define __IEC_SHIFTS(T, W)                                                                         \
    static inline IEC_##T __iec_shl_##T(IEC_##T a, long long n)                                    \
    {                                                                                              \
        return (n < 0 || n >= W) ? 0 : (IEC_##T)((uint64_t)a << n);                                \
    }                                                                                              \
    static inline IEC_##T __iec_shr_##T(IEC_##T a, long long n)                                    \
    {                                                                                              \
        return (n < 0 || n >= W) ? 0 : (IEC_##T)((uint64_t)a >> n);                                \
    }                                                                                              \
    static inline IEC_##T __iec_rol_##T(IEC_##T a, long long n)                                    \
    {                                                                                              \
        n = ((n % W) + W) % W;                                                                     \
        return n == 0 ? a : (IEC_##T)(((uint64_t)a << n) | ((uint64_t)a >> (W - n)));              \
    }                                                                                              \
    static inline IEC_##T __iec_ror_##T(IEC_##T a, long long n)                                    \
    {                                                                                              \
        n = ((n % W) + W) % W;                                                                     \
        return n == 0 ? a : (IEC_##T)(((uint64_t)a >> n) | ((uint64_t)a << (W - n)));              \
    }

__IEC_SHIFTS(BOOL, 1)
__IEC_SHIFTS(BYTE, 8)
__IEC_SHIFTS(WORD, 16)
__IEC_SHIFTS(DWORD, 32)
__IEC_SHIFTS(LWORD, 64)

/* to the nearest integer, a tie to the even one (IEC 60559's default) */
static inline double __iec_round_even(double x)
{
    double r = floor(x);
    const double d = x - r; /* exact: r is x without its fraction */
    /* The second test asks whether r is odd, without converting it to an integer, so it works for
       any size of x. 2.5 has r = 2, which is even, and stays 2; 3.5 has r = 3 and goes to 4; -2.5
       has r = -3 and goes to -2. */
    if (d > 0.5 || (d == 0.5 && r - 2.0 * floor(r * 0.5) != 0.0))
        r += 1.0;
    return r;
}

/* REAL to integer: round to nearest, ties to even (or truncate), saturate at the limits; NaN gives 0 */
static inline long long __iec_real_to_int(double x, double lo, double hi, int truncate)
{
    /* NaN is the only value unequal to itself. It must be caught here, because both limit tests
       below would be false for it and the final cast would be undefined. */
    if (x != x)
        return 0;
    /* Rounding comes before the limit tests, so a value that rounds past a limit is still caught:
       with hi = 127, 127.6 becomes 128 and then 127. */
    double r = truncate ? trunc(x) : __iec_round_even(x);
    if (r <= lo)
        return (long long)lo;
    /* The largest LINT has no exact double and is passed as 9223372036854775808, one more than
       fits. Casting that hi back would be undefined, so the integer constant is returned in its
       place. Smaller limits are exact and can be cast. */
    if (r >= hi)
        return hi >= 9.2e18 ? 0x7fffffffffffffffLL : (long long)hi;
    return (long long)r;
}

static inline unsigned long long __iec_real_to_uint(double x, double hi, int truncate)
{
    /* Zero and all negative values end here, so no lower limit is needed as a parameter. */
    if (x != x || x <= 0)
        return 0;
    double r = truncate ? trunc(x) : __iec_round_even(x);
    /* The 64-bit limit again rounds up when held as a double, to 18446744073709551616, and is
       therefore answered with the integer constant. */
    if (r >= hi)
        return hi >= 1.8e19 ? 0xffffffffffffffffULL : (unsigned long long)hi;
    return (unsigned long long)r;
}

static inline unsigned long long __iec_bcd_to_uint(unsigned long long v)
{
    /* m is the decimal weight of the current hex digit, lowest first: 0x1234 gives 4 + 3 * 10 + 2
       * 100 + 1 * 1000 = 1234. */
    unsigned long long r = 0, m = 1;
    while (v) {
        r += (v & 0xf) * m;
        m *= 10;
        v >>= 4;
    }
    return r;
}

static inline unsigned long long __iec_uint_to_bcd(unsigned long long v)
{
    unsigned long long r = 0;
    int s = 0;
    /* Sixteen decimal digits fill the 64 bits. The bound on s drops any higher digits and also
       prevents a shift by 64, which C leaves undefined. */
    while (v && s < 64) {
        /* Each decimal digit takes the next four bits: 1234 places 4, 3, 2 and 1 upwards and gives
           0x1234. */
        r |= (v % 10) << s;
        v /= 10;
        s += 4;
    }
    return r;
}

/* strings */
static inline IEC_STRING __iec_str(const char *s, unsigned n)
{
    IEC_STRING r;
    if (n > __IEC_STR_MAX)
        n = __IEC_STR_MAX;
    r.len = (uint8_t)n;
    memcpy(r.body, s, n);
    /* Clears the rest of the body so that the returned value is fully defined. The length limit
       above keeps this count from wrapping below zero. */
    memset(r.body + n, 0, __IEC_STR_MAX - n);
    return r;
}

/* a STRING[n] keeps its first n characters */
static inline void __iec_scap(IEC_STRING *s, unsigned n)
{
    /* Only the length is shortened. The characters behind it stay in the body, but readers go by
       the length and do not see them. */
    if (s->len > n)
        s->len = (uint8_t)n;
}

static inline IEC_STRING __iec_scut(IEC_STRING s, unsigned n)
{
    /* Works on the by-value copy, so the caller's string keeps its length. */
    __iec_scap(&s, n);
    return s;
}

/* A length byte above the maximum is read as the maximum, which keeps every reader that goes
   through here inside the body. */
static inline unsigned __iec_slen(const IEC_STRING *s) { return s->len > __IEC_STR_MAX ? __IEC_STR_MAX : s->len; }

/* The characters a string function reads: those of a value (its used length)
 * or of a literal. The functions below write their result into a destination
 * and return it; the destination may be one of their own arguments, so they
 * move characters in an order that reads each argument before overwriting
 * it. Only the used length is written. */
typedef struct {
    /* Not zero-terminated and not owned: the view is valid only while the characters it points at
       exist, and n alone says where they end. */
    const char *p;
    unsigned n;
} IEC_STRVIEW;

static inline IEC_STRVIEW __iec_sv(const IEC_STRING *s)
{
    /* The view shares the string's characters but takes a snapshot of its length. A later write to
       the string changes what the view shows, not how many characters it covers. */
    IEC_STRVIEW v = {s->body, __iec_slen(s)};
    return v;
}

static inline IEC_STRVIEW __iec_svl(const char *p, unsigned n)
{
    IEC_STRVIEW v = {p, n};
    return v;
}

/* a value held in a temporary so that it can be read */
static inline IEC_STRVIEW __iec_svt(IEC_STRING *t, IEC_STRING v)
{
    *t = v;
    /* The view points into *t, so the temporary has to outlive every use of the view. */
    return __iec_sv(t);
}

/* n characters from s to d, which may overlap: strings at located addresses
 * can, and a function may take part of its own destination */
static inline void __iec_smove(char *d, const char *s, unsigned n)
{
    uintptr_t a = (uintptr_t)d, b = (uintptr_t)s;
    /* Both unsigned distances are at least n only when the ranges do not touch. For d four bytes
       after s and n = 10, a - b is 4, so memmove is taken; equal addresses need no copying at all. */
    if (a - b >= n && b - a >= n)
        memcpy(d, s, n);
    else if (a != b)
        memmove(d, s, n);
}

static inline IEC_STRING *__iec_sset(IEC_STRING *d, IEC_STRVIEW s)
{
    unsigned n = s.n > __IEC_STR_MAX ? __IEC_STR_MAX : s.n;
    /* The count comes from the view and not from d->len, so d may be the string the view was made
       from. */
    __iec_smove(d->body, s.p, n);
    d->len = (uint8_t)n;
    return d;
}

/* d := CONCAT(d, the literal of m characters at s) */
static inline IEC_STRING *__iec_appendl(IEC_STRING *d, const char *s, unsigned m)
{
    unsigned n = __iec_slen(d);
    /* What does not fit is cut from the appended literal, never from the text already in d: with
       room for 5 and m = 8, five characters are added. */
    if (n + m > __IEC_STR_MAX)
        m = __IEC_STR_MAX - n;
    memcpy(d->body + n, s, m);
    d->len = (uint8_t)(n + m);
    return d;
}

/* d := the literal of n characters at s */
static inline IEC_STRING *__iec_ssetl(IEC_STRING *d, const char *s, unsigned n)
{
    /* The length is used as given, so n must not exceed __IEC_STR_MAX. A literal does not overlap
       d, which is why memcpy is enough. */
    memcpy(d->body, s, n);
    d->len = (uint8_t)n;
    return d;
}

static inline IEC_INT __iec_len(IEC_STRVIEW s) { return (IEC_INT)s.n; }

static inline IEC_STRING *__iec_left(IEC_STRING *d, IEC_STRVIEW s, long long l)
{
    if (l < 0)
        l = 0;
    /* Compared as long long before the cast, so a huge l is not cut to a small number. "HELLO"
       with l = 2 gives "HE", and an l past the end gives the whole string. */
    if (l < (long long)s.n)
        s.n = (unsigned)l;
    return __iec_sset(d, s);
}

static inline IEC_STRING *__iec_right(IEC_STRING *d, IEC_STRVIEW s, long long l)
{
    if (l < 0)
        l = 0;
    if (l < (long long)s.n) {
        /* Skips the leading characters: "HELLO" with l = 2 moves on by 3 and leaves "LO". If d is
           the source, the ranges may overlap, which __iec_sset allows for. */
        s.p += s.n - (unsigned)l;
        s.n = (unsigned)l;
    }
    return __iec_sset(d, s);
}

static inline IEC_STRING *__iec_mid(IEC_STRING *d, IEC_STRVIEW s, long long l, long long p)
{
    /* Positions count from 1. A start outside the string or a length of zero or less gives an
       empty string, not a fault. */
    if (p < 1 || p > (long long)s.n || l <= 0)
        return __iec_sset(d, __iec_svl("", 0));
    /* Limits l to what remains from p on: "HELLO" with l = 10 and p = 4 has 5 - 3 = 2 characters
       left and gives "LO". */
    if (l > (long long)s.n - (p - 1))
        l = s.n - (p - 1);
    return __iec_sset(d, __iec_svl(s.p + p - 1, (unsigned)l));
}

static inline IEC_STRING *__iec_concat(IEC_STRING *d, IEC_STRVIEW a, IEC_STRVIEW b)
{
    /* The first argument has priority for the space, and the second is cut to what is left. */
    unsigned na = a.n > __IEC_STR_MAX ? __IEC_STR_MAX : a.n, nb = b.n;
    if (na + nb > __IEC_STR_MAX)
        nb = __IEC_STR_MAX - na;
    /* b first: it may be the destination's own characters at their start */
    __iec_smove(d->body + na, b.p, nb);
    /* If a is the start of d this moves nothing, and the step before wrote only behind its na
       characters. For "X" joined with d = "AB", d becomes "AAB" after the first move and "XAB"
       after this one. */
    __iec_smove(d->body, a.p, na);
    d->len = (uint8_t)(na + nb);
    return d;
}

static inline IEC_STRING *__iec_insert(IEC_STRING *d, IEC_STRVIEW a, IEC_STRVIEW b, long long p)
{
    /* The result is built in a local string because d may hold a or b, and the tail of a is still
       needed after the first part has been written. */
    IEC_STRING r;
    if (p < 0)
        p = 0;
    /* A position past the end appends, and position 0 inserts in front. */
    if (p > (long long)a.n)
        p = a.n;
    /* For "ABCD", "xy" and p = 2 this gives "ABxy", and the next line adds "CD". If the result is
       too long, the end of a is lost first. */
    __iec_concat(&r, __iec_svl(a.p, (unsigned)p), b);
    __iec_concat(&r, __iec_sv(&r), __iec_svl(a.p + p, a.n - (unsigned)p));
    return __iec_sset(d, __iec_sv(&r));
}

static inline IEC_STRING *__iec_delete(IEC_STRING *d, IEC_STRVIEW s, long long l, long long p)
{
    IEC_STRING r;
    /* A start outside the string or nothing to delete returns the input unchanged, where __iec_mid
       returns an empty string. */
    if (p < 1 || p > (long long)s.n || l <= 0)
        return __iec_sset(d, s);
    if (l > (long long)s.n - (p - 1))
        l = s.n - (p - 1);
    /* Joins the parts before and after the gap: for "ABCDE" with l = 2 and p = 3 these are "AB"
       and the one character at offset 4, giving "ABE". */
    __iec_concat(&r, __iec_svl(s.p, (unsigned)(p - 1)),
        __iec_svl(s.p + p - 1 + l, (unsigned)(s.n - (p - 1) - l)));
    return __iec_sset(d, __iec_sv(&r));
}

static inline IEC_STRING *__iec_replace(IEC_STRING *d, IEC_STRVIEW a, IEC_STRVIEW b, long long l, long long p)
{
    IEC_STRING r;
    if (p < 1)
        p = 1;
    /* One past the end is allowed: the deletion then changes nothing and b is appended. */
    if (p > (long long)a.n + 1)
        p = a.n + 1;
    /* Replacing is deleting and then inserting at the same place: "ABCDE" with "xy", l = 2 and p =
       3 becomes "ABE" and then "ABxyE". Since both steps write to r, b stays readable even if it
       is d's own text. */
    __iec_delete(&r, a, l, p);
    __iec_insert(&r, __iec_sv(&r), b, p - 1);
    return __iec_sset(d, __iec_sv(&r));
}

static inline IEC_INT __iec_find(IEC_STRVIEW a, IEC_STRVIEW b)
{
    /* An empty b counts as not found. Positions start at 1, which leaves 0 free for that answer. */
    if (b.n == 0 || b.n > a.n)
        return 0;
    /* Stops at the last place where b still fits, so memcmp does not read past the end of a; the
       first match wins. */
    for (unsigned i = 0; i + b.n <= a.n; ++i)
        if (memcmp(a.p + i, b.p, b.n) == 0)
            return (IEC_INT)(i + 1);
    return 0;
}

static inline int __iec_strcmp(IEC_STRVIEW a, IEC_STRVIEW b)
{
    /* Compares the common length as unsigned bytes, so the order is by character code. Only if
       that part is equal does the length decide: "AB" comes before "ABC". */
    int c = memcmp(a.p, b.p, a.n < b.n ? a.n : b.n);
    if (c)
        return c;
    return a.n < b.n ? -1 : (a.n > b.n ? 1 : 0);
}

static inline IEC_STRING *__iec_max_STRING(IEC_STRING *d, IEC_STRVIEW a, IEC_STRVIEW b)
{
    return __iec_sset(d, __iec_strcmp(a, b) >= 0 ? a : b);
}
static inline IEC_STRING *__iec_min_STRING(IEC_STRING *d, IEC_STRVIEW a, IEC_STRVIEW b)
{
    return __iec_sset(d, __iec_strcmp(a, b) <= 0 ? a : b);
}
static inline IEC_STRING *__iec_limit_STRING(IEC_STRING *d, IEC_STRVIEW mn, IEC_STRVIEW in, IEC_STRVIEW mx)
{
    /* The lower limit is tested first, as in the numeric version, so it wins for an input below it
       even if mn is greater than mx. */
    return __iec_sset(d, __iec_strcmp(in, mn) < 0 ? mn : (__iec_strcmp(in, mx) > 0 ? mx : in));
}

static inline IEC_STRING *__iec_fmt(IEC_STRING *out, const char *buf)
{
    return __iec_sset(out, __iec_svl(buf, (unsigned)strlen(buf)));
}

static inline IEC_STRING *__iec_int_to_string(IEC_STRING *out, long long v)
{
    /* Ample for the longest result, the 20 characters of -9223372036854775808. */
    char b[32];
    snprintf(b, sizeof b, "%lld", v);
    return __iec_fmt(out, b);
}

static inline IEC_STRING *__iec_uint_to_string(IEC_STRING *out, unsigned long long v)
{
    char b[32];
    snprintf(b, sizeof b, "%llu", v);
    return __iec_fmt(out, b);
}

static inline IEC_STRING *__iec_bits_to_string(IEC_STRING *out, unsigned long long v)
{
    char b[32];
    /* Hex digits without leading zeros: 255 gives "16#FF". The longest result is 19 characters. */
    snprintf(b, sizeof b, "16#%llX", v);
    return __iec_fmt(out, b);
}

static inline IEC_STRING *__iec_bool_to_string(IEC_STRING *out, int v)
{
    return v ? __iec_sset(out, __iec_svl("TRUE", 4)) : __iec_sset(out, __iec_svl("FALSE", 5));
}

static inline IEC_STRING *__iec_real_to_string(IEC_STRING *out, double v, int digits)
{
    char b[48];
    /* digits counts significant digits, not decimals. The g format drops trailing zeros and
       changes to an exponent for large or small values: 1000000 with 6 digits is "1e+06". */
    snprintf(b, sizeof b, "%.*g", digits, v);
    return __iec_fmt(out, b);
}

static inline IEC_STRING *__iec_time_to_string(IEC_STRING *out, IEC_TIME t)
{
    char b[48];
    /* Widened before the sign is removed, so the most negative 32-bit time can be negated without
       overflow. */
    long long v = t;
    const char *sign = "";
    if (v < 0) {
        sign = "-";
        v = -v;
    }
    /* Splits the milliseconds into parts; days take all that is left over. 3723004 gives 1 h, 2 m,
       3 s and 4 ms, written as "T#1h2m3s4ms". */
    long long d = v / 86400000, h = v / 3600000 % 24, m = v / 60000 % 60, s = v / 1000 % 60, ms = v % 1000;
    char *p = b;
    /* sprintf returns the number of characters written, so p stands on the terminator and the next
       part continues from there. */
    p += sprintf(p, "T#%s", sign);
    if (d)
        p += sprintf(p, "%lldd", d);
    if (h)
        p += sprintf(p, "%lldh", h);
    if (m)
        p += sprintf(p, "%lldm", m);
    if (s)
        p += sprintf(p, "%llds", s);
    /* Parts that are zero are left out, but a time of zero needs at least one, so it is written as
       "T#0ms". */
    if (ms || v == 0)
        p += sprintf(p, "%lldms", ms);
    return __iec_fmt(out, b);
}

static inline void __iec_civil(long long days, long long *y, unsigned *mo, unsigned *d)
{
    /* Moves day 0 from 1 January 1970 to 1 March of year 0. With years starting in March the leap
       day comes last and does not disturb the month lengths. */
    days += 719468;
    /* An era is 400 years of 146097 days, after which the calendar repeats. The correction makes
       the division round down for negative days too. */
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned doe = (unsigned)(days - era * 146097);
    /* Takes out the leap days so that dividing by 365 gives the year of the era. Day 0 of 1970 is
       day 135080 of era 4, which gives year 369 and so 1969, counted from March. */
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = (long long)yoe + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    /* Months count from March as 0. For 1 January 1970 doy is 306 and mp is 10, which becomes
       month 1; January and February then add one to the year, giving 1970. */
    unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *mo = mp < 10 ? mp + 3 : mp - 9;
    *y = yy + (*mo <= 2);
}

static inline IEC_STRING *__iec_date_to_string(IEC_STRING *out, IEC_DATE v)
{
    char b[32];
    long long y;
    unsigned mo, d;
    /* The value is in seconds, and the division drops any time of day: 86400 is day 1 and prints
       as "D#1970-01-02". */
    __iec_civil((long long)(v / 86400u), &y, &mo, &d);
    snprintf(b, sizeof b, "D#%04lld-%02u-%02u", y, mo, d);
    return __iec_fmt(out, b);
}

static inline IEC_STRING *__iec_tod_to_string(IEC_STRING *out, IEC_TOD v)
{
    char b[32];
    /* Milliseconds since midnight: 3723004 prints as "TOD#01:02:03.004". Without a fraction the
       last part is left out. */
    unsigned ms = v % 1000u, s = v / 1000u % 60u, m = v / 60000u % 60u, h = v / 3600000u;
    if (ms)
        snprintf(b, sizeof b, "TOD#%02u:%02u:%02u.%03u", h, m, s, ms);
    else
        snprintf(b, sizeof b, "TOD#%02u:%02u:%02u", h, m, s);
    return __iec_fmt(out, b);
}

static inline IEC_STRING *__iec_dt_to_string(IEC_STRING *out, IEC_DT v)
{
    char b[40];
    long long y;
    /* The seconds within the day; the whole days go to __iec_civil. 90061 is day 1 with 3661
       seconds left, printed as "DT#1970-01-02-01:01:01". */
    unsigned mo, d, sec = v % 86400u;
    __iec_civil((long long)(v / 86400u), &y, &mo, &d);
    snprintf(b, sizeof b, "DT#%04lld-%02u-%02u-%02u:%02u:%02u", y, mo, d, sec / 3600u, sec / 60u % 60u, sec % 60u);
    return __iec_fmt(out, b);
}

static inline const char *__iec_cstr(IEC_STRVIEW s, char *buf)
{
    /* The C library parsers need a terminator, which a view does not have. buf must hold s.n + 1
       bytes. */
    memcpy(buf, s.p, s.n);
    buf[s.n] = 0;
    return buf;
}

static inline long long __iec_string_to_int(IEC_STRVIEW s)
{
    char b[__IEC_STR_MAX + 1];
    const char *p = __iec_cstr(s, b);
    while (*p == ' ')
        ++p;
    int neg = 0;
    if (*p == '-' || *p == '+')
        neg = *p++ == '-';
    unsigned base = 10;
    const char *hash = strchr(p, '#');
    if (hash) {
        /* strtoul stops at the "#", so "16#FF" gives base 16. A prefix without a number gives 0,
           which the range test below turns into a result of 0. */
        base = (unsigned)strtoul(p, 0, 10);
        p = hash + 1;
        if (base < 2 || base > 16)
            return 0;
    }
    unsigned long long v = 0;
    for (; *p; ++p) {
        unsigned dgt;
        if (*p == '_')
            continue;
        if (*p >= '0' && *p <= '9')
            dgt = (unsigned)(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            dgt = (unsigned)(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            dgt = (unsigned)(*p - 'A' + 10);
        else
            break;
        /* A digit too large for the base ends the number like any other foreign character: "12A"
           in base 10 gives 12. */
        if (dgt >= base)
            break;
        /* Unsigned, so too many digits wrap without undefined behaviour. "16#FF" goes from 15 to
           15 * 16 + 15 = 255. */
        v = v * base + dgt;
    }
    /* Negated while still unsigned, so that -9223372036854775808 can be read as well. The sign
       stands before the base: "-16#FF" is -255. */
    return neg ? (long long)(0 - v) : (long long)v;
}

static inline double __iec_string_to_real(IEC_STRVIEW s)
{
    char b[__IEC_STR_MAX + 1];
    /* Reads the number at the start and ignores what follows; text without a number gives 0. */
    return strtod(__iec_cstr(s, b), 0);
}

static inline int __iec_string_to_bool(IEC_STRVIEW s)
{
    char b[__IEC_STR_MAX + 1];
    const char *p = __iec_cstr(s, b);
    /* Only these exact spellings are true. "True" or a leading space gives false. */
    return strcmp(p, "TRUE") == 0 || strcmp(p, "true") == 0 || strcmp(p, "1") == 0;
}

/* "T#1h2m", "1500" (milliseconds) and the like */
static inline IEC_TIME __iec_string_to_time(IEC_STRVIEW s)
{
    char b[__IEC_STR_MAX + 1];
    const char *p = __iec_cstr(s, b);
    const char *hash = strchr(p, '#');
    /* Skips whatever prefix stands before the "#". The sign is looked for after it, as in "T#-5s". */
    if (hash)
        p = hash + 1;
    int neg = 0;
    if (*p == '-')
        neg = 1, ++p;
    double total = 0;
    while (*p) {
        char *end;
        double v = strtod(p, &end);
        /* No number at this place ends the loop and keeps the sum so far. Without this test p
           would not advance and the loop would not end. */
        if (end == p)
            break;
        p = end;
        /* Must be tested before the single "m", or "5ms" would count as five minutes. */
        if (p[0] == 'm' && p[1] == 's')
            total += v, p += 2;
        else if (*p == 'd')
            total += v * 86400000.0, ++p;
        else if (*p == 'h')
            total += v * 3600000.0, ++p;
        else if (*p == 'm')
            total += v * 60000.0, ++p;
        else if (*p == 's')
            total += v * 1000.0, ++p;
        else
            total += v;
        /* Allows separators between the parts, as in "T#1h_30m". */
        while (*p == '_')
            ++p;
    }
    /* The sum is a double so that parts such as "1.5h" count in full, here 5400000. The cast drops
       any remaining fraction of a millisecond. */
    return (IEC_TIME)(neg ? -total : total);
}

#endif
