#define _GNU_SOURCE
#include "flash.h"

#include "fwlog.h"
#include "host.h"
#include "rtclock.h"
#include "sha256.h"

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char s_path[4096] = "sf";
static pthread_mutex_t s_flashLock;
static pthread_once_t s_lockOnce = PTHREAD_ONCE_INIT;

static void lockInitOnce(void)
{
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_settype(&ma, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&s_flashLock, &ma);
    pthread_mutexattr_destroy(&ma);
}

void FlashLockInit(void)
{
    pthread_once(&s_lockOnce, lockInitOnce);
}

void FlashLock(void)
{
    FlashLockInit();
    pthread_mutex_lock(&s_flashLock);
}

void FlashUnlock(void)
{
    pthread_mutex_unlock(&s_flashLock);
}

void FlashSetImagePath(const char *path)
{
    snprintf(s_path, sizeof(s_path), "%s", path ? path : "sf");
}

const char *FlashImagePath(void)
{
    return s_path;
}

void FlashOpenImage(void)
{
    FlashLock();
    FILE *f = fopen(s_path, "rb");
    if (f != NULL) {
        fclose(f);
        FwPrintf("SPI_FLASH_Init end\n");
        FlashUnlock();
        return;
    }
    int err = errno;
    FwPrintf("<<-FLASH-ERROR->> [%d]%s open failed![%s]\n\n", 57, s_path, strerror(err));
    if (err != ENOENT) {
        FwPrintf("SPI_FLASH_Init end\n");
        FlashUnlock();
        return;
    }
    uint8_t *image = malloc(FLASH_SIZE);
    if (image == NULL) {
        FwPrintf("<<-FLASH-ERROR->> [%d]malloc failed\n\n", 64);
        FwPrintf("SPI_FLASH_Init end\n");
        FlashUnlock();
        return;
    }
    memset(image, 0xFF, FLASH_SIZE);
    f = fopen(s_path, "wb");
    if (f == NULL) {
        FwPrintf("<<-FLASH-ERROR->> [%d]%s open failed![%s] \n\n", 75, s_path, strerror(errno));
    } else {
        size_t written = fwrite(image, 1, FLASH_SIZE, f);
        fclose(f);
        if (written == FLASH_SIZE)
            FwPrintf("<<-FLASH-ERROR->> [%d]SPI_FILE created successfully\n\n", 85);
    }
    free(image);
    FwPrintf("SPI_FLASH_Init end\n");
    FlashUnlock();
}

void FlashEraseSector(uint32_t offset)
{
    if (offset >= FLASH_SIZE)
        return;
    uint8_t sector[FLASH_SECTOR_SIZE];
    memset(sector, 0xFF, sizeof(sector));
    FlashLock();
    FILE *f = fopen(s_path, "r+b");
    if (f == NULL) {
        FwPrintf("<<-FLASH-ERROR->> [%d]%s open failed![%s] \n\n", 106, s_path, strerror(errno));
    } else {
        if (fseek(f, (long)(offset & ~(FLASH_SECTOR_SIZE - 1)), SEEK_SET) != 0
            || fwrite(sector, 1, sizeof(sector), f) != sizeof(sector) || fflush(f) != 0)
            FwPrintf("<<-FLASH-ERROR->> [%d]%s fwrite failed!\n\n", 114, s_path);
        fclose(f);
    }
    FlashUnlock();
}

void FlashRead(void *buffer, uint32_t offset, uint32_t length)
{
    if (length == 0 || offset >= FLASH_SIZE || length > FLASH_SIZE - offset)
        return;
    FlashLock();
    FILE *f = fopen(s_path, "rb");
    if (f == NULL) {
        FwPrintf("<<-FLASH-ERROR->> [%d]%s open failed![%s] \n\n", 134, s_path, strerror(errno));
    } else {
        if (fseek(f, (long)offset, SEEK_SET) != 0) {
            FwPrintf("<<-FLASH-ERROR->> [%d]%s fseek failed![%s]\n\n", 140, s_path, strerror(errno));
        } else {
            /* read into a scratch copy so that a failed read leaves the buffer as it was */
            uint8_t local[4096];
            uint8_t *tmp = length <= sizeof(local) ? local : malloc(length);
            if (tmp != NULL) {
                if (fread(tmp, 1, length, f) != length)
                    FwPrintf("<<-FLASH-ERROR->> [%d]%s fread failed![%s] \n\n", 146, s_path, strerror(errno));
                else
                    memcpy(buffer, tmp, length);
                if (tmp != local)
                    free(tmp);
            }
        }
        fclose(f);
    }
    FlashUnlock();
}

void FlashWrite(const void *data, uint32_t offset, uint32_t length)
{
    if (length == 0 || offset >= FLASH_SIZE || length > FLASH_SIZE - offset)
        return;
    FlashLock();
    FILE *f = fopen(s_path, "r+b");
    if (f == NULL) {
        FwPrintf("<<-FLASH-ERROR->> [%d]%s open failed![%s] \n\n", 163, s_path, strerror(errno));
    } else {
        if (fseek(f, (long)offset, SEEK_SET) != 0 || fwrite(data, 1, length, f) != length || fflush(f) != 0)
            FwPrintf("<<-FLASH-ERROR->> [%d]%s fwrite failed!\n\n", 170, s_path);
        fclose(f);
    }
    FlashUnlock();
}

uint16_t Crc16Xmodem(uint16_t crc, const void *data, size_t length)
{
    const uint8_t *p = data;
    for (size_t i = 0; i < length; ++i) {
        crc ^= (uint16_t)(p[i] << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? (uint16_t)((crc << 1) ^ 0x1021) : (uint16_t)(crc << 1);
    }
    return crc;
}

static int areaOf(int fileType, uint32_t *record, uint32_t *limit)
{
    switch (fileType) {
    case FILE_TYPE_PROGRAM:
        *record = FLASH_PROGRAM_RECORD;
        *limit = FLASH_PROGRAM_LIMIT;
        return 0;
    case FILE_TYPE_CONFIG:
        *record = FLASH_CONFIG_RECORD;
        *limit = FLASH_CONFIG_LIMIT;
        return 0;
    default:
        return 1;
    }
}

static void put32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

static uint32_t get32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int SaveFileToFlash(int fileType, uint32_t stagedLength)
{
    uint32_t recordOffset, limit;
    if (areaOf(fileType, &recordOffset, &limit) != 0)
        return 1;
    uint16_t crc = 0;
    Sha256 sha;
    Sha256Init(&sha);
    uint32_t stored = stagedLength;
    if (stagedLength > limit) {
        LogPrint(LOG_ERROR, "SaveFileToFlash[%d] sizeof[%d] out of limit[%d]\n", fileType, (int)stagedLength,
                 (int)limit);
        stored = 0;
    } else {
        uint8_t block[FLASH_SECTOR_SIZE];
        for (uint32_t pos = 0; pos < stagedLength; pos += FLASH_SECTOR_SIZE) {
            uint32_t n = stagedLength - pos < FLASH_SECTOR_SIZE ? stagedLength - pos : FLASH_SECTOR_SIZE;
            FlashRead(block, FLASH_STAGING + pos, n);
            crc = Crc16Xmodem(crc, block, n);
            Sha256Update(&sha, block, n);
            FlashLock();
            FlashWrite(block, recordOffset + FLASH_SECTOR_SIZE + pos, n);
            FlashUnlock();
        }
    }
    uint8_t digest[32];
    Sha256Final(&sha, digest);
    uint8_t rec[FILE_RECORD_SIZE];
    memset(rec, 0, sizeof(rec));
    rec[0] = (uint8_t)fileType;
    put32(rec + 8, stored);
    put32(rec + 12, limit);
    rec[16] = (uint8_t)crc;
    rec[17] = (uint8_t)(crc >> 8);
    put32(rec + 20, (uint32_t)ControllerTime());
    char hex[65];
    for (int i = 0; i < 32; ++i)
        snprintf(hex + 2 * i, 3, "%02X", digest[i]);
    memcpy(rec + 24, hex, 64);
    FlashLock();
    FlashEraseSector(recordOffset);
    FlashWrite(rec, recordOffset, sizeof(rec));
    FlashUnlock();
    return 0;
}

int FlashReadFileRecord(int fileType, FileRecord *record)
{
    uint32_t recordOffset, limit;
    if (areaOf(fileType, &recordOffset, &limit) != 0)
        return 1;
    uint8_t rec[FILE_RECORD_SIZE];
    memset(rec, 0xFF, sizeof(rec));
    FlashRead(rec, recordOffset, sizeof(rec));
    record->type = rec[0];
    record->length = get32(rec + 8);
    record->limit = get32(rec + 12);
    record->crc = (uint16_t)(rec[16] | rec[17] << 8);
    record->storeTime = get32(rec + 20);
    memcpy(record->sha256, rec + 24, 64);
    record->sha256[64] = 0;
    return 0;
}
