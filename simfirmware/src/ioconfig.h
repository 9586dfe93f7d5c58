#ifndef KORDASIM_IOCONFIG_H
#define KORDASIM_IOCONFIG_H

#include <stdint.h>

/* One entry of the IO configuration table (208 bytes, the host sees it through
   reportExpansionModule). */
#define IO_ENTRY_SIZE 208u
#define IO_ENTRY_COUNT 8u

typedef struct IoChannelRecord
{
    uint8_t mode;
    uint8_t zero;
    uint16_t param[3];
} __attribute__((packed)) IoChannelRecord;

typedef struct IoConfigEntry
{
    char name[36];
    uint32_t moduleId;
    uint8_t analogInputs;
    uint8_t digitalInputs;
    uint8_t counters;
    uint8_t analogOutputs;
    uint8_t digitalOutputs;
    uint8_t pulseOutputs;
    IoChannelRecord ai[8];     /* offset 46 */
    IoChannelRecord hsc[4];    /* offset 110 */
    IoChannelRecord group3[4]; /* offset 142 */
    IoChannelRecord group4[4]; /* offset 174 */
    uint8_t pad[2];
} __attribute__((packed)) IoConfigEntry;

extern IoConfigEntry g_ioConfig[IO_ENTRY_COUNT];
extern volatile uint32_t g_expansionCount;

#define IO_RECORD_MARKER 0xAE86u
#define DI_FILTER_THRESHOLD 12
#define LOCAL_DI_NUM 8
/* The most local inputs and outputs of any series. */
#define LOCAL_DI_MAX 24
#define LOCAL_DO_MAX 16

void BuildIoConfiguration(void);
/* Bytes the controller's model has: program memory for the program's parts (4 KB of it
   the firmware's), data memory for the program's data and bss and its Modbus data. */
uint32_t ControllerProgramMemory(void);
uint32_t ControllerDataMemory(void);
int LoadLocalIoConfig(void);
void ScanInputs(void);
void WriteOutputs(void);
void WriteExpansionOutputs(const uint8_t bits[30]);
void DiFilterTask(void *argument);
/* One filter step (the thread calls it every millisecond). */
void DiFilterStep(void);
uint32_t DiFilteredBits(void);

/* Copies the stop values of node 11 into the output images and writes them. */
void WriteStopValues(void);

#endif
