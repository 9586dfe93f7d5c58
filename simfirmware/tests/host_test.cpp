/*
 * Checks how the firmware binds to the callback table its host passes through argv, and how LED
 * and print calls go through the bound table. HostBind takes the table's address disguised as
 * argv[0] and fills the global g_host, which LedUpdate and FwPrintf then rely on. Because g_host
 * and g_ledState outlive a test, each test resets FakeHost and binds again before it looks at
 * callback results.
 */
#include "fwtestsupport.h"

#include <gtest/gtest.h>

using namespace fwtest;

namespace {

struct TableCase
{
    uint32_t count, marker, endMarker;
    bool accepted;
};

class HostTable : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(HostTable, AcceptedOnlyWhenCountAndBothMarkersMatch)
{
    // A refused table must leave the stop callback usable, so firmware code can ask for a stop
    // request without checking whether a host is bound.
    const TableCase &c = GetParam();
    FakeHost::reset();
    HostCallbackTable t = FakeHost::table;
    t.count = c.count;
    t.marker = c.marker;
    t.endMarker = c.endMarker;
    t.reserved = reinterpret_cast<void *>(0x1234); // never used
    char *argv[1] = { reinterpret_cast<char *>(&t) };
    EXPECT_EQ(HostBind(1, argv), c.accepted);
    EXPECT_EQ(g_host.print == FakeHost::table.print, c.accepted);
    EXPECT_EQ(g_host.reserved, nullptr);
    EXPECT_NE(g_host.stopRequested, nullptr);
    EXPECT_FALSE(HostStopRequested());
    // without a table the LED and IO slots stay empty
    EXPECT_EQ(g_host.setLed != nullptr, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Tables, HostTable,
                         ::testing::Values(TableCase { 15, HOST_TABLE_MARKER, HOST_TABLE_MARKER, true },
                                           TableCase { 16, HOST_TABLE_MARKER, HOST_TABLE_MARKER, false },
                                           TableCase { 15, HOST_TABLE_MARKER, 0xA1C3B2D5u, false },
                                           TableCase { 15, 0, HOST_TABLE_MARKER, false }));

TEST(Host, NoTableAtAll)
{
    EXPECT_FALSE(HostBind(0, nullptr));
    g_ledState = 3;
    LedUpdate(); // nothing to call
    EXPECT_EQ(FwPrintf("%s", ""), 0);
    // Binds the fake host again, since g_host is global and would otherwise stay without callbacks
    // after this test.
    FakeHost::reset();
    char *argv[1] = { reinterpret_cast<char *>(&FakeHost::table) };
    HostBind(1, argv);
}

TEST(Host, LedUpdateSendsOnlyChanges)
{
    FakeHost::reset();
    char *argv[1] = { reinterpret_cast<char *>(&FakeHost::table) };
    HostBind(1, argv);
    g_ledState = 2 | 4;
    LedUpdate();
    EXPECT_EQ(FakeHost::leds[1], 0);
    EXPECT_EQ(FakeHost::leds[2], 1);
    // The value -1 is one LedUpdate is not expected to send, so finding it afterwards proves that
    // no call was made for LED 1.
    FakeHost::leds[1] = FakeHost::leds[2] = -1;
    g_ledState = 2;
    LedUpdate(); // the alarm bit is not sent
    EXPECT_EQ(FakeHost::leds[1], -1);
}

TEST(Host, PrintCutsLongTextAt4095)
{
    FakeHost::reset();
    char *argv[1] = { reinterpret_cast<char *>(&FakeHost::table) };
    HostBind(1, argv);
    std::string longText(5000, 'x');
    // The return value is the cut length, unlike snprintf, which would report the full 5000.
    EXPECT_EQ(FwPrintf("%s", longText.c_str()), 4095);
    EXPECT_EQ(FakeHost::output().size(), 4095u);
}

} // namespace
