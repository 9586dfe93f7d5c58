/*
 * Parses direct addresses such as %MD1.15 into area, width and two numbers, and checks that
 * refused text changes nothing in an existing record. It also covers setBit, which numbers bits
 * across a byte array.
 */
#include "foundation/IecAddress.h"

#include <gtest/gtest.h>

TEST(IecAddress, Accepted)
{
    struct Case
    {
        const char *text;
        // Areas are I = 1, Q = 2, M = 3. The width is in bytes, with 0 for a single bit (X), so
        // "%qw255.65535" gives 2, 2, 255, 65535, the largest numbers accepted.
        int area, width, n, m;
    };
    const Case cases[] = {
        {"%IX0.0", 1, 0, 0, 0},
        {"%qw255.65535", 2, 2, 255, 65535},
        {"%MD1.15", 3, 4, 1, 15},
        {"%IB10.3", 1, 1, 10, 3},
        {"%ml7.100", 3, 8, 7, 100},
    };
    for (const Case &c : cases) {
        const IecAddress a(QString::fromLatin1(c.text));
        EXPECT_TRUE(a.isValid()) << c.text;
        EXPECT_EQ(a.area, c.area) << c.text;
        EXPECT_EQ(a.width, c.width) << c.text;
        EXPECT_EQ(a.n, c.n) << c.text;
        EXPECT_EQ(a.m, c.m) << c.text;
    }
}

TEST(IecAddress, RefusedLeavesRecordUnchanged)
{
    const char *bad[] = {"%MD256.0", "%IX0.65536", "%IX99999999999.0", "%IX01.0", "%IX0.00", "%IY0.0", "%AX0.0", "%IX0",
        "IX0.0", "%IX0.0 ", " %IX0.0", "%IX0x3", "", "%IX.1", "%IX1.", "%IX-1.0", "%IX0.0.0"};
    for (const char *text : bad) {
        const IecAddress fresh {QString::fromLatin1(text)};
        EXPECT_FALSE(fresh.isValid()) << text;
        EXPECT_EQ(fresh.area, 0);
        // Zero is the width of a bit address, so an unset width needs -1.
        EXPECT_EQ(fresh.width, -1);

        IecAddress kept(QStringLiteral("%QB3.4"));
        parseIecAddress(kept, QString::fromLatin1(text));
        EXPECT_EQ(kept.area, 2) << text;
        EXPECT_EQ(kept.width, 1);
        EXPECT_EQ(kept.n, 3);
        EXPECT_EQ(kept.m, 4);
    }
    EXPECT_FALSE(IecAddress(QString::fromUtf8("%\u0131X0.0")).isValid()); // dotless i upper-cases to I
}

TEST(IecAddress, DefaultIsInvalid)
{
    const IecAddress a;
    EXPECT_FALSE(a.isValid());
    EXPECT_EQ(a.n, 0);
    EXPECT_EQ(a.m, 0);
}

TEST(SetBit, SetsAndClearsOneBit)
{
    unsigned char bytes[2] = {0xFF, 0x00};
    // Bit 10 is bit 2 of byte 1, hence 0x04; bit 7 is the top bit of byte 0.
    setBit(true, 10, bytes);
    EXPECT_EQ(bytes[1], 0x04);
    setBit(false, 7, bytes);
    EXPECT_EQ(bytes[0], 0x7F);
    setBit(true, 10, bytes);
    EXPECT_EQ(bytes[1], 0x04);
    setBit(false, 10, bytes);
    EXPECT_EQ(bytes[1], 0x00);
}
