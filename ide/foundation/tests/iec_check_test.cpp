// What a user types online against the bytes the controller holds for it, and the
// text the IDE shows for those bytes: the literal forms of IEC 61131-3 (2nd ed.
// 2.2.1 numeric and 2.2.3 time literals, 2.2.2 character strings) and the limits of
// each type (2.3.1, table 10: the widths the controller stores).
#include "foundation/IecType.h"

#include <gtest/gtest.h>

namespace {

// Turns the spaced bytes of the tables into an array, first byte first: "C0 65 52 00" gives four
// bytes beginning with C0. fromHex skips characters that are no hex digits, so a slip in a table
// shortens the image instead of raising an error.
QByteArray hex(const char *bytes) { return QByteArray::fromHex(QByteArray(bytes).replace(' ', "")); }

// Builds the 127 bytes the controller holds for a STRING: one length byte, the characters, then
// zeros. "abc" gives 03 61 62 63 and 123 zeros. The length counts UTF-8 bytes, so the single euro
// sign has length 3.
QByteArray stringImage(const QByteArray &body)
{
    QByteArray out(127, '\0');
    out[0] = char(body.size());
    // Overwrites as many bytes as it puts in, which keeps the image at 127. That holds for a body
    // of up to 126 bytes; a longer one would make the array grow.
    out.replace(1, body.size(), body);
    return out;
}

// A row is either a conversion or a refusal, told apart by a null image. The shown text may differ
// from the typed one, because the IDE has its own form for a value: T#1h30m is 5400000 ms,
// 0x5265C0, held as C0 65 52 00 and shown as T#0d1h30m.
struct Row
{
    int type;
    const char *text;  // as typed
    const char *image; // the controller's bytes, first byte first; null: refused
    const char *shown; // what the IDE shows for them; for a refusal a part of the reason
};

// The decimals setting is 3.
const Row rows[] = {
    // TIME: signed milliseconds; only the first unit may exceed its range; the last may have a fraction.
    {IecType::TIME, "T#1h30m", "C0 65 52 00", "T#0d1h30m"},
    {IecType::TIME, "TIME#2m", "C0 D4 01 00", "T#0d0h2m"},
    {IecType::TIME, "t#500ms", "F4 01 00 00", "T#0d0h0m0s500ms"},
    {IecType::TIME, "time#1d_2h", "00 39 94 05", "T#1d2h"},
    {IecType::TIME, "T#25h", "80 4A 5D 05", "T#1d1h"},
    {IecType::TIME, "T#2.5s", "C4 09 00 00", "T#0d0h0m2s500ms"},
    {IecType::TIME, "T#0s", "00 00 00 00", "T#0d"},
    {IecType::TIME, "T#-5s", "78 EC FF FF", "T#-0d0h0m5s"},
    {IecType::TIME, "T#24d20h31m23s647ms", "FF FF FF 7F", "T#24d20h31m23s647ms"},
    {IecType::TIME, "T#-24d20h31m23s648ms", "00 00 00 80", "T#-24d20h31m23s648ms"},
    {IecType::TIME, "T#24d20h31m23s648ms", nullptr, "outside the range of TIME"},
    {IecType::TIME, "T#24d20h31m23s649ms", nullptr, "outside the range of TIME"},
    {IecType::TIME, "T#-24d20h31m23s649ms", nullptr, "outside the range of TIME"},
    {IecType::TIME, "T#49d17h2m47s297ms", nullptr, "outside the range of TIME"},
    {IecType::TIME, "T#50d", nullptr, "outside the range of TIME"},
    {IecType::TIME, "T#99999999999999999999d", nullptr, "outside the range of TIME"},
    {IecType::TIME, "T#1h90m", nullptr, "only the first unit"},
    {IecType::TIME, "T#1m60s", nullptr, "only the first unit"},
    {IecType::TIME, "T#1.5ms", nullptr, "whole milliseconds"},
    {IecType::TIME, "T#1.5h30m", nullptr, "no TIME literal"},
    {IecType::TIME, "T#0x", nullptr, "no TIME literal"},
    {IecType::TIME, "T#", nullptr, "no TIME literal"},
    {IecType::TIME, "T#5s1m", nullptr, "no TIME literal"},
    {IecType::TIME, "5s", nullptr, "no TIME literal"},
    {IecType::TIME, "TOD#12:00:00", nullptr, "no TIME literal"},
    // TIME_OF_DAY: milliseconds of one day.
    {IecType::TOD, "TOD#12:30:15.5", "CC E1 AE 02", "TOD#12:30:15.500"},
    {IecType::TOD, "TIME_OF_DAY#23:59:59.999", "FF 5B 26 05", "TOD#23:59:59.999"},
    {IecType::TOD, "tod#1:2:3", "F8 CE 38 00", "TOD#01:02:03"},
    {IecType::TOD, "TOD#00:00:00", "00 00 00 00", "TOD#00:00:00"},
    {IecType::TOD, "TOD#23:60:00", nullptr, "a time of day runs"},
    {IecType::TOD, "TOD#23:59:60", nullptr, "a time of day runs"},
    {IecType::TOD, "TOD#24:00:00", nullptr, "a time of day runs"},
    {IecType::TOD, "TOD#12:00:00.0005", nullptr, "whole milliseconds"},
    {IecType::TOD, "TOD#12:00", nullptr, "no TIME_OF_DAY literal"},
    // DATE: seconds since 1970-01-01, unsigned 32 bits.
    {IecType::DATE, "D#2024-01-01", "80 00 92 65", "D#2024-01-01"},
    {IecType::DATE, "DATE#2024-02-29", "00 C9 DF 65", "D#2024-02-29"},
    {IecType::DATE, "d#1970-01-01", "00 00 00 00", "D#1970-01-01"},
    {IecType::DATE, "D#2106-02-07", "00 A5 FF FF", "D#2106-02-07"},
    {IecType::DATE, "D#2106-02-08", nullptr, "outside the range of DATE"},
    {IecType::DATE, "D#2106-02-09", nullptr, "outside the range of DATE"},
    {IecType::DATE, "D#1969-12-31", nullptr, "outside the range of DATE"},
    {IecType::DATE, "D#2023-02-29", nullptr, "no day of the calendar"},
    {IecType::DATE, "D#2024-13-01", nullptr, "no day of the calendar"},
    {IecType::DATE, "D#2024-03-00", nullptr, "no day of the calendar"},
    {IecType::DATE, "D#2024/01/01", nullptr, "no DATE literal"},
    // DATE_AND_TIME: whole seconds since 1970-01-01.
    {IecType::DT, "DATE_AND_TIME#2024-01-01-12:00:00", "40 A9 92 65", "DT#2024-01-01-12:00:00"},
    {IecType::DT, "DT#2106-02-07-06:28:15", "FF FF FF FF", "DT#2106-02-07-06:28:15"},
    {IecType::DT, "DT#2106-02-07-06:28:16", nullptr, "outside the range of DATE_AND_TIME"},
    {IecType::DT, "DT#2106-02-07-06:28:17", nullptr, "outside the range of DATE_AND_TIME"},
    {IecType::DT, "DT#2024-01-01-12:00:00.5", nullptr, "whole seconds"},
    {IecType::DT, "DT#2024-01-01-24:00:00", nullptr, "a time of day runs"},
    {IecType::DT, "DT#2024-01-01", nullptr, "no DATE_AND_TIME literal"},
    // REAL: IEEE 754 single; an underflow to 0 is refused as the overflow is.
    {IecType::REAL, "1.5", "00 00 C0 3F", "1.500"},
    {IecType::REAL, "REAL#2.5", "00 00 20 40", "2.500"},
    {IecType::REAL, "0.1", "CD CC CC 3D", "0.100"},
    {IecType::REAL, "1.23456", "10 06 9E 3F", "1.23456"},
    {IecType::REAL, "1.0E-7", "95 BF D6 33", "1.0E-7"},
    {IecType::REAL, "1e-7", "95 BF D6 33", "1.0E-7"},
    {IecType::REAL, "-0.0", "00 00 00 80", "-0.000"},
    {IecType::REAL, "3.4028235E38", "FF FF 7F 7F", "3.4028235E38"},
    {IecType::REAL, "1.0E-45", "01 00 00 00", "1.0E-45"},
    {IecType::REAL, "3.5E38", nullptr, "too large for REAL"},
    {IecType::REAL, "1e-50", nullptr, "too small for REAL"},
    {IecType::REAL, "1.5x", nullptr, "no REAL literal"},
    // LREAL: IEEE 754 double, shown with every digit it needs.
    {IecType::LREAL, "123456789012.5", "00 80 14 1A 99 BE 3C 42", "123456789012.500"},
    {IecType::LREAL, "9876543210.987654", "B7 E6 57 B7 80 65 02 42", "9876543210.987654"},
    {IecType::LREAL, "1.7976931348623157E308", "FF FF FF FF FF FF EF 7F", "1.7976931348623157E308"},
    {IecType::LREAL, "4.9E-324", "01 00 00 00 00 00 00 00", "5.0E-324"},
    {IecType::LREAL, "1e309", nullptr, "too large for LREAL"},
    {IecType::LREAL, "1e-400", nullptr, "too small for LREAL"},
    // Integers and bit strings: the type's range, nothing wraps.
    {IecType::SINT, "-128", "80", "-128"},
    {IecType::SINT, "128", nullptr, "outside the range of SINT, -128 to 127"},
    {IecType::SINT, "-129", nullptr, "outside the range of SINT"},
    {IecType::INT, "32767", "FF 7F", "32767"},
    {IecType::INT, "-32768", "00 80", "-32768"},
    {IecType::INT, "INT#-5", "FB FF", "-5"},
    {IecType::INT, "1_000", "E8 03", "1000"},
    {IecType::INT, "16#7FFF", "FF 7F", "32767"},
    {IecType::INT, "32768", nullptr, "outside the range of INT, -32768 to 32767"},
    {IecType::INT, "-32769", nullptr, "outside the range of INT"},
    {IecType::INT, "1__0", nullptr, "no INT literal"},
    {IecType::INT, "12.7", nullptr, "no INT literal"},
    {IecType::DINT, "-2147483648", "00 00 00 80", "-2147483648"},
    {IecType::DINT, "2147483648", nullptr, "outside the range of DINT"},
    {IecType::LINT, "-9223372036854775808", "00 00 00 00 00 00 00 80", "-9223372036854775808"},
    {IecType::LINT, "9223372036854775808", nullptr, "outside the range of LINT"},
    {IecType::USINT, "255", "FF", "255"},
    {IecType::USINT, "256", nullptr, "outside the range of USINT, 0 to 255"},
    {IecType::USINT, "-1", nullptr, "outside the range of USINT"},
    {IecType::UINT, "65535", "FF FF", "65535"},
    {IecType::UINT, "65536", nullptr, "outside the range of UINT"},
    {IecType::UDINT, "4294967295", "FF FF FF FF", "4294967295"},
    {IecType::UDINT, "4294967296", nullptr, "outside the range of UDINT"},
    {IecType::ULINT, "18446744073709551615", "FF FF FF FF FF FF FF FF", "18446744073709551615"},
    {IecType::ULINT, "18446744073709551616", nullptr, "outside the range of ULINT"},
    {IecType::BYTE, "16#FF", "FF", "16#ff"},
    {IecType::BYTE, "2#1010", "0A", "16#a"},
    {IecType::BYTE, "8#17", "0F", "16#f"},
    {IecType::BYTE, "16#100", nullptr, "outside the range of BYTE, 16#0 to 16#ff"},
    {IecType::BYTE, "8#18", nullptr, "no BYTE literal"},
    {IecType::WORD, "16#FFFF", "FF FF", "16#ffff"},
    {IecType::WORD, "65536", nullptr, "outside the range of WORD"},
    {IecType::DWORD, "16#DEADBEEF", "EF BE AD DE", "16#deadbeef"},
    {IecType::LWORD, "16#1_0000_0000", "00 00 00 00 01 00 00 00", "16#100000000"},
    // BOOL
    {IecType::BOOL, "TRUE", "01", "TRUE"},
    {IecType::BOOL, "false", "00", "FALSE"},
    {IecType::BOOL, "1", "01", "TRUE"},
    {IecType::BOOL, "BOOL#TRUE", "01", "TRUE"},
    {IecType::BOOL, "yes", nullptr, "no BOOL value"},
};

} // namespace

// Takes a row through three steps: typed text to bytes, the row's bytes to shown text, and shown
// text back to bytes. The second step starts from the bytes in the table, not from those just
// converted, so a wrong conversion and a wrong display are reported separately. Refused rows end
// after the first step.
TEST(IecCheck, TypedTextsAgainstTheControllersBytes)
{
    // The shown column of the reals is written for this setting: 1.5 appears as 1.500, while
    // 1.23456 keeps its five digits. The setting belongs to no object and outlives a test, so it
    // is set here instead of relying on what ran before.
    IecType::setFloatDecimals(3);
    for (const Row &r : rows) {
        const QString text = QString::fromUtf8(r.text);
        // A refusal must leave the caller's image alone. Starting from a recognisable value shows
        // the difference between an image that was cleared and one that was not touched.
        QByteArray image("untouched");
        // An empty result means the text was accepted; otherwise it is the reason for the user.
        // The 126 is the declared length for strings, and no row of this table is a STRING.
        const QString reason = IecType::checkValue(text, r.type, 126, &image);
        if (!r.image) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(r.shown))) << r.text << ": " << reason.toStdString();
            // The reason must also quote what was typed, without outer spaces, so that the user
            // can see which entry was refused.
            EXPECT_TRUE(reason.contains(text.trimmed())) << r.text << ": " << reason.toStdString();
            EXPECT_EQ(image, QByteArray("untouched")) << r.text;
            continue;
        }
        EXPECT_TRUE(reason.isEmpty()) << r.text << ": " << reason.toStdString();
        // Both sides go through the same hex form, so spacing and letter case in the table do not
        // matter and a mismatch prints as readable bytes.
        EXPECT_EQ(image.toHex(' ').toUpper(), hex(r.image).toHex(' ').toUpper()) << r.text;
        // What is shown reads back as the bytes held.
        const QString shown = IecType::formatValue(hex(r.image), r.type);
        // Different typed forms of a value end in one shown form: 1.0E-7 and 1e-7 both show as
        // 1.0E-7, and the byte 2#1010 shows as 16#a.
        EXPECT_EQ(shown, QString::fromUtf8(r.shown)) << r.text;
        QByteArray again;
        EXPECT_TRUE(IecType::checkValue(shown, r.type, 126, &again).isEmpty()) << shown.toStdString();
        // The way back is exact to the bit. "-0.000" must give 00 00 00 80 with its sign,
        // "5.0E-324" the smallest LREAL again, and "T#-24d20h31m23s648ms" the lowest TIME,
        // although the same duration without the minus is out of range.
        EXPECT_EQ(again, hex(r.image)) << shown.toStdString();
    }
}

// The declared length limits UTF-8 bytes, not characters: three umlauts take 6 bytes and do not
// fit a STRING[5]. Text may come bare or in single quotes. In the quoted form $ starts an escape:
// $N is a line feed, $t a tab, $41 the character with that hex code, $$ a dollar and $' a quote.
TEST(IecCheck, StringsAreUtf8WithinTheirDeclaredBytes)
{
    struct StringRow
    {
        const char *text; // UTF-8
        int bytes;        // the declared length
        // Because empty stands for a refusal, an accepted empty string cannot be a row here.
        QByteArray held;  // the characters the controller holds; empty: refused
        const char *shown;
    };
    const StringRow strings[] = {
        {"abc", 126, "abc", "abc"},
        {"M\xC3\xA4\xC3\x9F\xC3\xBC", 126, "M\xC3\xA4\xC3\x9F\xC3\xBC", "M\xC3\xA4\xC3\x9F\xC3\xBC"},
        {"\xE2\x82\xAC", 126, "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"'it$'s'", 126, "it's", "it's"},
        {"'a$Nb$t'", 126, "a\nb\t", "a\nb\t"},
        {"'$41$$'", 126, "A$", "A$"},
        {"abcde", 5, "abcde", "abcde"},
        {"abcdef", 5, QByteArray(), "a STRING[5] holds at most 5"},
        // Three characters, six bytes: the controller holds bytes.
        {"\xC3\xA4\xC3\xB6\xC3\xBC", 5, QByteArray(), "takes 6 bytes in UTF-8"},
        {"'$G'", 126, QByteArray(), "after $ comes"},
        {"'a'b'", 126, QByteArray(), "written $'"},
    };
    for (const StringRow &s : strings) {
        QByteArray image;
        const QString reason = IecType::checkValue(QString::fromUtf8(s.text), IecType::STRING, s.bytes, &image);
        if (s.held.isEmpty()) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(s.shown))) << s.text << ": " << reason.toStdString();
            // The image starts empty in this loop, so it must still be empty after a refusal.
            EXPECT_TRUE(image.isEmpty()) << s.text;
            continue;
        }
        EXPECT_TRUE(reason.isEmpty()) << s.text << ": " << reason.toStdString();
        // The image has 127 bytes whatever length was declared: "abcde" in a STRING[5] is followed
        // by zeros up to the same end as in a plain STRING.
        EXPECT_EQ(image, stringImage(s.held)) << s.text;
        // Strings are shown as their bare characters, without quotes or escapes, so a line feed
        // comes out as a line feed. The shown text is therefore not the quoted literal that was
        // typed, and this test does not read it back.
        EXPECT_EQ(IecType::formatValue(image, IecType::STRING), QString::fromUtf8(s.shown)) << s.text;
    }
    QByteArray image;
    // The two sides of the upper limit: 126 characters of one byte fill the image to its last
    // byte, and one more is refused. The message then speaks of a STRING without a length, unlike
    // the STRING[5] above.
    EXPECT_TRUE(IecType::checkValue(QString(126, QLatin1Char('x')), IecType::STRING, 126, &image).isEmpty());
    EXPECT_EQ(image, stringImage(QByteArray(126, 'x')));
    EXPECT_TRUE(IecType::checkValue(QString(127, QLatin1Char('x')), IecType::STRING, 126, &image)
                    .contains(QStringLiteral("takes 127 bytes in UTF-8; a STRING holds at most 126")));
}

// Reads the usable length from a declared type name, in either letter case and with either kind of
// bracket. A STRING without a length gets 126, and -1 means the type is no STRING.
TEST(IecCheck, DeclaredStringLengths)
{
    EXPECT_EQ(IecType::declaredStringBytes(QStringLiteral("STRING")), 126);
    EXPECT_EQ(IecType::declaredStringBytes(QStringLiteral("STRING[10]")), 10);
    EXPECT_EQ(IecType::declaredStringBytes(QStringLiteral("string(10)")), 10);
    // A declared length above what the image can hold is cut to 126.
    EXPECT_EQ(IecType::declaredStringBytes(QStringLiteral("STRING[200]")), 126);
    EXPECT_EQ(IecType::declaredStringBytes(QStringLiteral("INT")), -1);
    // The name must not match merely because it contains STRING.
    EXPECT_EQ(IecType::declaredStringBytes(QStringLiteral("WSTRING")), -1);
}

// The decimals setting is the least number of digits after the point, not the most: with 0
// decimals 2.0 shows as 2, but 1.5 stays 1.5. Zeros are added up to the setting and no digit the
// value needs is dropped, which is why the shown text can be read back to the same bytes.
TEST(IecCheck, RealsShowEveryDigitTheyHoldAndPadToTheDecimals)
{
    struct Shown
    {
        int decimals;
        double value;
        // Chooses REAL with 4 bytes or LREAL with 8. It also decides how many digits are needed:
        // 1e-7 as a single is not exactly 1e-7, yet shows as 0.000000100, since those digits
        // already identify the single.
        bool single;
        const char *text;
    };
    // The setting also affects when the exponent form is used: 1e-7 is written out with 9
    // decimals, though the first table shows it as 1.0E-7 with 3. With 3 decimals 0.0005 is still
    // written out and 0.0004 becomes 4.0E-4; among large values 1e15 is written out and 1e20 is
    // not.
    const Shown cases[] = {
        {9, 123456789012.5, false, "123456789012.500000000"},
        {9, 9876543210.987654, false, "9876543210.987654000"},
        {0, 2.0, true, "2"},
        {0, 1.5, true, "1.5"},
        {9, 1e-7, true, "0.000000100"},
        {3, 0.0004, false, "4.0E-4"},
        {3, 0.0005, false, "0.0005"},
        {3, 1e20, false, "1.0E20"},
        {3, -1.5e-10, false, "-1.5E-10"},
        {3, 1e15, false, "1000000000000000.000"},
    };
    for (const Shown &c : cases) {
        IecType::setFloatDecimals(c.decimals);
        QByteArray image;
        if (c.single) {
            // Narrowing comes first because the image needs the four bytes of a float, which are
            // not simply half of the double's eight. They are copied in memory order, which on a
            // little-endian machine is the low-byte-first order of the images above.
            const float f = float(c.value);
            image = QByteArray(reinterpret_cast<const char *>(&f), 4);
        } else {
            image = QByteArray(reinterpret_cast<const char *>(&c.value), 8);
        }
        const int type = c.single ? IecType::REAL : IecType::LREAL;
        const QString shown = IecType::formatValue(image, type);
        EXPECT_EQ(shown, QString::fromLatin1(c.text)) << c.value;
        QByteArray again;
        EXPECT_TRUE(IecType::checkValue(shown, type, 126, &again).isEmpty()) << c.text;
        // Compared with the image built from the number itself, so a digit lost in the display
        // would show up here even if the text looked plausible.
        EXPECT_EQ(again, image) << c.text;
    }
    // The loop leaves the decimals at its last row's value; this sets the 3 that the first table
    // is written for, whatever rows are added later.
    IecType::setFloatDecimals(3);
}
