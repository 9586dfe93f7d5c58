#ifndef KORDASIM_MEMAREA_H
#define KORDASIM_MEMAREA_H

#include <stdbool.h>
#include <stdint.h>

/* IO images and special memory reached by located addresses. */
enum
{
    AREA_I = 0,
    AREA_Q = 1,
    AREA_M = 2,
    AREA_UNBOUND = 7
};

/* The block's memory and size, NULL when the block does not exist. */
uint8_t *MemBlock(int area, int block, uint32_t *size);

/* Shortcuts for the fixed blocks. */
extern uint8_t g_inDigital[240];  /* I0 */
extern int16_t g_inAnalog[72];    /* I1 */
extern uint8_t g_inGeneral10[4096];
extern uint8_t g_inGeneral11[4096];
extern uint8_t g_outDigital[240]; /* Q0 */
extern uint16_t g_outAnalog[32];  /* Q1 */
extern uint8_t g_outGeneral10[4096];
extern uint8_t g_outGeneral11[4096];
extern uint8_t g_mGeneral[512];   /* M0 */
extern uint8_t g_mStatus[110];    /* M1 */
extern uint8_t g_mKeys[10];       /* M2 */
extern uint32_t g_mCounters[16];  /* M5 */
extern uint8_t g_mCounterReset[16]; /* M6 */

/* Address record: byte 0 area (bits 0-2) and element size (bits 3-7), byte 1
   block, bytes 2-3 index; passed as the little-endian 32-bit value of the 4 bytes. */
void *ResolveIqmAddress(uint32_t addressRecord);
static inline uint32_t IqmAddressRecord(int area, int elementSize, int block, int index)
{
    return (uint32_t)((area & 7) | ((elementSize & 31) << 3)) | ((uint32_t)(block & 0xFF) << 8)
           | ((uint32_t)(index & 0xFFFF) << 16);
}

#define IEC_TYPE_STRING 16
#define IEC_STRING_SIZE 127u
#define IEC_STRING_MAX_LEN 126u

/* Bytes a value of the type code occupies (STRING: 127); 0 for codes above 59. */
uint32_t IecTypeSize(uint32_t typeCode);
/* The value's address of a variable table entry (through the cell for codes 20-59). */
void *IecValueAddress(void *tableAddress, uint32_t typeCode);
/* Bytes used when reading or packing (STRING: clamped length + 1). */
uint32_t IecValueUsedSize(const void *value, uint32_t typeCode);

/* 0, or 35 when the index is not below the variable count. */
int WriteVariableByIndex(uint32_t index, const void *value);
/* Address, type code and used size of a variable; 0, or 35 out of range. */
int ReadVariableByIndex(uint32_t index, void **value, uint32_t *typeCode, uint32_t *usedSize);

/* Retain image (4096 bytes, marker 0xA1B2C3D4 in its last four). */
#define RETAIN_IMAGE_SIZE 4096u
#define RETAIN_DATA_SIZE 4092u
#define RETAIN_MARKER 0xA1B2C3D4u
extern uint8_t g_retainImage[RETAIN_IMAGE_SIZE];

void SaveRetainVariables(void);
int RestoreRetainVariables(void);

/* The copies in flash (retainstore.c): two slots, each the image and a record
   after it naming the program the values belong to. A flush writes the slot
   not in use, its record last, so a host killed at any point leaves the last
   completed copy whole. */
/* Reads the newest whole copy into the image; result true when its marker is valid. */
bool RetainLoadFromFlash(void);
bool RetainIsDirty(void);
void RetainMarkDirty(void);
/* Writes the image to flash when dirty, clearing the mark. */
void RetainWriteBackIfDirty(void);
/* A new program was stored (a download) or the controller reset: the image in memory and
   the copies in flash are forgotten; the next program load clears the image again once the
   old program has stopped packing, and nothing is flushed until then. */
void RetainClearImage(void);
void RetainApplyPendingClear(void);
/* Writes the image to flash now, keeping the dirty mark (at Run to Stop). */
void RetainFlush(void);
/* The program whose values the image is to hold from now on (its identity, never 0);
   an image read for another program is cleared, so that it starts with its initial values. */
void RetainAdoptFor(uint64_t program);

#endif
