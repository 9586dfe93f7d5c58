/*
 * Binds a binary polling table and runs its requests over libmodbus, moving bits and registers
 * between remote devices and the controller's I, Q and M memory. The task turns a reload request
 * into a bind and fresh connections, then makes pass after pass while run is 1. Devices name
 * ranges of blocks, blocks name ranges of register records, and a record holds one memory address
 * with its size. Polling indexes these ranges without checking them again, so a table must come
 * through the binding check first. Callers steer the task through the run and reload flags and the
 * wake semaphore.
 */
#include "mbmaster.h"

#include "fwlog.h"
#include "host.h"
#include "memarea.h"
#include "tasks.h"
#include "userprog.h"

#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* A block with this offset owns no bytes in the data area, so it is exchanged on every pass: its
   interval is not applied and its writes are not compared with earlier values. */
#define NO_DATA_OFFSET 0xFFFFFFFFu
/* Block counts are single bytes, so buffers of this many elements hold the largest count without a
   further check. */
#define MAX_COUNT 255u

ModbusMaster g_tcpMaster = {.port = 0, .capacity = MB_MASTER_CAPACITY};

/* Built from single bytes, so it works at any alignment and on any host byte order; 14 00 00 00
   (hex) gives 20. */
static uint32_t le32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static uint16_t le16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

/* With 0x11223344, mode 1 swaps the bytes inside each 16-bit half (0x22114433), mode 2 reverses
   all four (0x44332211) and mode 3 swaps the halves (0x33441122). Any other mode returns the value
   unchanged. Each mode undoes itself, so reads and writes can share it. */
uint32_t ConvertByteOrder32(uint32_t v, int mode)
{
    switch (mode) {
    case 1:
        return ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu);
    case 2:
        return __builtin_bswap32(v);
    case 3:
        return (v << 16) | (v >> 16);
    default:
        return v;
    }
}

/* The same modes over four 16-bit words. For 0x1122334455667788, mode 1 gives 0x2211443366558877,
   mode 2 gives 0x8877665544332211, and mode 3 reverses the order of the words to
   0x7788556633441122. */
uint64_t ConvertByteOrder64(uint64_t v, int mode)
{
    switch (mode) {
    case 1:
        return ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
    case 2:
        return __builtin_bswap64(v);
    case 3:
        return (v << 48) | ((v & 0xFFFF0000ull) << 16) | ((v >> 16) & 0xFFFF0000ull) | (v >> 48);
    default:
        return v;
    }
}

/* A NULL table is what makes the next poll answer 1, and the zero counts keep loops over the old
   sections from running. */
static void dropTable(ModbusMaster *m)
{
    m->table = NULL;
    m->deviceCount = 0;
    m->blockCount = 0;
    m->registerCount = 0;
}

static char partTag(uint8_t port)
{
    return port == 0 ? 'c' : port == 1 ? 'b' : 'e';
}

/* Every index and count of the table must stay inside its own sections. */
static int tableIndicesValid(const ModbusMaster *m)
{
    for (uint32_t d = 0; d < m->deviceCount; ++d) {
        const uint8_t *dev = m->devices + MB_MASTER_DEVICE_SIZE * d;
        /* First index plus count may equal the section's size but not pass it: first 10 with count
           3 needs at least 13 blocks. The sum is taken in 32 bits, so 65535 + 255 does not wrap. */
        if ((uint32_t)le16(dev + 14) + dev[13] > m->blockCount)
            return 0;
    }
    for (uint32_t b = 0; b < m->blockCount; ++b) {
        const uint8_t *blk = m->blocks + MB_MASTER_BLOCK_SIZE * b;
        /* The same rule one level down, from a block to its register records. */
        if ((uint32_t)le16(blk + 22) + blk[21] > m->registerCount)
            return 0;
    }
    return 1;
}

int ParsesModbusMasterConfig(ModbusMaster *m)
{
    uint32_t length = 0;
    const uint8_t *part = ProgramPart(partTag(m->port), &length);
    return ModbusMasterBindTable(m, ModbusMasterPartTable(part, length), length);
}

const uint8_t *ModbusMasterPartTable(const uint8_t *part, uint32_t length)
{
    return length > 0 ? part : NULL;
}

/* What is wrong with a table, in words for the user, when asked for. */
__attribute__((format(printf, 3, 4))) static void explain(char *why, size_t room, const char *format, ...)
{
    /* Callers that only want the result code pass NULL and 0, and the formatting is skipped. */
    if (why == NULL || room == 0)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(why, room, format, args);
    va_end(args);
}

static uint32_t storedBytes(const uint8_t *blk);

static int functionServed(uint8_t function)
{
    switch (function) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 15: case 16:
        return 1;
    default:
        return 0;
    }
}

/* Sections of a table whose sizes fit it; 0, 51 or 52 with the reason in why. */
static int tableSections(ModbusMaster *bound, const uint8_t *table, uint32_t length, uint32_t capacity, char *why,
                         size_t room)
{
    if (length < MB_MASTER_HEADER) {
        LogPrint(LOG_ERROR, "modbus table size error[%u]\n", (unsigned)length);
        explain(why, room, "the table has %u bytes, fewer than its %u-byte header", (unsigned)length,
                (unsigned)MB_MASTER_HEADER);
        return 51;
    }
    /* The header starts with the byte sizes of the three sections; the size of the data area is
       read from its offset 16. */
    const uint32_t devBytes = le32(table), blkBytes = le32(table + 4), regBytes = le32(table + 8);
    const uint32_t devCount = devBytes / MB_MASTER_DEVICE_SIZE;
    /* Binding passes the master's capacity here. Polling uses the device number as an index into
       the context and connected arrays, so the capacity must not exceed their length. */
    if (devCount > capacity) {
        LogPrint(LOG_ERROR, "mbSeg->devNum[%d] is greater than %d\n", (int)devCount, (int)capacity);
        explain(why, room, "it lists %u devices, the controller polls at most %u", (unsigned)devCount,
                (unsigned)capacity);
        return 52;
    }
    /* Each section must be a whole number of records, and the sum is made in 64 bits so that huge
       sizes cannot wrap to a small total. Two devices, three blocks and five registers need 20 +
       32 + 72 + 20 = 144 bytes; a longer table is accepted. */
    if (devBytes % MB_MASTER_DEVICE_SIZE != 0 || blkBytes % MB_MASTER_BLOCK_SIZE != 0
        || regBytes % MB_MASTER_REGISTER_SIZE != 0
        || (uint64_t)MB_MASTER_HEADER + devBytes + blkBytes + regBytes > length) {
        LogPrint(LOG_ERROR, "modbus table size error[%u]\n", (unsigned)length);
        explain(why, room, "its section sizes (%u, %u and %u bytes) do not fit its %u bytes", (unsigned)devBytes,
                (unsigned)blkBytes, (unsigned)regBytes, (unsigned)length);
        return 51;
    }
    /* The sections follow the header without gaps, so each start is the previous start plus its
       size. In the 144-byte example the devices begin at 20, the blocks at 52 and the registers at
       124. These pointers lead into the caller's table; nothing is copied. */
    memset(bound, 0, sizeof *bound);
    bound->devices = table + MB_MASTER_HEADER;
    bound->blocks = bound->devices + devBytes;
    bound->registers = bound->blocks + blkBytes;
    bound->deviceCount = devCount;
    bound->blockCount = blkBytes / MB_MASTER_BLOCK_SIZE;
    bound->registerCount = regBytes / MB_MASTER_REGISTER_SIZE;
    bound->dataSize = le32(table + 16);
    return 0;
}

int ModbusMasterCheckTable(const uint8_t *table, uint32_t length, uint32_t capacity)
{
    return ModbusMasterExplainTable(table, length, capacity, NULL, 0);
}

/* The checks build on each other: section sizes first, then the indices between sections, then
   memory bindings, data size and blocks. The first failure ends the check, and only that one is
   described in why. */
int ModbusMasterExplainTable(const uint8_t *table, uint32_t length, uint32_t capacity, char *why, size_t room)
{
    /* an empty table is none, as binding takes it */
    if (table == NULL || length == 0)
        return 0;
    ModbusMaster bound;
    const int sections = tableSections(&bound, table, length, capacity, why, room);
    if (sections != 0)
        return sections;
    if (!tableIndicesValid(&bound)) {
        LogPrint(LOG_ERROR, "modbus table index out of range\n");
        explain(why, room, "a device or function-code record points beyond its section");
        return 51;
    }
    for (uint32_t r = 0; r < bound.registerCount; ++r) {
        const uint8_t *rec = bound.registers + MB_MASTER_REGISTER_SIZE * r;
        /* A record packs the area into bits 0 to 2, the size in bytes into bits 3 to 7, the memory
           block into the second byte and the offset into the upper half. The value 0x00050922 is
           therefore M9.5 with 4 bytes. Unbound records are accepted because they only take up room
           in a request. */
        if ((rec[0] & 7) != AREA_UNBOUND && ResolveIqmAddress(le32(rec)) == NULL) {
            LogPrint(LOG_ERROR, "The modbus binding variable address does not exist\n");
            const uint32_t a = le32(rec);
            explain(why, room, "register %u is bound to %c%u.%u (%u bytes), which the controller's memory lacks",
                    (unsigned)r, (a & 7u) <= AREA_M ? "IQM"[a & 7u] : '?', (unsigned)((a >> 8) & 0xFFu),
                    (unsigned)(a >> 16), (unsigned)((a >> 3) & 31u));
            return 51;
        }
    }
    if (bound.dataSize > PROGRAM_POOL_SIZE) {
        LogPrint(LOG_ERROR, "pro malloc failed\n");
        explain(why, room, "its data area of %u bytes exceeds the program memory of %u bytes",
                (unsigned)bound.dataSize, (unsigned)PROGRAM_POOL_SIZE);
        return 32;
    }
    for (uint32_t b = 0; b < bound.blockCount; ++b) {
        const uint8_t *blk = bound.blocks + MB_MASTER_BLOCK_SIZE * b;
        if (!functionServed(blk[16])) {
            LogPrint(LOG_ERROR, "modbus function code[%d] not served\n", blk[16]);
            explain(why, room, "function-code record %u asks for function code %u, which the controller does not send",
                    (unsigned)b, (unsigned)blk[16]);
            return 51;
        }
        const uint32_t offset = le32(blk + 4);
        /* The offset is compared first, so the subtraction cannot go below zero. With a data area
           of 100 bytes and offset 90, ten bytes are left: function code 16 with five registers
           fits, with six it needs 12 and is refused. */
        if (offset != NO_DATA_OFFSET && (offset >= bound.dataSize || storedBytes(blk) > bound.dataSize - offset)) {
            LogPrint(LOG_ERROR, "modbus memory out of range\n");
            explain(why, room, "function-code record %u keeps its data beyond the table's data area of %u bytes",
                    (unsigned)b, (unsigned)bound.dataSize);
            return 51;
        }
    }
    return 0;
}

/* The old table is dropped before the new one is looked at, so any failure leaves the master with
   nothing to poll. The table is referenced and not copied, and must stay in place as long as it is
   bound. */
int ModbusMasterBindTable(ModbusMaster *m, const uint8_t *table, uint32_t length)
{
    dropTable(m);
    if (table == NULL || length == 0)
        return 0;
    const int check = ModbusMasterCheckTable(table, length, m->capacity);
    if (check != 0)
        return check;
    ModbusMaster bound;
    /* The result needs no test here, as the check above has just accepted the same sections. */
    tableSections(&bound, table, length, m->capacity, NULL, 0);
    const uint32_t dataSize = bound.dataSize;
    uint8_t *data = NULL;
    if (dataSize > 0) {
        data = ProgramPoolAlloc(dataSize);
        if (data == NULL) {
            LogPrint(LOG_ERROR, "pro malloc failed\n");
            return 32;
        }
        /* Change detection thus compares its first values with zeros, and interval blocks measure
           their first wait from tick 0. */
        memset(data, 0, dataSize);
    }
    uint32_t size = 0;
    m->enable = MemBlock(AREA_M, 9, &size);
    m->status = MemBlock(AREA_M, 8, &size);
    m->devices = bound.devices;
    m->blocks = bound.blocks;
    m->registers = bound.registers;
    m->blockCount = bound.blockCount;
    m->registerCount = bound.registerCount;
    m->data = data;
    m->dataSize = dataSize;
    m->deviceCount = bound.deviceCount;
    /* Polling takes a non-NULL table as the sign of a bound one, so it is set after the fields
       that polling reads. */
    m->table = table;
    return 0;
}

/* All slots are walked, not just those of the current device count, because a new table may list
   fewer devices than the one whose contexts are still open. Cleared slots make a second call
   harmless. */
void ModbusMasterCloseContexts(ModbusMaster *m)
{
    for (uint32_t i = 0; i < MB_MASTER_CAPACITY; ++i) {
        if (m->contexts[i] != NULL) {
            modbus_close(m->contexts[i]);
            modbus_free(m->contexts[i]);
            m->contexts[i] = NULL;
        }
        m->connected[i] = 0;
    }
}

void ModbusMasterOpenContexts(ModbusMaster *m)
{
    /* Contexts of the previous table would otherwise be overwritten and lost. */
    ModbusMasterCloseContexts(m);
    for (uint32_t d = 0; d < m->deviceCount; ++d) {
        const uint8_t *dev = m->devices + MB_MASTER_DEVICE_SIZE * d;
        char ip[20];
        snprintf(ip, sizeof ip, "%u.%u.%u.%u", dev[4], dev[5], dev[6], dev[7]);
        modbus_t *ctx = modbus_new_tcp(ip, le16(dev + 8));
        if (ctx == NULL) {
            LogPrint(LOG_ERROR, "ERROR:modbus_new_tcp failed\n");
            /* The slot stays NULL, which polling reports as a communication error for each block
               of the device. */
            continue;
        }
        modbus_set_debug(ctx, 0);
        /* Link recovery in libmodbus retries a dead peer for ever inside one
           call; the master reconnects on its own next pass instead. */
        modbus_set_error_recovery(ctx, MODBUS_ERROR_RECOVERY_PROTOCOL);
        modbus_set_response_timeout(ctx, 1, 0);
        m->contexts[d] = ctx;
        /* A device that cannot be reached now keeps its context, and polling tries to connect it
           again. */
        m->connected[d] = modbus_connect(ctx) == 0;
    }
}

/* What one request needs while it passes through the read and write helpers. A NULL stored also
   means that writes go out without being compared with the last value. */
typedef struct Exchange
{
    ModbusMaster *m;
    const uint8_t *dev;
    const uint8_t *blk;
    uint8_t *stored; /* the block's bytes in the data area, or NULL */
} Exchange;

static void *registerAddress(const uint8_t *rec)
{
    if ((rec[0] & 7) == AREA_UNBOUND)
        return NULL;
    return ResolveIqmAddress(le32(rec));
}

static const uint8_t *blockRegister(const Exchange *x, uint32_t i)
{
    /* The block gives the index of its first record; i must stay below the block's record count,
       the range that binding checked. */
    return x->m->registers + MB_MASTER_REGISTER_SIZE * (le16(x->blk + 22) + i);
}

/* Copies a value of 2, 4 or 8 bytes, converting the byte order of 4- and 8-byte ones. */
static void convertValue(uint8_t *dst, const uint8_t *src, uint32_t size, int mode)
{
    /* Copies go through memcpy because neither the controller address nor the place in the reply
       has to be aligned for the type. */
    if (size == 4) {
        uint32_t v;
        memcpy(&v, src, 4);
        v = ConvertByteOrder32(v, mode);
        memcpy(dst, &v, 4);
    } else if (size == 8) {
        uint64_t v;
        memcpy(&v, src, 8);
        v = ConvertByteOrder64(v, mode);
        memcpy(dst, &v, 8);
    } else {
        memcpy(dst, src, size);
    }
}

static modbus_t *contextOf(const Exchange *x)
{
    /* The device's position in its section is also its index in the contexts array. */
    return x->m->contexts[(x->dev - x->m->devices) / MB_MASTER_DEVICE_SIZE];
}

/* Result: 1 exchanged successfully, 0 skipped, -1 failed (errno set). */
static int readBits(const Exchange *x, int input)
{
    const uint8_t *blk = x->blk;
    const uint32_t total = blk[20];
    uint8_t bits[MAX_COUNT];
    modbus_t *ctx = contextOf(x);
    const int rc = input ? modbus_read_input_bits(ctx, le16(blk + 18), (int)total, bits)
                         : modbus_read_bits(ctx, le16(blk + 18), (int)total, bits);
    if (rc < 0)
        return -1;
    uint32_t pos = 0;
    /* A record takes the one bit at its position, then the position moves on by the record's size
       even when it is unbound. Sizes 1, 3 (unbound) and 1 therefore use bits 0 and 4 of the reply. */
    for (uint32_t i = 0; i < blk[21]; ++i) {
        const uint8_t *rec = blockRegister(x, i);
        uint8_t *addr = registerAddress(rec);
        if (addr != NULL && pos < (uint32_t)rc)
            *addr = bits[pos];
        pos += rec[0] >> 3;
    }
    return 1;
}

/* libmodbus delivers registers as 16-bit words in host order, which are then cut up as a plain run
   of bytes. The device's byte order mode is applied to values of 4 and 8 bytes only. */
static int readRegisters(const Exchange *x, int input)
{
    const uint8_t *blk = x->blk;
    const uint32_t total = blk[20];
    uint16_t regs[MAX_COUNT];
    const int rc = input ? modbus_read_input_registers(contextOf(x), le16(blk + 18), (int)total, regs)
                         : modbus_read_registers(contextOf(x), le16(blk + 18), (int)total, regs);
    if (rc < 0)
        return -1;
    const uint8_t *bytes = (const uint8_t *)regs;
    const uint32_t have = 2u * (uint32_t)rc;
    uint32_t pos = 0;
    for (uint32_t i = 0; i < blk[21]; ++i) {
        const uint8_t *rec = blockRegister(x, i);
        const uint32_t size = rec[0] >> 3;
        uint8_t *addr = registerAddress(rec);
        /* A value is stored only when the reply holds all of it. Three registers give 6 bytes, so
           a 4-byte value at position 4 would need 8 and is left alone. */
        if (addr != NULL && (size == 2 || size == 4 || size == 8) && pos + size <= have)
            convertValue(addr, bytes + pos, size, x->dev[12]);
        pos += size;
    }
    return 1;
}

/* Only the first record of the block counts. The result 0 covers an empty block, an unbound record
   and an unchanged value, and the poll leaves the device's status as it was. */
static int writeSingle(const Exchange *x, int coil)
{
    const uint8_t *blk = x->blk;
    if (blk[21] == 0)
        return 0;
    const uint8_t *rec = blockRegister(x, 0);
    const uint8_t *addr = registerAddress(rec);
    if (addr == NULL)
        return 0;
    const uint32_t size = rec[0] >> 3;
    uint8_t value[2] = {0, 0};
    /* The value is copied once, so the bytes compared, sent and remembered are the same even if
       the controller changes its memory meanwhile. A one-byte variable leaves the second byte
       zero. */
    memcpy(value, addr, coil || size < 2 ? 1 : 2);
    const uint32_t n = coil ? 1 : 2;
    /* An interval of 0 together with a place in the data area means write on change. */
    const int onChange = le32(blk) == 0 && x->stored != NULL;
    if (onChange && memcmp(x->stored, value, n) == 0)
        return 0;
    uint16_t word;
    memcpy(&word, value, 2);
    const int rc = coil ? modbus_write_bit(contextOf(x), le16(blk + 18), value[0] != 0)
                        : modbus_write_register(contextOf(x), le16(blk + 18), word);
    if (rc < 0)
        return -1;
    /* Remembered only after the device accepted it, so a failed write still counts as changed and
       is repeated on the next pass. */
    if (onChange)
        memcpy(x->stored, value, n);
    return 1;
}

static int writeCoils(const Exchange *x)
{
    const uint8_t *blk = x->blk;
    const uint32_t total = blk[20];
    uint8_t bits[MAX_COUNT];
    /* Positions that no bound record fills go out as 0. */
    memset(bits, 0, sizeof bits);
    uint32_t pos = 0;
    for (uint32_t i = 0; i < blk[21]; ++i) {
        const uint8_t *rec = blockRegister(x, i);
        const uint8_t *addr = registerAddress(rec);
        /* Any non-zero byte becomes 1, so a change from 1 to 5 in memory does not cause another
           write. */
        if (addr != NULL && pos < total)
            bits[pos] = *addr != 0;
        pos += rec[0] >> 3;
    }
    const int onChange = le32(blk) == 0 && x->stored != NULL;
    if (onChange && memcmp(x->stored, bits, total) == 0)
        return 0;
    if (modbus_write_bits(contextOf(x), le16(blk + 18), (int)total, bits) < 0)
        return -1;
    if (onChange)
        memcpy(x->stored, bits, total);
    return 1;
}

static int writeRegisters(const Exchange *x)
{
    const uint8_t *blk = x->blk;
    const uint32_t total = blk[20];
    uint16_t regs[MAX_COUNT];
    memset(regs, 0, sizeof regs);
    uint8_t *bytes = (uint8_t *)regs;
    uint32_t pos = 0;
    for (uint32_t i = 0; i < blk[21]; ++i) {
        const uint8_t *rec = blockRegister(x, i);
        const uint32_t size = rec[0] >> 3;
        const uint8_t *addr = registerAddress(rec);
        /* A value that would run past the block's register count is left out, which keeps the copy
           inside regs: the largest count gives 510 bytes, the size of the buffer. */
        if (addr != NULL && (size == 2 || size == 4 || size == 8) && pos + size <= 2 * total)
            convertValue(bytes + pos, addr, size, x->dev[12]);
        pos += size;
    }
    const int onChange = le32(blk) == 0 && x->stored != NULL;
    if (onChange && memcmp(x->stored, regs, 2 * total) == 0)
        return 0;
    if (modbus_write_registers(contextOf(x), le16(blk + 18), (int)total, regs) < 0)
        return -1;
    if (onChange)
        memcpy(x->stored, regs, 2 * total);
    return 1;
}

/* Bytes of the data area a block uses from its offset. */
static uint32_t storedBytes(const uint8_t *blk)
{
    /* Interval blocks keep the 32-bit tick of their last exchange here. The other sizes are those
       of the value a write compares with, which reads do not have. */
    if (le32(blk) != 0)
        return 4;
    switch (blk[16]) {
    case 5:
        return 1;
    case 6:
        return 2;
    case 15:
        return blk[20];
    case 16:
        return 2u * blk[20];
    default:
        return 0;
    }
}

/* Per device, byte 0 is the last error code, byte 1 tells whether the link is failing and bytes 2
   and 3 count failures, wrapping after 65535. Success clears only byte 1, so the last code and the
   count stay readable. */
static void updateStatus(ModbusMaster *m, uint32_t d, int ok, int err)
{
    if (m->status == NULL || d >= MB_MASTER_CAPACITY)
        return;
    uint8_t *st = m->status + 4 * d;
    if (ok) {
        st[1] = 0;
        return;
    }
    /* An exception is an answer, so the link counts as working and the counter stays put.
       Exception 2 is stored as 0x80 + 2 = 0x82. */
    if (err > MODBUS_ENOBASE && err <= MODBUS_ENOBASE + MODBUS_EXCEPTION_GATEWAY_TARGET) {
        st[0] = (uint8_t)(MB_STATUS_EXCEPTION_BASE + (err - MODBUS_ENOBASE));
        st[1] = 0;
        return;
    }
    if (err >= EMBBADCRC && err <= EMBBADSLAVE)
        st[0] = (uint8_t)(MB_STATUS_PROTOCOL_BASE + (err - EMBBADCRC));
    else
        st[0] = MB_STATUS_COMM_ERROR;
    st[1] = 1;
    uint16_t count;
    memcpy(&count, st + 2, 2);
    ++count;
    memcpy(st + 2, &count, 2);
}

static int exchangeBlock(Exchange *x)
{
    switch (x->blk[16]) {
    case 1:
        return readBits(x, 0);
    case 2:
        return readBits(x, 1);
    case 3:
        return readRegisters(x, 0);
    case 4:
        return readRegisters(x, 1);
    case 5:
        return writeSingle(x, 1);
    case 6:
        return writeSingle(x, 0);
    case 15:
        return writeCoils(x);
    case 16:
        return writeRegisters(x);
    default:
        errno = EINVAL;
        return -1;
    }
}

/* One pass handles devices and blocks in table order and looks at run before each, so a stop takes
   effect between two requests. Failed exchanges show in the device status and not in the result. */
int ModbusMasterPoll(ModbusMaster *m)
{
    if (m->table == NULL || m->deviceCount == 0)
        return 1;
    for (uint32_t d = 0; d < m->deviceCount && m->run == 1; ++d) {
        if (m->enable == NULL || m->enable[d] != 1)
            continue;
        const uint8_t *dev = m->devices + MB_MASTER_DEVICE_SIZE * d;
        modbus_t *ctx = m->contexts[d];
        for (uint32_t b = 0; b < dev[13] && m->run == 1; ++b) {
            const uint8_t *blk = m->blocks + MB_MASTER_BLOCK_SIZE * (le16(dev + 14) + b);
            Exchange x = {m, dev, blk, NULL};
            const uint32_t offset = le32(blk + 4);
            const uint32_t polling = le32(blk);
            if (offset != NO_DATA_OFFSET) {
                const uint32_t need = storedBytes(blk);
                if (offset >= m->dataSize || need > m->dataSize - offset) {
                    LogPrint(LOG_ERROR, "modbus memory out of range\n");
                    dropTable(m);
                    return 32;
                }
                x.stored = m->data + offset;
                if (polling != 0) {
                    const uint32_t now = (uint32_t)GetTick();
                    uint32_t last;
                    memcpy(&last, x.stored, 4);
                    /* The unsigned difference stays right when the tick wraps: from 0xFFFFFF00 to
                       0x100 is 512 ticks. */
                    if (now - last < polling)
                        continue;
                    /* The time is noted before the exchange, so a failing block also waits its
                       full interval before the next attempt. */
                    memcpy(x.stored, &now, 4);
                    x.stored = NULL; /* the bytes hold the time, not values */
                }
            }
            if (ctx == NULL) {
                updateStatus(m, d, 0, 0);
                continue;
            }
            if (!m->connected[d])
                m->connected[d] = modbus_connect(ctx) == 0;
            if (!m->connected[d]) {
                updateStatus(m, d, 0, ECONNREFUSED);
                continue;
            }
            modbus_set_slave(ctx, dev[11]);
            /* The timeout is in milliseconds and libmodbus takes seconds and microseconds: 1500
               becomes 1 and 500000. Zero leaves the context as it is, with the second set at
               opening or the value of an earlier block. */
            const uint32_t timeout = le32(blk + 8);
            if (timeout != 0)
                modbus_set_response_timeout(ctx, timeout / 1000, (timeout % 1000) * 1000);
            errno = 0;
            const int rc = exchangeBlock(&x);
            /* Saved at once, because later calls may change errno. */
            const int err = errno;
            if (rc != 0)
                updateStatus(m, d, rc > 0, err);
            /* libmodbus numbers its own errors from MODBUS_ENOBASE upwards. Smaller values come
               from the system, and only those cost the connection; an exception reply or a
               malformed answer keeps it open. */
            if (rc < 0 && err < MODBUS_ENOBASE) {
                /* A broken or silent link is reopened on the next exchange. */
                modbus_close(ctx);
                m->connected[d] = 0;
            }
            const uint32_t wait = le32(blk + 12);
            if (wait != 0)
                osDelay(wait);
        }
    }
    return 0;
}

static pthread_once_t s_once = PTHREAD_ONCE_INIT;

static void createWake(void)
{
    g_tcpMaster.wake = osSemaphoreNew("MbTM", 0);
}

void *ModbusTcpMasterArgument(void)
{
    /* The setters may run before the task does, so whoever comes first creates the semaphore, and
       it is created once. */
    pthread_once(&s_once, createWake);
    return &g_tcpMaster;
}

void ModbusMasterSetRun(int run)
{
    pthread_once(&s_once, createWake);
    g_tcpMaster.run = run ? 1 : 0;
    if (g_tcpMaster.wake != NULL)
        osSemaphoreRelease(g_tcpMaster.wake);
}

void ModbusMasterReload(void)
{
    pthread_once(&s_once, createWake);
    g_tcpMaster.reload = 1;
    if (g_tcpMaster.wake != NULL)
        osSemaphoreRelease(g_tcpMaster.wake);
}

/* Runs until the host asks for a stop, then closes its connections. A failed bind or a poll with
   nothing to do clears run, and the task then idles until run is set again. */
void ModbusTcpMasterTask(void *argument)
{
    ModbusMaster *m = argument != NULL ? argument : ModbusTcpMasterArgument();
    for (;;) {
        if (m->reload) {
            /* Cleared before parsing, so a reload requested during the bind is seen on the next
               turn. */
            m->reload = 0;
            const int r = ParsesModbusMasterConfig(m);
            if (r != 0) {
                m->run = 0;
                LogPrint(LOG_ERROR, "ParsesModbusMasterConfig failed[%d]\n", r);
            } else if (m->port == 0) {
                ModbusMasterOpenContexts(m);
            }
        }
        if (m->run != 1) {
            /* Suspended until the run/stop switch or a load wakes it. */
            if (m->wake != NULL)
                osSemaphoreAcquire(m->wake, 100);
            else
                osDelay(100);
        } else if (ModbusMasterPoll(m) != 0) {
            m->run = 0;
        }
        /* Even a pass without any exchange gives up the processor for a tick. */
        osDelay(1);
        if (HostStopRequested())
            break;
    }
    ModbusMasterCloseContexts(m);
}
