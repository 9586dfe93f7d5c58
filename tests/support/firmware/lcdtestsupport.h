// A screen of the test's own behind an LcdContext, and a writer of display
// images (lcd.bin) for the custom page tests.
#pragma once

extern "C" {
#include "lcd.h"
}

#include <cstdint>
#include <string>
#include <vector>

namespace lcdtest {

struct Screen
{
    static uint8_t pixels[64][128];
    static std::vector<std::pair<int, int>> plotted;
    static bool record;
    static int flushes;
    static LcdContext context();
    static void clear();
    static bool dark(int x, int y) { return pixels[y][x] != 0; }
    // Dark pixels inside a rectangle.
    static int darkIn(int x, int y, int w, int h);
    // The rectangle as rows of '#' and '.'.
    static std::string region(int x, int y, int w, int h);
};

// What a text of a font looks like when drawn alone at the rectangle's origin.
std::string rendered(const LcdFont &font, const std::string &text, int w, int h, bool invert, int fill);

std::vector<uint8_t> bitmap(int w, int h, bool dark);

struct Item
{
    std::vector<uint8_t> bytes;
};
Item picture(int x, int y, int w, int h, uint32_t visibility, const std::vector<uint8_t> &bits);
Item field(int x, int y, int w, int h, int font, int length, const std::string &format, int alignment, bool writable,
           uint32_t variable, uint32_t visibility = 0xFFFFFFFFu);
Item enumField(int x, int y, int w, int h, int font, uint32_t enumIndex, bool writable, uint32_t variable);
Item animation(int x, int y, int w, int h, uint32_t listIndex, uint32_t variable);
Item button(int x, int y, int w, int h, int action, uint32_t argument, uint32_t visibility = 0xFFFFFFFFu);
Item stringList(int x, int y, int w, int h, int rowHeight, int listIndex);

struct EnumEntry
{
    int32_t value;
    int w8, w12, w16;
};
struct ImageEntry
{
    float lower, upper;
    int w, h;
};
struct StringEntry
{
    uint32_t visibility;
    int w;
    int rowHeight;
};

struct DisplayImage
{
    std::vector<std::vector<Item>> pages;
    std::vector<std::vector<EnumEntry>> enums;
    std::vector<std::vector<ImageEntry>> images;
    std::vector<std::vector<StringEntry>> strings;
    int sections = 4;
    std::vector<uint8_t> bytes() const;
};

} // namespace lcdtest
