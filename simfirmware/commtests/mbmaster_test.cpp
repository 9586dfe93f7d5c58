// The Modbus TCP master against a plain libmodbus server of the test.
extern "C" {
#include "mbmaster.h"
#include "memarea.h"
}

#include "commfixture.h"
#include "testslave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Stores the low byte first, so 0x1234 becomes 34 12. The caller must have sized b, as the index
// is not checked.
void put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

struct Block
{
    uint32_t polling;
    // Where the block keeps its state in the master's data area. The tests pass 0xFFFFFFFF for a
    // block that keeps none, which binds even with a data size of 0.
    uint32_t dataOffset;
    uint8_t function;
    uint16_t start;
    // Counts Modbus registers or bits, not address records: a single record of size 4 needs a
    // total of 2.
    uint8_t total;
    std::vector<uint32_t> registers; // address records
};

struct Device
{
    int port;
    uint8_t unit;
    uint8_t mode;
    std::vector<Block> blocks;
};

// The index counts in units of the size, so mRecord(2, 4) is the word at byte 8 of g_mGeneral.
uint32_t mRecord(int size, int index)
{
    return IqmAddressRecord(AREA_M, size, 0, index);
}

// Sets all three area bits but keeps the size, so the master still knows how much of the reply to
// skip. Size 2 gives 0x00FFFF17.
uint32_t unbound(int size)
{
    return uint32_t(7 + 8 * size) | 0x00FFFF00u;
}

// A master table as the IDE writes it.
std::vector<uint8_t> buildTable(const std::vector<Device> &devices, uint32_t dataSize)
{
    // The sections grow separately because the header in front of them needs their final byte
    // lengths.
    std::vector<uint8_t> dev, blk, reg;
    // Both indices run through the whole table and do not restart per device: if the first device
    // has two blocks, the second one's first block index is 2.
    uint16_t blockIndex = 0, regIndex = 0;
    for (const auto &d : devices) {
        std::vector<uint8_t> r(16, 0);
        r[4] = 127, r[5] = 0, r[6] = 0, r[7] = 1;
        put16(r, 8, uint16_t(d.port));
        r[11] = d.unit;
        r[12] = d.mode;
        r[13] = uint8_t(d.blocks.size());
        // Must be stored before the loop below advances blockIndex, since it names the device's
        // first block.
        put16(r, 14, blockIndex);
        dev.insert(dev.end(), r.begin(), r.end());
        for (const auto &b : d.blocks) {
            std::vector<uint8_t> f(24, 0);
            put32(f, 0, b.polling);
            put32(f, 4, b.dataOffset);
            put32(f, 8, 500);
            f[16] = b.function;
            put16(f, 18, b.start);
            f[20] = b.total;
            f[21] = uint8_t(b.registers.size());
            put16(f, 22, regIndex);
            blk.insert(blk.end(), f.begin(), f.end());
            for (uint32_t a : b.registers) {
                std::vector<uint8_t> x(4, 0);
                put32(x, 0, a);
                reg.insert(reg.end(), x.begin(), x.end());
            }
            regIndex = uint16_t(regIndex + b.registers.size());
            ++blockIndex;
        }
    }
    // The header gives the three section lengths in bytes, then the data size at offset 16. One
    // device with one block and one register yields 16, 24 and 4, a table of 64 bytes in all.
    std::vector<uint8_t> t(20, 0);
    put32(t, 0, uint32_t(dev.size()));
    put32(t, 4, uint32_t(blk.size()));
    put32(t, 8, uint32_t(reg.size()));
    put32(t, 16, dataSize);
    t.insert(t.end(), dev.begin(), dev.end());
    t.insert(t.end(), blk.begin(), blk.end());
    t.insert(t.end(), reg.begin(), reg.end());
    return t;
}

// Gives each test its own slave and master. A test sets up memory and slave values, calls bind(),
// polls by hand, and then looks at g_mGeneral, the status bytes or the slave's counters.
class ModbusMasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The master is a plain C structure without a constructor, so capacity and run have to be
        // set again after the clearing.
        std::memset(&master, 0, sizeof master);
        master.capacity = MB_MASTER_CAPACITY;
        master.run = 1;
        std::memset(g_mGeneral, 0, sizeof g_mGeneral);
        uint32_t size;
        // These areas do not belong to the fixture's master, so values left by one test would
        // otherwise reach the next.
        std::memset(MemBlock(AREA_M, 8, &size), 0, 32);
        std::memset(MemBlock(AREA_M, 9, &size), 0, 8);
    }
    void TearDown() override { ModbusMasterCloseContexts(&master); }

    void bind(const std::vector<Device> &devices, uint32_t dataSize = 64)
    {
        // Built into the member, not a local, so that the bytes stay alive through the polls that
        // follow bind().
        table = buildTable(devices, dataSize);
        ASSERT_EQ(ModbusMasterBindTable(&master, table.data(), uint32_t(table.size())), 0);
        ModbusMasterOpenContexts(&master);
        // Enables device 0 alone; a test that polls a second device has to enable that one itself.
        master.enable[0] = 1;
    }

    // Four bytes per device: a result code, a failure flag, and a 16-bit count of failures.
    uint8_t *status(int device) { return master.status + 4 * device; }

    TestSlave slave;
    ModbusMaster master;
    std::vector<uint8_t> table;
};

} // namespace

// Mode 1 swaps the bytes within each 16-bit word, mode 2 reverses all bytes, and mode 3 reverses
// the order of the words. Mode 0 changes nothing, and neither does the unlisted mode 9.
TEST(ModbusMasterByteOrder, ModesOf32And64BitValues)
{
    struct Case
    {
        int mode;
        uint32_t v32;
        uint64_t v64;
    };
    // Bytes A B C D = 0x11 0x22 0x33 0x44 in memory.
    const Case cases[] = {
        {0, 0x44332211u, 0x8877665544332211ull},
        {1, 0x33441122u, 0x7788556633441122ull},
        {2, 0x11223344u, 0x1122334455667788ull},
        {3, 0x22114433u, 0x2211443366558877ull},
        {9, 0x44332211u, 0x8877665544332211ull},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ConvertByteOrder32(0x44332211u, c.mode), c.v32) << c.mode;
        EXPECT_EQ(ConvertByteOrder64(0x8877665544332211ull, c.mode), c.v64) << c.mode;
    }
}

TEST_F(ModbusMasterTest, TablesWithIndicesOutsideTheirSectionsAreRefused)
{
    auto t = buildTable({{slave.port(), 1, 0, {{0, 0xFFFFFFFF, 3, 0, 1, {mRecord(2, 0)}}}}}, 0);
    // Binding a good table first gives the check of deviceCount below its meaning: a refused table
    // also drops the one bound before.
    EXPECT_EQ(ModbusMasterBindTable(&master, t.data(), uint32_t(t.size())), 0);
    auto badBlock = t;
    put16(badBlock, 20 + 14, 1); // first block index past the one record
    EXPECT_EQ(ModbusMasterBindTable(&master, badBlock.data(), uint32_t(badBlock.size())), 51);
    EXPECT_EQ(master.deviceCount, 0u);
    auto badRegister = t;
    // Offset 58 is the block's first register index, behind the 20-byte header, the 16-byte device
    // and 22 bytes of the block.
    put16(badRegister, 20 + 16 + 22, 1);
    EXPECT_EQ(ModbusMasterBindTable(&master, badRegister.data(), uint32_t(badRegister.size())), 51);
    auto shortTable = t;
    // The header still announces 64 bytes while only 63 are handed over.
    shortTable.resize(t.size() - 1);
    EXPECT_EQ(ModbusMasterBindTable(&master, shortTable.data(), uint32_t(shortTable.size())), 51);
    auto noAddress = buildTable({{slave.port(), 1, 0, {{0, 0xFFFFFFFF, 3, 0, 1, {IqmAddressRecord(AREA_M, 2, 99, 0)}}}}}, 0);
    EXPECT_EQ(ModbusMasterBindTable(&master, noAddress.data(), uint32_t(noAddress.size())), 51);
    std::vector<Device> nine(9, Device{slave.port(), 1, 0, {{0, 0xFFFFFFFF, 3, 0, 1, {mRecord(2, 0)}}}});
    auto tooMany = buildTable(nine, 0);
    EXPECT_EQ(ModbusMasterBindTable(&master, tooMany.data(), uint32_t(tooMany.size())), 52);
    // No table at all is accepted as an empty one; the poll then returns 1, the sign that nothing
    // is bound.
    EXPECT_EQ(ModbusMasterBindTable(&master, nullptr, 0), 0);
    EXPECT_EQ(ModbusMasterPoll(&master), 1);
    // The empty part of a port the model lacks: no devices, nothing polled.
    EXPECT_EQ(ModbusMasterBindTable(&master, t.data(), 0), 0);
    EXPECT_EQ(master.deviceCount, 0u);
    EXPECT_EQ(ModbusMasterPoll(&master), 1);
}

TEST_F(ModbusMasterTest, ReadsRegistersInByteOrderMode)
{
    slave.mapping()->tab_registers[0] = 0x1111;
    slave.mapping()->tab_registers[1] = 0x2222;
    slave.mapping()->tab_registers[2] = 0x0042;
    // The size 4 record takes registers 0 and 1, so the word record after it gets register 2 and
    // lands at byte 4.
    bind({{slave.port(), 1, 3, {{0, 0xFFFFFFFF, 3, 0, 3, {mRecord(4, 0), mRecord(2, 2)}}}}});
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    uint32_t v;
    std::memcpy(&v, g_mGeneral, 4);
    EXPECT_EQ(v, 0x11112222u); // mode 3: the first register is the high word
    uint16_t w;
    std::memcpy(&w, g_mGeneral + 4, 2);
    EXPECT_EQ(w, 0x0042);
    EXPECT_EQ(status(0)[1], 0);
}

TEST_F(ModbusMasterTest, ModeZeroTakesTheFirstRegisterAsLowWord)
{
    slave.mapping()->tab_registers[0] = 0x1111;
    slave.mapping()->tab_registers[1] = 0x2222;
    // An unbound WORD in front still moves the position.
    slave.mapping()->tab_input_registers[0] = 9;
    slave.mapping()->tab_input_registers[1] = 0x3333;
    // In the second block the unbound word uses up input register 0, so 0x3333 from register 1
    // goes to byte 8.
    bind({{slave.port(), 1, 0,
           {{0, 0xFFFFFFFF, 3, 0, 2, {mRecord(4, 0)}}, {0, 0xFFFFFFFF, 4, 0, 2, {unbound(2), mRecord(2, 4)}}}}});
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    uint32_t v;
    std::memcpy(&v, g_mGeneral, 4);
    EXPECT_EQ(v, 0x22221111u);
    uint16_t w;
    std::memcpy(&w, g_mGeneral + 8, 2);
    EXPECT_EQ(w, 0x3333);
}

TEST_F(ModbusMasterTest, ReadsAndWritesBits)
{
    slave.mapping()->tab_input_bits[1] = 1;
    g_mGeneral[10] = 1;
    // A bit takes a whole byte of M memory. One poll serves both blocks: two inputs are read into
    // bytes 0 and 1, and byte 10 is written to coil 7.
    bind({{slave.port(), 1, 0,
           {{0, 0xFFFFFFFF, 2, 0, 2, {mRecord(1, 0), mRecord(1, 1)}}, {0, 0, 5, 7, 1, {mRecord(1, 10)}}}}});
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    EXPECT_EQ(g_mGeneral[0], 0);
    EXPECT_EQ(g_mGeneral[1], 1);
    EXPECT_EQ(slave.mapping()->tab_bits[7], 1);
}

TEST_F(ModbusMasterTest, WriteOnChangeWritesOnceUntilTheValueChanges)
{
    g_mGeneral[0] = 0x34;
    g_mGeneral[1] = 0x12;
    // With a polling time of 0 the block is written on change, and its two data bytes have room
    // for just the one word that is compared.
    bind({{slave.port(), 1, 0, {{0, 0, 16, 10, 1, {mRecord(2, 0)}}}}}, 2);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ModbusMasterPoll(&master), 0);
    EXPECT_EQ(slave.writes.load(), 1);
    EXPECT_EQ(slave.mapping()->tab_registers[10], 0x1234);
    g_mGeneral[0] = 0x35;
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    EXPECT_EQ(slave.writes.load(), 2);
    EXPECT_EQ(slave.mapping()->tab_registers[10], 0x1235);
}

TEST_F(ModbusMasterTest, PollingTimeLimitsTheExchanges)
{
    // The four data bytes hold the block's time. The first poll exchanges at once, and the other
    // four run well before the interval of 500 is over.
    bind({{slave.port(), 1, 0, {{500, 0, 3, 0, 1, {mRecord(2, 0)}}}}}, 4);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ModbusMasterPoll(&master), 0);
    EXPECT_EQ(slave.requests.load(), 1);
}

TEST_F(ModbusMasterTest, DisabledDeviceIsNeverContacted)
{
    bind({{slave.port(), 1, 0, {{0, 0xFFFFFFFF, 3, 0, 1, {mRecord(2, 0)}}}}});
    master.enable[0] = 0;
    // A marker value: a poll that touched the status of a disabled device would overwrite it.
    status(0)[0] = 0x55;
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    EXPECT_EQ(slave.requests.load(), 0);
    EXPECT_EQ(status(0)[0], 0x55);
}

TEST_F(ModbusMasterTest, ExceptionAnswerIsNotCountedAsFailure)
{
    // Register 200 makes the slave answer with exception 2, illegal data address, reported as 0x80
    // + 2. The device did answer, so flag and count stay 0.
    bind({{slave.port(), 1, 0, {{0, 0xFFFFFFFF, 3, 200, 1, {mRecord(2, 0)}}}}});
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    EXPECT_EQ(status(0)[0], 0x82);
    EXPECT_EQ(status(0)[1], 0);
    EXPECT_EQ(status(0)[2], 0);
}

TEST_F(ModbusMasterTest, UnreachableDeviceCountsFailures)
{
    // The port comes from a slave that is destroyed at the end of the scope, so nothing should be
    // listening there when the master connects.
    int deadPort;
    {
        TestSlave gone;
        deadPort = gone.port();
    }
    bind({{deadPort, 1, 0, {{0, 0xFFFFFFFF, 3, 0, 1, {mRecord(2, 0)}}}}});
    // An unreachable device does not make the poll itself fail; only the status shows it.
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    ASSERT_EQ(ModbusMasterPoll(&master), 0);
    EXPECT_EQ(status(0)[0], 2);
    EXPECT_EQ(status(0)[1], 1);
    uint16_t count;
    std::memcpy(&count, status(0) + 2, 2);
    EXPECT_EQ(count, 2);
}

TEST_F(ModbusMasterTest, DataOffsetOutsideTheAreaIsRefusedAtBinding)
{
    // Two written registers need 4 bytes, and from offset 1 they would end at 5 in an area of 4.
    table = buildTable({{slave.port(), 1, 0, {{0, 1, 16, 0, 2, {mRecord(4, 0)}}}}}, 4);
    EXPECT_EQ(ModbusMasterBindTable(&master, table.data(), uint32_t(table.size())), 51);
    EXPECT_EQ(ModbusMasterPoll(&master), 1);
    EXPECT_EQ(slave.requests.load(), 0);
}

// The forms of a broken table: each is refused by the check the image check
// and the binding share, and a good one passes it.
TEST(ModbusMasterTable, MalformedTablesAreRefused)
{
    // Port 502 is never contacted, as the check only looks at the bytes.
    const std::vector<Device> one = {{502, 1, 0, {{0, 0, 3, 0, 1, {mRecord(2, 0)}}}}};
    const auto good = buildTable(one, 8);
    // Copies the good table and overwrites one little-endian field, so each case differs from a
    // valid table in that field alone. A wrong offset throws through at().
    auto with = [&](size_t at, uint32_t value, int bytes) {
        auto t = good;
        for (int i = 0; i < bytes; ++i)
            t.at(at + size_t(i)) = uint8_t(value >> (8 * i));
        return t;
    };
    // Start of each section in the good table: 20, 36 and 60.
    const size_t dev = 20, blk = 20 + 16, reg = 20 + 16 + 24;
    struct Case
    {
        const char *name;
        std::vector<uint8_t> table;
        int result;
    };
    // The sums behind the less plain cases, for a data area of 8 bytes: a polled block's 4-byte
    // time at offset 6 ends at 10, and four written words at offset 4 end at 12. A register
    // section of 400 bytes would need a table of 460, not 64. Too many devices and a huge data
    // size have result codes of their own, 52 and 32.
    const std::vector<Case> cases = {
        {"nine devices", buildTable(std::vector<Device>(9, one[0]), 8), 52},
        {"device bytes not a multiple of 16", with(0, 17, 4), 51},
        {"block bytes not a multiple of 24", with(4, 25, 4), 51},
        {"register bytes not a multiple of 4", with(8, 5, 4), 51},
        {"sections past the table", with(8, 400, 4), 51},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 19), 51},
        {"first block beyond its section", with(dev + 14, 1, 2), 51},
        {"block count beyond its section", with(dev + 13, 2, 1), 51},
        {"first register beyond its section", with(blk + 22, 1, 2), 51},
        {"bad address", with(reg, IqmAddressRecord(AREA_M, 2, 99, 0), 4), 51},
        {"address past its block", with(reg, mRecord(2, 0xFFFF), 4), 51},
        {"data offset beyond the area", with(blk + 4, 8, 4), 51},
        {"polled block's time past the area", buildTable({{502, 1, 0, {{100, 6, 3, 0, 1, {mRecord(2, 0)}}}}}, 8), 51},
        {"written words past the area", buildTable({{502, 1, 0, {{0, 4, 16, 0, 4, {mRecord(8, 0)}}}}}, 8), 51},
        {"huge data size", with(16, 0xFFFFFFF0u, 4), 32},
        {"unknown function code", with(blk + 16, 7, 1), 51},
        {"function code 0", with(blk + 16, 0, 1), 51},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModbusMasterCheckTable(c.table.data(), uint32_t(c.table.size()), MB_MASTER_CAPACITY), c.result)
            << c.name;
    // The unchanged table must pass, or the refusals above would prove nothing about the altered
    // fields.
    EXPECT_EQ(ModbusMasterCheckTable(good.data(), uint32_t(good.size()), MB_MASTER_CAPACITY), 0);
    EXPECT_EQ(ModbusMasterCheckTable(nullptr, 0, MB_MASTER_CAPACITY), 0);
    // An empty part of a program image is no table, as binding takes it.
    EXPECT_EQ(ModbusMasterCheckTable(good.data(), 0, MB_MASTER_CAPACITY), 0);
}
