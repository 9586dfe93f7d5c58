#define _GNU_SOURCE
#include "flash.h"

#include "fwlog.h"
#include "host.h"
#include "rtclock.h"
#include "sha256.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char s_path[4096] = "sf";
static pthread_mutex_t s_flashLock;
static pthread_once_t s_lockOnce = PTHREAD_ONCE_INIT;
/* The image stays open: every operation is one positioned read or write that
   goes straight to the file (no buffer of ours), so a killed host loses
   nothing already written. Read-only when it cannot be opened for writing. */
static int s_fd = -1;
static int s_writeErrno; /* why writing is impossible; 0 when the file is writable */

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

static void closeImageLocked(void)
{
    if (s_fd >= 0)
        close(s_fd);
    s_fd = -1;
    s_writeErrno = 0;
}

void FlashSetImagePath(const char *path)
{
    FlashLock();
    closeImageLocked();
    snprintf(s_path, sizeof(s_path), "%s", path ? path : "sf");
    FlashUnlock();
}

const char *FlashImagePath(void)
{
    return s_path;
}

/* Opens the image when it is not open; the open's errno, 0 when it is open. */
static int openImageLocked(void)
{
    if (s_fd >= 0)
        return 0;
    s_fd = open(s_path, O_RDWR | O_CLOEXEC);
    s_writeErrno = 0;
    if (s_fd >= 0)
        return 0;
    const int err = errno;
    if (err == ENOENT)
        return err;
    s_fd = open(s_path, O_RDONLY | O_CLOEXEC);
    if (s_fd < 0)
        return errno;
    s_writeErrno = err;
    return 0;
}

void FlashOpenImage(void)
{
    FlashLock();
    closeImageLocked();
    int err = openImageLocked();
    if (err == 0) {
        FwPrintf("SPI_FLASH_Init end\n");
        FlashUnlock();
        return;
    }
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
    FILE *f = fopen(s_path, "wb");
    if (f == NULL) {
        FwPrintf("<<-FLASH-ERROR->> [%d]%s open failed![%s] \n\n", 75, s_path, strerror(errno));
    } else {
        size_t written = fwrite(image, 1, FLASH_SIZE, f);
        fclose(f);
        if (written == FLASH_SIZE)
            FwPrintf("<<-FLASH-ERROR->> [%d]SPI_FILE created successfully\n\n", 85);
    }
    free(image);
    openImageLocked();
    FwPrintf("SPI_FLASH_Init end\n");
    FlashUnlock();
}

/* The open image for writing, or -1 after the open error was printed with its number. */
static int writableLocked(int number)
{
    const int err = openImageLocked();
    if (err != 0 || s_writeErrno != 0) {
        FwPrintf("<<-FLASH-ERROR->> [%d]%s open failed![%s] \n\n", number, s_path, strerror(err ? err : s_writeErrno));
        return -1;
    }
    return s_fd;
}

/* One positioned read or write of the whole length; 0 when it all moved. */
static int transferAll(int fd, void *data, size_t length, off_t offset, int write)
{
    uint8_t *p = data;
    while (length > 0) {
        const ssize_t n = write ? pwrite(fd, p, length, offset) : pread(fd, p, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        p += n;
        length -= (size_t)n;
        offset += n;
    }
    return 0;
}

static int writeAll(int fd, const void *data, size_t length, off_t offset)
{
    return transferAll(fd, (void *)(uintptr_t)data, length, offset, 1);
}

void FlashEraseSector(uint32_t offset)
{
    if (offset >= FLASH_SIZE)
        return;
    uint8_t erased[FLASH_SECTOR_SIZE];
    memset(erased, 0xFF, sizeof(erased));
    FlashLock();
    const int fd = writableLocked(106);
    if (fd >= 0 && writeAll(fd, erased, sizeof(erased), (off_t)(offset & ~(FLASH_SECTOR_SIZE - 1))) != 0)
        FwPrintf("<<-FLASH-ERROR->> [%d]%s fwrite failed!\n\n", 114, s_path);
    FlashUnlock();
}

void FlashRead(void *buffer, uint32_t offset, uint32_t length)
{
    if (length == 0 || offset >= FLASH_SIZE || length > FLASH_SIZE - offset)
        return;
    FlashLock();
    const int err = openImageLocked();
    if (err != 0) {
        FwPrintf("<<-FLASH-ERROR->> [%d]%s open failed![%s] \n\n", 134, s_path, strerror(err));
    } else {
        /* read into a scratch copy so that a failed read leaves the buffer as it was */
        uint8_t local[4096];
        uint8_t *tmp = length <= sizeof(local) ? local : malloc(length);
        if (tmp != NULL) {
            if (transferAll(s_fd, tmp, length, (off_t)offset, 0) != 0)
                FwPrintf("<<-FLASH-ERROR->> [%d]%s fread failed![%s] \n\n", 146, s_path, strerror(errno));
            else
                memcpy(buffer, tmp, length);
            if (tmp != local)
                free(tmp);
        }
    }
    FlashUnlock();
}

void FlashWrite(const void *data, uint32_t offset, uint32_t length)
{
    if (length == 0 || offset >= FLASH_SIZE || length > FLASH_SIZE - offset)
        return;
    FlashLock();
    const int fd = writableLocked(163);
    if (fd >= 0 && writeAll(fd, data, length, (off_t)offset) != 0)
        FwPrintf("<<-FLASH-ERROR->> [%d]%s fwrite failed!\n\n", 170, s_path);
    FlashUnlock();
}

void FlashSync(void)
{
    FlashLock();
    if (s_fd >= 0 && s_writeErrno == 0)
        fdatasync(s_fd);
    FlashUnlock();
}

/* s_crcTable[k][b]: the register after byte b and k zero bytes from 0, so
   that eight bytes are taken at once. */
static uint16_t s_crcTable[8][256];
static pthread_once_t s_crcOnce = PTHREAD_ONCE_INIT;

static void crcTableInit(void)
{
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = (uint16_t)(i << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? (uint16_t)((crc << 1) ^ 0x1021) : (uint16_t)(crc << 1);
        s_crcTable[0][i] = crc;
    }
    for (int k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i) {
            const uint16_t prev = s_crcTable[k - 1][i];
            s_crcTable[k][i] = (uint16_t)((prev << 8) ^ s_crcTable[0][prev >> 8]);
        }
}

uint16_t Crc16Xmodem(uint16_t crc, const void *data, size_t length)
{
    pthread_once(&s_crcOnce, crcTableInit);
    const uint8_t *p = data;
    /* The register enters as the first two bytes of each group. */
    for (; length >= 8; length -= 8, p += 8)
        crc = (uint16_t)(s_crcTable[7][(uint8_t)(p[0] ^ (crc >> 8))] ^ s_crcTable[6][(uint8_t)(p[1] ^ crc)]
                         ^ s_crcTable[5][p[2]] ^ s_crcTable[4][p[3]] ^ s_crcTable[3][p[4]] ^ s_crcTable[2][p[5]]
                         ^ s_crcTable[1][p[6]] ^ s_crcTable[0][p[7]]);
    for (; length > 0; --length, ++p)
        crc = (uint16_t)((crc << 8) ^ s_crcTable[0][(uint8_t)((crc >> 8) ^ *p)]);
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

/* A store in progress is marked in the unused part of the record's sector:
   {marker, type, 0, 0, 0, length, CRC-16 of the staged bytes}. The record
   written at the end replaces the whole sector and so clears the mark. */
#define STORE_MARK_OFFSET 0x800u
#define STORE_MARK_SIZE 16u
#define STORE_MARK_MARKER 0x5AC3E1F0u
#define STORE_CHUNK 65536u

static uint8_t s_storeChunk[STORE_CHUNK];

static uint16_t stagedCrc(uint32_t length, Sha256 *sha)
{
    uint16_t crc = 0;
    for (uint32_t pos = 0; pos < length; pos += STORE_CHUNK) {
        const uint32_t n = length - pos < STORE_CHUNK ? length - pos : STORE_CHUNK;
        FlashRead(s_storeChunk, FLASH_STAGING + pos, n);
        crc = Crc16Xmodem(crc, s_storeChunk, n);
        if (sha != NULL)
            Sha256Update(sha, s_storeChunk, n);
    }
    return crc;
}

int SaveFileToFlash(int fileType, uint32_t stagedLength)
{
    uint32_t recordOffset, limit;
    if (areaOf(fileType, &recordOffset, &limit) != 0)
        return 1;
    FlashLock();
    Sha256 sha;
    Sha256Init(&sha);
    uint16_t crc = 0;
    uint32_t stored = stagedLength;
    if (stagedLength > limit) {
        LogPrint(LOG_ERROR, "SaveFileToFlash[%d] sizeof[%d] out of limit[%d]\n", fileType, (int)stagedLength,
                 (int)limit);
        stored = 0;
    } else {
        crc = stagedCrc(stagedLength, &sha);
        /* Marked before the data area is overwritten in place: a store cut off
           by a killed host is completed at the next start from the staging
           area, which still holds the file. */
        uint8_t mark[STORE_MARK_SIZE];
        memset(mark, 0, sizeof(mark));
        put32(mark, STORE_MARK_MARKER);
        mark[4] = (uint8_t)fileType;
        put32(mark + 8, stagedLength);
        mark[12] = (uint8_t)crc;
        mark[13] = (uint8_t)(crc >> 8);
        FlashWrite(mark, recordOffset + STORE_MARK_OFFSET, sizeof(mark));
        FlashSync();
        for (uint32_t pos = 0; pos < stagedLength; pos += STORE_CHUNK) {
            const uint32_t n = stagedLength - pos < STORE_CHUNK ? stagedLength - pos : STORE_CHUNK;
            FlashRead(s_storeChunk, FLASH_STAGING + pos, n);
            FlashWrite(s_storeChunk, recordOffset + FLASH_SECTOR_SIZE + pos, n);
        }
        FlashSync();
    }
    uint8_t digest[32];
    Sha256Final(&sha, digest);
    /* the erased sector with the record in front, in one write */
    uint8_t sector[FLASH_SECTOR_SIZE];
    memset(sector, 0xFF, sizeof(sector));
    uint8_t *rec = sector;
    memset(rec, 0, FILE_RECORD_SIZE);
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
    FlashWrite(sector, recordOffset, sizeof(sector));
    /* on disk before the download is answered */
    FlashSync();
    FlashUnlock();
    return 0;
}

void FlashCompleteInterruptedStores(void)
{
    static const int types[] = { FILE_TYPE_PROGRAM, FILE_TYPE_CONFIG };
    for (size_t i = 0; i < sizeof(types) / sizeof(types[0]); ++i) {
        uint32_t recordOffset = 0, limit = 0;
        areaOf(types[i], &recordOffset, &limit);
        FlashLock();
        uint8_t mark[STORE_MARK_SIZE];
        memset(mark, 0xFF, sizeof(mark));
        FlashRead(mark, recordOffset + STORE_MARK_OFFSET, sizeof(mark));
        const uint32_t length = get32(mark + 8);
        if (get32(mark) == STORE_MARK_MARKER && mark[4] == types[i]) {
            if (length <= limit && stagedCrc(length, NULL) == (uint16_t)(mark[12] | mark[13] << 8)) {
                LogPrint(LOG_NOTICE, "SaveFileToFlash[%d] was interrupted, stored again\n", types[i]);
                SaveFileToFlash(types[i], length);
            } else {
                /* the staged file is gone: only the mark is dropped */
                LogPrint(LOG_ERROR, "SaveFileToFlash[%d] was interrupted, staged file lost\n", types[i]);
                uint8_t sector[FLASH_SECTOR_SIZE];
                FlashRead(sector, recordOffset, sizeof(sector));
                memset(sector + STORE_MARK_OFFSET, 0xFF, STORE_MARK_SIZE);
                FlashWrite(sector, recordOffset, sizeof(sector));
                FlashSync();
            }
        }
        FlashUnlock();
    }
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
