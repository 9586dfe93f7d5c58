/*
 * Keeps a settable clock as an offset in seconds from the host clock, which is itself left
 * unchanged: SetRTC works out the offset, and both readers add it to the host time.
 */
#define _DEFAULT_SOURCE
#include "rtclock.h"

#include <time.h>

static volatile int64_t s_clockOffset;

int64_t ControllerTime(void)
{
    return (int64_t)time(NULL) + s_clockOffset;
}

int GetRTC(RtcDateTime *out)
{
    /* The clock offset applies to local time: local host time + offset. */
    time_t now = time(NULL);
    struct tm lt;
    localtime_r(&now, &lt);
    /* timegm takes the local fields as if they were UTC, so gmtime_r can split the shifted sum
       without a second zone conversion. */
    time_t localSeconds = timegm(&lt) + (time_t)s_clockOffset;
    struct tm t;
    gmtime_r(&localSeconds, &t);
    out->second = t.tm_sec;
    out->minute = t.tm_min;
    out->hour = t.tm_hour;
    out->day = t.tm_mday;
    out->month = t.tm_mon + 1;
    out->year = t.tm_year + 1900;
    out->weekday = t.tm_wday == 0 ? 7 : t.tm_wday;
    return 0;
}

int SetRTC(int second, int minute, int hour, int day, int month, int year)
{
    struct tm t = { 0 };
    t.tm_sec = second;
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    time_t given = timegm(&t);
    time_t now = time(NULL);
    struct tm lt;
    localtime_r(&now, &lt);
    s_clockOffset = (int64_t)given - (int64_t)timegm(&lt);
    return 0;
}
