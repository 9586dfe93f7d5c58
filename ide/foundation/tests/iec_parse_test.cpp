/*
 * Checks how typed text becomes the little-endian image of an IEC type. A table feeds valueToBytes
 * with numbers, based literals, booleans, durations and dates, well formed or not, and compares
 * the bytes as hex. Malformed text still gives an image of the type's width, often zero, while a
 * type number without an image gives no bytes. Strings and overlong digit runs have tests of their
 * own.
 */
#include "foundation/IecType.h"

#include <gtest/gtest.h>

TEST(IecParse, ValueImages)
{
    struct Case
    {
        QString text;
        int type;
        // The expected bytes in memory order, as upper-case hex: 123 as an INT is 0x007B and so
        // "7B00".
        const char *image;
    };
    // Integers keep the low bytes that fit, so 300 (0x012C) as a SINT is 2C. An underscore is
    // skipped after a base prefix but ends a plain decimal: "16#1_0" is 16, "1_000" is 1. A comma
    // or inner minus is skipped, so "1,5" is 15. Durations need their units from large to small,
    // so "T#5s1m" is zero. The literal's prefix counts, not only the type: a D# text given as TIME
    // yields the date's seconds.
    const Case cases[] = {
        {"123", IecType::INT, "7B00"},
        {"-1", IecType::USINT, "FF"},
        {"300", IecType::SINT, "2C"},
        {"16#FF", IecType::BYTE, "FF"},
        {"16#ff", IecType::WORD, "FF00"},
        {"16#1_0", IecType::WORD, "1000"},
        {"2#1010", IecType::BYTE, "0A"},
        {"2#1111_0000", IecType::BYTE, "F0"},
        {"8#17", IecType::BYTE, "0F"},
        {"2#1" + QString(40, '0'), IecType::LWORD, "0000000000010000"},
        {"1_000", IecType::INT, "0100"},
        {"12.7", IecType::DINT, "0C000000"},
        {"-12", IecType::DINT, "F4FFFFFF"},
        {"+42", IecType::INT, "2A00"},
        {" 42", IecType::INT, "2A00"},
        {"1e3", IecType::INT, "0100"},
        {"12-3", IecType::INT, "7B00"},
        {"1,5", IecType::INT, "0F00"},
        {"", IecType::DINT, "00000000"},
        {"18446744073709551615", IecType::ULINT, "FFFFFFFFFFFFFFFF"},
        {"-9223372036854775808", IecType::LINT, "0000000000000080"},
        {"1.5", IecType::REAL, "0000C03F"},
        {"1.5e3", IecType::REAL, "0080BB44"},
        {"1e3", IecType::REAL, "0000803F"},
        {".5", IecType::REAL, "00000000"},
        {"2.5x", IecType::REAL, "00002040"},
        {"16#FF", IecType::REAL, "00007F43"},
        {"-.5", IecType::LREAL, "000000000000E0BF"},
        {"true", IecType::BOOL, "01"},
        {"True", IecType::BOOL, "01"},
        {"TRUE", IecType::BOOL, "01"},
        {"1", IecType::BOOL, "01"},
        {"t", IecType::BOOL, "00"},
        {"0", IecType::BOOL, "00"},
        {"yes", IecType::BOOL, "00"},
        {"FALSE", IecType::BOOL, "00"},
        {"TRUE ", IecType::BOOL, "00"},
        {"T#1h30m", IecType::TIME, "C0655200"},
        {"t#500ms", IecType::TIME, "F4010000"},
        {"T#2s500ms", IecType::TIME, "C4090000"},
        {"T#1.5ms", IecType::TIME, "01000000"},
        {"T#5s1m", IecType::TIME, "00000000"},
        {"T#", IecType::TIME, "00000000"},
        {"T#1.5s", IecType::TIME, "00000000"},
        {"TOD#12:30:15.5", IecType::TOD, "CCE1AE02"},
        {"D#2024-02-29", IecType::DATE, "00C9DF65"},
        {"D#2024-03-00", IecType::DATE, "00C9DF65"},
        {"D#2023-02-29", IecType::DATE, "00000000"},
        {"D#2024-13-01", IecType::DATE, "00000000"},
        {"d#2024-01-01", IecType::DATE, "00000000"},
        {"DT#2024-01-01-12:00:00.999", IecType::DT, "40A99265"},
        {"D#2024-02-29", IecType::TIME, "00C9DF65"},
        {"garbage", IecType::DT, "00000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IecType::valueToBytes(c.text, c.type).toHex().toUpper(), QByteArray(c.image))
            << c.text.toStdString() << " as " << c.type;
}

TEST(IecParse, Strings)
{
    QByteArray expected(127, '\0');
    expected[0] = 3;
    expected[1] = 'a';
    expected[2] = 'b';
    expected[3] = 'c';
    EXPECT_EQ(IecType::valueToBytes("abc", IecType::STRING), expected);

    // Text beyond 126 characters is cut, and the length byte tells the cut length, 126, not 200.
    const QByteArray longImage = IecType::valueToBytes(QString(200, 'x'), IecType::STRING);
    // Stops here on a wrong size, because the next lines index into the image.
    ASSERT_EQ(longImage.size(), 127);
    EXPECT_EQ(int(longImage[0]), 126);
    EXPECT_EQ(longImage.mid(1), QByteArray(126, 'x'));

    // Each character takes one byte here, and the euro sign, which has none in Latin-1, becomes a
    // zero byte that still counts towards the length of 3. The explicit size 4 keeps that zero
    // inside the expected array.
    const QByteArray wide = IecType::valueToBytes(QString::fromUtf8("a\u20acb"), IecType::STRING);
    EXPECT_EQ(wide.left(4),
        QByteArray("\x03"
                   "a\0b",
            4));
}

TEST(IecParse, BadTypes)
{
    EXPECT_TRUE(IecType::valueToBytes("1", 20).isEmpty());
    EXPECT_TRUE(IecType::valueToBytes("1", 21).isEmpty());
    EXPECT_TRUE(IecType::valueToBytes("1", -1).isEmpty());
}

// Dropping the leading 9 leaves 12345678901234567890, which still fits in 64 bits, so both calls
// must give the same image.
TEST(IecParse, TwentyDigitsAtMost)
{
    // 21 digits: only the last 20 count.
    EXPECT_EQ(IecType::valueToBytes("912345678901234567890", IecType::ULINT),
        IecType::valueToBytes("12345678901234567890", IecType::ULINT));
}
