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
    startFirmware(false);
    uint8_t node[53];
    EXPECT_EQ(ConfReadNode(CONF_NODE_NETWORK, node, sizeof(node)), CONF_INVALID);
    const uint8_t expected[20] = { 192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1, 192, 168, 1, 1, 192, 168, 1, 1 };
    EXPECT_EQ(std::memcmp(node, expected, 20), 0);
    EXPECT_EQ(node[52], 0);
}

TEST(ConfNode, WriteReadRoundTripAndLengthChecks)
{
    startFirmware(false);
    uint8_t name[30] = "controller-7";
    EXPECT_EQ(ConfWriteNode(CONF_NODE_DEVICE_NAME, name, 30), CONF_OK);
    uint8_t back[30];
    EXPECT_EQ(ConfReadNode(CONF_NODE_DEVICE_NAME, back, 30), CONF_OK);
    EXPECT_EQ(std::memcmp(back, name, 30), 0);

    uint8_t two[2] = { 1, 1 };
    EXPECT_EQ(ConfWriteNode(CONF_NODE_START_MODE, two, 2), CONF_BAD_LENGTH);
    EXPECT_NE(FakeHost::output().find("ConfWriteNode type[7] len[2 != 1]"), std::string::npos);
    EXPECT_EQ(ConfWriteNode(12, two, 2), CONF_INVALID);
    EXPECT_EQ(ConfReadNode(CONF_NODE_DEVICE_NAME, back, 29), CONF_INVALID);
}

TEST(ConfNode, CorruptPayloadReadsDefault)
{
    startFirmware(false);
    uint8_t params[199] = {};
    params[5] = 9;
    ConfWriteNode(CONF_NODE_PARAMS, params, sizeof(params));
    uint8_t flip = 0x77;
    FlashWrite(&flip, 0x10D000 + 8 + 5, 1);
    uint8_t back[199];
    EXPECT_EQ(ConfReadNode(CONF_NODE_PARAMS, back, sizeof(back)), CONF_INVALID);
    EXPECT_EQ(back[129], 123);
    EXPECT_EQ(back[131] | back[132] << 8, 3600);
}

static std::vector<uint8_t> configImage(const std::vector<std::pair<int, std::vector<uint8_t>>> &nodes)
{
    std::vector<uint8_t> entries, data;
    for (const auto &n : nodes) {
        entries.push_back(static_cast<uint8_t>(n.first));
        entries.push_back(static_cast<uint8_t>(n.second.size()));
        entries.push_back(static_cast<uint8_t>(n.second.size() >> 8));
        entries.push_back(static_cast<uint8_t>(data.size()));
        entries.push_back(static_cast<uint8_t>(data.size() >> 8));
        data.insert(data.end(), n.second.begin(), n.second.end());
    }
    std::vector<uint8_t> image(41, 0);
    image.insert(image.end(), entries.begin(), entries.end());
    image.insert(image.end(), data.begin(), data.end());
    uint32_t rest = static_cast<uint32_t>(image.size() - 4);
    image[0] = static_cast<uint8_t>(rest);
    image[1] = static_cast<uint8_t>(rest >> 8);
    image[6] = static_cast<uint8_t>(nodes.size());
    return image;
}

TEST(ConfNode, ConfigurationImageSkipsOversizedNodeAndStoresOthers)
{
    startFirmware(false);
    std::vector<uint8_t> name(30, 0);
    std::memcpy(name.data(), "from-ide", 8);
    std::vector<uint8_t> startMode = { 0 };
    std::vector<uint8_t> io(880, 0);
    io[0] = 1; // module address 1
    io[41] = 4;
    storeDownload(FILE_TYPE_CONFIG,
                  configImage({ { CONF_NODE_DEVICE_NAME, name }, { 9, std::vector<uint8_t>(1025, 1) },
                                { CONF_NODE_START_MODE, startMode }, { CONF_NODE_LOCAL_IO, io } }));
    EXPECT_EQ(ParseIoConfigDownload(), CONF_OK);
    uint8_t back[30];
    EXPECT_EQ(ConfReadNode(CONF_NODE_DEVICE_NAME, back, 30), CONF_OK);
    EXPECT_EQ(std::memcmp(back, "from-ide", 8), 0);
    uint8_t mode = 1;
    EXPECT_EQ(ConfReadNode(CONF_NODE_START_MODE, &mode, 1), CONF_OK);
    EXPECT_EQ(mode, 0);
    uint8_t rec[80];
    FlashRead(rec, FLASH_IO_RECORDS + 1024, sizeof(rec));
    EXPECT_EQ(rec[78] | rec[79] << 8, 0xAE86);
    EXPECT_NE(FakeHost::output().find("conf node[9] 1025 > 1024"), std::string::npos);
}

TEST(ConfNode, ModuleAddressAboveSevenStopsTheSplit)
{
    startFirmware(false);
    std::vector<uint8_t> io(880, 0);
    io[0] = 8;
    storeDownload(FILE_TYPE_CONFIG, configImage({ { CONF_NODE_LOCAL_IO, io } }));
    EXPECT_EQ(ParseIoConfigDownload(), CONF_INVALID);
    EXPECT_NE(FakeHost::output().find("io confpar err! maddr 8"), std::string::npos);
}

TEST(SystemRegisters, ClockBlockSetsAndShowsTheControllerClock)
{
    startFirmware(false);
    uint16_t *regs = nullptr;
    uint32_t size = 0;
    SysRegWriteHook hook = nullptr;
    ASSERT_EQ(GetSystemRegisterBlock('j', 1, &regs, &size, &hook), 0);
    EXPECT_EQ(size, 30u);
    ASSERT_NE(hook, nullptr);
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
    time_t now = time(nullptr);
    struct tm lt;
    localtime_r(&now, &lt);
    SetRTC(lt.tm_sec, lt.tm_min, lt.tm_hour, lt.tm_mday, lt.tm_mon + 1, lt.tm_year + 1900);
}

TEST(SystemRegisters, StatusBlockIsRefreshedOnRead)
{
    startFirmware(false);
    resetRunControl();
    uint16_t *regs;
    uint32_t size;
    ASSERT_EQ(GetSystemRegisterBlock('l', 0, &regs, &size, nullptr), 0);
    EXPECT_EQ(size, 46u);
    regs[0] = 77;
    ASSERT_EQ(GetSystemRegisterBlock('l', 0, &regs, &size, nullptr), 0);
    EXPECT_EQ(regs[0], 255);
    EXPECT_NE(GetSystemRegisterBlock('m', 0, &regs, &size, nullptr), 0);
}

TEST(SystemRegisters, SerialBlockWritesBackToItsNode)
{
    startFirmware(false);
    uint16_t *regs;
    uint32_t size;
    SysRegWriteHook hook;
    SyncSystemParameters(); // first run loads every node into the registers
    ASSERT_EQ(GetSystemRegisterBlock('g', 1, &regs, &size, &hook), 0);
    EXPECT_EQ(regs[0], 1);
    EXPECT_EQ(regs[2], 8);
    regs[0] = 3;
    hook();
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
    startFirmware(false);
    uint8_t model[60] = {};
    std::memcpy(model + 30, "HW-2", 4);
    ConfWriteNode(CONF_NODE_MODEL, model, 60);
    SyncSystemParametersReset();
    SyncSystemParameters();
    uint8_t v[60];
    GetVersionTexts(v);
    EXPECT_STREQ(reinterpret_cast<char *>(v), "V1.17");
    EXPECT_EQ(std::memcmp(v + 30, "HW-2", 5), 0);
}
