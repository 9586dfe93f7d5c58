// Page 3001, the project's own display pages: drawing from the display image,
// selection, editing, buttons, page requests and images that do not hold.
#include "fwtestsupport.h"
#include "lcdtestsupport.h"
#include "testseed.h"

extern "C" {
#include "hmi.h"
#include "hmiformat.h"
#include "hmipage.h"
}

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace lcdtest;

namespace {

// Items name a variable by its index in the table, so this order must match the cells listed in
// SetUp; COUNT sizes that list.
enum Var : uint32_t { LAMP, SETP, MODE, SINT, DINT, LINT, UDINT, ON, OFF, USINT, WORD, COUNT };

// The memory behind the variable table. SINT -1 and USINT 255 hold the same byte, so a mix-up of
// types shows in what is drawn.
struct Variables
{
    uint8_t lamp = 0;
    int16_t setp = 42;
    int16_t mode = 0;
    int8_t sint = -1;
    int32_t dint = 0;
    int64_t lint = 0;
    uint32_t udint = 0;
    uint8_t on = 1;
    uint8_t off = 0;
    uint8_t usint = 255;
    uint16_t word = 255;
};

// A small block at x 100 + 8 p, y 56, naming the page p.
Item pageMark(int p)
{
    // Variable index 0xFFFFFFFF makes an item visible without asking a variable, so the mark is
    // drawn whenever its page is.
    return picture(100 + 8 * p, 56, 4, 8, 0xFFFFFFFFu, bitmap(4, 8, true));
}

// The text drawn with one character inverted, as an edited field shows it.
std::string editedField(const LcdFont &font, const std::string &text, int cursor, int w, int h)
{
    uint8_t saved[64][128];
    // The expected picture is drawn on the shared screen itself, so the page's pixels are saved
    // here and put back before returning.
    std::memcpy(saved, Screen::pixels, sizeof(saved));
    LcdContext c = Screen::context();
    LcdFillRect(&c, 0, 0, w, h, 0);
    int32_t pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int32_t advance = 0;
        char one[2] = { text[i], 0 };
        // Exactly the character at the cursor is inverted; the pen then moves on by the advance
        // that the font reports for it.
        LcdDrawChar(&c, &font, one, LcdRect { 0, 0, w, h }, LcdOffset { pen, 0 }, static_cast<int>(i) == cursor,
                    &advance);
        pen += advance;
    }
    std::string out = Screen::region(0, 0, w, h);
    std::memcpy(Screen::pixels, saved, sizeof(saved));
    return out;
}

// Publishes the members of vars as the program's variables and drives page 3001 with key and tick
// events, judging it by the pixels drawn and the values written. The table and image vectors are
// members because the firmware goes on using their memory after SetUp and show have returned.
class CustomPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fwtest::startFirmware();
        fwtest::resetRunControl();
        Screen::clear();
        CustomPageReset();
        // Each cell is an address and the variable's type number, which decides how many bytes are
        // read or written and whether they are signed.
        const std::pair<void *, uint32_t> cells[COUNT] = {
            { &vars.lamp, 15 }, { &vars.setp, 3 }, { &vars.mode, 3 },   { &vars.sint, 2 },
            { &vars.dint, 4 },  { &vars.lint, 5 }, { &vars.udint, 8 },  { &vars.on, 15 },
            { &vars.off, 15 },  { &vars.usint, 6 }, { &vars.word, 12 },
        };
        for (const auto &c : cells)
            table.push_back(DebugVarDescriptor { c.first, c.second });
        ProgramTablesLock();
        // The global points into the vector's own storage, so the table must not grow after this.
        g_varTable = table.data();
        g_varCount = static_cast<uint32_t>(table.size());
        ProgramTablesUnlock();
        HmiStart(&ctx);
        // Drops events raised by the start, so that tests comparing the flags begin with none.
        HmiTakeEvents();
    }
    void TearDown() override
    {
        ProgramTablesLock();
        // Withdrawn under the lock before the fixture and its vector are destroyed, or the global
        // would point at freed memory.
        g_varTable = nullptr;
        g_varCount = 0;
        ProgramTablesUnlock();
        HmiTakeEvents();
    }
    void show(const DisplayImage &d) { show(d.bytes()); }
    void show(const std::vector<uint8_t> &bytes)
    {
        image = bytes;
        // Makes 3001 the current page so that keys reach it. What this draws comes from the loaded
        // program, so the screen is cleared before the test's own image is entered.
        HmiShowPage(3001, 0);
        Screen::clear();
        CustomPageEnterImage(&ctx, image.data(), static_cast<uint32_t>(image.size()));
    }
    // Codes used here: 1 Up, 2 Down, 8 forward (next element, or next character in an edit), 256
    // Esc, 512 to press a button or to start and confirm an edit.
    void key(uint32_t code) { HmiSendEvent(1, 12, code); }
    void redraw()
    {
        // Five ticks in a row contain one refresh of the live values, whatever count the page had
        // reached.
        for (int i = 0; i < 5; ++i)
            HmiSendEvent(4, 8, 0);
    }
    uint32_t current() const { return g_hmiRegistry->current->id; }
    int shownPage() const
    {
        // One pixel of each mark is enough. The lowest page found wins, so a mark left over from
        // page 0 would hide a later one.
        for (int p = 0; p < 3; ++p)
            if (Screen::dark(100 + 8 * p, 56))
                return p;
        return -1;
    }
    bool notCustomPage() const
    {
        return Screen::region(0, 16, 128, 16) == rendered(Font8x16, "not custom page", 128, 16, false, 0);
    }

    LcdContext ctx = Screen::context();
    Variables vars;
    std::vector<DebugVarDescriptor> table;
    std::vector<uint8_t> image;
};

TEST_F(CustomPage, StaticPictureAndAReadOnlyField)
{
    std::vector<uint8_t> stripes(128 * 8);
    // Each byte is a column of eight pixels and each run of 128 bytes a band across the screen. As
    // 128 is a multiple of 4, the dark columns line up from band to band at x 0, 4, 8 and so on.
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = i % 4 == 0 ? 0xFF : 0x00;
    DisplayImage d;
    d.pages = { { picture(0, 0, 128, 64, 0xFFFFFFFFu, stripes), field(64, 0, 40, 16, 16, 5, "%5d", 2, false, SETP) } };
    show(d);
    EXPECT_EQ(Screen::region(64, 0, 40, 16), rendered(Font8x16, "   42", 40, 16, false, 0));
    // Outside the field's 40 by 16 pixels the stripes must be untouched, while the comparison
    // above shows that inside it none shine through.
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (!(x >= 64 && x < 104 && y < 16))
                wrong += Screen::dark(x, y) != (x % 4 == 0);
    EXPECT_EQ(wrong, 0);
    vars.setp = -7;
    redraw(); // live values every fifth tick
    EXPECT_EQ(Screen::region(64, 0, 40, 16), rendered(Font8x16, "   -7", 40, 16, false, 0));
}

TEST_F(CustomPage, SelectionWrapsOverWritableFieldsAndButtons)
{
    DisplayImage d;
    // Three of the five items can be selected: the two writable fields and the first button. The
    // read-only field is passed over, and so is the second button, which is hidden.
    d.pages = { { field(0, 0, 40, 16, 16, 5, "%d", 0, true, SETP), field(0, 16, 40, 16, 16, 5, "%d", 0, true, MODE),
                  field(0, 32, 40, 16, 16, 5, "%d", 0, false, DINT), button(64, 32, 16, 16, 1, LAMP),
                  button(96, 32, 16, 16, 1, LAMP, DINT) /* only 1-byte variables show items */ } };
    show(d);
    auto selected = [] {
        // The values fill at most two characters, 16 pixels, so the fields' bottom right corners
        // are dark only when the field is inverted.
        return std::vector<bool> { Screen::dark(39, 15), Screen::dark(39, 31), Screen::dark(64, 32) };
    };
    EXPECT_EQ(selected(), (std::vector<bool> { true, false, false }));
    EXPECT_EQ(Screen::darkIn(96, 32, 16, 16), 0);
    key(1); // Up from element 0: the last, the button, whose face is inverted
    EXPECT_EQ(selected(), (std::vector<bool> { false, false, true }));
    key(2); // Down from the last: element 0
    EXPECT_EQ(selected(), (std::vector<bool> { true, false, false }));
    key(8);
    EXPECT_EQ(selected(), (std::vector<bool> { false, true, false }));
    key(0); // the redraw request changes nothing
    EXPECT_EQ(selected(), (std::vector<bool> { false, true, false }));
}

TEST_F(CustomPage, VisibilityOfItems)
{
    DisplayImage d;
    // The fourth value of each picture is the variable that decides its visibility. DINT is set to
    // 1 and still hides its picture, because it is four bytes wide; index 999 lies outside the
    // table.
    d.pages = { { picture(0, 0, 8, 8, ON, bitmap(8, 8, true)), picture(8, 0, 8, 8, OFF, bitmap(8, 8, true)),
                  picture(16, 0, 8, 8, DINT, bitmap(8, 8, true)), picture(24, 0, 8, 8, 999, bitmap(8, 8, true)) } };
    vars.dint = 1;
    show(d);
    EXPECT_EQ(Screen::darkIn(0, 0, 8, 8), 64);
    EXPECT_EQ(Screen::darkIn(8, 0, 24, 8), 0);
}

// The variable a button acts on, with LAMP and DINT before and after the press; equal values mean
// that the press must leave that variable alone.
struct InvertCase
{
    uint32_t argument;
    uint8_t lampBefore;
    int32_t dintBefore;
    uint8_t lampAfter;
    int32_t dintAfter;
};

class InvertBool : public CustomPage, public ::testing::WithParamInterface<InvertCase>
{
};

TEST_P(InvertBool, WritesTheInvertedByteOrOne)
{
    const InvertCase &c = GetParam();
    vars.lamp = c.lampBefore;
    vars.dint = c.dintBefore;
    DisplayImage d;
    d.pages = { { button(0, 0, 16, 16, 1, c.argument) } };
    show(d);
    key(512);
    EXPECT_EQ(vars.lamp, c.lampAfter);
    EXPECT_EQ(vars.dint, c.dintAfter);
    EXPECT_EQ(vars.setp, 42); // nothing else written
    EXPECT_TRUE(Screen::dark(0, 0)); // the face stays selected
}

// LAMP, one byte wide, toggles. DINT is wider and is set to 1 instead: it goes from 5 to 1, where
// an inversion of a nonzero value would give 0.
INSTANTIATE_TEST_SUITE_P(Arguments, InvertBool,
                         ::testing::Values(InvertCase { LAMP, 0, 5, 1, 5 }, InvertCase { LAMP, 1, 5, 0, 5 },
                                           InvertCase { DINT, 0, 5, 0, 1 },
                                           InvertCase { 999, 0, 5, 0, 5 } /* outside the table: nothing */,
                                           InvertCase { 0xFFFFFFFFu, 1, 5, 1, 5 }));

TEST_F(CustomPage, OpenPageClosePageRequestsAndPuPage)
{
    DisplayImage d;
    d.pages = { { pageMark(0), button(0, 0, 16, 16, 0, 1) }, { pageMark(1), button(0, 0, 16, 16, 2, 0) },
                { pageMark(2), button(0, 0, 16, 16, 0, 7) } };
    show(d);
    EXPECT_EQ(shownPage(), 0);
    // Requests count pages from 1 while OpenPage counts from 0, so request 3 shows page 2. The
    // result is 1 for the page already shown and 2 beyond the count; 0 is returned both for
    // request 0 and for an accepted one, so the event flag has to tell them apart.
    EXPECT_EQ(HmiRequestPage(1), 1); // the current page
    EXPECT_EQ(HmiRequestPage(0), 0);
    EXPECT_EQ(HmiRequestPage(4), 2); // beyond the count
    EXPECT_EQ(HmiTakeEvents(), 0u);
    key(512); // OpenPage 1: the page changes and the redraw flag is raised
    EXPECT_EQ(HmiTakeEvents(), HMI_EVENT_REDRAW);
    HmiHandleFlags(HMI_EVENT_REDRAW);
    EXPECT_EQ(shownPage(), 1);
    key(512); // Close: the return table holds 0 until a request writes it
    HmiHandleFlags(HmiTakeEvents());
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(HmiRequestPage(3), 0);
    uint32_t flags = HmiTakeEvents();
    EXPECT_EQ(flags, HMI_EVENT_PAGE_REQUEST);
    // A request is merely posted; the page changes when its flag is handled.
    HmiHandleFlags(flags);
    EXPECT_EQ(shownPage(), 2);
    key(512); // OpenPage beyond the count: stays, highlighted
    EXPECT_EQ(HmiTakeEvents(), 0u);
    EXPECT_EQ(shownPage(), 2);
    EXPECT_TRUE(Screen::dark(0, 0));
    // This request is made on page 2, so page 1 now has 2 as its return page and the next Close
    // goes there, not to page 0 as the first one did.
    EXPECT_EQ(HmiRequestPage(2), 0);
    HmiHandleFlags(HmiTakeEvents());
    EXPECT_EQ(shownPage(), 1);
    key(512); // Close returns to the page the request came from
    HmiHandleFlags(HmiTakeEvents());
    EXPECT_EQ(shownPage(), 2);
    key(256);
    EXPECT_EQ(current(), 1000u);
    EXPECT_EQ(HmiRequestPage(2), 0); // posted; dropped by any other page
    HmiHandleFlags(HmiTakeEvents());
    EXPECT_EQ(current(), 1000u);
}

TEST_F(CustomPage, StringListViews)
{
    DisplayImage d;
    d.pages = { { picture(0, 0, 128, 64, 0xFFFFFFFFu, bitmap(128, 64, false)), stringList(0, 0, 100, 40, 16, 0) } };
    d.strings = { {} };
    // Widths 20, 28, 32, 36 and 40 identify the visible entries. The list is 40 high with rows of
    // 16, so a view holds two entries and leaves 8 lines for the view number; five entries make
    // three views.
    for (int k = 0; k < 6; ++k) // entry 1 is hidden
        d.strings[0].push_back(StringEntry { k == 1 ? static_cast<uint32_t>(OFF) : 0xFFFFFFFFu, 20 + 4 * k, 16 });
    show(d);
    // The entries are solid and 16 high, so the dark pixels divided by 16 give the width of the
    // entry in each row.
    auto rows = [] { return std::make_pair(Screen::darkIn(0, 0, 100, 16) / 16, Screen::darkIn(0, 16, 100, 16) / 16); };
    auto indicator = [](const char *text) { return rendered(Font6x8, text, 12, 8, true, 1); };
    EXPECT_EQ(rows(), std::make_pair(20, 28));
    EXPECT_EQ(Screen::region(70, 32, 12, 8), indicator("01"));
    key(2);
    EXPECT_EQ(rows(), std::make_pair(32, 36));
    EXPECT_EQ(Screen::region(70, 32, 12, 8), indicator("02"));
    key(2);
    key(2); // the last view stays
    EXPECT_EQ(rows(), std::make_pair(40, 0));
    EXPECT_EQ(Screen::region(70, 32, 12, 8), indicator("03"));
    key(1);
    EXPECT_EQ(Screen::region(70, 32, 12, 8), indicator("02"));
    key(256);
    EXPECT_EQ(current(), 1000u);
}

TEST_F(CustomPage, EnumerationsMatchByTheVariablesType)
{
    vars.udint = 0xFFFFFFFFu;
    vars.dint = 7;
    DisplayImage d;
    // The widths 6, 12 and 18 tell which entry was drawn. UDINT 0xFFFFFFFF finds the entry -1
    // because the 32 bits are the same; USINT 255 finds 255.
    d.enums = { { { -1, 6, 6, 6 }, { 255, 12, 12, 12 }, { 1, 18, 18, 18 } } };
    d.pages = { { enumField(0, 0, 40, 8, 8, 0, false, SINT), enumField(0, 8, 40, 8, 8, 0, false, USINT),
                  enumField(0, 16, 40, 8, 8, 0, false, UDINT), enumField(0, 24, 40, 8, 8, 0, false, DINT),
                  enumField(0, 32, 40, 8, 8, 5, false, SINT) /* no such enumeration */ } };
    show(d);
    EXPECT_EQ(Screen::darkIn(0, 0, 40, 8), 6 * 8); // SINT -1 is -1, not 255
    EXPECT_EQ(Screen::darkIn(0, 8, 40, 8), 12 * 8);
    EXPECT_EQ(Screen::darkIn(0, 16, 40, 8), 6 * 8);
    // A value without an entry and a missing enumeration are both drawn as hashes, cut off at the
    // field's width.
    const std::string hashes(24, '#');
    EXPECT_EQ(Screen::region(0, 24, 40, 8), rendered(Font6x8, hashes, 40, 8, false, 0));
    EXPECT_EQ(Screen::region(0, 32, 40, 8), rendered(Font6x8, hashes, 40, 8, false, 0));
}

TEST_F(CustomPage, EnumerationEditing)
{
    vars.mode = 40;
    DisplayImage d;
    d.enums = { { { 10, 4, 4, 4 }, { 20, 8, 8, 8 }, { 30, 12, 12, 12 }, { 40, 16, 16, 16 } }, { { -1, 5, 5, 5 } } };
    d.pages = { { enumField(0, 0, 40, 8, 8, 0, true, MODE), enumField(0, 20, 40, 8, 8, 1, true, LINT) } };
    show(d);
    key(512); // editing starts on the entry of the value: the fourth
    key(1);   // Up: the third, 12 wide, its blinking line under the field
    // The line may be in either phase of its blinking, so it is counted before and after a refresh
    // and the two counts are added; one of them is 0.
    const int line = Screen::darkIn(0, 8, 40, 1);
    redraw();
    EXPECT_EQ(line + Screen::darkIn(0, 8, 40, 1), 13);
    key(512);
    EXPECT_EQ(vars.mode, 30);
    // Changed behind the page's back: the next edit starts from the variable's current value, now
    // the first entry, and not from the entry last chosen.
    vars.mode = 10;
    key(512);
    key(1); // Up on the first: the last
    key(512);
    EXPECT_EQ(vars.mode, 40);
    key(2); // the LINT field: no entry matches 0, editing starts on entry 0
    key(512);
    key(512);
    EXPECT_EQ(vars.lint, -1); // sign-extended to the variable's eight bytes
}

TEST_F(CustomPage, NumberFieldEditingDigitByDigit)
{
    vars.setp = 1234;
    DisplayImage d;
    // With %.2d the page sets a point before the last two digits of an integer, so 1234 appears as
    // 12.34. Confirming an edit drops the point again: 12.35 is stored as 1235.
    d.pages = { { field(0, 0, 30, 8, 8, 5, "%.2d", 0, true, SETP) } };
    show(d);
    EXPECT_EQ(Screen::region(0, 0, 30, 8), rendered(Font6x8, "12.34", 30, 8, true, 1));
    key(512);
    EXPECT_EQ(Screen::region(0, 0, 30, 8), editedField(Font6x8, "12.34", 0, 30, 8));
    for (int i = 0; i < 4; ++i)
        key(8);
    key(1); // the digit 4 becomes 5
    EXPECT_EQ(Screen::region(0, 0, 30, 8), editedField(Font6x8, "12.35", 4, 30, 8));
    key(8); // the cursor stays on the last character
    EXPECT_EQ(Screen::region(0, 0, 30, 8), editedField(Font6x8, "12.35", 4, 30, 8));
    key(512);
    EXPECT_EQ(vars.setp, 1235);
    key(512);
    key(8);
    key(8);
    key(1); // the point becomes a minus sign
    EXPECT_EQ(Screen::region(0, 0, 30, 8), editedField(Font6x8, "12-35", 2, 30, 8));
    key(256); // Esc drops the edit
    EXPECT_EQ(vars.setp, 1235);
    EXPECT_EQ(current(), 3001u);
    // The edit starts afresh from the variable, at the first character, as the dropped minus sign
    // left nothing behind.
    key(512);
    key(2); // the digit 1 becomes 0, and 0 a space
    key(2);
    EXPECT_EQ(Screen::region(0, 0, 30, 8), editedField(Font6x8, " 2.35", 0, 30, 8));
    key(512);
    EXPECT_EQ(vars.setp, 235);
    // Outside an edit Esc leaves the page, where during one it just ended the edit.
    key(256);
    EXPECT_EQ(current(), 1000u);
}

TEST_F(CustomPage, HexadecimalEditingReadsHexDigits)
{
    DisplayImage d;
    d.pages = { { field(0, 0, 30, 8, 8, 4, "%X", 0, true, WORD) } };
    show(d);
    EXPECT_EQ(Screen::region(0, 0, 30, 8), rendered(Font6x8, "FF", 30, 8, true, 1));
    key(512);
    // The edit starts on the first of the two digits, so FF becomes 0F, which is stored as 15.
    key(1); // F wraps to 0 in the upper-case set
    key(512);
    EXPECT_EQ(vars.word, 0x0F);
    EXPECT_EQ(g_hexEditFlag, 2);
}

TEST_F(CustomPage, AnimationChosenByRange)
{
    DisplayImage d;
    // Both ends of a range belong to it: 0 and 10 give the first picture, 8 by 8 or 64 dark
    // pixels. 11 lies in the gap before 20 and draws nothing; 25 gives the second, 128 pixels.
    d.images = { { { 0.0f, 10.0f, 8, 8 }, { 20.0f, 30.0f, 16, 8 } } };
    d.pages = { { animation(0, 0, 40, 8, 0, DINT) } };
    for (auto [value, dark] : { std::pair<int32_t, int> { 0, 64 }, { 5, 64 }, { 10, 64 }, { 11, 0 }, { 25, 128 } }) {
        vars.dint = value;
        show(d);
        EXPECT_EQ(Screen::darkIn(0, 0, 40, 8), dark) << value;
    }
}

TEST_F(CustomPage, ImagesThatDoNotHoldShowNotCustomPage)
{
    DisplayImage good;
    good.pages = { { pageMark(0), field(0, 0, 40, 16, 16, 5, "%d", 0, false, SETP) } };
    show(good);
    EXPECT_EQ(shownPage(), 0);
    EXPECT_FALSE(notCustomPage());

    DisplayImage two = good;
    two.sections = 2;
    show(two);
    EXPECT_TRUE(notCustomPage());

    std::vector<uint8_t> cut = good.bytes();
    cut.resize(cut.size() - 1); // the sections run past the part
    show(cut);
    EXPECT_TRUE(notCustomPage());
    EXPECT_EQ(shownPage(), -1);

    std::vector<uint8_t> offset = good.bytes();
    // The image opens with four bytes and four section lengths of four bytes each, so the page
    // section starts at byte 20; its page offsets follow a two-byte page count.
    const size_t pages = 4 + 4 * 4;
    offset[pages + 2] = 0xF0; // page 0 far outside its section
    // Clears the log so that the message looked for below cannot stem from an earlier image.
    fwtest::FakeHost::clearOutput();
    show(offset);
    EXPECT_TRUE(notCustomPage());

    std::vector<uint8_t> size = good.bytes();
    size[pages + 4 + 2 + 4] = 200; // the first item's height: its bitmap outside the section
    show(size);
    EXPECT_TRUE(notCustomPage());

    DisplayImage kind = good;
    kind.pages[0][1].bytes[0] = 1; // a kind of its own stops the page
    show(kind);
    EXPECT_EQ(shownPage(), 0);
    EXPECT_NE(fwtest::FakeHost::output().find("gui elem type[1]"), std::string::npos);
    // The first draw had already put the mark on the screen when it met the unknown kind after it.
    // The refresh then replaces the page with the notice.
    redraw();
    EXPECT_TRUE(notCustomPage());
}

TEST_F(CustomPage, AReloadShowsTheNewImageNotTheOld)
{
    DisplayImage first, second;
    first.pages = { { pageMark(0) } };
    second.pages = { { pageMark(1) } };
    auto load = [](const DisplayImage &d) {
        fwtest::storeDownload(FILE_TYPE_PROGRAM, fwtest::buildProgramImage({ { 'a', { 1, 2, 3 } }, { 'd', d.bytes() } }));
        // ASSERT_EQ needs a function without a result, which this lambda is; a failure leaves the
        // lambda but not the test.
        ASSERT_EQ(LoadProFileParts(), 0);
    };
    load(first);
    HmiShowPage(3001, 0);
    EXPECT_EQ(shownPage(), 0);
    // Replaces the parts while page 3001 is still current and drawing from the first image.
    load(second);
    Screen::clear();
    HmiSendEvent(1, 12, 2); // the first event after the load enters the new image
    EXPECT_EQ(shownPage(), 1);
}

// Mutated display images under the sanitizers: cut, section lengths, page
// offsets, item sizes and single bytes. Each sits in a buffer of its own size,
// so that any read outside it is reported.
TEST_F(CustomPage, TenThousandMutatedImagesReadNothingOutside)
{
    DisplayImage d;
    d.enums = { { { 1, 6, 6, 8 }, { 2, 6, 6, 8 } } };
    d.images = { { { 0.0f, 10.0f, 8, 8 } } };
    d.strings = { { { 0xFFFFFFFFu, 10, 8 }, { ON, 12, 8 }, { 0xFFFFFFFFu, 14, 8 } } };
    // The two pages together hold each kind of item the other tests use, so the mutations can
    // reach the drawing and key handling of each.
    d.pages = { { picture(0, 0, 16, 16, 0xFFFFFFFFu, bitmap(16, 16, true)), field(0, 16, 40, 8, 8, 5, "%d", 2, true, SETP),
                  enumField(40, 16, 40, 8, 8, 0, true, MODE), animation(80, 16, 40, 8, 0, DINT),
                  button(0, 32, 16, 16, 0, 1), stringList(64, 32, 64, 24, 8, 0) },
                { button(0, 0, 16, 16, 2, 0), field(20, 0, 40, 16, 16, 8, "%.2f", 0, true, SETP) } };
    const std::vector<uint8_t> base = d.bytes();
    std::mt19937 random(testseed::seed("CustomPage.TenThousandMutatedImagesReadNothingOutside", 20240131u));
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    const uint32_t pagesSection = 4 + 4 * 4;
    for (int i = 0; i < 10000; ++i) {
        std::vector<uint8_t> m = base;
        switch (i % 5) {
        case 0:
            m.resize(pick(static_cast<uint32_t>(base.size())));
            break;
        case 1: { // a section length
            // A quarter of the lengths are the largest 32-bit value, which makes a careless sum of
            // offset and length wrap round; the rest run up to twice the image size.
            uint32_t v = pick(4) == 0 ? 0xFFFFFFFFu : pick(static_cast<uint32_t>(base.size() * 2));
            std::memcpy(&m[4 + 4 * pick(4)], &v, 4);
            if (pick(3) == 0)
                m[3] = static_cast<uint8_t>(pick(256));
            break;
        }
        case 2: { // the page count or a page, record or entry offset
            // A quarter of the picks go to the first six bytes of the page section, the page count
            // and first page offset, which a pick over the whole section would seldom hit.
            uint32_t at = pick(4) == 0 ? pagesSection + pick(6) : pagesSection + pick(static_cast<uint32_t>(base.size() - pagesSection));
            m[at] = static_cast<uint8_t>(pick(256));
            if (at + 1 < m.size())
                m[at + 1] = static_cast<uint8_t>(pick(256));
            break;
        }
        case 3: { // an item's size, font or length byte
            uint32_t at = pagesSection + 6 + pick(120);
            if (at < m.size())
                m[at] = static_cast<uint8_t>(random());
            break;
        }
        default:
            for (int k = 0; k < 4; ++k)
                m[pick(static_cast<uint32_t>(m.size()))] = static_cast<uint8_t>(random());
            break;
        }
        // Cutting m keeps its old capacity, and a read into that spare room might go unreported.
        // The copy is allocated at the size actually used.
        std::vector<uint8_t> exact(m.begin(), m.end());
        exact.shrink_to_fit();
        // After the swap, exact holds the previous image and frees it at the end of this pass,
        // when the page has already entered the new one.
        image.swap(exact);
        CustomPageEnterImage(&ctx, image.data(), static_cast<uint32_t>(image.size()));
        // The order presses or edits the selected item, moves on, and then changes and confirms
        // whatever is selected next.
        for (uint32_t k : { 512u, 2u, 512u, 1u, 8u, 512u })
            key(k);
        // Page 2 by request is the second page, so that one is tried as well as the first.
        HmiRequestPage(2);
        HmiHandleFlags(HmiTakeEvents());
        // Brings page 3001 back if the keys led elsewhere, so that the next pass's keys reach it.
        if (current() != 3001u)
            HmiShowPage(3001, 0);
    }
    // Nothing is compared: the test passes when all the images run through without a crash or a
    // sanitizer report.
    SUCCEED();
}

} // namespace
