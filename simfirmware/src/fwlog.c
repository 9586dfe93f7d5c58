/*
 * Formats tagged log lines and passes each to a RAM ring, to FwPrintf and, if its code asks for
 * it, to a ring of eight flash sectors. LogPrint hands over to LogOutput, which filters by level
 * code, builds the line under the output lock and stores it. LogInit has to run first: it recovers
 * the flash ring's start and end from the sector headers and sets up the tag and the line formats.
 * The writers, the length and read functions and DumpLogToUpload share the static ring positions.
 * A failed check ends in a loop that doesn't return.
 */
#include "fwlog.h"

#include "flash.h"
#include "host.h"
#include "osal.h"
#include "rtclock.h"

#include <stdio.h>
#include <string.h>

#define SECTOR_EMPTY 0
#define SECTOR_USING 1
#define SECTOR_FULL 2
#define SECTOR_DAMAGED 3
#define STATUS_USED 0xFEFEFEFEu
#define STATUS_FULL 0xFCFCFCFCu
#define HEADER_SIZE 12u

static const char *const s_levelTags[8] = { "[ALERT]", "[CRIT]", "[ERR]", "[WARN]",
                                            "[NOTIC]", "[INFO]", "[DEBUG]", "[MAX]" };
static uint8_t s_formatBits[8];
static uint8_t s_globalLevel = 7;

typedef struct LogTag
{
    uint32_t id;
    char name[16];
    uint32_t level;
} LogTag;
static LogTag s_tags[3];
static int s_tagCount;

static osMutexId_t s_outLock;
static osMutexId_t s_flashLogLock;
/* Set by LogAssertHook and not cleared again. The lock helpers then do nothing, so a failing
   thread can still log while a log mutex is held. */
static volatile int s_locksDisabled;
static int s_hookInstalled;

static uint32_t s_area = FLASH_LOG_AREA;
static uint32_t s_curSector;    /* sector index of the end position */
static uint32_t s_oldestSector; /* sector index of the start position */
/* May equal the end of the current sector: one that was filled exactly stays in use until the next
   write marks it full. */
static uint32_t s_end;          /* flash offset of the next write */
static int s_flashInit;

static uint8_t s_cache[LOG_CACHE_SIZE];
static uint32_t s_cacheWrite;
static int s_cacheWrapped;
static int s_cacheInit;

static void lockOut(void)
{
    if (!s_locksDisabled)
        osMutexAcquire(s_outLock);
}

static void unlockOut(void)
{
    if (!s_locksDisabled)
        osMutexRelease(s_outLock);
}

static void lockFlashLog(void)
{
    if (!s_locksDisabled)
        osMutexAcquire(s_flashLogLock);
}

static void unlockFlashLog(void)
{
    if (!s_locksDisabled)
        osMutexRelease(s_flashLogLock);
}

/* Until LogInit installs the hook, the message goes straight to FwPrintf, because the tag table is
   still empty and LogPrint would drop it. */
static void logAssert(const char *expression, const char *function, long line)
{
    if (s_hookInstalled) {
        LogAssertHook(expression, function, line);
        return;
    }
    FwPrintf("(%s) has assert failed at %s:%ld.", expression, function, line);
    for (;;)
        osDelay(1000);
}

#define LOG_CHECK(expr)                                                                                           \
    do {                                                                                                          \
        if (!(expr))                                                                                              \
            logAssert(#expr, __func__, __LINE__);                                                                 \
    } while (0)

static uint32_t sectorBase(uint32_t index)
{
    return s_area + index * FLASH_SECTOR_SIZE;
}

/* The two marks are written one after the other on erased flash: none means empty, the first alone
   in use, both full. Any other mix counts as damaged and makes scanRing reject the whole ring. */
static int sectorStatus(uint32_t index)
{
    uint32_t h[3];
    FlashRead(h, sectorBase(index), sizeof(h));
    if (h[0] != LOG_SECTOR_MARKER)
        return SECTOR_DAMAGED;
    if (h[1] == 0xFFFFFFFFu && h[2] == 0xFFFFFFFFu)
        return SECTOR_EMPTY;
    if (h[1] == STATUS_USED && h[2] == 0xFFFFFFFFu)
        return SECTOR_USING;
    if (h[1] == STATUS_USED && h[2] == STATUS_FULL)
        return SECTOR_FULL;
    return SECTOR_DAMAGED;
}

/* The third header word stays 0xFFFFFFFF after the erase, so the sector reads as in use at once. */
static void startSector(uint32_t index)
{
    uint32_t h[2] = { LOG_SECTOR_MARKER, STATUS_USED };
    FlashEraseSector(sectorBase(index));
    FlashWrite(h, sectorBase(index), sizeof(h));
}

static void markFull(uint32_t index)
{
    uint32_t full = STATUS_FULL;
    FlashWrite(&full, sectorBase(index) + 8, 4);
}

/* Discards the whole log and leaves a layout that scanRing accepts: sector 0 in use, the other
   seven empty. */
static void cleanUp(void)
{
    FlashLock();
    for (uint32_t i = 0; i < FLASH_LOG_SECTORS; ++i) {
        FlashEraseSector(sectorBase(i));
        uint32_t marker = LOG_SECTOR_MARKER;
        FlashWrite(&marker, sectorBase(i), 4);
    }
    uint32_t used = STATUS_USED;
    FlashWrite(&used, sectorBase(0) + 4, 4);
    FlashUnlock();
    s_curSector = s_oldestSector = 0;
    s_end = s_area + HEADER_SIZE;
}

/* Returns -1 unless exactly one sector is in use and is followed, round the ring, by empty sectors
   and then full ones. With 2 in use, 3 to 7 empty and 0 and 1 full, the walk finds 0 as the
   oldest. With no full sector it comes back to 2, which is then both oldest and current. */
static int scanRing(void)
{
    int status[FLASH_LOG_SECTORS];
    int usingCount = 0;
    uint32_t cur = 0;
    for (uint32_t i = 0; i < FLASH_LOG_SECTORS; ++i) {
        status[i] = sectorStatus(i);
        if (status[i] == SECTOR_DAMAGED)
            return -1;
        if (status[i] == SECTOR_USING) {
            ++usingCount;
            cur = i;
        }
    }
    if (usingCount != 1)
        return -1;
    /* after the current sector: empty ones, then full ones (the oldest), then back to it */
    uint32_t i = (cur + 1) % FLASH_LOG_SECTORS;
    while (i != cur && status[i] == SECTOR_EMPTY)
        i = (i + 1) % FLASH_LOG_SECTORS;
    uint32_t oldest = i;
    while (i != cur && status[i] == SECTOR_FULL)
        i = (i + 1) % FLASH_LOG_SECTORS;
    if (i != cur)
        return -1;
    s_curSector = cur;
    s_oldestSector = oldest;
    uint8_t data[FLASH_SECTOR_SIZE];
    FlashRead(data, sectorBase(cur), sizeof(data));
    uint32_t last = FLASH_SECTOR_SIZE;
    /* Searches back for the last word that isn't erased. If that word is at offset 2000, last
       stops at 2004; without any text it stops at 12, just behind the header. */
    while (last > HEADER_SIZE) {
        uint32_t w;
        memcpy(&w, data + last - 4, 4);
        if (w != 0xFFFFFFFFu)
            break;
        last -= 4;
    }
    s_end = sectorBase(cur) + last;
    return 0;
}

/* May be called again: the mutexes and the tag are created only once and an intact flash log is
   kept, but the RAM cache starts empty. */
void LogInit(uint32_t flashArea)
{
    s_area = flashArea;
    if (scanRing() != 0)
        cleanUp();
    if (s_outLock == NULL) {
        osMutexAttr_t a = { .name = "outM" };
        s_outLock = osMutexNew(&a);
    }
    s_globalLevel = 7;
    /* One mask per level: 0x04 adds date and time, 0x10 the thread number, 0x02 the tag name, 0x01
       the level name. Level 1 has none, so its lines are the bare message. */
    static const uint8_t bits[8] = { 0xF7, 0x00, 0xF7, 0x17, 0x17, 0x17, 0x17, 0xB7 };
    memcpy(s_formatBits, bits, sizeof(bits));
    s_hookInstalled = 1;
    if (s_flashLogLock == NULL) {
        osMutexAttr_t a = { .name = "flogM" };
        s_flashLogLock = osMutexNew(&a);
    }
    s_flashInit = 1;
    s_cacheWrite = 0;
    s_cacheWrapped = 0;
    s_cacheInit = 1;
    int found = 0;
    for (int i = 0; i < s_tagCount; ++i)
        found |= s_tags[i].id == LOG_TAG_PLC;
    if (!found && s_tagCount < 3) {
        s_tags[s_tagCount].id = LOG_TAG_PLC;
        snprintf(s_tags[s_tagCount].name, sizeof(s_tags[0].name), "plc");
        s_tags[s_tagCount].level = 5;
        ++s_tagCount;
    }
}

/* The size must be a multiple of 4, because scanRing looks for the end in whole words. The flash
   lock covers the whole append, so two writers can't start at the same s_end. */
int ef_log_write(const void *data, uint32_t size)
{
    if (!s_flashInit)
        return 4;
    LOG_CHECK(size % 4 == 0);
    const uint8_t *p = data;
    FlashLock();
    int status = sectorStatus(s_curSector);
    if (status == SECTOR_DAMAGED) {
        FlashUnlock();
        return 0;
    }
    /* With 100 bytes of room and 248 to write, 100 go here, the sector is marked full and the next
       one takes 148. */
    uint32_t room = sectorBase(s_curSector) + FLASH_SECTOR_SIZE - s_end;
    uint32_t n = size < room ? size : room;
    if (n > 0)
        FlashWrite(p, s_end, n);
    s_end += n;
    p += n;
    size -= n;
    if (size > 0)
        markFull(s_curSector);
    while (size > 0) {
        uint32_t next = (s_curSector + 1) % FLASH_LOG_SECTORS;
        startSector(next);
        /* The ring has come round and the oldest text was just erased, so the start moves on by
           one sector. */
        if (next == s_oldestSector)
            s_oldestSector = (next + 1) % FLASH_LOG_SECTORS;
        s_curSector = next;
        n = size < LOG_SECTOR_DATA ? size : LOG_SECTOR_DATA;
        FlashWrite(p, sectorBase(next) + HEADER_SIZE, n);
        s_end = sectorBase(next) + HEADER_SIZE + n;
        p += n;
        size -= n;
        if (size > 0)
            markFull(next);
    }
    FlashUnlock();
    return 0;
}

/* Sectors before the current one are full and count 4084 bytes each. With the oldest at 3 and the
   current at 1, (1 + 8 - 3) % 8 gives 6 sectors, or 24504 bytes, plus the text in sector 1. */
uint32_t FlashLogLength(void)
{
    if (!s_flashInit)
        return 0;
    uint32_t full = (s_curSector + FLASH_LOG_SECTORS - s_oldestSector) % FLASH_LOG_SECTORS;
    return full * LOG_SECTOR_DATA + (s_end - sectorBase(s_curSector) - HEADER_SIZE);
}

int FlashLogRead(uint32_t index, void *buffer, uint32_t size)
{
    if (!s_flashInit)
        return 4;
    uint32_t used = FlashLogLength();
    if (size % 4 != 0 || index >= used)
        return 2;
    if (size > used - index)
        size = used - index;
    uint8_t *out = buffer;
    while (size > 0) {
        /* Index 5000 is byte 916 of the sector after the oldest. Each piece ends with its sector,
           so the next header is skipped. */
        uint32_t sector = (s_oldestSector + index / LOG_SECTOR_DATA) % FLASH_LOG_SECTORS;
        uint32_t off = index % LOG_SECTOR_DATA;
        uint32_t n = LOG_SECTOR_DATA - off < size ? LOG_SECTOR_DATA - off : size;
        FlashRead(out, sectorBase(sector) + HEADER_SIZE + off, n);
        out += n;
        index += n;
        size -= n;
    }
    return 0;
}

uint32_t LogCacheLength(void)
{
    return s_cacheWrapped ? LOG_CACHE_SIZE : s_cacheWrite;
}

int LogCacheRead(uint32_t index, void *buffer, uint32_t size)
{
    if (!s_cacheInit)
        return 4;
    uint32_t used = LogCacheLength();
    if (index >= used)
        return 2;
    if (size > used - index)
        size = used - index;
    uint8_t *out = buffer;
    /* Once wrapped, the oldest byte is the next to be overwritten. With s_cacheWrite at 100, index
       0 reads position 100 and index 16300 reads position 16. */
    uint32_t pos = s_cacheWrapped ? (s_cacheWrite + index) % LOG_CACHE_SIZE : index;
    for (uint32_t i = 0; i < size; ++i) {
        out[i] = s_cache[pos];
        pos = (pos + 1) % LOG_CACHE_SIZE;
    }
    return 0;
}

static void cacheAppend(const char *line, uint32_t n)
{
    LOG_CHECK(s_cacheInit);
    for (uint32_t i = 0; i < n; ++i) {
        s_cache[s_cacheWrite++] = (uint8_t)line[i];
        if (s_cacheWrite == LOG_CACHE_SIZE) {
            s_cacheWrite = 0;
            s_cacheWrapped = 1;
        }
    }
}

static const LogTag *findTag(uint32_t id)
{
    for (int i = 0; i < s_tagCount; ++i)
        if (s_tags[i].id == id)
            return &s_tags[i];
    return NULL;
}

/* An unknown tag drops the line. This also holds for lines logged before LogInit adds the tag, so
   LogOutput doesn't reach its mutexes before they exist. */
static int passes(uint32_t code)
{
    uint32_t level = code & 0xFF;
    LOG_CHECK(level <= 7);
    if (level > 7)
        return 0;
    const LogTag *tag = findTag(code & 0xFFFF0000u);
    if (tag == NULL)
        return 0;
    int always = (code & 0x100u) != 0;
    /* A tag level of 7 silences the tag, even for codes with the always bit; otherwise that bit
       overrides the tag's limit. */
    if (s_globalLevel == 7)
        return !(tag->level == 7 || (level > tag->level && !always));
    if (level > s_globalLevel && !always)
        return 0;
    if (level == 6 && !(code & 0x200u))
        return 0;
    return 1;
}

void LogOutput(const char *format, uint32_t code, va_list args)
{
    if (!passes(code))
        return;
    uint32_t level = code & 0xFF;
    const LogTag *tag = findTag(code & 0xFFFF0000u);
    lockOut();
    char line[LOG_LINE_MAX];
    size_t len = 0;
    uint8_t bits = s_formatBits[level];
#define ROOM (len < sizeof(line) ? sizeof(line) - len : 0)
/* snprintf returns the length the full text would have had, so len is capped after each part. At
   len 40, a message of 300 characters gives 340 and is cut to 255, the last index of the array. */
#define ADVANCE(n)                                                                                                \
    do {                                                                                                          \
        int n_ = (n);                                                                                             \
        if (n_ > 0)                                                                                               \
            len += (size_t)n_;                                                                                    \
        if (len > sizeof(line) - 1)                                                                               \
            len = sizeof(line) - 1;                                                                               \
    } while (0)
    line[0] = 0;
    if (bits & 0x04) {
        RtcDateTime t;
        GetRTC(&t);
        ADVANCE(snprintf(line + len, ROOM, "[%d-%d-%d %d:%d:%d]", t.year, t.month, t.day, t.hour, t.minute,
                         t.second));
    }
    if (bits & 0x10)
        ADVANCE(snprintf(line + len, ROOM, "[%02d]", osThreadNumber() % 1000));
    if ((bits & 0x02) && tag)
        ADVANCE(snprintf(line + len, ROOM, "[%s]", tag->name));
    if (bits & 0x01)
        ADVANCE(snprintf(line + len, ROOM, "%s", s_levelTags[level]));
    ADVANCE(vsnprintf(line + len, ROOM, format, args));
#undef ROOM
#undef ADVANCE
    if (code & 0x200u) {
        lockFlashLog();
        /* A line of 47 bytes is written as 44 bytes and one more word of 3 bytes and a 0x0D, since
           ef_log_write asserts on other sizes. The cache gets the line without padding. */
        uint32_t whole = (uint32_t)len & ~3u;
        if (whole)
            ef_log_write(line, whole);
        uint32_t rest = (uint32_t)len - whole;
        if (rest) {
            uint8_t tail[4] = { 0x0D, 0x0D, 0x0D, 0x0D };
            memcpy(tail, line + whole, rest);
            ef_log_write(tail, 4);
        }
        unlockFlashLog();
    }
    cacheAppend(line, (uint32_t)len);
    FwPrintf("%s", line);
    unlockOut();
}

void LogPrint(uint32_t code, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    LogOutput(format, code, ap);
    va_end(ap);
}

/* LOG_ERROR carries the always and flash bits, so the message passes the tag's limit and is also
   kept in flash. */
void LogAssertHook(const char *expression, const char *function, long line)
{
    s_locksDisabled = 1;
    LogPrint(LOG_ERROR, "(%s) has assert failed at %s:%ld.\n", expression, function, line);
    for (;;)
        osDelay(1000);
}

/* The length is read once, so the dump doesn't grow with text logged meanwhile. The next round
   overwrites the buffer, so the sink has to use or copy the bytes before it returns. A read error
   ends the dump early. */
void DumpLogToUpload(int source, LogUploadSink sink)
{
    uint32_t length = source == 0 ? LogCacheLength() : FlashLogLength();
    uint8_t piece[1024];
    for (uint32_t pos = 0; pos < length; pos += sizeof(piece)) {
        uint32_t n = length - pos < sizeof(piece) ? length - pos : (uint32_t)sizeof(piece);
        int rc = source == 0 ? LogCacheRead(pos, piece, n) : FlashLogRead(pos, piece, (n + 3) & ~3u);
        if (rc != 0)
            break;
        sink(piece, n);
    }
}
