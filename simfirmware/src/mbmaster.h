#ifndef KORDASIM_MBMASTER_H
#define KORDASIM_MBMASTER_H

/* The Modbus TCP master: polls the devices of the Ethernet master table and
   exchanges their registers with the controller's memory. */

#include "osal.h"

#include <modbus.h>
#include <stddef.h>
#include <stdint.h>

#define MB_MASTER_CAPACITY 8u
#define MB_MASTER_HEADER 20u
#define MB_MASTER_DEVICE_SIZE 16u
#define MB_MASTER_BLOCK_SIZE 24u
#define MB_MASTER_REGISTER_SIZE 4u

/* Device status, 4 bytes per device in M block 8. */
#define MB_STATUS_COMM_ERROR 2u
#define MB_STATUS_PROTOCOL_BASE 0x10u
#define MB_STATUS_EXCEPTION_BASE 0x80u

typedef struct ModbusMaster
{
    uint8_t port; /* 0 Ethernet, 1 and 2 the serial ports */
    volatile uint8_t reload;
    volatile uint8_t run;
    uint8_t capacity;
    /* The bound table (part memory) and its sections. */
    const uint8_t *table;
    uint32_t deviceCount;
    uint32_t blockCount;
    uint32_t registerCount;
    const uint8_t *devices;
    const uint8_t *blocks;
    const uint8_t *registers;
    uint8_t *data;
    uint32_t dataSize;
    uint8_t *enable; /* M block 9, byte n for device n */
    uint8_t *status; /* M block 8, 4 bytes per device */
    modbus_t *contexts[MB_MASTER_CAPACITY];
    uint8_t connected[MB_MASTER_CAPACITY];
    osSemaphoreId_t wake;
} ModbusMaster;

/* The Ethernet master record handed to "MbTM". */
extern ModbusMaster g_tcpMaster;

/* Binds the port's table: 0, 32 (no memory), 51 (bad table or binding), 52 (too many devices). */
int ParsesModbusMasterConfig(ModbusMaster *master);
/* Checks a table of length bytes (NULL or none: no table) as binding reads
   it, without binding it: the same results. Also refuses function codes the
   master does not serve, data offsets outside the data area and a data area
   beyond the pool. */
int ModbusMasterCheckTable(const uint8_t *table, uint32_t length, uint32_t capacity);
/* The same check; what is wrong, in words for the user, in why (room bytes) when refused. */
int ModbusMasterExplainTable(const uint8_t *table, uint32_t length, uint32_t capacity, char *why, size_t room);
/* The table of a program image's master-table part: an empty part is no table (NULL). */
const uint8_t *ModbusMasterPartTable(const uint8_t *part, uint32_t length);
/* Binds a table of length bytes (NULL: none) after ModbusMasterCheckTable; the same results. */
int ModbusMasterBindTable(ModbusMaster *master, const uint8_t *table, uint32_t length);
/* Opens one client context per device of the bound table. */
void ModbusMasterOpenContexts(ModbusMaster *master);
void ModbusMasterCloseContexts(ModbusMaster *master);
/* One pass: 0 done, 1 nothing to poll, 32 a data offset outside the data area. */
int ModbusMasterPoll(ModbusMaster *master);

uint32_t ConvertByteOrder32(uint32_t value, int mode);
uint64_t ConvertByteOrder64(uint64_t value, int mode);

/* Entry of the "MbTM" thread; the argument is the master record. */
void ModbusTcpMasterTask(void *argument);

#endif
