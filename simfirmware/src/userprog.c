/*
 * Brings the user program from flash to a running state: it checks the stored image, copies its
 * parts to memory, opens the program library, calls its init function and publishes the tables
 * that come back. ProgramLoad drives these steps between a stop and a run request, and
 * ProgramStoreDownload stores a new image and asks for such a load. Separate mutexes guard the
 * store step, the use of the part memory, the part positions and the published tables. A load
 * takes the first three nested in that order, so other code must not take them the other way
 * round.
 */
#define _GNU_SOURCE
#include "userprog.h"

#include "flash.h"
#include "fwlog.h"
#include "hmi.h"
#include "host.h"
#include "ioconfig.h"
#include "mbmaster.h"
#include "memarea.h"
#include "osal.h"
#include "plccycle.h"
#include "rtclock.h"
#include "tasks.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* These tables come from the library's init function and change only under s_tablesLock. They must
   be cleared before the library is closed. */
PlcTaskEntry *volatile g_taskTable;
volatile uint32_t g_taskCount;
DebugVarDescriptor *volatile g_varTable;
volatile uint32_t g_varCount;
uint32_t *volatile g_retainList;
volatile uint32_t g_retainCount;

/* The device pauses after the stop of a load; the simulated one has nothing
   to wait for there, and a pause would hold up every start of a simulation. */
uint32_t g_loadSettleMs = 0;

static pthread_mutex_t s_tablesLock = PTHREAD_MUTEX_INITIALIZER;
/* Holds the copied parts one after another at multiples of 8. Each load rewrites it in place, and
   the pointers ProgramPart returns lead into it. */
static _Alignas(8) uint8_t s_partMemory[PART_MEMORY_SIZE];
static _Alignas(16) uint8_t s_pool[PROGRAM_POOL_SIZE];
/* Bytes handed out from s_pool. Single blocks are not given back; loadParts resets the whole pool
   to 0. */
static uint32_t s_poolUsed;
static void *s_library;
static InitIecProFunction s_initFunc;

typedef struct PartPosition
{
    const uint8_t *data;
    uint32_t length;
} PartPosition;
static PartPosition s_parts[4]; /* 'b', 'c', 'd', 'e' */
/* The archive, part 'f', stays in flash, so only its place is kept. */
static uint32_t s_archiveOffset, s_archiveLength;
static int s_archivePresent;
static pthread_mutex_t s_partsLock = PTHREAD_MUTEX_INITIALIZER;
static uint32_t s_partsGeneration; /* raised whenever the parts change */
static pthread_mutex_t s_partsUseLock;
static pthread_once_t s_partsUseOnce = PTHREAD_ONCE_INIT;

/* Recursive, so a thread that holds the lock can take it again. POSIX has no standard static
   initializer for such a mutex, hence the pthread_once. */
static void partsUseLockInit(void)
{
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&s_partsUseLock, &a);
    pthread_mutexattr_destroy(&a);
}

/* An exclusive lock in spite of its name: readers keep each other out as well as the load. Hold it
   for as long as a pointer from ProgramPart is in use, because LoadProFileParts takes it before it
   rewrites that memory. */
void ProgramPartsReadLock(void)
{
    pthread_once(&s_partsUseOnce, partsUseLockInit);
    pthread_mutex_lock(&s_partsUseLock);
}

void ProgramPartsReadUnlock(void)
{
    pthread_mutex_unlock(&s_partsUseLock);
}

void ProgramTablesLock(void)
{
    pthread_mutex_lock(&s_tablesLock);
}

void ProgramTablesUnlock(void)
{
    pthread_mutex_unlock(&s_tablesLock);
}

/* Takes the next free bytes of the pool, rounded up to a multiple of 8, and zeroes the requested
   size; 13 bytes use up 16. Returns NULL when the room is short, and also when the request would
   fill the pool to its last byte. It takes no lock, so calls must not overlap. */
void *ProgramPoolAlloc(uint32_t size)
{
    uint32_t aligned = (size + 7u) & ~7u;
    /* Rounding a size near the top of the range wraps, 0xFFFFFFFF to 0, which the first test
       catches. */
    if (aligned < size || aligned >= PROGRAM_POOL_SIZE - s_poolUsed) {
        FwPrintf("pro malloc failed\n");
        return NULL;
    }
    void *p = s_pool + s_poolUsed;
    s_poolUsed += aligned;
    memset(p, 0, size);
    return p;
}

/* A reader that remembers the value can tell that its part pointers are out of date. A successful
   load raises it twice, when the old positions are dropped and when the new ones are set; a failed
   one raises it once. */
uint32_t ProgramPartsGeneration(void)
{
    pthread_mutex_lock(&s_partsLock);
    uint32_t g = s_partsGeneration;
    pthread_mutex_unlock(&s_partsLock);
    return g;
}

/* Gives NULL and length 0 for a part the image lacks and for tags without a slot, 'a' and 'f'
   among them. The lock here only keeps pointer and length a matching pair; reading the bytes needs
   ProgramPartsReadLock. */
const uint8_t *ProgramPart(char tag, uint32_t *length)
{
    int i = tag == 'b' ? 0 : tag == 'c' ? 1 : tag == 'd' ? 2 : tag == 'e' ? 3 : -1;
    pthread_mutex_lock(&s_partsLock);
    const uint8_t *p = i >= 0 ? s_parts[i].data : NULL;
    uint32_t n = i >= 0 ? s_parts[i].length : 0;
    pthread_mutex_unlock(&s_partsLock);
    if (length)
        *length = n;
    return p;
}

/* Returns 0 when the loaded image has an archive and 1 when it has none; the offset means
   something only with 0. It counts from the start of the flash, not of the image. */
int ProgramArchiveLocation(uint32_t *flashOffset, uint32_t *length)
{
    pthread_mutex_lock(&s_partsLock);
    int present = s_archivePresent;
    if (flashOffset)
        *flashOffset = s_archiveOffset;
    if (length)
        *length = present ? s_archiveLength : 0;
    pthread_mutex_unlock(&s_partsLock);
    return present ? 0 : 1;
}

/* Built byte by byte, so p needs no alignment and the host's byte order does not matter. */
static uint32_t le32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* Tells the refusal of an image or of one of its parts, when asked for. */
__attribute__((format(printf, 3, 4))) static void refuse(ProgramImageRefusal *refusal, char part, const char *format,
                                                         ...)
{
    if (refusal == NULL)
        return;
    refusal->part = part;
    va_list args;
    va_start(args, format);
    vsnprintf(refusal->reason, sizeof refusal->reason, format, args);
    va_end(args);
}

/* Reads the header and part table of an image of the given length at a flash
   offset: 0, or 30 when the header is wrong, a part lies outside the image or
   the copied parts exceed the part memory (a copy would run past either). */
static int readPartTable(uint32_t at, uint32_t length, uint16_t *countOut, uint8_t *entries,
                         ProgramImageRefusal *refusal)
{
    uint8_t header[7];
    memset(header, 0, sizeof(header));
    FlashRead(header, at, sizeof(header));
    /* The part count is stored low byte first; the five bytes before it are not examined here. */
    const uint16_t count = (uint16_t)(header[5] | header[6] << 8);
    if (count > PROGRAM_MAX_PARTS) {
        FwPrintf("User program info error,fileNum[%d] > MAX[%d]\n", count, (int)PROGRAM_MAX_PARTS);
        refuse(refusal, 0, "the image has %u parts, the controller takes at most %u", (unsigned)count,
               (unsigned)PROGRAM_MAX_PARTS);
        return 30;
    }
    /* With 3 parts the table ends at 7 + 36 = 43, so a shorter image is refused. The length 0 that
       loadParts passes for a missing program cannot get past this test either. */
    if (length < 7u + 12u * count) {
        LogPrint(LOG_ERROR, "User program part table[%u parts] out of image[%u]\n", (unsigned)count, length);
        refuse(refusal, 0, "its table of %u parts lies outside the image of %u bytes", (unsigned)count,
               (unsigned)length);
        return 30;
    }
    FlashRead(entries, at + 7, 12u * count);
    if (count == 0 || entries[1] != 'a') {
        refuse(refusal, 0, count == 0 ? "the image has no parts" : "its first part is not the device program 'a'");
        return 30;
    }
    const uint32_t tableEnd = 7u + 12u * count;
    /* In each 12-byte entry the tag is at byte 1, the CRC at 2, the length at 4 and the offset at
       8. Offsets count from the end of the table. */
    for (int i = 0; i < count; ++i) {
        const uint8_t *e = entries + 12 * i;
        const uint32_t len = le32(e + 4), off = le32(e + 8);
        /* Subtracting instead of adding keeps large values from wrapping, and off is known to fit
           before it is subtracted. An image of 143 bytes with 3 parts has 100 left after its
           table, so a part at offset 60 may have at most 40. */
        if (off > length - tableEnd || len > length - tableEnd - off) {
            LogPrint(LOG_ERROR, "User program part[%c] out of image[%u + %u > %u]\n", e[1], off, len, length);
            refuse(refusal, (char)e[1], "its %u bytes at offset %u lie outside the image of %u bytes", (unsigned)len,
                   (unsigned)off, (unsigned)length);
            return 30;
        }
    }
    /* the copied parts must fit the part memory */
    uint32_t position = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t *e = entries + 12 * i;
        const uint32_t len = le32(e + 4);
        if (e[1] == 'f')
            continue;
        if (len > PART_MEMORY_SIZE - position) {
            LogPrint(LOG_ERROR, "User program parts exceed part memory[%u]\n", PART_MEMORY_SIZE);
            refuse(refusal, (char)e[1], "with it the parts exceed the controller's part memory of %u bytes",
                   (unsigned)PART_MEMORY_SIZE);
            return 30;
        }
        /* Must round as loadParts does, or the parts would land elsewhere than checked. The clamp
           keeps the subtraction above from wrapping if rounding passes the end of the memory. */
        position = (position + len + 7u) & ~7u;
        if (position > PART_MEMORY_SIZE)
            position = PART_MEMORY_SIZE;
    }
    *countOut = count;
    return 0;
}

/* The device program's header (quelt.h): its data and bss lie between these addresses. */
#define PROGRAM_HEADER_MAGIC 0x504C5451u
#define PROGRAM_HEADER_SIZE 32u

/* Bytes of data memory a device program takes: its data and bss as its header
   gives them, 0 for a part without one. */
static uint32_t programDataNeed(uint32_t partAt, uint32_t length)
{
    if (length < PROGRAM_HEADER_SIZE)
        return 0;
    uint8_t h[PROGRAM_HEADER_SIZE];
    FlashRead(h, partAt, sizeof h);
    if (le32(h) != PROGRAM_HEADER_MAGIC || le32(h + 4) != 1u)
        return 0;
    const uint32_t dataStart = le32(h + 16), dataEnd = le32(h + 20), bssStart = le32(h + 24), bssEnd = le32(h + 28);
    /* An end at or below its start counts as empty instead of wrapping to a huge size. Data from
       0x100 to 0x180 and bss from 0x180 to 0x200 give 256 bytes; a sum beyond 32 bits is capped. */
    const uint64_t data = dataEnd > dataStart ? dataEnd - dataStart : 0, bss = bssEnd > bssStart ? bssEnd - bssStart : 0;
    return data + bss > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)(data + bss);
}

/* 0, or 32 (the alarm of a program that finds no memory) when the parts take more
   program memory than the model has, or the program and its Modbus data more data memory. */
static int checkModelMemory(uint32_t data, uint16_t count, const uint8_t *entries, ProgramImageRefusal *refusal)
{
    /* Sums are 64 bits wide, so that large stated sizes cannot wrap to a small total and pass. */
    uint64_t need = 0, parts = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t *e = entries + 12 * i;
        const uint32_t len = le32(e + 4), off = le32(e + 8);
        if (e[1] != 'f')
            parts += (len + 3u) / 4u * 4u;
        /* Each copied part counts in whole 4-byte words, so 10 bytes count as 12. */
        if (e[1] == 'a') {
            need += programDataNeed(data + off, len);
        } else if ((e[1] == 'b' || e[1] == 'c' || e[1] == 'e') && len >= 20) {
            /* A Modbus table states its data memory need at byte 16 of its header; one shorter
               than 20 bytes has no such field and adds nothing. */
            uint8_t header[20];
            FlashRead(header, data + off, sizeof header);
            need += le32(header + 16);
        }
    }
    /* 4096 bytes of the program memory are held back from the parts. */
    const uint32_t room = ControllerProgramMemory() - 4096u;
    if (parts > room) {
        LogPrint(LOG_ERROR, "User program parts[%llu] exceed program memory[%u]\n", (unsigned long long)parts, room);
        refuse(refusal, 0, "its parts take %llu bytes of program memory, the controller has %u",
               (unsigned long long)parts, room);
        return 32;
    }
    const uint32_t have = ControllerDataMemory();
    if (need <= have)
        return 0;
    LogPrint(LOG_ERROR, "User program data[%llu] exceeds data memory[%u]\n", (unsigned long long)need, have);
    refuse(refusal, 'a', "the program and its Modbus data take %llu bytes of data memory, the controller has %u",
           (unsigned long long)need, have);
    return 32;
}

/* Checks an image in flash without touching the loaded program: first the part table, then the CRC
   and any Modbus table of each part, last the memory of the model. Returns 0 or the code of the
   first failure: 30 for the table, 1 for a CRC, 32 for memory, or the Modbus check's own result. */
int ProgramImageCheck(uint32_t at, uint32_t length, ProgramImageRefusal *refusal)
{
    uint16_t count = 0;
    uint8_t entries[PROGRAM_MAX_PARTS * 12];
    const int table = readPartTable(at, length, &count, entries, refusal);
    if (table != 0)
        return table;
    const uint32_t data = at + 7u + 12u * count;
    uint8_t block[FLASH_SECTOR_SIZE];
    for (int i = 0; i < count; ++i) {
        const uint8_t *e = entries + 12 * i;
        const uint32_t len = le32(e + 4), off = le32(e + 8);
        uint16_t crc = 0;
        /* The CRC is carried on from block to block, so one sector of stack serves a part of any
           length. */
        for (uint32_t done = 0; done < len; done += FLASH_SECTOR_SIZE) {
            const uint32_t n = len - done < FLASH_SECTOR_SIZE ? len - done : FLASH_SECTOR_SIZE;
            FlashRead(block, data + off + done, n);
            crc = Crc16Xmodem(crc, block, n);
        }
        const uint16_t stated = (uint16_t)(e[2] | e[3] << 8);
        if (crc != stated) {
            LogPrint(LOG_ERROR, "User program part[%c] CRC[%04X] not [%04X]\n", e[1], crc, (unsigned)stated);
            refuse(refusal, (char)e[1], "its bytes have the CRC %04X, its entry says %04X", (unsigned)crc,
                   (unsigned)stated);
            return 1;
        }
        /* the master tables are read as the masters will bind them; an empty part is no table */
        if ((e[1] == 'b' || e[1] == 'c' || e[1] == 'e') && len > 0) {
            uint8_t *bytes = malloc(len);
            if (bytes == NULL) {
                refuse(refusal, (char)e[1], "the controller has no memory left to check it");
                return 32;
            }
            FlashRead(bytes, data + off, len);
            /* sizeof does not evaluate its operand, so this line also holds when refusal is NULL. */
            char why[sizeof refusal->reason] = "";
            const int r = ModbusMasterExplainTable(bytes, len, MB_MASTER_CAPACITY, why, sizeof why);
            free(bytes);
            if (r != 0) {
                LogPrint(LOG_ERROR, "User program part[%c] master table refused[%d]\n", e[1], r);
                refuse(refusal, (char)e[1], "%s", why);
                return r;
            }
        }
    }
    return checkModelMemory(data, count, entries, refusal);
}

static int loadParts(void);

int LoadProFileParts(void)
{
    /* The part memory is rewritten in place: nobody draws from it meanwhile. */
    ProgramPartsReadLock();
    int r = loadParts();
    ProgramPartsReadUnlock();
    return r;
}

/* Hash of the plc.dll bytes as last copied by LoadUserProgramDll; it goes into the program
   identity. */
static uint64_t s_libraryHash;
static uint64_t s_programIdentity;

#define FNV_OFFSET 0xcbf29ce484222325ull
#define FNV_PRIME 0x100000001b3ull

/* Folds the bytes into h, so passing one call's result as the next call's h hashes both buffers as
   if they were joined. */
static uint64_t fnv1a(uint64_t h, const void *data, size_t length)
{
    const uint8_t *p = data;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ p[i]) * FNV_PRIME;
    return h;
}

uint64_t ProgramIdentity(void)
{
    return s_programIdentity;
}

/* Drops the old part positions first and sets the new ones together, after every copied part has
   passed its CRC; after a failure ProgramPart therefore gives NULL, not a mixed set. Returns 0, or
   30, 32 or 1 as ProgramImageCheck does. A library that does not open still gives 0 and is
   reported by initUserLogic. */
static int loadParts(void)
{
    s_poolUsed = 0;
    s_initFunc = NULL;
    PartPosition parts[4];
    memset(parts, 0, sizeof(parts));
    pthread_mutex_lock(&s_partsLock);
    memset(s_parts, 0, sizeof(s_parts));
    ++s_partsGeneration;
    s_archivePresent = 0;
    pthread_mutex_unlock(&s_partsLock);

    FileRecord record;
    FlashReadFileRecord(FILE_TYPE_PROGRAM, &record);
    /* A missing record, or one longer than the program area, counts as an image of length 0. */
    uint32_t stored = record.type == FILE_TYPE_PROGRAM && record.length <= FLASH_PROGRAM_LIMIT ? record.length : 0;

    uint16_t count = 0;
    uint8_t entries[PROGRAM_MAX_PARTS * 12];
    const int table = readPartTable(FLASH_PROGRAM_DATA, stored, &count, entries, NULL);
    if (table != 0)
        return table;
    uint32_t tableEnd = 7u + 12u * count;
    /* a program stored for another model, or before a configuration changed the model */
    const int memory = checkModelMemory(FLASH_PROGRAM_DATA + tableEnd, count, entries, NULL);
    if (memory != 0)
        return memory;
    uint32_t position = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t *e = entries + 12 * i;
        char tag = (char)e[1];
        uint16_t crc = (uint16_t)(e[2] | e[3] << 8);
        uint32_t len = le32(e + 4), off = le32(e + 8);
        uint32_t flashPos = FLASH_PROGRAM_DATA + tableEnd + off;
        /* Only located, neither copied nor checked against its CRC in a load. */
        if (tag == 'f') {
            pthread_mutex_lock(&s_partsLock);
            s_archiveOffset = flashPos;
            s_archiveLength = len;
            s_archivePresent = 1;
            pthread_mutex_unlock(&s_partsLock);
            continue;
        }
        uint8_t *dst = s_partMemory + position;
        for (uint32_t done = 0; done < len; done += FLASH_SECTOR_SIZE) {
            uint32_t n = len - done < FLASH_SECTOR_SIZE ? len - done : FLASH_SECTOR_SIZE;
            FlashRead(dst + done, flashPos + done, n);
        }
        /* Taken over the copy in memory, so it covers the flash contents and the copying alike. */
        if (Crc16Xmodem(0, dst, len) != crc) {
            FwPrintf("Pro flash write failed\n");
            return 1;
        }
        int slot = tag == 'b' ? 0 : tag == 'c' ? 1 : tag == 'd' ? 2 : tag == 'e' ? 3 : -1;
        if (slot >= 0) {
            parts[slot].data = dst;
            parts[slot].length = len;
        }
        /* A part of 13 bytes at position 0 puts the next one at 16. */
        position = (position + len + 7u) & ~7u;
    }
    /* Must run before the identity is built, because it sets s_libraryHash. */
    s_initFunc = LoadUserProgramDll();
    /* The stored image's record (with its digest and store time) and the library the
       code comes from: retained values are only restored into the program that packed them. */
    uint8_t raw[FILE_RECORD_SIZE];
    memset(raw, 0, sizeof raw);
    FlashRead(raw, FLASH_PROGRAM_RECORD, sizeof raw);
    uint64_t identity = fnv1a(fnv1a(FNV_OFFSET, raw, sizeof raw), &s_libraryHash, sizeof s_libraryHash);
    /* The retain store reads owner 0 as unknown, so a hash that comes out as 0 is replaced by 1. */
    s_programIdentity = identity != 0 ? identity : 1;
    pthread_mutex_lock(&s_partsLock);
    memcpy(s_parts, parts, sizeof(parts));
    ++s_partsGeneration;
    pthread_mutex_unlock(&s_partsLock);
    return 0;
}

/* After dlclose, pointers into the library are invalid. ProgramLoad has therefore stopped the PLC
   and cleared the published tables before a load gets here. */
void UnloadUserProgramDll(void)
{
    if (s_library != NULL) {
        dlclose(s_library);
        s_library = NULL;
    }
}

/* Copies the file under a new name; the FNV-1a hash of its bytes in hash. */
static int copyFile(const char *from, const char *to, uint64_t *hash)
{
    FILE *in = fopen(from, "rb");
    if (in == NULL)
        return -1;
    char tmp[4200];
    /* Written under a temporary name, so a copy that fails halfway leaves the file under the final
       name as it was. */
    snprintf(tmp, sizeof(tmp), "%s.tmp", to);
    FILE *out = fopen(tmp, "wb");
    if (out == NULL) {
        fclose(in);
        return -1;
    }
    char buf[65536];
    size_t n;
    int rc = 0;
    *hash = FNV_OFFSET;
    while ((n = fread(buf, 1, sizeof(buf), in)) > 0) {
        *hash = fnv1a(*hash, buf, n);
        if (fwrite(buf, 1, n, out) != n)
            rc = -1;
    }
    if (ferror(in))
        rc = -1;
    fclose(in);
    /* fclose writes out what is still buffered, so a full disk may show up only here. */
    if (fclose(out) != 0)
        rc = -1;
    /* a new file under the name, so a still-mapped old copy is never overwritten */
    if (rc == 0 && rename(tmp, to) != 0)
        rc = -1;
    if (rc != 0)
        remove(tmp);
    return rc;
}

/* Closes the previous library, copies plc.dll to plc_r.dll and opens the copy, which leaves
   plc.dll itself unmapped and free to be replaced while a program runs. Returns the InitIecPro
   entry, or NULL when the copy, the opening or the lookup fails. */
InitIecProFunction LoadUserProgramDll(void)
{
    UnloadUserProgramDll();
    const char *folder = FwDataFolder() ? FwDataFolder() : ".";
    char from[4096], to[4096];
    snprintf(from, sizeof(from), "%s/plc.dll", folder);
    snprintf(to, sizeof(to), "%s/plc_r.dll", folder);
    if (copyFile(from, to, &s_libraryHash) != 0)
        return NULL;
    /* dlopen needs a path with a slash to stay out of the library search */
    char path[4200];
    snprintf(path, sizeof(path), "%s%s", to[0] == '/' ? "" : "./", to);
    /* RTLD_NOW makes unresolved symbols fail here instead of in the middle of a cycle, and
       RTLD_LOCAL keeps the program's symbols out of later lookups by other libraries. */
    s_library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (s_library == NULL) {
        const char *err = dlerror();
        FwPrintf("load dll(%s) failed\n", path);
        FwPrintf("Load DLL failed,errorCode\xEF\xBC\x9A%lu\n", (unsigned long)errno);
        FwPrintf("%s\n", err ? err : "");
        return NULL;
    }
    void *sym = dlsym(s_library, "InitIecPro");
    InitIecProFunction f;
    /* ISO C defines no conversion from an object pointer to a function pointer, so the bytes are
       copied. */
    memcpy(&f, &sym, sizeof(f));
    return f;
}

/* ---- runtime services ---- */

int LogToHost(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    LogOutput(format, LOG_NOTICE, ap);
    va_end(ap);
    return 0;
}

static pthread_once_t s_randOnce = PTHREAD_ONCE_INIT;
static pthread_mutex_t s_randLock = PTHREAD_MUTEX_INITIALIZER;

static void seedRand(void)
{
    srand((unsigned)time(NULL));
}

/* Joins two 16-bit halves, since one rand() need not fill 32 bits; with glibc it gives 31. */
static uint32_t draw32(void)
{
    uint32_t r1 = (uint32_t)rand() & 0xFFFFu, r2 = (uint32_t)rand() & 0xFFFFu;
    return (r1 << 16) | r2;
}

/* Returns a number from 0 to n - 1, or a full 32-bit draw when n is 0 or 0xFFFFFFFF. */
uint32_t RuntimeRand(uint32_t n)
{
    pthread_once(&s_randOnce, seedRand);
    pthread_mutex_lock(&s_randLock);
    uint32_t r;
    if (n == 0 || n == 0xFFFFFFFFu) {
        r = draw32();
    } else {
        /* Draws from the largest usable multiple of n upward are repeated, as they would favour
           the small remainders. For n = 10 the limit is 4294967290, so the six values from there
           to 4294967295 are drawn again. */
        uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % n);
        do
            r = draw32();
        while (r >= limit);
        r %= n;
    }
    pthread_mutex_unlock(&s_randLock);
    return r;
}

/* Follows the Gregorian leap rule: February has 29 days in 2000 and 2024 but 28 in 1900. A month
   outside 1 to 12 gives 0. */
int DaysOfMonth(int year, int month)
{
    static const int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

static int puPage(uint16_t page)
{
    return HmiRequestPage(page);
}

/* Finds a host function by its exact name, NULL for an unknown one. The table drops the
   signatures, so the caller must cast back to the right type; "rand" leads to RuntimeRand, which
   takes a limit, not to the C library's function. */
void *LookupRuntimeService(const char *name)
{
    if (name == NULL)
        return NULL;
    static const struct
    {
        const char *name;
        void (*fn)(void);
    } services[] = {
        { "GetTick", (void (*)(void))GetTick },    { "GetRTC", (void (*)(void))GetRTC },
        { "SetRTC", (void (*)(void))SetRTC },      { "vsnprintf", (void (*)(void))vsnprintf },
        { "vsscanf", (void (*)(void))vsscanf },    { "atof", (void (*)(void))atof },
        { "strtod", (void (*)(void))strtod },      { "rand", (void (*)(void))RuntimeRand },
        { "puPage", (void (*)(void))puPage },      { "div0", (void (*)(void))div0 },
    };
    for (size_t i = 0; i < sizeof(services) / sizeof(services[0]); ++i) {
        if (strcmp(name, services[i].name) == 0) {
            void *p;
            memcpy(&p, &services[i].fn, sizeof(p));
            return p;
        }
    }
    return NULL;
}

/* ---- the load ---- */

static void clearPublished(void)
{
    /* Pointers and counts change under one lock, so a reader that holds it cannot pair a table
       with the count of another. */
    ProgramTablesLock();
    g_taskTable = NULL;
    g_taskCount = 0;
    g_varTable = NULL;
    g_varCount = 0;
    g_retainList = NULL;
    g_retainCount = 0;
    ProgramTablesUnlock();
}

/* Hands the library a record of services and of addresses where it leaves its tables, then checks
   and publishes them. Returns 0 or the alarm to set: 31 when init fails or is cut short by the
   division guard, 32 when the pool is too small, 33 for a missing init function or an unusable
   task table, 34 when the retained values cannot be restored. */
static int initUserLogic(void)
{
    PlcTaskEntry *tasks = NULL;
    uint32_t taskCount = 0, varCount = 0, retainCount = 0, extra = 0;
    DebugVarDescriptor *vars = NULL;
    uint32_t *retain = NULL;
    IecRuntimeInterface rt = {
        .marker = IEC_RUNTIME_MARKER,
        .version = IEC_RUNTIME_VERSION,
        .LogToHost = LogToHost,
        .ResolveIqmAddress = ResolveIqmAddress,
        .LookupRuntimeService = LookupRuntimeService,
        .taskTable = &tasks,
        .taskCount = &taskCount,
        .variableTable = &vars,
        .variableCount = &varCount,
        .retainList = &retain,
        .retainCount = &retainCount,
        .extraMemorySize = &extra,
        .endMarker = IEC_RUNTIME_MARKER,
    };
    IecRuntimeInterface *cell = &rt;
    if (s_initFunc == NULL)
        return 33;
    int ret = 0;
    if (CallInitGuarded(s_initFunc, &cell, &ret) != 0)
        return 31;
    if (ret == 0x20) {
        LogPrint(LOG_ERROR, "quelt_enter ret = 0x%X\n", (unsigned)ret);
        return 31;
    }
    if (ret != 0) {
        LogPrint(LOG_ERROR, "quelt_enter ret = 0x%X,unknow reason,0x%X 0x%X 0x%X 0x%X\n", (unsigned)ret,
                 (unsigned)(uintptr_t)cell, (unsigned)(uintptr_t)&rt, rt.marker, rt.endMarker);
        return 31;
    }
    if (extra > 0 && ProgramPoolAlloc(extra) == NULL) {
        LogPrint(LOG_ERROR, "pro malloc failed\n");
        return 32;
    }
    if (taskCount > 0 && tasks == NULL)
        return 33;
    /* Each task needs a body, and one whose kind has a nonzero low byte also needs its trigger
       condition. All are checked before anything is published. */
    for (uint32_t i = 0; i < taskCount; ++i) {
        PlcTaskEntry *t = &tasks[i];
        if (((t->kind & 0xFF) != 0 && t->trigger.condition == NULL) || t->body == NULL)
            return 33;
    }
    for (uint32_t i = 0; i < taskCount; ++i) {
        PlcTaskEntry *t = &tasks[i];
        t->lastStart = t->lastDuration = t->period = t->runCount = t->longest = 0;
        /* Starts at the largest value, as a running minimum does. */
        t->shortest = 0xFFFFFFFFu;
        t->reserved = 0;
    }
    ProgramTablesLock();
    /* A table without a count, or a count without a table, is published as NULL and 0. */
    g_varTable = varCount ? vars : NULL;
    g_varCount = vars ? varCount : 0;
    g_retainList = retainCount ? retain : NULL;
    g_retainCount = retain ? retainCount : 0;
    /* Must come before the restore: it zeroes the retained image if that belongs to another
       program. */
    RetainAdoptFor(ProgramIdentity());
    int rc = RestoreRetainVariables();
    if (rc == 0) {
        /* Tasks are published only once the restore has succeeded, so none is offered with values
           that were not restored. */
        g_taskTable = tasks;
        g_taskCount = taskCount;
    }
    ProgramTablesUnlock();
    return rc != 0 ? 34 : 0;
}

/* A download is stored while the PLC task may be loading. Storing the image and
   requesting a load are one step, and so are taking the request and reading the
   store: a download stored before the load reads it is served by that load, one
   stored after asks for the next load. Never a second load of the same store. */
static pthread_mutex_t s_storeLock = PTHREAD_MUTEX_INITIALIZER;

void ProgramStoreDownload(uint32_t stagedLength)
{
    pthread_mutex_lock(&s_storeLock);
    SaveFileToFlash(FILE_TYPE_PROGRAM, stagedLength);
    /* Also blocks retain flushes until the load applies the clear, so values the old program goes
       on packing do not reach the flash. */
    RetainClearImage();
    g_loadRequest = 1;
    pthread_mutex_unlock(&s_storeLock);
}

/* Runs a whole load in the calling thread. On failure it sets the alarm of the failed step and
   returns with g_programReady at 0, without asking for a run. */
void ProgramLoad(void)
{
    g_programReady = 0;
    /* Takes back the alarms 31 to 34 of an earlier initUserLogic, the table alarm 30 and the
       division alarm 38. */
    for (uint32_t c = 30; c <= 38; ++c)
        ClearAlarm(c);
    PlcStopForLoad();
    if (g_loadSettleMs)
        osDelay(g_loadSettleMs);
    BuildIoConfiguration();
    /* forget the old program's tables before its library goes */
    clearPublished();

    pthread_mutex_lock(&s_storeLock);
    /* served by what is read now, also a download completed since the stop */
    g_loadRequest = 0;
    /* Comes after the stop, so it also wipes what the old program packed since the download; then
       flushes are allowed again. */
    RetainApplyPendingClear();
    int r = LoadProFileParts();
    pthread_mutex_unlock(&s_storeLock);
    if (r != 0) {
        SetAlarm((uint32_t)r);
        LogPrint(LOG_ERROR, "LoadProFileParts failed[%d]", r);
        return;
    }
    int f = initUserLogic();
    if (f != 0) {
        /* A failed restore leaves the variable and retain tables published, so they are withdrawn
           here. */
        clearPublished();
        SetAlarm((uint32_t)f);
        LogPrint(LOG_ERROR, "InitUserLogic failed[%d]", f);
        return;
    }
    g_programReady = 1;
    /* g_stayStopped holds back the run request for one load only and is used up here. */
    if (g_stayStopped)
        g_stayStopped = 0;
    else
        g_runRequest = 1;
    ModbusMasterReload();
}
