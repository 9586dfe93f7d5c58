/*
 * Tests the configuration nodes kept in flash and the system register blocks built on them. Single
 * nodes pass through ConfWriteNode and ConfReadNode; a read of a node that is absent or damaged
 * returns CONF_INVALID but still fills the buffer with defaults. Whole images are stored as a
 * download and split into nodes and I/O records by ParseIoConfigDownload. The register tests fetch
 * a block, change it in place and call its write hook. Flash and registers are shared, so
 * startFirmware has to come before either is used.
 */
#include "flashimage.h"
#include "fwtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

extern "C" {
#include "rtclock.h"
}

using namespace fwtest;

TEST(ConfNode, FreshImageGivesNetworkDefaults)
{
    startFirmware();
    uint8_t node[53];
    EXPECT_EQ(ConfReadNode(CONF_NODE_NETWORK, node, sizeof(node)), CONF_INVALID);
    const uint8_t expected[20] = { 192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1, 192, 168, 1, 1, 192, 168, 1, 1 };
    EXPECT_EQ(std::memcmp(node, expected, 20), 0);
    EXPECT_EQ(node[52], 0);
}

TEST(ConfNode, WriteReadRoundTripAndLengthChecks)
{
    startFirmware();
    uint8_t name[30] = "controller-7";
    EXPECT_EQ(ConfWriteNode(CONF_NODE_DEVICE_NAME, name, 30), CONF_OK);
    uint8_t back[30];
    EXPECT_EQ(ConfReadNode(CONF_NODE_DEVICE_NAME, back, 30), CONF_OK);
    EXPECT_EQ(std::memcmp(back, name, 30), 0);

    uint8_t two[2] = { 1, 1 };
    // The start mode node is one byte long; the log line gives the length passed first, then the
    // one expected.
    EXPECT_EQ(ConfWriteNode(CONF_NODE_START_MODE, two, 2), CONF_BAD_LENGTH);
    EXPECT_NE(FakeHost::output().find("ConfWriteNode type[7] len[2 != 1]"), std::string::npos);
    EXPECT_EQ(ConfWriteNode(12, two, 2), CONF_INVALID);
    // A wrong length is CONF_INVALID on a read, where a write reports CONF_BAD_LENGTH.
    EXPECT_EQ(ConfReadNode(CONF_NODE_DEVICE_NAME, back, 29), CONF_INVALID);
}

TEST(ConfNode, CorruptPayloadReadsDefault)
{
    startFirmware();
    uint8_t params[199] = {};
    params[5] = 9;
    ConfWriteNode(CONF_NODE_PARAMS, params, sizeof(params));
    uint8_t flip = 0x77;
    // Changes payload byte 5 from 9 to 0x77 directly in flash, past ConfWriteNode, so the stored
    // check value no longer fits. The payload starts 8 bytes into the node's area.
    FlashWrite(&flip, 0x10D000 + 8 + 5, 1);
    uint8_t back[199];
    EXPECT_EQ(ConfReadNode(CONF_NODE_PARAMS, back, sizeof(back)), CONF_INVALID);
    // The stored bytes here were 0, so 123 and 3600 (0x10, 0x0E, low byte first) show that the
    // whole node was replaced by defaults, not just the damaged byte.
    EXPECT_EQ(back[129], 123);
    EXPECT_EQ(back[131] | back[132] << 8, 3600);
}

namespace {

using flashimage::configImage;
using flashimage::withConfigCrc;

std::vector<uint8_t> ioNode(uint8_t address, size_t length = 80)
{
    std::vector<uint8_t> io(length, 0);
    io[0] = address;
    // The guard lets the refusal cases build a 40-byte node, which has no byte 41 to mark.
    if (length > 41)
        io[41] = 4;
    return io;
}

std::vector<uint8_t> named(const char *text)
{
    // Zero-padded to the 30 bytes the device name node requires; the copy has no bound, so the
    // text must not be longer.
    std::vector<uint8_t> name(30, 0);
    std::memcpy(name.data(), text, std::strlen(text));
    return name;
}

std::vector<uint8_t> setByte(std::vector<uint8_t> image, size_t at, uint8_t value)
{
    // Works on a copy and leaves the CRC as it was; callers wrap the result in withConfigCrc
    // unless a wrong CRC is the point.
    image.at(at) = value;
    return image;
}

} // namespace

TEST(ConfNode, ConfigurationImageIsSplitIntoNodesAndIoRecords)
{
    startFirmware();
    storeDownload(FILE_TYPE_CONFIG, configImage({ { CONF_NODE_DEVICE_NAME, named("from-ide") },
                                                  { CONF_NODE_START_MODE, { 0 } },
                                                  { CONF_NODE_LOCAL_IO, ioNode(1) } }));
    EXPECT_EQ(ParseIoConfigDownload(), CONF_OK);
    uint8_t back[30];
    EXPECT_EQ(ConfReadNode(CONF_NODE_DEVICE_NAME, back, 30), CONF_OK);
    EXPECT_EQ(std::memcmp(back, "from-ide", 8), 0);
    uint8_t mode = 1;
    EXPECT_EQ(ConfReadNode(CONF_NODE_START_MODE, &mode, 1), CONF_OK);
    EXPECT_EQ(mode, 0);
    uint8_t rec[80];
    // Records lie 1024 bytes apart by module address, so address 1 is at offset 1024. ioNode
    // leaves bytes 78 and 79 at 0, so the 0xAE86 found there was added by the parser.
    FlashRead(rec, FLASH_IO_RECORDS + 1024, sizeof(rec));
    EXPECT_EQ(rec[78] | rec[79] << 8, 0xAE86);
    EXPECT_EQ(rec[41], 4);
}

// The forms of a broken image: each is refused whole, before anything is
// erased or written, and the configuration of the last good image stays.
TEST(ConfNode, InvalidConfigurationImageChangesNothing)
{
    // Name and module address differ from the image stored first in the loop, so anything taken
    // over from a broken variant of this one would show.
    const auto good = configImage({ { CONF_NODE_DEVICE_NAME, named("second") }, { CONF_NODE_LOCAL_IO, ioNode(2) } });
    std::vector<uint8_t> random(300);
    uint32_t x = 0x2545F491u;
    for (auto &b : random) {
        // A xorshift generator with a fixed start gives the same bytes on each run; the start must
        // not be 0, which would yield zeros for ever.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    std::vector<std::pair<int, std::vector<uint8_t>>> seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.push_back({ CONF_NODE_START_MODE, { 1 } });
    auto bigLength = good;
    flashimage::put32(bigLength, 0, 0x9000);
    struct Case
    {
        const char *name;
        std::vector<uint8_t> image;
    };
    // Where a field is altered and withConfigCrc redoes the checksum, the field itself must cause
    // the refusal. The cases "wrong node length" and "module address 8" put a valid name first, so
    // a parser that wrote entries as it went would leave that name behind.
    const std::vector<Case> cases = {
        { "300 random bytes", random },
        { "header length 0x9000", bigLength },
        { "header length one short", withConfigCrc(setByte(good, 0, uint8_t(good[0] - 1))) },
        { "bad CRC", setByte(good, 4, uint8_t(good[4] ^ 1)) },
        { "17 entries", configImage(seventeen) },
        { "no entries", configImage({}) },
        { "header only", std::vector<uint8_t>(good.begin(), good.begin() + 6) },
        { "truncated", std::vector<uint8_t>(good.begin(), good.end() - 10) },
        { "table past the image", withConfigCrc(setByte(configImage({}), 6, 3)) },
        { "entry past the image", withConfigCrc(setByte(good, 41 + 5 + 3, 0xF0)) },
        { "unknown node type", configImage({ { 12, { 1, 2, 3 } } }) },
        { "node type 0", configImage({ { 0, { 1 } } }) },
        { "wrong node length", configImage({ { CONF_NODE_DEVICE_NAME, named("x") }, { CONF_NODE_START_MODE, { 1, 0 } } }) },
        { "oversized node", configImage({ { CONF_NODE_DEVICE_NAME, std::vector<uint8_t>(1025, 1) } }) },
        { "io node above 1024 bytes", configImage({ { CONF_NODE_LOCAL_IO, ioNode(1, 1025) } }) },
        { "io node below its marker", configImage({ { CONF_NODE_LOCAL_IO, ioNode(1, 40) } }) },
        { "module address 8", configImage({ { CONF_NODE_DEVICE_NAME, named("third") }, { CONF_NODE_LOCAL_IO, ioNode(8) } }) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startFirmware();
        const auto first = configImage({ { CONF_NODE_DEVICE_NAME, named("first") }, { CONF_NODE_LOCAL_IO, ioNode(1) } });
        storeDownload(FILE_TYPE_CONFIG, first);
        ASSERT_EQ(ParseIoConfigDownload(), CONF_OK);
        storeDownload(FILE_TYPE_CONFIG, c.image);
        EXPECT_EQ(ConfigImageCheck(FLASH_CONFIG_DATA, uint32_t(c.image.size())), CONF_INVALID);
        EXPECT_EQ(ParseIoConfigDownload(), CONF_INVALID);
        uint8_t back[30];
        EXPECT_EQ(ConfReadNode(CONF_NODE_DEVICE_NAME, back, 30), CONF_OK);
        // Six bytes take in the zero after "first", so a longer name with the same beginning would
        // fail.
        EXPECT_EQ(std::memcmp(back, "first", 6), 0);
        uint8_t rec[80];
        FlashRead(rec, FLASH_IO_RECORDS + 1024, sizeof(rec));
        EXPECT_EQ(rec[78] | rec[79] << 8, 0xAE86);
        // Offset 2048 is the record of module address 2, which the first image does not have, so a
        // marker here would come from the refused image.
        FlashRead(rec, FLASH_IO_RECORDS + 2048, sizeof(rec));
        EXPECT_NE(rec[78] | rec[79] << 8, 0xAE86);
    }
    // The unaltered image passes, which shows that the refusals above come from the alterations.
    storeDownload(FILE_TYPE_CONFIG, good);
    EXPECT_EQ(ConfigImageCheck(FLASH_CONFIG_DATA, uint32_t(good.size())), CONF_OK);
}

TEST(SystemRegisters, ClockBlockSetsAndShowsTheControllerClock)
{
    startFirmware();
    uint16_t *regs = nullptr;
    uint32_t size = 0;
    SysRegWriteHook hook = nullptr;
    ASSERT_EQ(GetSystemRegisterBlock('j', 1, &regs, &size, &hook), 0);
    EXPECT_EQ(size, 30u);
    ASSERT_NE(hook, nullptr);
    // Registers 8 to 13 take year, month, day, hour, minute and second; register 14 is the request
    // flag, which the hook clears. The readback in registers 0 to 6 has the weekday in between, at
    // 3.
    const uint16_t set[7] = { 2031, 7, 9, 13, 45, 30, 1 };
    std::memcpy(regs + 8, set, sizeof(set));
    hook();
    EXPECT_EQ(regs[14], 0);
    ASSERT_EQ(GetSystemRegisterBlock('j', 0, &regs, &size, &hook), 0);
    EXPECT_EQ(hook, nullptr);
    EXPECT_EQ(regs[0], 2031);
    EXPECT_EQ(regs[1], 7);
    EXPECT_EQ(regs[2], 9);
    EXPECT_EQ(regs[4], 13);
    EXPECT_EQ(regs[5], 45);
    EXPECT_LE(regs[6], 35);
    EXPECT_EQ(regs[3], 3); // 9 July 2031 is a Wednesday
    // Puts the clock back on the host's local time after the jump to 2031. tm_mon counts from 0
    // and tm_year from 1900, hence the additions.
    time_t now = time(nullptr);
    struct tm lt;
    localtime_r(&now, &lt);
    SetRTC(lt.tm_sec, lt.tm_min, lt.tm_hour, lt.tm_mday, lt.tm_mon + 1, lt.tm_year + 1900);
}

TEST(SystemRegisters, StatusBlockIsRefreshedOnRead)
{
    startFirmware();
    resetRunControl();
    uint16_t *regs;
    uint32_t size;
    ASSERT_EQ(GetSystemRegisterBlock('l', 0, &regs, &size, nullptr), 0);
    EXPECT_EQ(size, 46u);
    // A value planted in the block must be gone after the next fetch, which fills the registers
    // anew.
    regs[0] = 77;
    ASSERT_EQ(GetSystemRegisterBlock('l', 0, &regs, &size, nullptr), 0);
    EXPECT_EQ(regs[0], 255);
    EXPECT_NE(GetSystemRegisterBlock('m', 0, &regs, &size, nullptr), 0);
}

TEST(SystemRegisters, SerialBlockWritesBackToItsNode)
{
    startFirmware();
    uint16_t *regs;
    uint32_t size;
    SysRegWriteHook hook;
    SyncSystemParameters(); // first run loads every node into the registers
    ASSERT_EQ(GetSystemRegisterBlock('g', 1, &regs, &size, &hook), 0);
    EXPECT_EQ(regs[0], 1);
    EXPECT_EQ(regs[2], 8);
    regs[0] = 3;
    hook();
    // After the reset the next sync is a first run again and loads from the nodes, so the 3 has to
    // have reached the node to survive.
    SyncSystemParametersReset();
    SyncSystemParameters();
    uint8_t node[38];
    ASSERT_EQ(ConfReadNode(CONF_NODE_UART1, node, 38), CONF_OK);
    EXPECT_EQ(node[0], 3);
    EXPECT_EQ(node[2], 8);
    EXPECT_EQ(node[6], 0xFF);
}

TEST(SystemRegisters, VersionTexts)
{
    startFirmware();
    uint8_t model[60] = {};
    std::memcpy(model + 30, "HW-2", 4);
    ConfWriteNode(CONF_NODE_MODEL, model, 60);
    // Without the reset the sync would not count as a first run, and the model node just written
    // might not be loaded.
    SyncSystemParametersReset();
    SyncSystemParameters();
    uint8_t v[60];
    GetVersionTexts(v);
    EXPECT_STREQ(reinterpret_cast<char *>(v), "V1.17");
    EXPECT_EQ(std::memcmp(v + 30, "HW-2", 5), 0);
}
