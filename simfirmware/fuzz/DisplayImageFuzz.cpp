// Fuzz target of the display image reader: any bytes as "lcd.bin", page 3001
// entered on them with variables of several types, its keys pressed and every
// page position requested. The bytes sit in a buffer of their own size, so a
// read outside them is reported.
extern "C" {
#include "hmi.h"
#include "hmipage.h"
#include "lcd.h"
#include "userprog.h"
}
#include "fuzzcore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

uint8_t s_scratch[1024];
void pixel(int32_t, int32_t, int32_t) {}
void nothing() {}

LcdContext screen()
{
    LcdContext c {};
    c.width = 128;
    c.height = 64;
    c.scratch = s_scratch;
    c.scratchSize = sizeof s_scratch;
    c.clear = nothing;
    c.pixel = pixel;
    c.flush = nothing;
    return c;
}

// One variable of each elementary type, in type-code order (REAL 0 .. DT 19).
struct Variables
{
    uint8_t cells[20][128] = {};
    DebugVarDescriptor table[20];
    Variables()
    {
        for (uint32_t t = 0; t < 20; ++t) {
            table[t] = DebugVarDescriptor { cells[t], t };
            cells[t][0] = static_cast<uint8_t>(t % 3);
        }
        ProgramTablesLock();
        g_varTable = table;
        g_varCount = 20;
        ProgramTablesUnlock();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LcdContext ctx = screen();
    static const bool ready = [] {
        fuzzCore();
        static Variables vars;
        HmiStart(&ctx);
        return true;
    }();
    (void)ready;
    const std::vector<uint8_t> image(data, data + size);
    HmiShowPage(HMI_PAGE_CUSTOM, 0);
    CustomPageEnterImage(&ctx, image.data(), static_cast<uint32_t>(image.size()));
    for (uint32_t key : { 512u, 2u, 512u, 1u, 8u, 512u, 2u, 2u, 512u, 4u, 512u })
        HmiSendEvent(HMI_EV_KEY, 12, key);
    for (uint32_t page = 1; page <= 4; ++page) {
        HmiRequestPage(page);
        HmiHandleFlags(HmiTakeEvents());
        if (g_hmiRegistry->current->id != HMI_PAGE_CUSTOM) {
            HmiShowPage(HMI_PAGE_CUSTOM, 0);
            CustomPageEnterImage(&ctx, image.data(), static_cast<uint32_t>(image.size()));
        }
        for (int tick = 0; tick < 5; ++tick)
            HmiSendEvent(HMI_EV_TICK, 8, 0);
    }
    return 0;
}
