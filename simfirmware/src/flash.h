#ifndef KORDASIM_FLASH_H
#define KORDASIM_FLASH_H

#include <stddef.h>
#include <stdint.h>

/* The emulated 8 MiB serial flash, the file "sf" in the data folder. */
#define FLASH_SIZE 0x800000u
#define FLASH_SECTOR_SIZE 4096u

#define FLASH_CONFIG_RECORD 0x100000u
#define FLASH_CONFIG_DATA 0x101000u
#define FLASH_CONFIG_LIMIT 0x8000u
#define FLASH_NODE_BASE 0x10A000u
#define FLASH_IO_RECORDS 0x114000u
#define FLASH_IO_RECORD_SIZE 1024u
#define FLASH_LOG_AREA 0x120000u
#define FLASH_LOG_SECTORS 8u
#define FLASH_ALARM_INFO 0x140000u
#define FLASH_RETAIN 0x180000u
/* the record of the first retain slot, the second slot's image and record */
#define FLASH_RETAIN_RECORD0 0x181000u
#define FLASH_RETAIN_SLOT1 0x182000u
#define FLASH_RETAIN_RECORD1 0x183000u
#define FLASH_PROGRAM_RECORD 0x400000u
#define FLASH_PROGRAM_DATA 0x401000u
#define FLASH_PROGRAM_LIMIT 0x1FF000u
#define FLASH_STAGING 0x600000u
#define FLASH_STAGING_LIMIT 0x200000u

#define FILE_RECORD_SIZE 92u

/* File types of a download (the online service's numbering). */
enum
{
    FILE_TYPE_PROGRAM = 1,
    FILE_TYPE_FIRMWARE = 2,
    FILE_TYPE_CONFIG = 3,
    FILE_TYPE_ARCHIVE = 4,
    FILE_TYPE_LOG = 5
};

/* Decoded 92-byte file record. */
typedef struct FileRecord
{
    uint8_t type;
    uint32_t length;
    uint32_t limit;
    uint16_t crc;
    uint32_t storeTime;
    char sha256[65];
} FileRecord;

/* Path of the image: data folder + "/sf", or "sf". Set before FlashOpenImage. */
void FlashSetImagePath(const char *path);
const char *FlashImagePath(void);

/* Creates the recursive flash lock (idempotent). */
void FlashLockInit(void);
void FlashLock(void);
void FlashUnlock(void);

/* Opens the image or creates it filled with 0xFF. */
void FlashOpenImage(void);

void FlashEraseSector(uint32_t offset);
void FlashRead(void *buffer, uint32_t offset, uint32_t length);
void FlashWrite(const void *data, uint32_t offset, uint32_t length);

/* Copies stagedLength bytes of the staging area into the type's area and writes
   its file record; on disk when it returns. Result 0, or 1 when the type has no area. */
int SaveFileToFlash(int fileType, uint32_t stagedLength);
/* Completes, from the staging area, a store that a killed process left unfinished. */
void FlashCompleteInterruptedStores(void);
/* Puts what was written on disk. */
void FlashSync(void);

/* Reads and decodes the file record of a type; 0 on success, 1 no such area. */
int FlashReadFileRecord(int fileType, FileRecord *record);

uint16_t Crc16Xmodem(uint16_t crc, const void *data, size_t length);

#endif
