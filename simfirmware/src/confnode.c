/*
 * Keeps typed configuration records in flash, one CRC-protected sector each, and mirrors some of
 * them in 16-bit registers that other code reads and writes. A downloaded image is first checked
 * as a whole, then split into these records and into IO module records. Each record write sets a
 * bit in a change word, and each register write hook sets a bit in a mark word. The periodic sync
 * writes marked registers to flash first, then reloads the registers of changed records, so both
 * directions meet in one pass. The register lock is held there while the flash lock is taken, so
 * taking them in the opposite order could deadlock.
 */
#define _GNU_SOURCE
#include "confnode.h"

#include "flash.h"
#include "fwlog.h"
#include "host.h"
#include "ioconfig.h"
#include "osal.h"
#include "plccycle.h"
#include "rtclock.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Both tables are indexed by node type. Entry 0 is no type. Type 5 has a length but no sector,
   because its data goes to the IO module records; reads and writes must refuse both before using a
   sector of 0. */
static const uint32_t s_nodeLength[12] = { 0, 38, 53, 70, 199, 880, 38, 1, 6, 30, 60, 308 };
static const uint32_t s_nodeSector[12] = { 0,        0x10A000, 0x10B000, 0x10C000, 0x10D000, 0,
                                           0x10E000, 0x10F000, 0x110000, 0x111000, 0x112000, 0x113000 };

/* Starts with every bit set, so the first sync loads all mirrored registers from flash. */
static volatile uint32_t s_changedNodes = 0xFFFFFFFFu;

uint32_t ConfNodeLength(int type)
{
    return type >= 1 && type <= 11 ? s_nodeLength[type] : 0;
}

/* Fills in what a reader gets when the stored node is absent or damaged. Nothing is written to
   flash, so the defaults are produced again on each failed read. Types without a case get zeros. */
static void nodeDefault(int type, uint8_t *buffer, uint32_t length)
{
    memset(buffer, 0, length);
    switch (type) {
    case CONF_NODE_UART1:
    case CONF_NODE_UART2: {
        static const uint8_t d[6] = { 0x01, 0x00, 0x08, 0x01, 0x02, 0x04 };
        memcpy(buffer, d, sizeof(d));
        break;
    }
    case CONF_NODE_NETWORK: {
        /* Covers the first 20 of the node's 53 bytes; the rest stay zero. */
        static const uint8_t d[20] = { 192, 168, 1, 100, 255, 255, 255, 0, 192, 168,
                                       1,   1,   192, 168, 1, 1,   192, 168, 1, 1 };
        memcpy(buffer, d, sizeof(d));
        break;
    }
    case CONF_NODE_PARAMS:
        buffer[129] = 123;
        buffer[130] = 0;
        /* Low byte first, as the sync reads it back: 3600 is stored as 16 and 14, since 14 * 256 +
           16 = 3600. */
        buffer[131] = (uint8_t)(3600 & 0xFF);
        buffer[132] = (uint8_t)(3600 >> 8);
        break;
    default:
        break;
    }
}

/* A node sector holds an 8-byte header (type, 0, CRC-16 and 32-bit length, both low byte first),
   then the payload. The node counts as valid only when type, length and CRC all match; otherwise
   the buffer is filled with defaults, so callers may use it even after CONF_INVALID. */
int ConfReadNode(int type, void *buffer, uint32_t length)
{
    uint32_t expected = ConfNodeLength(type);
    /* With a wrong type or length there is no default that fits the caller's buffer, so it is
       zeroed over the length the caller gave. */
    if (expected == 0 || type == CONF_NODE_LOCAL_IO || length != expected) {
        LogPrint(LOG_ERROR, "conf read node type[%d] len1[%d != %d]\n", type, (int)expected, (int)length);
        memset(buffer, 0, length);
        return CONF_INVALID;
    }
    uint8_t header[8];
    /* FlashRead leaves the buffer untouched when it fails; 0xFF matches no node type, so a failed
       header read ends in the defaults. */
    memset(header, 0xFF, sizeof(header));
    /* Held over both reads, so a write from another thread cannot fall between header and payload. */
    FlashLock();
    FlashRead(header, s_nodeSector[type], sizeof(header));
    uint32_t storedLength = (uint32_t)header[4] | (uint32_t)header[5] << 8 | (uint32_t)header[6] << 16
                            | (uint32_t)header[7] << 24;
    int valid = 0;
    if (header[0] == type && storedLength == expected) {
        FlashRead(buffer, s_nodeSector[type] + 8, length);
        uint16_t crc = Crc16Xmodem(0, buffer, length);
        valid = crc == (uint16_t)(header[2] | header[3] << 8);
    }
    FlashUnlock();
    if (valid)
        return CONF_OK;
    nodeDefault(type, buffer, length);
    return CONF_INVALID;
}

int ConfWriteNode(int type, const void *data, uint32_t length)
{
    if (type < 1 || type > 11 || type == CONF_NODE_LOCAL_IO) {
        LogPrint(LOG_ERROR, "Write unknow conf node type[%d]\n", type);
        return CONF_INVALID;
    }
    if (length != s_nodeLength[type]) {
        LogPrint(LOG_ERROR, "ConfWriteNode type[%d] len[%d != %d]", type, (int)length, (int)s_nodeLength[type]);
        return CONF_BAD_LENGTH;
    }
    uint16_t crc = Crc16Xmodem(0, data, length);
    /* The upper two length bytes can be zero because the longest node written here has 308 bytes:
       0x34, 0x01, 0, 0. */
    uint8_t header[8] = { (uint8_t)type, 0, (uint8_t)crc, (uint8_t)(crc >> 8), (uint8_t)length,
                          (uint8_t)(length >> 8), 0, 0 };
    FlashLock();
    /* If the steps are cut off after the erase, the header or CRC no longer matches and the next
       read returns defaults instead of a partial node. */
    FlashEraseSector(s_nodeSector[type]);
    FlashWrite(header, s_nodeSector[type], sizeof(header));
    FlashWrite(data, s_nodeSector[type] + 8, length);
    FlashUnlock();
    /* Set only after the data is in place, so whoever takes the bit reads the new content. */
    __atomic_fetch_or(&s_changedNodes, 1u << type, __ATOMIC_SEQ_CST);
    return CONF_OK;
}

uint32_t ConfTakeChangedNodes(void)
{
    /* One atomic step, so a bit set by another thread meanwhile is not lost. Taking the bits
       consumes them: a second caller would keep those changes from the register sync. */
    return __atomic_exchange_n(&s_changedNodes, 0, __ATOMIC_SEQ_CST);
}

#define CONFIG_HEADER 6u /* 32-bit length of the body, 16-bit CRC of the body */
/* Start of the entry table. Each entry has 5 bytes: type, 16-bit length and 16-bit offset, counted
   from the end of the table. */
#define CONFIG_TABLE 41u
#define CONFIG_MAX_NODES 16u
#define IO_RECORD_MIN 80u /* the record's marker sits at 78 */

/* Logs the reason and evaluates to CONF_INVALID. The first argument must be a string literal, as
   it is joined to the prefix. */
#define configRefused(...) (LogPrint(LOG_ERROR, "config image refused: " __VA_ARGS__), CONF_INVALID)

/* Works on a heap copy of the file and stops at the first fault. The order matters: each test
   relies on the bounds proven by those before it. */
int ConfigImageCheck(uint32_t at, uint32_t fileLength)
{
    if (fileLength < CONFIG_TABLE || fileLength > CONFIG_HEADER + FLASH_CONFIG_LIMIT)
        return configRefused("size[%d] not within [%d, 0x8006]\n", (int)fileLength, (int)CONFIG_TABLE);
    uint8_t *image = malloc(fileLength);
    if (image == NULL)
        return CONF_INVALID;
    FlashRead(image, at, fileLength);
    int result = CONF_OK;
    const uint32_t length = (uint32_t)image[0] | (uint32_t)image[1] << 8 | (uint32_t)image[2] << 16
                            | (uint32_t)image[3] << 24;
    const uint16_t crc = (uint16_t)(image[4] | image[5] << 8);
    const uint32_t count = (uint32_t)(image[6] | image[7] << 8);
    /* For 3 nodes the data starts at 41 + 15 = 56. */
    const uint32_t dataStart = CONFIG_TABLE + 5u * count;
    if (length != fileLength - CONFIG_HEADER) {
        result = configRefused("length[%d] != file[%d] - 6\n", (int)length, (int)fileLength);
    } else if (Crc16Xmodem(0, image + CONFIG_HEADER, length) != crc) {
        result = configRefused("CRC[%04X] not [%04X]\n", Crc16Xmodem(0, image + CONFIG_HEADER, length), crc);
    } else if (count == 0 || count > CONFIG_MAX_NODES || dataStart > fileLength) {
        result = configRefused("node count[%d] (at most %d)\n", (int)count, (int)CONFIG_MAX_NODES);
    } else {
        for (uint32_t i = 0; i < count && result == CONF_OK; ++i) {
            const uint8_t *e = image + CONFIG_TABLE + 5u * i;
            const int type = e[0];
            const uint32_t len = (uint32_t)(e[1] | e[2] << 8);
            const uint32_t off = (uint32_t)(e[3] | e[4] << 8);
            /* Compared by subtraction, so no sum can wrap. With a 200-byte file and data from 56,
               144 bytes remain: offset 100 with length 44 passes, length 45 is refused. */
            if (off > fileLength - dataStart || len > fileLength - dataStart - off)
                result = configRefused("node[%d] beyond the image at offset[%d]\n", type, (int)off);
            else if (type == CONF_NODE_LOCAL_IO) {
                /* The minimum length also guarantees that the module address byte read next lies
                   inside the image. */
                if (len < IO_RECORD_MIN || len > FLASH_IO_RECORD_SIZE)
                    result = configRefused("io node length[%d] (at most %d)\n", (int)len, (int)FLASH_IO_RECORD_SIZE);
                else if (image[dataStart + off] > 7)
                    result = configRefused("io node module address[%d] (at most %d)\n", image[dataStart + off], 7);
            } else if (ConfNodeLength(type) == 0) {
                result = configRefused("unknown node type[%d] length[%d]\n", type, (int)len);
            } else if (len != ConfNodeLength(type)) {
                result = configRefused("node[%d] length[%d]\n", type, (int)len);
            }
        }
    }
    free(image);
    return result;
}

/* Checks the stored copy again before anything is erased. The count limit proven there is what
   makes the fixed entry buffer large enough: 16 * 5 = 80 bytes. */
int ParseIoConfigDownload(void)
{
    FileRecord record;
    if (FlashReadFileRecord(FILE_TYPE_CONFIG, &record) != 0 || record.type != FILE_TYPE_CONFIG
        || ConfigImageCheck(FLASH_CONFIG_DATA, record.length) != CONF_OK)
        return CONF_INVALID;
    uint8_t head[41];
    FlashRead(head, FLASH_CONFIG_DATA, sizeof(head));
    uint16_t count = (uint16_t)(head[6] | head[7] << 8);
    uint8_t entries[16 * 5];
    FlashRead(entries, FLASH_CONFIG_DATA + 41, 5u * count);
    uint32_t dataStart = FLASH_CONFIG_DATA + 41 + 5u * count;
    /* Both IO record sectors are cleared first, so modules that the new image does not name keep
       no old record. */
    FlashEraseSector(FLASH_IO_RECORDS);
    FlashEraseSector(FLASH_IO_RECORDS + FLASH_SECTOR_SIZE);
    for (int i = 0; i < count; ++i) {
        const uint8_t *e = entries + 5 * i;
        int type = e[0];
        uint32_t len = (uint32_t)(e[1] | e[2] << 8);
        uint32_t off = (uint32_t)(e[3] | e[4] << 8);
        LogPrint(LOG_NOTICE, "nodeType[%d] offset[%d]\n", type, (int)off);
        if (len > FLASH_IO_RECORD_SIZE) {
            LogPrint(LOG_ERROR, "conf node[%d] %d > %d\n", type, (int)len, (int)FLASH_IO_RECORD_SIZE);
            continue;
        }
        uint8_t data[FLASH_IO_RECORD_SIZE];
        /* Bytes the node does not fill stay 0xFF like erased flash, and a failed read leaves an
           address above 7, which is refused below. */
        memset(data, 0xFF, sizeof(data));
        FlashRead(data, dataStart + off, len);
        if (type == CONF_NODE_LOCAL_IO) {
            if (data[0] > 7) {
                FwPrintf("io confpar err! maddr %d\n", data[0]);
                return CONF_INVALID;
            }
            /* Whatever the image holds at 78 and 79 is replaced by the marker, low byte first. */
            data[78] = (uint8_t)(IO_RECORD_MARKER & 0xFF);
            data[79] = (uint8_t)(IO_RECORD_MARKER >> 8);
            uint32_t n = len > 80 ? len : 80;
            /* The module address picks the slot: address 2 goes two record sizes past the start.
               Two nodes with the same address share a slot, and the later one overwrites the
               earlier. */
            FlashWrite(data, FLASH_IO_RECORDS + FLASH_IO_RECORD_SIZE * data[0], n);
        } else {
            ConfWriteNode(type, data, len);
        }
    }
    return CONF_OK;
}

/* ---- system register blocks ---- */

static uint16_t s_regG[6], s_regH[6], s_regI[68], s_regJ[15], s_regK[3], s_regL[23];
/* Two fixed fields of 30 bytes, firmware then hardware text. The hardware field is copied whole,
   so it need not end in a zero. */
static uint8_t s_version[60];
static int s_versionValid;
/* Set by the write hooks, taken by the sync. */
static volatile uint32_t s_regMarks; /* bit 0 g, 1 h, 2 i, 3 k */
static pthread_mutex_t s_regLock;
static pthread_once_t s_regOnce = PTHREAD_ONCE_INIT;
static uint64_t s_lastSync;
static int s_syncedOnce;

static void regLockInit(void)
{
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    /* Recursive because a thread holding the lock over a register access calls functions that take
       it again, such as the block lookup or the clock hook. */
    pthread_mutexattr_settype(&ma, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&s_regLock, &ma);
    pthread_mutexattr_destroy(&ma);
}

void SysRegLock(void)
{
    pthread_once(&s_regOnce, regLockInit);
    pthread_mutex_lock(&s_regLock);
}

void SysRegUnlock(void)
{
    pthread_mutex_unlock(&s_regLock);
}

static void markG(void)
{
    __atomic_fetch_or(&s_regMarks, 1u, __ATOMIC_SEQ_CST);
}
static void markH(void)
{
    __atomic_fetch_or(&s_regMarks, 2u, __ATOMIC_SEQ_CST);
}
static void markI(void)
{
    __atomic_fetch_or(&s_regMarks, 4u, __ATOMIC_SEQ_CST);
}
static void markK(void)
{
    __atomic_fetch_or(&s_regMarks, 8u, __ATOMIC_SEQ_CST);
}

/* Fills registers 0 to 7 only. Registers 8 to 14 hold a time to be set and its trigger, so reading
   the clock does not disturb a pending request. Needs the register lock. */
static void refreshClockRegisters(void)
{
    RtcDateTime t;
    GetRTC(&t);
    s_regJ[0] = (uint16_t)t.year;
    s_regJ[1] = (uint16_t)t.month;
    s_regJ[2] = (uint16_t)t.day;
    s_regJ[3] = (uint16_t)t.weekday;
    s_regJ[4] = (uint16_t)t.hour;
    s_regJ[5] = (uint16_t)t.minute;
    s_regJ[6] = (uint16_t)t.second;
    s_regJ[7] = 0;
}

/* Rebuilds the whole block at each lookup, so values written into it do not last. Needs the
   register lock. */
static void refreshStatusRegisters(void)
{
    AlarmInfo a;
    AlarmSnapshot(&a);
    memset(s_regL, 0, sizeof(s_regL));
    s_regL[0] = g_runState;
    uint16_t newest = a.history[4].code;
    s_regL[1] = AlarmAnyActive() ? newest : 0;
    s_regL[2] = newest;
    /* Five entries of four registers, history[4] first: it fills registers 3 to 6, and history[0]
       fills 19 to 22. The 32-bit time is split low word first. */
    for (int i = 0; i < 5; ++i) {
        const AlarmHistoryEntry *e = &a.history[4 - i];
        s_regL[3 + 4 * i] = (uint16_t)e->time;
        s_regL[4 + 4 * i] = (uint16_t)(e->time >> 16);
        s_regL[5 + 4 * i] = e->code;
        s_regL[6 + 4 * i] = (uint16_t)e->zoneMinutes;
    }
}

/* Returns a pointer to the live registers, not a copy, and releases its own lock before returning;
   callers sharing a block between threads hold SysRegLock from the lookup through the access and
   the hook. Output pointers may be null. An unknown block returns 1 and leaves them unset. */
int GetSystemRegisterBlock(char block, int forWrite, uint16_t **registers, uint32_t *sizeBytes, SysRegWriteHook *hook)
{
    SysRegWriteHook h = NULL;
    uint16_t *regs;
    uint32_t size;
    SysRegLock();
    switch (block) {
    case 'g':
        regs = s_regG, size = sizeof(s_regG), h = markG;
        break;
    case 'h':
        regs = s_regH, size = sizeof(s_regH), h = markH;
        break;
    case 'i':
        regs = s_regI, size = sizeof(s_regI), h = markI;
        break;
    case 'k':
        regs = s_regK, size = sizeof(s_regK), h = markK;
        break;
    case 'j':
        regs = s_regJ, size = sizeof(s_regJ);
        /* A lookup for writing skips the refresh and hands out the clock hook; one for reading
           gets current time and no hook. */
        if (forWrite)
            h = SetRtcFromRegisters;
        else
            refreshClockRegisters();
        break;
    case 'l':
        regs = s_regL, size = sizeof(s_regL);
        refreshStatusRegisters();
        break;
    default:
        SysRegUnlock();
        return 1;
    }
    SysRegUnlock();
    if (registers)
        *registers = regs;
    if (sizeBytes)
        *sizeBytes = size;
    if (hook)
        *hook = h;
    return 0;
}

void SetRtcFromRegisters(void)
{
    SysRegLock();
    /* Register 14 is the trigger: the clock is set only when it is nonzero, and clearing it makes
       one request act once. The values may therefore arrive in several writes, the trigger last. */
    if (s_regJ[14] != 0) {
        SetRTC(s_regJ[13], s_regJ[12], s_regJ[11], s_regJ[10], s_regJ[9], s_regJ[8]);
        s_regJ[14] = 0;
    }
    SysRegUnlock();
}

/* Takes only the second half of the model node; the firmware half always comes from the built-in
   text. Callers hold the register lock. */
static void versionFromNode(void)
{
    uint8_t node[60];
    memset(s_version, 0, sizeof(s_version));
    memcpy(s_version, FIRMWARE_VERSION_TEXT, sizeof(FIRMWARE_VERSION_TEXT) - 1);
    if (ConfReadNode(CONF_NODE_MODEL, node, sizeof(node)) == CONF_OK)
        memcpy(s_version + 30, node + 30, 30);
    else
        memcpy(s_version + 30, "HW VER UNKNOWN", 14);
    s_versionValid = 1;
}

void GetVersionTexts(uint8_t out[60])
{
    SysRegLock();
    /* Built on first use and then kept; the sync rebuilds it when the model node changes. */
    if (!s_versionValid)
        versionFromNode();
    memcpy(out, s_version, 60);
    SysRegUnlock();
}

static void lowBytesToRegs(uint16_t *regs, const uint8_t *bytes, int n)
{
    for (int i = 0; i < n; ++i)
        regs[i] = bytes[i];
}

void SyncSystemParametersReset(void)
{
    /* Lifts only the time limit; pending marks and change bits stay as they are. */
    s_syncedOnce = 0;
}

void SyncSystemParameters(void)
{
    uint64_t now = GetTick();
    if (s_syncedOnce && now - s_lastSync < 1000)
        return;
    s_syncedOnce = 1;
    s_lastSync = now;

    uint8_t node[199];
    SysRegLock();
    /* Taken before the registers are copied, so a mark set during the copy is kept for the next
       pass. */
    uint32_t marks = __atomic_exchange_n(&s_regMarks, 0, __ATOMIC_SEQ_CST);
    if (marks & 1u) {
        /* The node is built from the registers alone: bytes 6 to 37 become 0xFF whatever they held
           before, and only the low byte of each register is stored, 0x1234 as 0x34. */
        memset(node, 0xFF, 38);
        for (int i = 0; i < 6; ++i)
            node[i] = (uint8_t)s_regG[i];
        ConfWriteNode(CONF_NODE_UART1, node, 38);
    }
    if (marks & 2u) {
        memset(node, 0xFF, 38);
        for (int i = 0; i < 6; ++i)
            node[i] = (uint8_t)s_regH[i];
        ConfWriteNode(CONF_NODE_UART2, node, 38);
    }
    if (marks & 4u) {
        memset(node, 0xFF, 199);
        node[0] = (uint8_t)s_regI[0];
        /* Registers 1 to 64 fill bytes 1 to 128, low byte first; register 64 lands in 127 and 128. */
        for (int i = 0; i < 64; ++i) {
            node[1 + 2 * i] = (uint8_t)s_regI[1 + i];
            node[2 + 2 * i] = (uint8_t)(s_regI[1 + i] >> 8);
        }
        node[129] = (uint8_t)s_regI[65];
        node[130] = (uint8_t)(s_regI[65] >> 8);
        node[131] = (uint8_t)s_regI[66];
        node[132] = (uint8_t)(s_regI[66] >> 8);
        node[133] = node[134] = 0;
        /* These two bytes have no register, so register 67 sits at 135. The reload below must skip
           them in the same way. */
        node[135] = (uint8_t)s_regI[67];
        node[136] = (uint8_t)(s_regI[67] >> 8);
        ConfWriteNode(CONF_NODE_PARAMS, node, 199);
    }
    if (marks & 8u) {
        memset(node, 0xFF, 70);
        for (int i = 0; i < 3; ++i) {
            node[2 * i] = (uint8_t)s_regK[i];
            node[2 * i + 1] = (uint8_t)(s_regK[i] >> 8);
        }
        ConfWriteNode(CONF_NODE_HMI, node, 70);
    }

    /* Taken after the writes above, so their nodes are reloaded in this same pass: a UART1
       register written as 0x1234 then reads 0x34. */
    uint32_t changed = ConfTakeChangedNodes();
    if (changed & (1u << CONF_NODE_UART1)) {
        /* The result can be ignored: on failure the buffer holds the defaults, and the registers
           then show those. */
        ConfReadNode(CONF_NODE_UART1, node, 38);
        lowBytesToRegs(s_regG, node, 6);
    }
    if (changed & (1u << CONF_NODE_UART2)) {
        ConfReadNode(CONF_NODE_UART2, node, 38);
        lowBytesToRegs(s_regH, node, 6);
    }
    if (changed & (1u << CONF_NODE_PARAMS)) {
        ConfReadNode(CONF_NODE_PARAMS, node, 199);
        s_regI[0] = node[0];
        for (int i = 0; i < 64; ++i)
            s_regI[1 + i] = (uint16_t)(node[1 + 2 * i] | node[2 + 2 * i] << 8);
        s_regI[65] = (uint16_t)(node[129] | node[130] << 8);
        s_regI[66] = (uint16_t)(node[131] | node[132] << 8);
        s_regI[67] = (uint16_t)(node[135] | node[136] << 8);
    }
    if (changed & (1u << CONF_NODE_HMI)) {
        if (ConfReadNode(CONF_NODE_HMI, node, 70) != CONF_OK)
            memset(node, 0, 70);
        for (int i = 0; i < 3; ++i)
            s_regK[i] = (uint16_t)(node[2 * i] | node[2 * i + 1] << 8);
    }
    if (changed & (1u << CONF_NODE_MODEL))
        versionFromNode();
    SysRegUnlock();
}
