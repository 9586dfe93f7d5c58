/* libquelt: binds a loaded user program to the firmware's runtime interface. */
#include "quelt.h"

#include <stdio.h>

static const IecRuntimeInterface *g_runtime;
static IecGetTickService g_getTick;
static IecDiv0Service g_div0;
static IecGetRtcService g_getRtc;
static IecSetRtcService g_setRtc;
static IecRandService g_rand;
static IecPuPageService g_puPage;
static IecVsnprintfService g_vsnprintf;

#if defined(__arm__)
/* On the device nothing copies the initial values before the first call. */
static void quelt_start_memory(void)
{
    /* Where load and run address are the same, the initial values are already in place and copying
       is skipped. Otherwise the bytes from __quelt_data_start up to, but not including,
       __quelt_data_end are filled from the image. */
    const char *from = __quelt_data_load;
    char *to = __quelt_data_start;
    if (from != to) {
        while (to < __quelt_data_end)
            *to++ = *from++;
    }
    for (char *p = __quelt_bss_start; p < __quelt_bss_end; ++p)
        *p = 0;
}
#endif

int quelt_record_is_valid(const IecRuntimeInterface *runtime)
{
    if (!runtime)
        return 0;
    /* The marker is tested at both ends because a record laid out with other field or pointer
       sizes would have endMarker at a different offset and fail here. */
    if (runtime->marker != IEC_RUNTIME_MARKER || runtime->endMarker != IEC_RUNTIME_MARKER)
        return 0;
    if (runtime->version < IEC_RUNTIME_VERSION)
        return 0;
    /* InitIecPro writes through all seven of these cells without further tests. The three function
       slots may be null, since the calls that use them check for that themselves. */
    return runtime->taskTable && runtime->taskCount && runtime->variableTable && runtime->variableCount
        && runtime->retainList && runtime->retainCount && runtime->extraMemorySize;
}

int quelt_bind(const IecRuntimeInterface *runtime)
{
#if defined(__arm__)
    /* Has to run before any static is set: g_runtime and the service pointers have no initialiser,
       so clearing .bss later would wipe the binding. */
    quelt_start_memory();
#endif
    /* Dropping the old binding first leaves the library unbound when the record is rejected, and
       keeps no stale service when the new record has no lookup. */
    quelt_unbind();
    if (!quelt_record_is_valid(runtime))
        return IEC_INIT_BAD_RECORD;
    /* Only the address is kept, so the record must stay valid until quelt_unbind or the next bind. */
    g_runtime = runtime;
    if (runtime->LookupRuntimeService) {
        g_getTick = (IecGetTickService)runtime->LookupRuntimeService("GetTick");
        g_div0 = (IecDiv0Service)runtime->LookupRuntimeService("div0");
        g_getRtc = (IecGetRtcService)runtime->LookupRuntimeService("GetRTC");
        g_setRtc = (IecSetRtcService)runtime->LookupRuntimeService("SetRTC");
        g_rand = (IecRandService)runtime->LookupRuntimeService("rand");
        g_puPage = (IecPuPageService)runtime->LookupRuntimeService("puPage");
        g_vsnprintf = (IecVsnprintfService)runtime->LookupRuntimeService("vsnprintf");
    }
    return 0;
}

int quelt_is_bound(void)
{
    return g_runtime != NULL;
}

void quelt_unbind(void)
{
    g_runtime = NULL;
    g_getTick = NULL;
    g_div0 = NULL;
    g_getRtc = NULL;
    g_setRtc = NULL;
    g_rand = NULL;
    g_puPage = NULL;
    g_vsnprintf = NULL;
}

uint32_t quelt_tick_ms(void)
{
    /* The cast wraps after 2^32 ms, about 49.7 days: a tick of 4294967297 comes back as 1.
       Unsigned 32-bit differences stay right across one wrap. */
    return g_getTick ? (uint32_t)g_getTick() : 0u;
}

void quelt_div0(void)
{
    if (g_div0)
        g_div0();
}

void quelt_log(const char *format, ...)
{
    if (!g_runtime || !g_runtime->LogToHost || !format)
        return;
    /* The host's log takes a format; hand it the text ready-made so that no
     * argument list has to cross between the two libraries. */
    char text[256];
    va_list args;
    va_start(args, format);
    /* Text beyond 255 characters is cut to fit the buffer. On the device there is no fallback
       formatter, so without the service an empty text is logged. */
    if (g_vsnprintf)
        g_vsnprintf(text, sizeof text, format, args);
#if !defined(__arm__)
    else
        vsnprintf(text, sizeof text, format, args);
#else
    else
        text[0] = '\0';
#endif
    va_end(args);
    g_runtime->LogToHost("%s", text);
}

void *quelt_locate(unsigned area, unsigned size, unsigned block, unsigned index)
{
    /* IEC_LOCATED_RECORD masks its fields, so without these limits block 256 would turn into block
       0 and address another element. Area 1, size 1, block 0, index 1 packs to 0x00010009. */
    if (!g_runtime || !g_runtime->ResolveIqmAddress || area > 7u || size > 31u || block > 255u || index > 65535u)
        return NULL;
    return g_runtime->ResolveIqmAddress(IEC_LOCATED_RECORD(area, size, block, index));
}

void *quelt_service(const char *name)
{
    if (!g_runtime || !g_runtime->LookupRuntimeService || !name)
        return NULL;
    return g_runtime->LookupRuntimeService(name);
}

int quelt_get_rtc(int32_t record[7])
{
    if (!g_getRtc || !record)
        return -1;
    return g_getRtc(record);
}

int quelt_set_rtc(int32_t second, int32_t minute, int32_t hour, int32_t day, int32_t month, int32_t year)
{
    return g_setRtc ? g_setRtc(second, minute, hour, day, month, year) : -1;
}

uint32_t quelt_rand(uint32_t n)
{
    return g_rand ? g_rand(n) : 0u;
}

int quelt_show_page(uint16_t page)
{
    return g_puPage ? g_puPage(page) : 2;
}
