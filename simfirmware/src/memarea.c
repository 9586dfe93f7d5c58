/*
 * Holds the I, Q and M blocks and the retain image, and turns block numbers, packed address
 * records and variable indexes into pointers to live data. Address records take their base and
 * byte size from MemBlock and are checked against that size. Variables are found through
 * g_varTable, where type codes below 20 lead straight to the value and 20-59 to a cell holding its
 * address. Saving and restoring both walk g_retainList from image offset 0, passing over entries
 * that retainSlot refuses.
 */
#include "memarea.h"

#include "flash.h"
#include "fwlog.h"
#include "userprog.h"

#include <string.h>

uint8_t g_inDigital[240];
int16_t g_inAnalog[72];
/* Block 10 serves Modbus as 4096 bits of one byte each, block 11 as 2048 registers of two bytes,
   hence the equal sizes. */
uint8_t g_inGeneral10[4096];
uint8_t g_inGeneral11[4096];
uint8_t g_outDigital[240];
uint16_t g_outAnalog[32];
uint8_t g_outGeneral10[4096];
uint8_t g_outGeneral11[4096];
uint8_t g_mGeneral[512];
uint8_t g_mStatus[110];
uint8_t g_mKeys[10];
/* Each counter spans two Modbus input registers: counter 3 lies at 506 and 507. */
uint32_t g_mCounters[16];
uint8_t g_mCounterReset[16];
/* These blocks have no external name; other files reach them through MemBlock or
   ResolveIqmAddress. */
static uint8_t s_m7[128], s_m8[32], s_m9[8], s_m10[32], s_m11[8], s_m12[16], s_m13[16], s_m14[128], s_m15[32];
static uint32_t s_m16[16];

uint8_t g_retainImage[RETAIN_IMAGE_SIZE];

uint8_t *MemBlock(int area, int block, uint32_t *size)
{
    uint8_t *p = NULL;
    uint32_t n = 0;
/* Works on arrays only: given a pointer, sizeof would yield the pointer's size instead of the
   block's. */
#define B(mem) (p = (uint8_t *)(mem), n = sizeof(mem))
    if (area == AREA_I) {
        switch (block) {
        case 0: B(g_inDigital); break;
        case 1: B(g_inAnalog); break;
        case 10: B(g_inGeneral10); break;
        case 11: B(g_inGeneral11); break;
        default: break;
        }
    } else if (area == AREA_Q) {
        switch (block) {
        case 0: B(g_outDigital); break;
        case 1: B(g_outAnalog); break;
        case 10: B(g_outGeneral10); break;
        case 11: B(g_outGeneral11); break;
        default: break;
        }
    } else if (area == AREA_M) {
        switch (block) {
        case 0: B(g_mGeneral); break;
        case 1: B(g_mStatus); break;
        case 2: B(g_mKeys); break;
        case 5: B(g_mCounters); break;
        case 6: B(g_mCounterReset); break;
        case 7: B(s_m7); break;
        case 8: B(s_m8); break;
        case 9: B(s_m9); break;
        case 10: B(s_m10); break;
        case 11: B(s_m11); break;
        case 12: B(s_m12); break;
        case 13: B(s_m13); break;
        case 14: B(s_m14); break;
        case 15: B(s_m15); break;
        case 16: B(s_m16); break;
        default: break;
        }
    }
#undef B
    /* The size is in bytes, not elements, and is 0 for an unknown block. */
    if (size)
        *size = n;
    return p;
}

/* Example: record 0x00030110 has area 0, element size 2, block 1 and index 3, so the result is
   byte 6 of I1, the address of g_inAnalog[3]. */
void *ResolveIqmAddress(uint32_t record)
{
    int area = (int)(record & 7u);
    uint32_t elementSize = (record >> 3) & 31u;
    int block = (int)((record >> 8) & 0xFFu);
    uint32_t index = record >> 16;
    static const char letters[] = "IQM";
    /* Areas 3-7, AREA_UNBOUND among them, must stop here, since letters has entries only for 0-2. */
    if (area > AREA_M) {
        LogPrint(LOG_ERROR, "mem type error\n");
        LogPrint(LOG_ERROR, "The variable address [IQM?]%d.%d does not exist\n", block, (int)index);
        return NULL;
    }
    uint32_t size = 0;
    uint8_t *base = MemBlock(area, block, &size);
    if (base == NULL) {
        LogPrint(LOG_ERROR, "%c data block %d does not exist\n", letters[area], block);
        LogPrint(LOG_ERROR, "The variable address [IQM?]%d.%d does not exist\n", block, (int)index);
        return NULL;
    }
    uint32_t offset = index * elementSize;
    /* An element size of 0 would give offset 0 for every index and pass the range test, so it is
       refused separately. The sum cannot wrap: it is at most 65536 * 31. */
    if (elementSize == 0 || offset + elementSize > size) {
        LogPrint(LOG_ERROR, "Variable address [IQM]%d.%d index is out of range \n", block, (int)index);
        return NULL;
    }
    return base + offset;
}

uint32_t IecTypeSize(uint32_t typeCode)
{
    if (typeCode > 59)
        return 0;
    /* The codes form three groups of twenty with the same sizes, so 16, 36 and 56 are all strings
       of 127 bytes. */
    switch (typeCode % 20) {
    case 2: case 6: case 11: case 15:
        return 1;
    case 3: case 7: case 12:
        return 2;
    case 1: case 5: case 9: case 14:
        return 8;
    case IEC_TYPE_STRING:
        return IEC_STRING_SIZE;
    default:
        return 4;
    }
}

void *IecValueAddress(void *tableAddress, uint32_t typeCode)
{
    if (typeCode < 20)
        return tableAddress;
    if (tableAddress == NULL)
        return NULL;
    void *cell;
    /* Copying the pointer out bytewise makes no demand on the cell's alignment. The result may be
       NULL, so callers test it. */
    memcpy(&cell, tableAddress, sizeof(cell));
    return cell;
}

uint32_t IecValueUsedSize(const void *value, uint32_t typeCode)
{
    /* A stored length of 200 counts as 126 and gives 127 bytes; a NULL string gives 1. */
    if (typeCode % 20 == IEC_TYPE_STRING && typeCode <= 59) {
        /* a length byte beyond the 126 characters would run past the value */
        uint8_t len = value ? *(const uint8_t *)value : 0;
        if (len > IEC_STRING_MAX_LEN)
            len = IEC_STRING_MAX_LEN;
        return (uint32_t)len + 1u;
    }
    return IecTypeSize(typeCode);
}

int WriteVariableByIndex(uint32_t index, const void *value)
{
    /* The lock covers lookup and copy together, so the table entry and its target are used under
       one hold. */
    ProgramTablesLock();
    if (g_varTable == NULL || index >= g_varCount) {
        ProgramTablesUnlock();
        return 35;
    }
    DebugVarDescriptor d = g_varTable[index];
    if (d.typeCode <= 59) {
        void *target = IecValueAddress(d.value, d.typeCode);
        if (target != NULL) {
            /* Copies the full type size, so for a string the caller must supply 127 readable bytes
               however short the text is. An unknown type or a NULL target writes nothing, yet the
               result is still 0. */
            memcpy(target, value, IecTypeSize(d.typeCode));
            if (d.typeCode % 20 == IEC_TYPE_STRING && *(uint8_t *)target > IEC_STRING_MAX_LEN)
                *(uint8_t *)target = IEC_STRING_MAX_LEN;
        }
    }
    ProgramTablesUnlock();
    return 0;
}

int ReadVariableByIndex(uint32_t index, void **value, uint32_t *typeCode, uint32_t *usedSize)
{
    if (g_varTable == NULL || index >= g_varCount)
        return 35;
    DebugVarDescriptor d = g_varTable[index];
    /* The caller gets the address of the live value, not a copy. A variable without a reachable
       value still returns 0, with a NULL address and used size 0. */
    void *v = d.typeCode <= 59 ? IecValueAddress(d.value, d.typeCode) : NULL;
    if (value)
        *value = v;
    if (typeCode)
        *typeCode = d.typeCode;
    if (usedSize)
        *usedSize = v ? IecValueUsedSize(v, d.typeCode) : 0;
    return 0;
}

static int retainSlot(uint32_t varIndex, void **value, uint32_t *size)
{
    if (g_varTable == NULL || varIndex >= g_varCount)
        return -1;
    DebugVarDescriptor d = g_varTable[varIndex];
    if (d.typeCode > 59)
        return -1;
    void *v = IecValueAddress(d.value, d.typeCode);
    if (v == NULL)
        return -1;
    *value = v;
    *size = IecValueUsedSize(v, d.typeCode);
    return 0;
}

void SaveRetainVariables(void)
{
    uint32_t pos = 0;
    for (uint32_t i = 0; i < g_retainCount && g_retainList != NULL; ++i) {
        void *v;
        uint32_t size;
        if (retainSlot(g_retainList[i], &v, &size) != 0)
            continue;
        /* Values are packed back to back without index or padding: a 4-byte value followed by a
           2-byte one takes offsets 0 and 4. The limit keeps the last four bytes free for the
           marker. */
        if (pos + size <= RETAIN_DATA_SIZE) {
            memcpy(g_retainImage + pos, v, size);
            /* The copy brought along the raw length byte; if that was 200, size is 127 and the
               image gets 126. */
            if (g_varTable[g_retainList[i]].typeCode % 20 == IEC_TYPE_STRING)
                g_retainImage[pos] = (uint8_t)(size - 1); /* the clamped length */
            pos += size;
        }
    }
}

static uint32_t imageMarker(void)
{
    uint32_t m;
    memcpy(&m, g_retainImage + RETAIN_DATA_SIZE, 4);
    return m;
}

int RestoreRetainVariables(void)
{
    /* Without the marker the variables keep their present values and the image is only stamped.
       The stamp belongs here because SaveRetainVariables writes nothing but the data part. */
    if (imageMarker() != RETAIN_MARKER) {
        uint32_t m = RETAIN_MARKER;
        memcpy(g_retainImage + RETAIN_DATA_SIZE, &m, 4);
        return 0;
    }
    uint32_t pos = 0;
    for (uint32_t i = 0; i < g_retainCount && g_retainList != NULL; ++i) {
        void *v;
        uint32_t size;
        if (retainSlot(g_retainList[i], &v, &size) != 0)
            continue;
        /* Values restored before this point stay in place when the function gives up with 1. */
        if (pos + size > RETAIN_DATA_SIZE) {
            LogPrint(LOG_ERROR, "retain variables out of limit[%d %d]\n", (int)(pos + size), (int)RETAIN_IMAGE_SIZE);
            return 1;
        }
        memcpy(v, g_retainImage + pos, size);
        if (g_varTable[g_retainList[i]].typeCode % 20 == IEC_TYPE_STRING && *(uint8_t *)v > IEC_STRING_MAX_LEN)
            *(uint8_t *)v = IEC_STRING_MAX_LEN;
        pos += size;
    }
    return 0;
}
