// The HMI's built-in pages driven by keys: main menu, clock, RS485, network,
// progress, and the event flags other threads raise.
#include "flashimage.h"
#include "fwtestsupport.h"
#include "lcdtestsupport.h"

extern "C" {
#include "hmi.h"
#include "hmipage.h"
#include "host.h"
#include "online.h"
#include "rtclock.h"
}

#include <gtest/gtest.h>

#include <cstring>

using namespace lcdtest;

namespace {

class HmiMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fwtest::startFirmware();
        fwtest::resetRunControl();
        OnlineServiceReset();
        Screen::clear();
        HmiStart(&ctx);
        HmiTakeEvents();
    }
    void TearDown() override
    {
        OnlineServiceReset();
        HmiTakeEvents();
    }
    uint32_t current() const { return g_hmiRegistry->current->id; }
    void key(uint32_t code) { HmiSendEvent(1, 12, code); }
    static bool boxSelected(int x, int y, int w, int h) { return Screen::darkIn(x, y, w, h) > w * h / 2; }
    static std::vector<uint8_t> node(uint32_t id, size_t size)
    {
        std::vector<uint8_t> b(size);
        EXPECT_EQ(ConfReadNode(id, b.data(), static_cast<uint32_t>(size)), CONF_OK);
        return b;
    }
    LcdContext ctx = Screen::context();
};

TEST_F(HmiMenus, MainMenuShowsFiveRowsOfEightAndWraps)
{
    HmiShowPage(2000, 0);
    EXPECT_EQ(Screen::region(3, 17, 66, 12), rendered(Font6x12, "Custompages", 66, 12, false, 0));
    EXPECT_EQ(Screen::region(3, 45, 30, 12), rendered(Font6x12, "Clock", 30, 12, false, 0));
    EXPECT_TRUE(boxSelected(2, 2, 119, 14)); // the mode entry
    for (int i = 0; i < 7; ++i)
        key(2);
    EXPECT_FALSE(boxSelected(2, 2, 119, 14));
    EXPECT_TRUE(Screen::dark(2, 58)); // "Alarm history" flush with the bottom edge
    key(512);
    EXPECT_EQ(current(), 3007u);
    key(256);
    EXPECT_EQ(current(), 2000u);
    key(2); // Down on "Alarm history": the mode entry at the top
    EXPECT_TRUE(boxSelected(2, 2, 119, 14));
    EXPECT_EQ(Screen::region(3, 3, 78, 12), rendered(Font6x12, "MODE:AUTO_RUN", 78, 12, true, 1));
    key(512);
    EXPECT_EQ(current(), 3000u);
    key(256);
    key(1); // and Up on it "Alarm history" again
    key(512);
    EXPECT_EQ(current(), 3007u);
}

struct ClockCase
{
    int year;
    int day;
};

class ClockPage : public HmiMenus, public ::testing::WithParamInterface<ClockCase>
{
};

TEST_P(ClockPage, RaisingJanuaryTheThirtyFirstShortensTheDay)
{
    ASSERT_EQ(SetRTC(0, 0, 12, 31, 1, GetParam().year), 0);
    HmiShowPage(3003, 0);
    for (int i = 0; i < 2 && !boxSelected(42, 30, 6, 12); ++i)
        key(16);
    ASSERT_TRUE(boxSelected(42, 30, 6, 12)); // the year tens digit
    key(16);
    EXPECT_TRUE(boxSelected(31, 44, 6, 12)); // the hour tens digit
    key(16);
    EXPECT_TRUE(boxSelected(42, 30, 6, 12));
    for (int i = 0; i < 3; ++i)
        key(8);
    key(1); // month 02
    const std::string day = std::to_string(GetParam().day);
    EXPECT_EQ(Screen::region(78, 30, 6, 12), rendered(Font6x12, day.substr(0, 1), 6, 12, false, 0));
    EXPECT_EQ(Screen::region(84, 30, 6, 12), rendered(Font6x12, day.substr(1, 1), 6, 12, false, 0));
    key(512);
    EXPECT_EQ(current(), 1000u);
    RtcDateTime now;
    GetRTC(&now);
    EXPECT_EQ(now.year, GetParam().year);
    EXPECT_EQ(now.month, 2);
    EXPECT_EQ(now.day, GetParam().day);
}

INSTANTIATE_TEST_SUITE_P(Years, ClockPage, ::testing::Values(ClockCase { 2024, 29 }, ClockCase { 2023, 28 }));

TEST_F(HmiMenus, Rs485OkWritesTheEditedPortNode)
{
    std::vector<uint8_t> slave(38, 0), master(38, 0);
    const uint8_t slaveHead[6] = { 255, 0, 8, 1, 0, 1 }, masterHead[6] = { 3, 1, 8, 2, 2, 4 };
    std::memcpy(slave.data(), slaveHead, 6);
    std::memcpy(master.data(), masterHead, 6);
    ASSERT_EQ(ConfWriteNode(CONF_NODE_UART1, slave.data(), 38), CONF_OK);
    ASSERT_EQ(ConfWriteNode(CONF_NODE_UART2, master.data(), 38), CONF_OK);
    HmiShowPage(3004, 0);
    key(512);
    ASSERT_EQ(current(), 3110u);
    EXPECT_EQ(Screen::region(68, 0, 18, 12), rendered(Font6x12, "255", 18, 12, false, 0));
    for (int i = 0; i < 4 && !boxSelected(68, 12, 36, 12); ++i)
        key(8);
    ASSERT_TRUE(boxSelected(68, 12, 36, 12)); // the baud rate
    key(1);
    key(4); // Left from the baud rate: the station address of a slave
    EXPECT_TRUE(boxSelected(68, 0, 18, 12));
    key(1); // 255 turns into 1
    key(512);
    EXPECT_EQ(current(), 3004u);
    std::vector<uint8_t> expected = slave;
    expected[0] = 1;
    expected[5] = 2;
    EXPECT_EQ(node(CONF_NODE_UART1, 38), expected);

    key(2);
    key(512); // RS485-2, a master
    ASSERT_EQ(current(), 3110u);
    for (int i = 0; i < 4 && !boxSelected(68, 12, 36, 12); ++i)
        key(8);
    key(4); // Left from the baud rate: the parity
    EXPECT_TRUE(boxSelected(68, 48, 24, 12));
    key(8);
    EXPECT_TRUE(boxSelected(68, 12, 36, 12));
    key(256);
    EXPECT_EQ(node(CONF_NODE_UART2, 38), master);
}

TEST_F(HmiMenus, NetworkPageShowsTheStoredRowsAndWritesOnlyTheEditedOne)
{
    std::vector<uint8_t> net(53, 0);
    const uint8_t rows[12] = { 192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 250 };
    std::memcpy(net.data(), rows, 12);
    net[30] = 0x5A; // a byte this page does not know stays as stored
    ASSERT_EQ(ConfWriteNode(CONF_NODE_NETWORK, net.data(), 53), CONF_OK);
    HmiShowPage(3005, 0);
    EXPECT_EQ(Screen::region(0, 0, 48, 16), rendered(Font8x16, "manual", 48, 16, true, 1));
    EXPECT_EQ(Screen::region(0, 16, 120, 16), rendered(Font8x16, "192:168:001:010", 120, 16, false, 0));
    EXPECT_EQ(Screen::region(0, 48, 120, 16), rendered(Font8x16, "192:168:001:250", 120, 16, false, 0));
    key(2);
    key(512); // edit the address row
    key(8);
    key(8);
    key(1); // its first byte's units: 193
    key(512);
    std::vector<uint8_t> expected = net;
    expected[0] = 193;
    EXPECT_EQ(node(CONF_NODE_NETWORK, 53), expected);
    key(2);
    key(2);
    key(512); // the gateway: 250 with the cursor on its hundreds digit stays 250
    for (int i = 0; i < 9; ++i)
        key(8);
    key(1);
    key(256); // Esc writes nothing
    EXPECT_EQ(node(CONF_NODE_NETWORK, 53), expected);
    EXPECT_EQ(Screen::region(0, 48, 120, 16), rendered(Font8x16, "192:168:001:250", 120, 16, true, 1));
}

TEST_F(HmiMenus, ADownloadOfNoBytesShowsAHundredPercent)
{
    const uint8_t header[] = { 0, 18, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    uint8_t reply[16];
    ASSERT_EQ(OnlineServiceDispatch(header, sizeof header, reply, sizeof reply), 3u);
    EXPECT_EQ(reply[2], 0);
    HmiHandleFlags(HmiTakeEvents());
    ASSERT_EQ(current(), 1001u);
    EXPECT_EQ(Screen::region(1, 32, 120, 16), rendered(Font8x16, "Downloading100%", 120, 16, false, 0));
    EXPECT_EQ(Screen::region(1, 48, 120, 16), rendered(Font8x16, "      0/      0", 120, 16, false, 0));
    OnlineServiceReset();
    HmiSendEvent(4, 8, 0);
    EXPECT_EQ(current(), 1000u);
}

TEST_F(HmiMenus, FlagsTakenTogetherAreAllHandledInOrder)
{
    fwtest::FakeHost::keys = 512;
    HmiHandleFlags(HMI_EVENT_KEY | HMI_EVENT_ONLINE); // the key opens the main menu, then the LED test
    fwtest::FakeHost::keys = 0;
    ASSERT_EQ(current(), 3105u);
    ASSERT_NE(g_hmiRegistry->current->previous, nullptr);
    EXPECT_EQ(g_hmiRegistry->current->previous->id, 2000u);
    // Command 46 asks for the home page through a flag: the page changes on the HMI thread.
    const uint8_t home[] = { 0, 46, 0 };
    uint8_t reply[8];
    EXPECT_EQ(OnlineServiceDispatch(home, sizeof home, reply, sizeof reply), 2u);
    EXPECT_EQ(current(), 3105u);
    const uint32_t flags = HmiTakeEvents();
    EXPECT_EQ(flags, HMI_EVENT_HOME);
    HmiHandleFlags(flags);
    EXPECT_EQ(current(), 1000u);
}

// Pressed and released before the HMI task woke: the key still acts.
TEST_F(HmiMenus, AKeyReleasedBeforeTheTaskWokeStillActs)
{
    HmiTakeEvents();
    fwtest::FakeHost::keys = 512;
    KeyNotify();
    fwtest::FakeHost::keys = 0;
    KeyNotify();
    HmiHandleFlags(HmiTakeEvents());
    EXPECT_EQ(current(), 2000u);
    // Taken once: the next key event sees only what is down then.
    HmiHandleFlags(HMI_EVENT_KEY);
    EXPECT_EQ(current(), 2000u);
}

TEST_F(HmiMenus, HomePageShowsTheFirstActiveAlarm)
{
    ClearAllAlarms();
    SetAlarm(110);
    SetAlarm(7);
    HmiShowPage(1000, 0);
    EXPECT_EQ(Screen::region(1, 48, 64, 16), rendered(Font8x16, "No Power", 64, 16, false, 0));
    ClearAllAlarms();
    SetAlarm(250);
    HmiShowPage(1000, 0);
    EXPECT_EQ(Screen::region(1, 48, 96, 16), rendered(Font8x16, "ERR CODE:250", 96, 16, false, 0));
    ClearAllAlarms();
    HmiShowPage(1000, 0);
    EXPECT_EQ(Screen::region(1, 48, 72, 16), rendered(Font8x16, "No Faults", 72, 16, false, 0));
}

TEST_F(HmiMenus, ProgressOfAHalfDoneDownload)
{
    const uint8_t header[] = { 0, 18, 1, 0, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0 }; // 1000 bytes
    uint8_t reply[16];
    ASSERT_EQ(OnlineServiceDispatch(header, sizeof header, reply, sizeof reply), 3u);
    uint8_t seq = 1;
    for (int n : { 247, 247, 6 }) {
        std::vector<uint8_t> frame { seq++, 19, 1, static_cast<uint8_t>(n) };
        frame.resize(frame.size() + static_cast<size_t>(n), 0x11);
        ASSERT_EQ(OnlineServiceDispatch(frame.data(), static_cast<uint32_t>(frame.size()), reply, sizeof reply), 3u);
        EXPECT_EQ(reply[2], 0);
    }
    HmiHandleFlags(HmiTakeEvents());
    ASSERT_EQ(current(), 1001u);
    EXPECT_EQ(Screen::region(1, 0, 96, 16), rendered(Font8x16, "user program", 96, 16, false, 0));
    EXPECT_EQ(Screen::region(1, 32, 120, 16), rendered(Font8x16, "Downloading 50%", 120, 16, false, 0));
    EXPECT_EQ(Screen::region(1, 48, 120, 16), rendered(Font8x16, "    500/   1000", 120, 16, false, 0));
    HmiShowPage(3100, 0);
    HmiSetEvent(HMI_EVENT_TRANSFER); // a download while a settings page is open
    HmiHandleFlags(HmiTakeEvents());
    ASSERT_EQ(current(), 1001u);
    OnlineServiceReset();
    key(256); // leads to the home page, not back to the settings page
    EXPECT_EQ(current(), 1000u);
}

TEST_F(HmiMenus, ContrastStaysWithinItsRange)
{
    HmiSettingSet(2, 40); // not a stored contrast: the box keeps its value
    HmiShowPage(3100, 0);
    EXPECT_EQ(Screen::region(54, 30, 16, 16), rendered(Font8x16, "19", 16, 16, true, 1));
    HmiSettingSet(2, 25);
    HmiShowPage(3100, 0);
    key(1); // Up at 25 keeps 25
    EXPECT_EQ(Screen::region(54, 30, 16, 16), rendered(Font8x16, "25", 16, 16, true, 1));
    key(2);
    key(512);
    EXPECT_EQ(node(CONF_NODE_HMI, 70)[2], 24);
}

TEST_F(HmiMenus, IdleTicksShowTheHomePageAgain)
{
    key(512);
    ASSERT_EQ(current(), 2000u);
    g_hmiIdleCounter = 300; // as after any key the task handles
    for (int i = 0; i < 300; ++i)
        HmiIdleTimeout();
    EXPECT_EQ(current(), 2000u);
    HmiIdleTimeout();
    EXPECT_EQ(current(), 1000u);
    EXPECT_EQ(g_hmiIdleCounter, -1);
}

// The HMI node of a downloaded configuration as the IDE writes its LCD section:
// start-on-custom-pages flag, contrast, backlight seconds, then the rest.
std::vector<uint8_t> hmiNode(uint16_t startOnCustom, uint16_t contrast, uint16_t backlight)
{
    std::vector<uint8_t> node(70, 0);
    const uint16_t words[3] = { startOnCustom, contrast, backlight };
    for (int i = 0; i < 3; ++i) {
        node[2 * i] = static_cast<uint8_t>(words[i]);
        node[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    return node;
}

struct IdleCase
{
    uint16_t startOnCustom;
    uint32_t idleTarget;
};

class HmiIdle : public HmiMenus, public ::testing::WithParamInterface<IdleCase>
{
};

// A backlight time-out of 60 s is a setting of its own: the screen still shows
// the idle page long after it, drawn, not blank.
TEST_P(HmiIdle, BacklightTimeOutLeavesTheScreenDrawn)
{
    const IdleCase c = GetParam();
    fwtest::storeDownload(FILE_TYPE_CONFIG,
                          flashimage::configImage({ { CONF_NODE_HMI, hmiNode(c.startOnCustom, 19, 60) } }));
    ASSERT_EQ(ParseIoConfigDownload(), CONF_OK);
    Screen::clear();
    HmiStart(&ctx);
    EXPECT_EQ(HmiSettingBacklight(), 60);
    EXPECT_EQ(HmiSettingContrast(), 19);
    EXPECT_EQ(HmiSettingStartCustom(), c.startOnCustom);
    EXPECT_EQ(g_hmiIdleTarget, c.idleTarget);

    key(512); // the main menu, as after any key the task handles
    g_hmiIdleCounter = 300;
    // 90 s of the task's 100 ms idle ticks: past the idle and the backlight time-outs.
    for (int i = 0; i < 900; ++i)
        HmiIdleTimeout();
    EXPECT_EQ(current(), c.idleTarget);
    // The custom pages draw what the loaded program's display holds; the home page always draws.
    if (c.idleTarget == HMI_PAGE_HOME)
        EXPECT_GT(Screen::darkIn(0, 0, 128, 64), 100);
}

INSTANTIATE_TEST_SUITE_P(StartFlag, HmiIdle,
                         ::testing::Values(IdleCase { 0, HMI_PAGE_HOME }, IdleCase { 1, HMI_PAGE_CUSTOM }));

TEST_F(HmiMenus, AlarmHistoryInViewsOfTwo)
{
    g_loadRequest = 0;
    PlcTaskStart(); // a fresh flash: no history
    g_loadRequest = 0;
    PlcCycleStep();
    for (uint32_t code : { 5u, 6u, 7u })
        SetAlarm(code);
    HmiShowPage(3007, 0);
    EXPECT_EQ(Screen::region(0, 0, 72, 12), rendered(Font6x12, "1.ERR CODE:7", 72, 12, false, 0));
    EXPECT_EQ(Screen::region(0, 24, 72, 12), rendered(Font6x12, "2.ERR CODE:6", 72, 12, false, 0));
    key(2);
    EXPECT_EQ(Screen::region(0, 0, 72, 12), rendered(Font6x12, "3.ERR CODE:5", 72, 12, false, 0));
    EXPECT_EQ(Screen::region(0, 24, 60, 12), rendered(Font6x12, "4.NO FAULT", 60, 12, false, 0));
    key(2); // an empty entry was reached: the view stays
    EXPECT_EQ(Screen::region(0, 0, 72, 12), rendered(Font6x12, "3.ERR CODE:5", 72, 12, false, 0));
    key(512);
    ClearAllAlarms();
}

} // namespace
