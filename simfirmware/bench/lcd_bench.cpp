// One redraw of a custom LCD page with 20 variable fields and 2 string lists
// (goal: 2 ms per draw), beside the floor: the same number of pixels written
// through the same pixel operation by a plain loop.
#include "fwtestsupport.h"
#include "lcdtestsupport.h"

extern "C" {
#include "hmipage.h"
}

#include <benchmark/benchmark.h>

#include <cstring>

using namespace lcdtest;

namespace {

struct Values
{
    int16_t ints[10];
    float reals[5];
    int16_t modes[5];
    uint8_t on = 1;
};

Values g_values;
std::vector<DebugVarDescriptor> g_vars;
std::vector<uint8_t> g_image;
long g_pixelsPerDraw = 0;

void countPixel(int32_t, int32_t, int32_t)
{
    ++g_pixelsPerDraw;
}

// The page: its background, 10 integer fields in the small font, 5 REAL fields
// and 5 enumeration fields in the large one, and two string lists.
std::vector<uint8_t> pageImage()
{
    DisplayImage d;
    std::vector<Item> items { picture(0, 0, 128, 64, 0xFFFFFFFFu, bitmap(128, 64, false)) };
    for (uint32_t i = 0; i < 10; ++i)
        items.push_back(field(static_cast<int>(i % 4) * 32, static_cast<int>(i / 4) * 8, 30, 8, 8, 5, "%d", 2, true, i));
    for (uint32_t i = 0; i < 5; ++i)
        items.push_back(field(static_cast<int>(i % 2) * 64, 24 + static_cast<int>(i / 2) * 16, 48, 16, 16, 6, "%.2f", 2,
                              true, 10 + i));
    for (uint32_t i = 0; i < 5; ++i)
        items.push_back(enumField(96, static_cast<int>(i) * 8, 32, 8, 8, 0, true, 15 + i));
    items.push_back(stringList(0, 40, 64, 24, 8, 0));
    items.push_back(stringList(64, 40, 64, 24, 8, 1));
    d.pages = { items };
    d.enums = { { { 0, 20, 20, 24 }, { 1, 24, 24, 28 } } };
    std::vector<StringEntry> list;
    for (int k = 0; k < 6; ++k)
        list.push_back(StringEntry { k % 2 ? 20u : 0xFFFFFFFFu, 40 + k, 8 });
    d.strings = { list, list };
    return d.bytes();
}

LcdContext prepare()
{
    static bool started = false;
    if (!started) {
        fwtest::startFirmware();
        started = true;
    }
    for (int i = 0; i < 10; ++i)
        g_values.ints[i] = static_cast<int16_t>(i * 1111 - 3000);
    for (int i = 0; i < 5; ++i) {
        g_values.reals[i] = 3.25f * static_cast<float>(i);
        g_values.modes[i] = static_cast<int16_t>(i % 2);
    }
    g_vars.clear();
    for (auto &v : g_values.ints)
        g_vars.push_back({ &v, 3 });
    for (auto &v : g_values.reals)
        g_vars.push_back({ &v, 0 });
    for (auto &v : g_values.modes)
        g_vars.push_back({ &v, 3 });
    g_vars.push_back({ &g_values.on, 15 });
    ProgramTablesLock();
    g_varTable = g_vars.data();
    g_varCount = static_cast<uint32_t>(g_vars.size());
    ProgramTablesUnlock();
    g_image = pageImage();
    LcdContext ctx = Screen::context();
    HmiStart(&ctx);
    CustomPageEnterImage(&ctx, g_image.data(), static_cast<uint32_t>(g_image.size()));
    // how many pixels one draw writes
    LcdContext counting = ctx;
    counting.pixel = countPixel;
    g_pixelsPerDraw = 0;
    g_customPage.draw(&counting, 0);
    return ctx;
}

void BM_CustomPageRedraw(benchmark::State &state)
{
    static LcdContext ctx = prepare();
    for (auto _ : state)
        g_customPage.draw(&ctx, 0);
    state.counters["pixels"] = static_cast<double>(g_pixelsPerDraw);
}
BENCHMARK(BM_CustomPageRedraw)->Unit(benchmark::kMicrosecond);

// The floor: the same pixels through the same operation, nothing decided.
void BM_PlainPixelsFloor(benchmark::State &state)
{
    static LcdContext ctx = prepare();
    const long n = g_pixelsPerDraw;
    for (auto _ : state) {
        for (long i = 0; i < n; ++i)
            ctx.pixel(static_cast<int32_t>(i % 128), static_cast<int32_t>((i / 128) % 64), static_cast<int32_t>(i & 1));
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(n);
}
BENCHMARK(BM_PlainPixelsFloor)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
