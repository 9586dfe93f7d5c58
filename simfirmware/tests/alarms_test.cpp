/*
 * Checks the alarm store through SetAlarm and snapshots of it: a five-entry history ordered oldest
 * first, so index 4 is the newest, and bit words that mark the codes set. The store is shared
 * state, so the tests that set alarms call resetRunControl first.
 */
#include "fwtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fwtest;

TEST(Alarms, SameCodeKeepsOneEntryAndMovesItNewest)
{
    resetRunControl();
    AlarmInfo before;
    AlarmSnapshot(&before);
    EXPECT_FALSE(SetAlarm(5));
    EXPECT_FALSE(SetAlarm(6));
    EXPECT_FALSE(SetAlarm(5));
    AlarmInfo a;
    AlarmSnapshot(&a);
    int fives = 0;
    for (const AlarmHistoryEntry &e : a.history)
        fives += e.code == 5;
    EXPECT_EQ(fives, 1);
    EXPECT_EQ(a.history[4].code, 5);
    EXPECT_EQ(a.history[3].code, 6);
    EXPECT_TRUE(AlarmIsSet(5));
    EXPECT_TRUE(AlarmAnyActive());
}

TEST(Alarms, SixthDistinctCodeDropsTheOldest)
{
    resetRunControl();
    const uint32_t codes[6] = { 1, 101, 201, 301, 64, 164 };
    for (uint32_t c : codes)
        EXPECT_FALSE(SetAlarm(c));
    AlarmInfo a;
    AlarmSnapshot(&a);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.history[i].code, codes[i + 1]);
    // Codes 101 and 164 are the first and last of their group, so they land in bits 0 and 63 of
    // bits[1].
    EXPECT_EQ(a.bits[1] & 1u, 1u);
    EXPECT_EQ(a.bits[1] >> 63, 1u);
}

TEST(Alarms, CodesOutsideTheGroupsChangeNothing)
{
    resetRunControl();
    AlarmInfo before, after;
    AlarmSnapshot(&before);
    // True means refused; 100 and 165 lie just beside the group 101 to 164.
    for (uint32_t c : { 0u, 100u, 165u, 400u, 465u })
        EXPECT_TRUE(SetAlarm(c));
    AlarmSnapshot(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
}

TEST(Alarms, TextTable)
{
    EXPECT_STREQ(AlarmText(38), "ZeroDivision Err");
    EXPECT_STREQ(AlarmText(0), "No Faults");
    EXPECT_STREQ(AlarmText(118), "ExtM not found");
    EXPECT_EQ(AlarmText(30), nullptr);
}
