#ifndef KORDASIM_RTCLOCK_H
#define KORDASIM_RTCLOCK_H

#include <stdint.h>

/* The controller clock: host local time plus an offset kept for the process. */
typedef struct RtcDateTime
{
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;
    int32_t month;   /* 1-12 */
    int32_t year;    /* four digits */
    int32_t weekday; /* 1-7, Sunday 7 */
} RtcDateTime;

int GetRTC(RtcDateTime *out);
int SetRTC(int second, int minute, int hour, int day, int month, int year);
/* Controller time in seconds (host time + offset). */
int64_t ControllerTime(void);

#endif
