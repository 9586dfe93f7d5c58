/*
 * Pins down the lookup tables behind the IO channels: kind names and numbers, the sets of kinds
 * with a range or a default value, and the codes and ranges of the signal options. The numbers are
 * written out as literals, so renumbering a kind or a signal fails here.
 */
#include "config/IoChannelKinds.h"

#include <gtest/gtest.h>

TEST(IoChannelKinds, NamesAndSets)
{
    struct Case {
        const char *name;
        int kind;
        bool range, value;
    };
    // The two flags are independent: FDI_COUNTER has a range but no default value,
    // FDI_RESET_COUNTER a default value but no range.
    const Case cases[] = {
        {"DI", 0, false, false},
        {"AI", 1, true, false},
        {"DO", 2, false, true},
        {"AO", 3, true, true},
        {"DI(FDI)", 4, false, false},
        {"FDI_COUNTER", 5, true, false},
        {"FDI_FREQUENCY", 6, true, false},
        {"FDI_RESET_COUNTER", 7, false, true},
        {"FDI_INTERVAL", 8, true, true},
        {"DI(KEY)", 9, false, false},
        {"DO(FDO)", 10, false, true},
        {"FDO_ENABLE", 11, false, true},
        {"FDO_RESET_FREQUENCY", 12, true, true},
        {"FDO_RESET_DUTFACTOR", 13, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ioKindOf(c.name), c.kind) << c.name;
        EXPECT_EQ(ioKindName(c.kind), c.name);
        EXPECT_EQ(hasValueRange(c.kind), c.range) << c.name;
        EXPECT_EQ(hasDefaultValue(c.kind), c.value) << c.name;
        EXPECT_TRUE(kindRange(c.kind).has_value());
    }
    // Exact and case-sensitive; unknown kinds belong to no set.
    EXPECT_EQ(ioKindOf("ai"), 0);
    // An unknown name falls back to 0, the number of DI, so the result alone does not tell the two
    // apart.
    EXPECT_EQ(ioKindOf("AI "), 0);
    EXPECT_EQ(ioKindOf(""), 0);
    // One below and one above the valid numbers 0 to 13.
    for (int kind : {-1, 14})
        EXPECT_FALSE(hasValueRange(kind) || hasDefaultValue(kind) || kindRange(kind));
}

TEST(IoChannelKinds, OptionsRangesAndDefaults)
{
    EXPECT_EQ(aiSignalCode("DI"), 3);
    EXPECT_EQ(aiSignalCode("BI"), 3);
    EXPECT_FALSE(isPlainAnalogRange("BI"));
    EXPECT_FALSE(sensorRange("BI"));
    for (const char *plain : {"0-10V", "0-20mA", "4-20mA"})
        EXPECT_TRUE(isPlainAnalogRange(plain));
    EXPECT_FALSE(isPlainAnalogRange(""));
    EXPECT_FALSE(isPlainAnalogRange("PT100"));
    EXPECT_EQ(aiSignalCode("pt100"), 0);
    EXPECT_EQ(aoSignalCode("4-20mA"), 18);
    EXPECT_EQ(aoSignalCode("0-20mA"), 19);
    EXPECT_EQ(aoSignalCode("PT100"), 0);
    EXPECT_EQ(*sensorRange("PT1000"), IoRange(-1000, 8500));
    EXPECT_EQ(*sensorRange("RESISTANCE"), IoRange(100, 32000));
    EXPECT_EQ(*sensorRange("NTC_10K(3950)"), IoRange(-400, 1200));
    // Counters: upper -1 taken unsigned.
    EXPECT_EQ(quint32(kindRange(IO_FDI_COUNTER)->second), 4294967295u);
    EXPECT_EQ(*kindDefault(IO_FDO_RESET_FREQUENCY), 10000);
    EXPECT_EQ(*kindDefault(IO_FDI_INTERVAL), 1000);
    // AO belongs to the default value kinds above, yet has no preset: whether a default applies
    // and what it starts as are separate questions.
    EXPECT_FALSE(kindDefault(IO_AO));
}
