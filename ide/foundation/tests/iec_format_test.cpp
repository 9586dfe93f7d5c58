/*
 * Checks how raw little-endian value images become IEC literal text. Small helpers build the image
 * bytes, formatValue turns them into text, and tables compare that text with the expected literal.
 * One test sends the text back through valueToBytes and expects the starting bytes again. The
 * number of decimals for REAL and LREAL is a setting shared by the tests, so a test that depends
 * on it sets it first.
 */
#include "foundation/IecType.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Shifting puts the lowest byte first whatever the host's byte order: 0xDEADBEEF becomes EF BE AD
// DE.
QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// Copies the float's bytes as the host holds them, so the image matches the little-endian layout
// of u32 only on a little-endian host.
QByteArray f32(float f)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &f, 4);
    return b;
}

QByteArray f64(double d)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return b;
}

struct Case
{
    int type;
    QByteArray image;
    const char *text;
};

} // namespace

TEST(IecFormat, Table)
{
    IecType::setFloatDecimals(3);
    // A TIME text starts at days and stops at its last unit that is not zero: 3600500 ms is 1 h
    // and 500 ms, so the zero minutes and seconds between stay, while 60000 ends at "1m". A TOD of
    // 86400000 ms, one full day, wraps to midnight, and a DATE drops the seconds within its day,
    // so 86399 is still 1970-01-01.
    const Case cases[] = {
        {IecType::TIME, u32(0), "T#0d"},
        {IecType::TIME, u32(1), "T#0d0h0m0s1ms"},
        {IecType::TIME, u32(1000), "T#0d0h0m1s"},
        {IecType::TIME, u32(60000), "T#0d0h1m"},
        {IecType::TIME, u32(3600000), "T#0d1h"},
        {IecType::TIME, u32(86400000), "T#1d"},
        {IecType::TIME, u32(3600500), "T#0d1h0m0s500ms"},
        {IecType::TIME, u32(90061001), "T#1d1h1m1s1ms"},
        // TIME is signed 32-bit milliseconds, as the program holds it.
        {IecType::TIME, u32(4294967295u), "T#-0d0h0m0s1ms"},
        {IecType::TIME, u32(0x7FFFFFFFu), "T#24d20h31m23s647ms"},
        {IecType::TOD, u32(0), "TOD#00:00:00"},
        {IecType::TOD, u32(45296789), "TOD#12:34:56.789"},
        {IecType::TOD, u32(3723004), "TOD#01:02:03.004"},
        {IecType::TOD, u32(86399999), "TOD#23:59:59.999"},
        {IecType::TOD, u32(86400000), "TOD#00:00:00"},
        {IecType::DATE, u32(0), "D#1970-01-01"},
        {IecType::DATE, u32(86399), "D#1970-01-01"},
        {IecType::DATE, u32(951782400), "D#2000-02-29"},
        {IecType::DATE, u32(1704067200), "D#2024-01-01"},
        {IecType::DATE, u32(4294967295u), "D#2106-02-07"},
        {IecType::DATE, u32(1735603200), "D#2024-12-31"},
        {IecType::DT, u32(0), "DT#1970-01-01-00:00:00"},
        {IecType::DT, u32(86399), "DT#1970-01-01-23:59:59"},
        {IecType::DT, u32(4294967295u), "DT#2106-02-07-06:28:15"},
        {IecType::SINT, QByteArray("\xFF", 1), "-1"},
        {IecType::USINT, QByteArray("\xFF", 1), "255"},
        {IecType::BYTE, QByteArray("\xFF", 1), "16#ff"},
        {IecType::INT, QByteArray("\x00\x80", 2), "-32768"},
        {IecType::DWORD, u32(0xDEADBEEF), "16#deadbeef"},
        {IecType::LWORD, QByteArray(8, '\0'), "16#0"},
        {IecType::LINT, QByteArray("\0\0\0\0\0\0\0\x80", 8), "-9223372036854775808"},
        {IecType::ULINT, QByteArray(8, '\xFF'), "18446744073709551615"},
        {IecType::BOOL, QByteArray("\x02", 1), "TRUE"},
        {IecType::BOOL, QByteArray(1, '\0'), "FALSE"},
        {IecType::REAL, f32(1.5f), "1.500"},
        {IecType::REAL, f32(-2.0f), "-2.000"},
        {IecType::REAL, f32(0.1f), "0.100"},
        // Every digit the value needs, padded to the decimals.
        {IecType::LREAL, f64(123456789012.5), "123456789012.500"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IecType::formatValue(c.image, c.type), QString(c.text)) << c.type << " " << c.text;
}

TEST(IecFormat, DecimalsSetting)
{
    // With no decimals the point goes too, giving "2" and not "2.".
    IecType::setFloatDecimals(0);
    EXPECT_EQ(IecType::formatValue(f32(2.0f), IecType::REAL), "2");
    IecType::setFloatDecimals(5);
    EXPECT_EQ(IecType::formatValue(f64(0.25), IecType::LREAL), "0.25000");
    // Puts back the three decimals, since the setting outlives this test.
    IecType::setFloatDecimals(3);
}

TEST(IecFormat, Strings)
{
    // A STRING image is one length byte followed by 126 bytes of text.
    QByteArray rec(127, '\0');
    rec[0] = 3;
    rec[1] = 'a';
    rec[2] = 'b';
    rec[3] = 'c';
    EXPECT_EQ(IecType::formatValue(rec, IecType::STRING), "abc");
    // Zero is an empty text; from 127 up the length exceeds the 126 bytes there are, and the
    // result is empty rather than cut.
    for (int len : {0, 127, 128, 200, 255}) {
        rec[0] = char(len);
        EXPECT_TRUE(IecType::formatValue(rec, IecType::STRING).isEmpty()) << len;
    }
    // The literal is split because "\x05ab" would read as one hex escape. The length says 5 but
    // only 2 bytes follow, so nothing is read.
    QByteArray shortRec("\x05"
                        "ab",
        3);
    EXPECT_TRUE(IecType::formatValue(shortRec, IecType::STRING).isEmpty());
    EXPECT_TRUE(IecType::formatValue(QByteArray(), IecType::STRING).isEmpty());
    // The length counts bytes, not characters: the two bytes C3 A4 decode as UTF-8 to one letter.
    // An image shorter than 127 bytes is accepted when its length fits.
    QByteArray utf = QByteArray(1, char(2)) + QByteArray("\xC3\xA4");
    EXPECT_EQ(IecType::formatValue(utf, IecType::STRING), QString::fromUtf8("\u00e4"));
}

TEST(IecFormat, BadTypesAndShortImages)
{
    // 20 is UNKNOWN, and 21 and -1 lie outside the type numbers; they give a null string, which is
    // stricter than an empty one.
    for (int t : {20, 21, -1})
        EXPECT_TRUE(IecType::formatValue(u32(1), t).isNull()) << t;
    EXPECT_TRUE(IecType::formatValue(QByteArray(2, '\0'), IecType::DINT).isEmpty());
    EXPECT_TRUE(IecType::formatValue(QByteArray(), IecType::BOOL).isEmpty());
}

TEST(IecFormat, FormatToBufferReportsFullLength)
{
    char area[126];
    // The format asks for 200 digits. The array takes 125 and the terminator, yet the result is
    // the length the whole text would have had, so a caller can tell that it was cut.
    const int n = formatToBuffer(area, "%0200d", 1);
    EXPECT_EQ(n, 200);
    EXPECT_EQ(std::strlen(area), 125u);
}

TEST(IecFormat, TextsReadBack)
{
    const std::pair<int, QByteArray> cases[] = {
        {IecType::TIME, u32(90061001)},
        {IecType::TIME, u32(0)},
        {IecType::TOD, u32(45296789)},
        {IecType::DATE, u32(951782400)},
        {IecType::DT, u32(4294967295u)},
        {IecType::SINT, QByteArray("\x80", 1)},
        {IecType::WORD, QByteArray("\x34\x12", 2)},
        {IecType::BOOL, QByteArray("\x01", 1)},
        {IecType::ULINT, QByteArray(8, '\xFF')},
    };
    // Bytes are compared, not texts, so sign and width must survive as well: 34 12 as a WORD is
    // 0x1234 and has to return in the same order.
    for (const auto &c : cases) {
        const QString text = IecType::formatValue(c.second, c.first);
        EXPECT_EQ(IecType::valueToBytes(text, c.first), c.second) << text.toStdString();
    }
}
