/* The retained values in flash. Two slots, each the 4096-byte image and, in the
   sector after it, a record: {marker, sequence, owner (the identity of the
   program the values belong to), CRC-16 of the image}. A flush erases and
   writes the slot that does not hold the newest copy and writes its record
   last; the loader takes the whole copy with the highest sequence. So the
   copy is replaced only by a whole new one, and values are only ever given
   to the program they were packed by. */
#include "flash.h"
#include "memarea.h"

#include <string.h>

#define RETAIN_RECORD_MARKER 0x4E544552u /* "RETN" */
#define RETAIN_RECORD_SIZE 32u
#define RETAIN_SLOTS 2

static const uint32_t s_imageAt[RETAIN_SLOTS] = {FLASH_RETAIN, FLASH_RETAIN_SLOT1};
static const uint32_t s_recordAt[RETAIN_SLOTS] = {FLASH_RETAIN_RECORD0, FLASH_RETAIN_RECORD1};

static volatile int s_retainDirty;
static volatile int s_clearPending;
static int s_newestSlot = -1; /* the slot of the newest whole copy, -1 none */
static uint32_t s_newestSequence;
static uint64_t s_imageOwner; /* whose values the image holds; 0 unknown (a copy of an older firmware) */

typedef struct RetainRecord
{
    uint32_t marker;
    uint32_t sequence;
    uint64_t owner;
    uint16_t crc;
} RetainRecord;

static void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

static uint32_t get32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void readRecord(int slot, RetainRecord *r)
{
    uint8_t raw[RETAIN_RECORD_SIZE];
    memset(raw, 0xFF, sizeof raw);
    FlashRead(raw, s_recordAt[slot], sizeof raw);
    r->marker = get32(raw);
    r->sequence = get32(raw + 4);
    r->owner = (uint64_t)get32(raw + 8) | (uint64_t)get32(raw + 12) << 32;
    r->crc = (uint16_t)(raw[16] | raw[17] << 8);
}

static void writeRecord(int slot, const RetainRecord *r)
{
    uint8_t raw[RETAIN_RECORD_SIZE];
    memset(raw, 0, sizeof raw);
    put32(raw, r->marker);
    put32(raw + 4, r->sequence);
    put32(raw + 8, (uint32_t)r->owner);
    put32(raw + 12, (uint32_t)(r->owner >> 32));
    raw[16] = (uint8_t)r->crc;
    raw[17] = (uint8_t)(r->crc >> 8);
    FlashWrite(raw, s_recordAt[slot], sizeof raw);
}

static uint32_t markerOf(const uint8_t *image)
{
    uint32_t m;
    memcpy(&m, image + RETAIN_DATA_SIZE, 4);
    return m;
}

bool RetainLoadFromFlash(void)
{
    static uint8_t candidate[RETAIN_IMAGE_SIZE];
    FlashLock();
    s_newestSlot = -1;
    s_newestSequence = 0;
    for (int slot = 0; slot < RETAIN_SLOTS; ++slot) {
        RetainRecord r;
        readRecord(slot, &r);
        if (r.marker != RETAIN_RECORD_MARKER || r.owner == 0)
            continue;
        if (s_newestSlot >= 0 && (int32_t)(r.sequence - s_newestSequence) <= 0)
            continue;
        FlashRead(candidate, s_imageAt[slot], RETAIN_IMAGE_SIZE);
        if (Crc16Xmodem(0, candidate, RETAIN_IMAGE_SIZE) != r.crc)
            continue; /* a record without its whole image: the other copy holds */
        memcpy(g_retainImage, candidate, RETAIN_IMAGE_SIZE);
        s_newestSlot = slot;
        s_newestSequence = r.sequence;
        s_imageOwner = r.owner;
    }
    if (s_newestSlot < 0) {
        /* No whole copy: the first slot as an older firmware left it (image alone),
           or erased, which its marker tells. */
        FlashRead(g_retainImage, s_imageAt[0], RETAIN_IMAGE_SIZE);
        s_imageOwner = 0;
    }
    FlashUnlock();
    return markerOf(g_retainImage) == RETAIN_MARKER;
}

void RetainAdoptFor(uint64_t program)
{
    FlashLock();
    if (s_imageOwner != 0 && s_imageOwner != program)
        memset(g_retainImage, 0, sizeof(g_retainImage));
    s_imageOwner = program;
    FlashUnlock();
}

bool RetainIsDirty(void)
{
    return s_retainDirty != 0;
}

void RetainMarkDirty(void)
{
    s_retainDirty = 1;
}

void RetainWriteBackIfDirty(void)
{
    if (!__atomic_exchange_n(&s_retainDirty, 0, __ATOMIC_SEQ_CST))
        return;
    RetainFlush();
}

void RetainFlush(void)
{
    FlashLock();
    /* the old program's values, packed until the new one loads, are not kept */
    if (s_clearPending || s_imageOwner == 0) {
        FlashUnlock();
        return;
    }
    const int slot = s_newestSlot == 0 ? 1 : 0;
    FlashEraseSector(s_recordAt[slot]);
    FlashEraseSector(s_imageAt[slot]);
    FlashWrite(g_retainImage, s_imageAt[slot], RETAIN_IMAGE_SIZE);
    /* the image is on the disk before the record that makes it the newest */
    FlashSync();
    const RetainRecord r = {RETAIN_RECORD_MARKER, s_newestSequence + 1, s_imageOwner,
                            Crc16Xmodem(0, g_retainImage, RETAIN_IMAGE_SIZE)};
    writeRecord(slot, &r);
    FlashSync();
    s_newestSlot = slot;
    s_newestSequence = r.sequence;
    FlashUnlock();
}

void RetainClearImage(void)
{
    FlashLock();
    memset(g_retainImage, 0, sizeof(g_retainImage));
    s_clearPending = 1;
    for (int slot = 0; slot < RETAIN_SLOTS; ++slot) {
        FlashEraseSector(s_recordAt[slot]);
        FlashEraseSector(s_imageAt[slot]);
    }
    FlashSync();
    s_newestSlot = -1;
    s_newestSequence = 0;
    FlashUnlock();
}

void RetainApplyPendingClear(void)
{
    FlashLock();
    if (__atomic_exchange_n(&s_clearPending, 0, __ATOMIC_SEQ_CST)) {
        memset(g_retainImage, 0, sizeof(g_retainImage));
        s_imageOwner = 0;
    }
    FlashUnlock();
}
