/*
 * Provides a 128 by 64 screen in memory for the LCD drawing code, and builds display images as
 * bytes. On the drawing side, Screen::context hands out callbacks that write the static pixel
 * array, which tests count with darkIn or turn into text with region. On the data side, functions
 * such as picture, field and button encode single items, and DisplayImage::bytes packs pages of
 * them with the enum, image and string lists into sections behind a header. Numbers of several
 * bytes are stored low byte first.
 */
#include "lcdtestsupport.h"

#include <cstring>

namespace lcdtest {

// Indexed row first, as [y][x].
uint8_t Screen::pixels[64][128];
std::vector<std::pair<int, int>> Screen::plotted;
bool Screen::record;
int Screen::flushes;

// Recording comes before the range check, so plotted also shows attempts to draw off the screen,
// while pixels ignores them. Any value of on other than zero is stored as 1.
static void pixel(int32_t x, int32_t y, int32_t on)
{
    if (Screen::record)
        Screen::plotted.emplace_back(x, y);
    if (x >= 0 && x < 128 && y >= 0 && y < 64)
        Screen::pixels[y][x] = on ? 1 : 0;
}

static void clearAll()
{
    std::memset(Screen::pixels, 0, sizeof(Screen::pixels));
}

static void flush()
{
    ++Screen::flushes;
}

// Shared by all contexts; 1024 bytes hold one bit for each of the 128 * 64 pixels.
static uint8_t s_scratch[1024];

LcdContext Screen::context()
{
    LcdContext c {};
    c.width = 128;
    c.height = 64;
    c.scratch = s_scratch;
    c.scratchSize = sizeof(s_scratch);
    c.clear = clearAll;
    c.pixel = pixel;
    c.flush = flush;
    return c;
}

// Goes further than the clear callback, which leaves plotted, record and flushes alone.
void Screen::clear()
{
    clearAll();
    plotted.clear();
    record = false;
    flushes = 0;
}

// The conditional spans the whole && chain, and the range checks come before the array access. An
// area may thus hang over the edge: darkIn(126, 0, 4, 1) counts columns 126 and 127 at most.
int Screen::darkIn(int x, int y, int w, int h)
{
    int n = 0;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c)
            n += r >= 0 && r < 64 && c >= 0 && c < 128 && pixels[r][c] ? 1 : 0;
    return n;
}

// Each row ends with a newline, so 3 by 2 pixels give 8 characters. Places off the screen appear
// as '.', like light pixels.
std::string Screen::region(int x, int y, int w, int h)
{
    std::string s;
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c)
            s += (r >= 0 && r < 64 && c >= 0 && c < 128 && pixels[r][c]) ? '#' : '.';
        s += '\n';
    }
    return s;
}

// Gives the expected look of a text, in the same form as region(), by drawing it at the top left
// of the shared screen. The pixels are saved and put back, so a test can call it between drawing
// and comparing; plotted is not restored.
std::string rendered(const LcdFont &font, const std::string &text, int w, int h, bool invert, int fill)
{
    uint8_t saved[64][128];
    std::memcpy(saved, Screen::pixels, sizeof(saved));
    LcdContext c = Screen::context();
    LcdFillRect(&c, 0, 0, w, h, fill);
    LcdDrawFontText(&c, &font, text.c_str(), LcdRect { 0, 0, w, h }, 0, invert ? 1 : 0, w);
    std::string out = Screen::region(0, 0, w, h);
    std::memcpy(Screen::pixels, saved, sizeof(saved));
    return out;
}

// The height is rounded up to whole bytes: w 10 and h 12 give (12 + 7) / 8 = 2 bytes for each
// column, 20 in all.
std::vector<uint8_t> bitmap(int w, int h, bool dark)
{
    return std::vector<uint8_t>(static_cast<size_t>((h + 7) / 8 * w), dark ? 0xFF : 0x00);
}

static void put32(std::vector<uint8_t> &v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// The first 9 bytes of an item: kind, x, y, w and h in one byte each, then four of visibility.
// Values above 255 lose their upper bits.
static std::vector<uint8_t> head(int kind, int x, int y, int w, int h, uint32_t visibility)
{
    std::vector<uint8_t> b { static_cast<uint8_t>(kind), static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                             static_cast<uint8_t>(w), static_cast<uint8_t>(h) };
    put32(b, visibility);
    return b;
}

// The bits are appended as given; their length is not checked against w and h, for which bitmap()
// gives the fitting size.
Item picture(int x, int y, int w, int h, uint32_t visibility, const std::vector<uint8_t> &bits)
{
    Item i { head(0, x, y, w, h, visibility) };
    i.bytes.insert(i.bytes.end(), bits.begin(), bits.end());
    return i;
}

static Item fieldHead(int x, int y, int w, int h, uint32_t visibility, int font, int length)
{
    Item i { head(2, x, y, w, h, visibility) };
    i.bytes.push_back(static_cast<uint8_t>(font));
    i.bytes.push_back(static_cast<uint8_t>(length));
    return i;
}

// Adds 8 bytes. With 9 from head, 2 from fieldHead and 10 of format, a field is 29 bytes long.
static void fieldTail(Item &i, int alignment, bool writable, uint32_t variable)
{
    i.bytes.push_back(static_cast<uint8_t>(alignment));
    i.bytes.push_back(writable ? 1 : 0);
    i.bytes.push_back(0);
    i.bytes.push_back(0);
    put32(i.bytes, variable);
}

Item field(int x, int y, int w, int h, int font, int length, const std::string &format, int alignment, bool writable,
           uint32_t variable, uint32_t visibility)
{
    Item i = fieldHead(x, y, w, h, visibility, font, length);
    // A short format is filled up with zeros and a longer one is cut. One of exactly 10 characters
    // has no zero after it.
    uint8_t fmt[10] = {};
    std::memcpy(fmt, format.data(), std::min<size_t>(format.size(), 10));
    i.bytes.insert(i.bytes.end(), fmt, fmt + 10);
    fieldTail(i, alignment, writable, variable);
    return i;
}

static Item referenceField(int x, int y, int w, int h, int font, char marker, uint32_t index, bool writable,
                           uint32_t variable)
{
    Item i = fieldHead(x, y, w, h, 0xFFFFFFFFu, font, 0);
    // The format's 10 bytes carry a reference instead: the marker twice, two zeros, the index in
    // bytes 4 to 7, two zeros. memcpy keeps the machine's byte order, so index 3 with '$' is 24 24
    // 00 00 03 00 00 00 00 00 in hex on a little-endian machine.
    uint8_t fmt[10] = { static_cast<uint8_t>(marker), static_cast<uint8_t>(marker), 0, 0 };
    std::memcpy(fmt + 4, &index, 4);
    i.bytes.insert(i.bytes.end(), fmt, fmt + 10);
    fieldTail(i, 0, writable, variable);
    return i;
}

Item enumField(int x, int y, int w, int h, int font, uint32_t enumIndex, bool writable, uint32_t variable)
{
    return referenceField(x, y, w, h, font, '$', enumIndex, writable, variable);
}

Item animation(int x, int y, int w, int h, uint32_t listIndex, uint32_t variable)
{
    return referenceField(x, y, w, h, 16, '#', listIndex, false, variable);
}

Item button(int x, int y, int w, int h, int action, uint32_t argument, uint32_t visibility)
{
    Item i { head(3, x, y, w, h, visibility) };
    i.bytes.push_back(static_cast<uint8_t>(action));
    put32(i.bytes, argument);
    std::vector<uint8_t> face = bitmap(w, h, false);
    // Alternating bits that swap from byte to byte make a pattern unlike both a blank and a filled
    // area.
    for (size_t k = 0; k < face.size(); ++k)
        face[k] = k % 2 ? 0x55 : 0xAA;
    i.bytes.insert(i.bytes.end(), face.begin(), face.end());
    return i;
}

Item stringList(int x, int y, int w, int h, int rowHeight, int listIndex)
{
    Item i { head(4, x, y, w, h, 0xFFFFFFFFu) };
    i.bytes.push_back(static_cast<uint8_t>(rowHeight));
    i.bytes.push_back(0);
    i.bytes.push_back(0);
    i.bytes.push_back(0);
    i.bytes.push_back(static_cast<uint8_t>(listIndex));
    return i;
}

// count, offsets, then the records back to back
static std::vector<uint8_t> table(const std::vector<std::vector<uint8_t>> &records)
{
    // Offsets count from the first record, not from the start of the table. Records of 5 and 3
    // bytes give count 2 and offsets 0 and 5, and the first record starts at byte 12. Without
    // records the result is four zero bytes.
    std::vector<uint8_t> out;
    put32(out, static_cast<uint32_t>(records.size()));
    uint32_t offset = 0;
    for (const auto &r : records) {
        put32(out, offset);
        offset += static_cast<uint32_t>(r.size());
    }
    for (const auto &r : records)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

std::vector<uint8_t> DisplayImage::bytes() const
{
    std::vector<uint8_t> pagesSection;
    pagesSection.push_back(static_cast<uint8_t>(pages.size()));
    pagesSection.push_back(static_cast<uint8_t>(pages.size() >> 8));
    std::vector<std::vector<uint8_t>> records;
    for (size_t p = 0; p < pages.size(); ++p) {
        // Page numbers start at 1. The item count has one byte, so a page can hold at most 255
        // items.
        std::vector<uint8_t> r { static_cast<uint8_t>(p + 1), static_cast<uint8_t>(pages[p].size()) };
        for (const Item &i : pages[p])
            r.insert(r.end(), i.bytes.begin(), i.bytes.end());
        records.push_back(r);
    }
    // The page section has its own layout: count and offsets take two bytes here, not four as in
    // table(). Each page must therefore start below 65536.
    uint16_t offset = 0;
    for (const auto &r : records) {
        pagesSection.push_back(static_cast<uint8_t>(offset));
        pagesSection.push_back(static_cast<uint8_t>(offset >> 8));
        offset = static_cast<uint16_t>(offset + r.size());
    }
    for (const auto &r : records)
        pagesSection.insert(pagesSection.end(), r.begin(), r.end());

    // Lists are nested tables: the entries of one list form a table, and that table becomes one
    // record of the section's outer table.
    std::vector<std::vector<uint8_t>> enumRecords;
    for (const auto &list : enums) {
        std::vector<std::vector<uint8_t>> entries;
        for (const EnumEntry &e : list) {
            std::vector<uint8_t> b;
            put32(b, static_cast<uint32_t>(e.value));
            b.push_back(static_cast<uint8_t>(e.w8));
            b.push_back(static_cast<uint8_t>(e.w12));
            b.push_back(static_cast<uint8_t>(e.w16));
            // One byte for each column at height 8, two at heights 12 and 16: widths 5, 7 and 9
            // give 5, 14 and 18 bytes. The different fill values let a test tell which of the
            // three was drawn.
            std::vector<uint8_t> i8(static_cast<size_t>(e.w8), 0xFF), i12(static_cast<size_t>(2 * e.w12), 0x0F),
                i16(static_cast<size_t>(2 * e.w16), 0x3C);
            b.insert(b.end(), i8.begin(), i8.end());
            b.insert(b.end(), i12.begin(), i12.end());
            b.insert(b.end(), i16.begin(), i16.end());
            entries.push_back(b);
        }
        enumRecords.push_back(table(entries));
    }
    std::vector<std::vector<uint8_t>> imageRecords;
    for (const auto &list : images) {
        std::vector<std::vector<uint8_t>> entries;
        for (const ImageEntry &e : list) {
            std::vector<uint8_t> b;
            uint32_t lo, hi;
            // Copies the four raw bytes of each limit, so the bit pattern is stored and the value
            // is not converted.
            std::memcpy(&lo, &e.lower, 4);
            std::memcpy(&hi, &e.upper, 4);
            put32(b, lo);
            put32(b, hi);
            b.push_back(static_cast<uint8_t>(e.w));
            b.push_back(static_cast<uint8_t>(e.h));
            std::vector<uint8_t> bits = bitmap(e.w, e.h, true);
            b.insert(b.end(), bits.begin(), bits.end());
            entries.push_back(b);
        }
        imageRecords.push_back(table(entries));
    }
    std::vector<std::vector<uint8_t>> stringRecords;
    for (const auto &list : strings) {
        std::vector<std::vector<uint8_t>> entries;
        for (const StringEntry &e : list) {
            std::vector<uint8_t> b;
            put32(b, e.visibility);
            b.push_back(static_cast<uint8_t>(e.w));
            // rowHeight only sizes the bitmap and is not stored in the entry; stringList() writes
            // a row height into its item.
            std::vector<uint8_t> bits = bitmap(e.w, e.rowHeight, true);
            b.insert(b.end(), bits.begin(), bits.end());
            entries.push_back(b);
        }
        stringRecords.push_back(table(entries));
    }
    // The position in this vector is the section's place in the image: pages, enums, images,
    // strings.
    std::vector<std::vector<uint8_t>> sectionBytes { pagesSection, table(enumRecords), table(imageRecords),
                                                     table(stringRecords) };
    // Four bytes, the last being the section count, then a four-byte size for each section, then
    // the sections themselves. With sections = 2 the data starts at byte 4 + 2 * 4 = 12 and holds
    // only pages and enums. The count must be from 0 to 4, as it indexes sectionBytes.
    std::vector<uint8_t> out { 0xFF, 0xFF, 0x00, static_cast<uint8_t>(sections) };
    for (int s = 0; s < sections; ++s)
        put32(out, static_cast<uint32_t>(sectionBytes[static_cast<size_t>(s)].size()));
    for (int s = 0; s < sections; ++s)
        out.insert(out.end(), sectionBytes[static_cast<size_t>(s)].begin(),
                   sectionBytes[static_cast<size_t>(s)].end());
    return out;
}

} // namespace lcdtest
