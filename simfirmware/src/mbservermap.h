#ifndef KORDASIM_MBSERVERMAP_H
#define KORDASIM_MBSERVERMAP_H

/* The register map of the Modbus TCP server: which firmware memory lies
   behind an address of each Modbus table. */

#include "confnode.h"

#include <stdint.h>

typedef enum MbTable
{
    MB_TABLE_COILS,
    MB_TABLE_DISCRETE_INPUTS,
    MB_TABLE_INPUT_REGISTERS,
    MB_TABLE_HOLDING_REGISTERS,
} MbTable;

/* One window: Modbus addresses start .. start + count - 1 over memory. Bits are
   one byte each, registers 16-bit values in host byte order. */
typedef struct MbWindow
{
    uint16_t start;
    uint16_t count;
    void *memory;
    SysRegWriteHook hook; /* called after a write, NULL for none */
} MbWindow;

/* The window chosen by a start address; 0 when one exists, else non-zero.
   forWrite tells system blocks which refresh applies. */
int MbSelectWindow(MbTable table, uint32_t address, int forWrite, MbWindow *out);

/* Special holding-register windows and system blocks: 0 when the address lies in one. */
int MapModbusRegisterAddress(uint32_t address, int forWrite, MbWindow *out);

/* True when the span address .. address + count - 1 lies inside the window. */
static inline int MbWindowHolds(const MbWindow *w, uint32_t address, uint32_t count)
{
    return address >= w->start && count <= w->count && address - w->start <= (uint32_t)w->count - count;
}

#endif
