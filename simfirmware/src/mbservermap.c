/*
 * Turns a Modbus table and start address into a window of firmware memory. Special ranges, and for
 * holding registers the system blocks, are tried before the general range, because that fallback
 * takes whatever address it is given. Fixed ranges get their memory from MemBlock, system blocks
 * from GetSystemRegisterBlock. A result of 0 means a window was chosen, not that the request fits
 * it; MbWindowHolds decides that.
 */
#include "mbservermap.h"

#include "confnode.h"
#include "memarea.h"

#include <string.h>

/* Input registers 700-729: the version texts, refreshed at every read. */
static uint16_t s_versionRegisters[30];

typedef struct Range
{
    uint16_t start;
    uint16_t count;
    uint8_t area;
    uint8_t block;
} Range;

/* The block's size is not compared with the count, so each table entry must fit its block: the 32
   input registers from 500 need all 64 bytes of M5. */
static int fromBlock(const Range *r, MbWindow *out)
{
    uint32_t size = 0;
    uint8_t *mem = MemBlock(r->area, r->block, &size);
    if (mem == NULL)
        return 1;
    out->start = r->start;
    out->count = r->count;
    out->memory = mem;
    out->hook = NULL;
    return 0;
}

static int pick(const Range *ranges, size_t n, uint32_t address, MbWindow *out)
{
    for (size_t i = 0; i < n; ++i) {
        if (address >= ranges[i].start && address < (uint32_t)ranges[i].start + ranges[i].count)
            return fromBlock(&ranges[i], out);
    }
    return 1;
}

/* General mapping: the range below 1000 for addresses below 1000, else the one from 1000. */
static int general(const Range *low, const Range *high, uint32_t address, MbWindow *out)
{
    /* There is no upper bound here: coil 300 yields the window 0-239, which MbWindowHolds then
       refuses. */
    return fromBlock(address < 1000 ? low : high, out);
}

int MapModbusRegisterAddress(uint32_t address, int forWrite, MbWindow *out)
{
    /* Each block spans 100 addresses: 10250 gives block 102 and a window starting at 10200. If
       that block had 80 bytes, it would hold 40 registers and 10250 would be refused. */
    if (address >= 10000 && address <= 15000) {
        const char block = (char)(address / 100);
        uint16_t *regs = NULL;
        uint32_t bytes = 0;
        SysRegWriteHook hook = NULL;
        if (GetSystemRegisterBlock(block, forWrite, &regs, &bytes, &hook) != 0 || regs == NULL)
            return 1;
        /* Block numbers reach 150, which a signed char holds as -106; the cast through unsigned
           char restores 150 before multiplying. */
        const uint32_t first = (uint32_t)(unsigned char)block * 100u;
        if (address >= first + bytes / 2)
            return 1;
        out->start = (uint16_t)first;
        out->count = (uint16_t)(bytes / 2);
        out->memory = regs;
        out->hook = hook;
        return 0;
    }
    static const Range special[] = {{550, 8, AREA_M, 12}, {560, 8, AREA_M, 13}};
    return pick(special, 2, address, out);
}

int MbSelectWindow(MbTable table, uint32_t address, int forWrite, MbWindow *out)
{
    switch (table) {
    case MB_TABLE_COILS: {
        static const Range special[] = {{500, 16, AREA_M, 6}, {550, 8, AREA_M, 11}};
        static const Range low = {0, 240, AREA_Q, 0}, high = {1000, 4096, AREA_Q, 10};
        if (pick(special, 2, address, out) == 0)
            return 0;
        return general(&low, &high, address, out);
    }
    case MB_TABLE_DISCRETE_INPUTS: {
        static const Range keys = {600, 10, AREA_M, 2};
        static const Range low = {0, 240, AREA_I, 0}, high = {1000, 4096, AREA_I, 10};
        if (pick(&keys, 1, address, out) == 0)
            return 0;
        return general(&low, &high, address, out);
    }
    case MB_TABLE_INPUT_REGISTERS: {
        static const Range special[] = {{500, 32, AREA_M, 5}, {600, 32, AREA_M, 16}};
        static const Range low = {0, 72, AREA_I, 1}, high = {1000, 2048, AREA_I, 11};
        if (address >= 700 && address <= 729) {
            /* The 60 bytes fill the 30 registers exactly. The window points at the static buffer
               after the return, and the next selection in this range overwrites it. */
            uint8_t texts[60];
            GetVersionTexts(texts);
            memcpy(s_versionRegisters, texts, sizeof texts);
            out->start = 700;
            out->count = 30;
            out->memory = s_versionRegisters;
            out->hook = NULL;
            return 0;
        }
        if (pick(special, 2, address, out) == 0)
            return 0;
        return general(&low, &high, address, out);
    }
    case MB_TABLE_HOLDING_REGISTERS: {
        static const Range low = {0, 32, AREA_Q, 1}, high = {1000, 2048, AREA_Q, 11};
        if (MapModbusRegisterAddress(address, forWrite, out) == 0)
            return 0;
        return general(&low, &high, address, out);
    }
    }
    return 1;
}
