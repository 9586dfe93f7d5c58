/*
 * Pins down the tables behind the IEC types: the number and name of each type, its width in bytes,
 * its parent in the type hierarchy, and the keyword lists. Names and numbers are checked in both
 * directions, and the hierarchy is walked upwards from the type names. The keyword tests fix list
 * sizes, some positions and the absence of duplicates, so adding or moving a keyword means
 * changing the expected values here as well.
 */
#include "foundation/IecType.h"

#include <gtest/gtest.h>

TEST(IecType, NamesBothWays)
{
    EXPECT_EQ(IecType::stringToType("REAL"), IecType::REAL);
    EXPECT_EQ(IecType::stringToType("DT"), 19);
    EXPECT_EQ(IecType::stringToType("UNKNOWN"), 20);
    // Matching is exact: case, a leading blank, a qualified name or a long form such as
    // TIME_OF_DAY all lead to UNKNOWN.
    for (const char *bad : {"real", "Real", "TIME_OF_DAY", "DATE_AND_TIME", "WSTRING", " REAL", "", "IecType::REAL"})
        EXPECT_EQ(IecType::stringToType(bad), IecType::UNKNOWN) << bad;
    EXPECT_EQ(IecType::typeToString(0), "REAL");
    EXPECT_EQ(IecType::typeToString(15), "BOOL");
    EXPECT_EQ(IecType::typeToString(18), "TOD");
    EXPECT_EQ(IecType::typeToString(20), "UNKNOWN");
    // Outside 0 to 20 the name is null, whereas 20 itself has the name "UNKNOWN".
    EXPECT_TRUE(IecType::typeToString(21).isNull());
    EXPECT_TRUE(IecType::typeToString(-1).isNull());
    for (int t = 0; t <= 20; ++t)
        EXPECT_EQ(IecType::stringToType(IecType::typeToString(t)), t);
}

TEST(IecType, Widths)
{
    // -1 stands for no fixed width. STRING gets it too, although its image has 127 bytes, so a
    // caller must handle STRING before using the width as a size.
    const std::pair<int, int> cases[] = {{IecType::REAL, 4}, {IecType::LREAL, 8}, {IecType::BOOL, 1},
        {IecType::TIME, 4}, {IecType::DATE, 4}, {IecType::TOD, 4}, {IecType::DT, 4}, {IecType::STRING, -1},
        {IecType::UNKNOWN, -1}, {21, -1}, {-1, -1}, {IecType::LWORD, 8}, {IecType::SINT, 1}, {IecType::UINT, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(IecType::typeSize(c.first), c.second) << c.first;
}

TEST(IecType, Hierarchy)
{
    EXPECT_EQ(iecTypeHierarchy.size(), 33);
    EXPECT_EQ(iecTypeHierarchy.firstKey(), "ANY");
    EXPECT_EQ(iecTypeHierarchy.lastKey(), "WORD");
    EXPECT_TRUE(iecTypeHierarchy.value("ANY").isEmpty());
    // A missing key would also give an empty value, so this tells a root without a parent from a
    // name that is absent.
    EXPECT_TRUE(iecTypeHierarchy.contains("ANY"));
    EXPECT_EQ(iecTypeHierarchy.value("INT"), "ANY_SINT");
    EXPECT_EQ(iecTypeHierarchy.value("WORD"), "ANY_NBIT");
    EXPECT_FALSE(iecTypeHierarchy.contains("TIME_OF_DAY"));
    // Every elementary type reaches ANY.
    for (int t = 0; t < 20; ++t) {
        QString name = IecType::typeToString(t);
        // The walk ends when ANY gives an empty parent. The limit stops a cycle: after ten rounds
        // the last test still raises steps to 11, which fails the check below.
        int steps = 0;
        while (!name.isEmpty() && steps++ < 10)
            name = iecTypeHierarchy.value(name);
        EXPECT_LT(steps, 10) << t;
    }
}

TEST(IecKeywords, Counts)
{
    // Sizes include repeated entries, such as the two "DO" in the ST list.
    const std::pair<QStringList, int> cases[] = {
        {IecType::pouKeywords(), 10},
        {IecType::typeKeywords(), 43},
        {IecType::varKeywords(), 11},
        {IecType::configKeywords(), 14},
        {IecType::sfcKeywords(), 9},
        {IecType::ilKeywords(), 35},
        {IecType::stKeywords(), 28},
        {IecType::blockStartKeywords(), 27},
        {IecType::blockEndKeywords(), 16},
        {IecType::iecKeywords(), 139},
    };
    int i = 0;
    for (const auto &c : cases)
        EXPECT_EQ(c.first.size(), c.second) << "case " << i++;
}

TEST(IecKeywords, OrderAndUnions)
{
    const QStringList st = IecType::stKeywords();
    // The repeated "DO" is part of the expected list; only the combined list below must be free of
    // repeats.
    EXPECT_EQ(st.at(6), "DO");
    EXPECT_EQ(st.at(7), "DO");
    EXPECT_EQ(IecType::blockEndKeywords().count("END_VAR"), 1);
    QStringList all = IecType::iecKeywords();
    EXPECT_EQ(all.mid(0, 7), QStringList({"E", "TRUE", "FALSE", "EN", "ENO", "F_EDGE", "R_EDGE"}));
    EXPECT_EQ(all.mid(all.size() - 5), QStringList({"END_IF", "END_CASE", "END_FOR", "END_WHILE", "END_REPEAT"}));
    // removeDuplicates returns how many entries it took out, so 0 means that each keyword was
    // there once.
    EXPECT_EQ(all.removeDuplicates(), 0);
    QStringList types = IecType::typeKeywords();
    EXPECT_TRUE(types.contains("TOD"));
    EXPECT_TRUE(types.contains("TIME_OF_DAY"));
    EXPECT_EQ(types.removeDuplicates(), 0);
    // With this argument the list has two entries more than the 10 it has without one.
    EXPECT_EQ(IecType::pouKeywords("x+x").size(), 12);
}
