// The LCD drawing toolkit and the value text formats of custom pages.
#include "lcdtestsupport.h"

extern "C" {
#include "hmiformat.h"
}

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace lcdtest;

namespace {

// Each test starts on a blank screen, so dark pixel counts taken over a region include only what
// that test drew.
class Lcd : public ::testing::Test
{
protected:
    void SetUp() override { Screen::clear(); }
    LcdContext ctx = Screen::context();
};

// A horizontal line from x 0 to x 10 covers 11 pixels, and the repeated first point makes 12
// plots. The same rule gives 2 plots for a line of a single point. A sloped line must still end
// exactly on its given end point.
TEST_F(Lcd, LinesPlotTheirFirstPointTwice)
{
    Screen::record = true;
    LcdDrawLine(&ctx, 0, 0, 10, 0);
    ASSERT_EQ(Screen::plotted.size(), 12u);
    EXPECT_EQ(Screen::plotted[0], Screen::plotted[1]);
    EXPECT_EQ(Screen::plotted.back(), std::make_pair(10, 0));
    Screen::plotted.clear();
    LcdDrawLine(&ctx, 5, 5, 5, 5);
    EXPECT_EQ(Screen::plotted.size(), 2u);
    Screen::plotted.clear();
    LcdDrawLine(&ctx, 0, 0, 3, 7);
    EXPECT_EQ(Screen::plotted.back(), std::make_pair(3, 7));
}

// The counts follow from the geometry: a 5 by 5 outline has 25 - 9 = 16 dark pixels, and filling
// adds the inner 9. A rectangle 2 wide is all border, so its 10 pixels are dark with or without a
// fill.
TEST_F(Lcd, RectanglesAndFills)
{
    LcdDrawRect(&ctx, 0, 0, 2, 5, 1, 1); // too narrow for a fill
    EXPECT_EQ(Screen::darkIn(0, 0, 2, 5), 10);
    LcdDrawRect(&ctx, 10, 0, 5, 5, 1, 0);
    EXPECT_EQ(Screen::darkIn(10, 0, 5, 5), 16);
    LcdDrawRect(&ctx, 20, 0, 5, 5, 1, 1);
    EXPECT_EQ(Screen::darkIn(20, 0, 5, 5), 25);
    LcdFillRect(&ctx, 20, 0, 5, 5, 2); // only colour 1 is dark
    EXPECT_EQ(Screen::darkIn(20, 0, 5, 5), 0);
    // Colour -1 paints nothing: the 10 pixels drawn by the first rectangle stay dark.
    LcdFillRect(&ctx, 0, 0, 2, 5, -1);
    EXPECT_EQ(Screen::darkIn(0, 0, 2, 5), 10);
    // A width of zero draws nothing at all, not even one edge.
    LcdDrawRect(&ctx, 40, 0, 0, 5, 1, 1);
    EXPECT_EQ(Screen::darkIn(40, 0, 1, 5), 0);
}

TEST_F(Lcd, GlyphOffsetClipsFromTheLeft)
{
    // Each byte is one column with bit 0 at the top, so column n has its single dark pixel in row
    // n.
    const uint8_t bits[6] = { 1, 2, 4, 8, 16, 32 }; // a diagonal, one row per column
    LcdImage image { 6, 8, bits };
    // An offset of -3 moves columns 0 to 2 left of the clip. Columns 3, 4 and 5 land on x 10, 11
    // and 12, which leaves 3 dark pixels.
    LcdDrawGlyph(&ctx, LcdRect { 10, 0, 20, 8 }, LcdOffset { -3, 0 }, &image, 0);
    EXPECT_TRUE(Screen::dark(10, 3)); // column 3 at the clip's left edge
    EXPECT_TRUE(Screen::dark(12, 5));
    EXPECT_EQ(Screen::darkIn(0, 0, 128, 8), 3);
    // Inverting darkens the background of the 6 by 8 cell and leaves the 6 diagonal pixels light.
    LcdDrawGlyph(&ctx, LcdRect { 40, 0, 20, 8 }, LcdOffset { 0, 0 }, &image, 1); // inverted and opaque
    EXPECT_EQ(Screen::darkIn(40, 0, 6, 8), 48 - 6);
}

// The result is the number of lines drawn. Letters are 6 pixels wide, so 21 of them take 126 of
// the 128 columns; the 25 letters therefore wrap after the 21st and columns 126 and 127 stay
// light. The rectangle is passed by pointer, so it is set afresh before each call.
TEST_F(Lcd, TextLinesAndWrapping)
{
    LcdRect r { 0, 0, 128, 64 };
    EXPECT_EQ(LcdDrawText(&ctx, "AB\nC", &r), 2);
    r = LcdRect { 0, 0, 128, 64 };
    EXPECT_EQ(LcdDrawText(&ctx, "ABCDEFGHIJKLMNOPQRSTUVWXY", &r), 2);
    EXPECT_GT(Screen::darkIn(0, 12, 6, 12), 0); // the 22nd letter starts the second line
    EXPECT_EQ(Screen::darkIn(126, 0, 2, 12), 0);
    Screen::clear();
    r = LcdRect { 0, 0, 128, 64 };
    // The literal is split before the A because A is also a hexadecimal digit and would otherwise
    // become part of the escape. The letter must land at x 0, which shows that the skipped
    // characters take up no width.
    EXPECT_EQ(LcdDrawText(&ctx, "\xC3\xA9\xE4\xB8\xAD" "A", &r), 1); // no room for either wide character
    EXPECT_GT(Screen::darkIn(0, 0, 6, 12), 0);
    EXPECT_EQ(Screen::darkIn(6, 0, 122, 12), 0);
    r = LcdRect { 0, 0, 128, 64 };
    EXPECT_EQ(LcdDrawText(&ctx, nullptr, &r), 0);
}

// The index of 'A' is its code less 32, that is 65 - 32 = 33. By that rule printable ASCII ends at
// 94, so the characters outside it get indexes from 95 up.
TEST_F(Lcd, WideGlyphsOfTheLargeFont)
{
    EXPECT_EQ(GlyphIndex(0x4E2D), 99);
    EXPECT_EQ(GlyphIndex(0x4E07), 97);
    EXPECT_EQ(GlyphIndex(0x5C81), 103);
    EXPECT_EQ(GlyphIndex('A'), 33);
    EXPECT_EQ(GlyphIndex(0x00E9), 95);
    int32_t advance = 0;
    const char *text = "\xE4\xB8\xAD";
    // The returned pointer must pass all three UTF-8 bytes of the character, while the advance is
    // 16 pixels, twice the 8 of a narrow glyph.
    const char *next = LcdDrawChar(&ctx, &Font8x16, text, LcdRect { 0, 0, 128, 64 }, LcdOffset { 0, 0 }, 0, &advance);
    EXPECT_EQ(advance, 16);
    EXPECT_EQ(next, text + 3);
    EXPECT_GT(Screen::darkIn(8, 0, 8, 16), 0); // its right half is drawn too
}

TEST_F(Lcd, Utf8AndIntegers)
{
    // The start value 99 makes it visible that the decoder really writes 0 for a malformed
    // sequence.
    uint32_t cp = 99;
    const char bytes[] = "\xC3\x41";
    // 0xC3 announces a second byte, but 0x41 is no continuation byte. Only the bad lead byte is
    // consumed, so the next call still finds the A.
    const char *p = Utf8Decode(bytes, &cp);
    EXPECT_EQ(cp, 0u);
    EXPECT_EQ(p, bytes + 1);
    p = Utf8Decode(p, &cp);
    EXPECT_EQ(cp, static_cast<uint32_t>('A'));
    EXPECT_EQ(FontDecodeChar(nullptr, &cp), nullptr);
    // INT_MIN needs 11 characters and the terminator, which fills these 12 bytes exactly. Its
    // magnitude does not fit an int, so it cannot be converted by simply negating it.
    char out[12];
    IntToText(INT_MIN, out);
    EXPECT_STREQ(out, "-2147483648");
    IntToText(0, out);
    EXPECT_STREQ(out, "0");
}

// With nothing to scroll, drawing must leave the position at 0 and the thumb in the 3 by 3 block
// just inside the top border. Further down, at rows 30 to 32, the track stays light.
TEST_F(Lcd, ScrollBarWithoutRangeHasItsThumbOnTop)
{
    ScrollBar bar { 100, 0, 5, 40, 0, 0, 7 };
    ScrollBarDraw(&ctx, &bar);
    EXPECT_EQ(bar.position, 0u);
    EXPECT_EQ(Screen::darkIn(101, 1, 3, 3), 9);
    EXPECT_EQ(Screen::darkIn(101, 30, 3, 3), 0);
    // A bar as tall as it is wide leaves no track for a thumb, and nothing is drawn, not even the
    // border.
    ScrollBar square { 0, 0, 5, 5, 1, 0, 0 };
    Screen::clear();
    ScrollBarDraw(&ctx, &square);
    EXPECT_EQ(Screen::darkIn(0, 0, 5, 5), 0);
}

// Five of the seven rows fit, so the scroll bar's maximum is 7 - 5 = 2. Selecting item 6 makes
// items 2 to 6 visible, with the selection's dark bar from y 45 to y 58. The list points into the
// item array, so the array must outlive it.
TEST_F(Lcd, MenuListScrollsToKeepTheSelectionFlushWithTheBottom)
{
    MenuItem items[7] = {};
    const char *const texts[7] = { "0", "1", "2", "3", "4", "5", "6" };
    for (int i = 0; i < 7; ++i)
        items[i].text = texts[i];
    MenuList list;
    MenuListInit(&list, LcdRect { 0, 0, 128, 64 }, items, 7);
    EXPECT_EQ(list.list.rows, 5);
    EXPECT_EQ(list.bar.maximum, 2u);
    MenuListSelect(&list.list, 6);
    EXPECT_EQ(list.list.selected, &items[6]);
    MenuListDraw(&ctx, &list.list);
    EXPECT_EQ(list.list.firstVisibleIndex, 2);
    EXPECT_EQ(list.list.lastVisibleIndex, 6);
    // the selected last row ends on the inner rectangle's bottom edge (y 58)
    EXPECT_EQ(Screen::darkIn(2, 2, 1, 43), 0); // rows 2 to 5 are light at the left margin
    EXPECT_TRUE(Screen::dark(2, 58));
    EXPECT_TRUE(Screen::dark(2, 45));
    EXPECT_FALSE(Screen::dark(2, 44));
    // An index past the last item clears the selection to -1 instead of stopping at item 6.
    MenuListSelect(&list.list, 9);
    EXPECT_EQ(list.list.selectedIndex, -1);
}

struct IntCase
{
    const char *format;
    int64_t value;
    const char *text; // nullptr: fails
    // The expected g_hexEditFlag afterwards: 1 for lower case hexadecimal, 2 for upper case, 0 for
    // decimal formats and for the failing ones here.
    uint8_t hex;
};

class IntegerFormat : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(IntegerFormat, Text)
{
    const IntCase &c = GetParam();
    char out[24];
    // The flag is global, so a value left by an earlier case must not be mistaken for this one's
    // result.
    g_hexEditFlag = 0;
    int n = FormatInteger(out, sizeof(out), c.format, c.value);
    if (c.text == nullptr) {
        EXPECT_EQ(n, 0) << c.format;
    } else {
        EXPECT_STREQ(out, c.text) << c.format;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
    EXPECT_EQ(g_hexEditFlag, c.hex);
}

// A precision places a decimal point in the integer instead of setting a minimum digit count as
// printf does: 1234 with 2 gives 12.34, and 5 with 3 gives 0.005. Every conversion in a format
// prints the same value, so two of them turn 7 into 77. Text after the conversion makes the call
// fail, even one blank. A width without a leading zero adds no padding.
INSTANTIATE_TEST_SUITE_P(Formats, IntegerFormat,
                         ::testing::Values(IntCase { "%+04d", -5, "-005", 0 }, IntCase { "%+04d", 5, "+005", 0 },
                                           IntCase { "%X", 255, "FF", 2 }, IntCase { "%x", 255, "ff", 1 },
                                           IntCase { "%d%d", 7, "77", 0 }, IntCase { "%.2d", 1234, "12.34", 0 },
                                           IntCase { "%.2d", 34, "0.34", 0 }, IntCase { "%.3d", 5, "0.005", 0 },
                                           IntCase { "%d V", 7, nullptr, 0 }, IntCase { "%d ", 7, nullptr, 0 },
                                           IntCase { "%q", 7, nullptr, 0 }, IntCase { "%5d", 7, "7", 0 },
                                           IntCase { "%u", -1, "18446744073709551615", 0 }));

// Four digits need five bytes with the terminator, so 1234 fails in four bytes while 123 just
// fits. The buffer is filled with x first to show that a failed call still writes a terminator
// into the last byte.
TEST(ValueFormat, TextThatDoesNotFitFails)
{
    char out[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_EQ(FormatInteger(out, sizeof(out), "%d", 1234), 0);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(FormatInteger(out, sizeof(out), "%d", 123), 3);
    EXPECT_STREQ(out, "123");
    uint8_t v[25] = { 0x10, 0x27 }; // 10000 ms
    EXPECT_EQ(FormatValueText(out, sizeof(out), "%t", 10, v), 0);
}

TEST(ValueFormat, TimeDateAndTimeOfDay)
{
    char out[24];
    uint8_t v[25] = {};
    uint32_t ms = 90061000u;
    // 90061000 ms is 1 day, 1 hour, 1 minute and 1 second. Each unit shows the whole duration, not
    // the remainder: 25 hours rather than 1, and 90061 seconds, which simply outgrow the width of
    // 3.
    std::memcpy(v, &ms, 4);
    EXPECT_GT(FormatValueText(out, sizeof(out), "%h", 10, v), 0);
    EXPECT_STREQ(out, "25");
    FormatValueText(out, sizeof(out), "%D", 10, v);
    EXPECT_STREQ(out, "1");
    FormatValueText(out, sizeof(out), "%03s", 10, v);
    EXPECT_STREQ(out, "90061");
    EXPECT_EQ(FormatValueText(out, sizeof(out), "%q", 10, v), 0);
    // A time of day of exactly 24 hours is out of range and fails. The next value, 3723000 ms, is
    // 3600 + 120 + 3 seconds and gives 01:02:03.
    uint32_t tod = 86400000u;
    std::memcpy(v, &tod, 4);
    EXPECT_LT(FormatValueText(out, sizeof(out), "", 18, v), 1);
    tod = 3723000u;
    std::memcpy(v, &tod, 4);
    FormatValueText(out, sizeof(out), "", 18, v);
    EXPECT_STREQ(out, "01:02:03");
    uint32_t leapDay = 951782400u; // 2000-02-29 00:00
    std::memcpy(v, &leapDay, 4);
    FormatValueText(out, sizeof(out), "", 17, v);
    EXPECT_STREQ(out, "2000-02-29");
    // Type 19 holds seconds carrying both date and time: a format picks out the time, while an
    // empty format gives the date.
    FormatValueText(out, sizeof(out), "%h:m:s", 19, v);
    EXPECT_STREQ(out, "00:00:00");
    FormatValueText(out, sizeof(out), "", 19, v);
    EXPECT_STREQ(out, "2000-02-29");
    EXPECT_LT(FormatValueText(out, sizeof(out), "%d", 60, v), 1);
}

TEST(ValueFormat, RealAndStringFormatsAreParsedNotPassedOn)
{
    char out[24];
    uint8_t v[128] = {};
    float f = 12.5f;
    std::memcpy(v, &f, 4);
    EXPECT_GT(FormatValueText(out, sizeof(out), "%6.2f", 0, v), 0);
    EXPECT_STREQ(out, " 12.50");
    // Size 6 leaves five characters beside the terminator, so 12.5 gets two decimals; a third
    // would need six.
    EXPECT_GT(FormatValueText(out, 6, "%.*f", 0, v), 0); // as many decimals as fit in five
    EXPECT_STREQ(out, "12.50");
    // Passed on to printf, these formats would make it read arguments of the wrong type or, for
    // %n, write through a pointer that was never supplied. They must be refused even where the
    // first part is valid, as in "%6.2f%n".
    for (const char *bad : { "%n", "%s", "%6.2f%n", "%x", "%lld", "abc", "%.2e" })
        EXPECT_LT(FormatValueText(out, sizeof(out), bad, 0, v), 1) << bad;
    // A string value starts with its length byte, and its characters carry no terminator.
    v[0] = 3;
    std::memcpy(v + 1, "abc", 3);
    EXPECT_GT(FormatValueText(out, sizeof(out), "%5s", 16, v), 0);
    EXPECT_STREQ(out, "  abc");
    EXPECT_LT(FormatValueText(out, sizeof(out), "%n", 16, v), 1);
    EXPECT_LT(FormatValueText(out, sizeof(out), "%-5s", 16, v), 1);
}

TEST(ValueFormat, ParsingEditedText)
{
    uint8_t v[128] = {};
    g_hexEditFlag = 0;
    // Parsing undoes the decimal point that formatting inserts: with one decimal, -12.5 is stored
    // as -125, and with two, 12.34 as 1234.
    ASSERT_EQ(ParseValueText("-12.5", "%.1d", 4, v), 1);
    int32_t d;
    std::memcpy(&d, v, 4);
    EXPECT_EQ(d, -125);
    ASSERT_EQ(ParseValueText("12.34", "%.2d", 3, v), 1);
    int16_t i;
    std::memcpy(&i, v, 2);
    EXPECT_EQ(i, 1234);
    g_hexEditFlag = 1;
    ASSERT_EQ(ParseValueText("ff", "%x", 12, v), 1);
    uint16_t w;
    std::memcpy(&w, v, 2);
    EXPECT_EQ(w, 255);
    EXPECT_EQ(ParseValueText("1.5", "%f", 0, v), 0); // hexadecimal editing takes integers only
    g_hexEditFlag = 0;
    // The text is in the unit named by the format, here seconds, while the value is stored in
    // milliseconds.
    ASSERT_EQ(ParseValueText("90", "%s", 10, v), 1);
    uint32_t ms;
    std::memcpy(&ms, v, 4);
    EXPECT_EQ(ms, 90000u);
    EXPECT_EQ(ParseValueText("abc", "%d", 4, v), 0);
    EXPECT_EQ(ParseValueText("x", "", 17, v), 0);
    // Leading blanks are skipped and the text ends at the next blank, so only the 5 letters of
    // "hello" are stored behind the length byte.
    ASSERT_EQ(ParseValueText("  hello world", "%s", 16, v), 1);
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(std::memcmp(v + 1, "hello", 5), 0);
}

} // namespace

#include "fwtestsupport.h"
extern "C" {
#include "hmipage.h"
}

namespace {

// Runs the page system on freshly started firmware. The helpers rely on HmiStart having run,
// because current() follows g_hmiRegistry without a check.
class HmiPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fwtest::startFirmware();
        fwtest::resetRunControl();
        Screen::clear();
        HmiStart(&ctx);
    }
    uint32_t current() const { return g_hmiRegistry->current->id; }
    void key(uint32_t code) { HmiSendEvent(1, 12, code); }
    LcdContext ctx = Screen::context();
};

TEST_F(HmiPages, AKeyOnTheHomePageOpensTheMainMenuAndItsEntries)
{
    ASSERT_NE(g_hmiRegistry, nullptr);
    EXPECT_EQ(current(), 1000u);
    key(0); // a key release navigates nowhere
    EXPECT_EQ(current(), 1000u);
    key(512);
    EXPECT_EQ(current(), 2000u);
    // If Up stopped at the first entry instead of wrapping, the Down after it would land on the
    // second entry and page 3000 would not open.
    key(1); // Up from the mode entry wraps to "Alarm history"
    key(2); // and Down back to the mode entry
    key(512);
    EXPECT_EQ(current(), 3000u);
    key(256);
    EXPECT_EQ(current(), 2000u);
}

TEST_F(HmiPages, OptionPagesStoreTheChosenRow)
{
    HmiShowPage(3101, 0); // a stored time-out of 19 s selects "Auto Turn Off"
    key(512);
    uint8_t node[70];
    ASSERT_EQ(ConfReadNode(CONF_NODE_HMI, node, sizeof(node)), CONF_OK);
    // The time-out is kept low byte first in bytes 4 and 5. Confirming the row replaces the stored
    // 19 with that row's own value, 30.
    EXPECT_EQ(node[4] | node[5] << 8, 30);
    // Showing the page again selects the row from the value just stored, so a single Down reaches
    // "Always On".
    HmiShowPage(3101, 0);
    key(2);
    key(512); // "Always On"
    ASSERT_EQ(ConfReadNode(CONF_NODE_HMI, node, sizeof(node)), CONF_OK);
    EXPECT_EQ(node[4] | node[5] << 8, 0xFFFF);
    HmiShowPage(3000, 0);
    key(1);
    key(512); // "FORCE_STOP"
    EXPECT_EQ(g_runSwitch, 0);
    // Starts at 1 so that the 0 read back must come from the stored node. Choosing the row changes
    // both the running switch and the mode kept for the next start.
    uint8_t mode = 1;
    ASSERT_EQ(ConfReadNode(CONF_NODE_START_MODE, &mode, 1), CONF_OK);
    EXPECT_EQ(mode, 0);
    HmiShowPage(3000, 0);
    key(256); // Esc stores nothing
    EXPECT_EQ(g_runSwitch, 0);
    // The run switch is global, so it is put back for whatever runs after this test.
    g_runSwitch = 1;
}

} // namespace
