#ifndef KORDASIM_H
#define KORDASIM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_TABLE_MARKER 0xA1C3B2D4u
#define HOST_TABLE_COUNT 15u

/* The host's callback record. Words 0, 1 and 18 are 32-bit; every slot
   between them holds a function and is pointer-sized. */
typedef struct HostCallbackTable
{
    uint32_t marker;
    uint32_t count;
    uint8_t (*stopRequested)(void);
    void (*print)(const char *text);
    int16_t (*readAnalogInput)(int channel);
    void (*writeAnalogOutput)(int channel, uint16_t value);
    uint8_t (*readDigitalInput)(int channel);
    uint32_t (*readCounter)(int counter);
    void (*resetCounter)(int counter);
    int (*writeDigitalOutput)(int channel, uint8_t value);
    void (*setLed)(int led, int on);
    void (*lcdSetPixel)(int x, int y, int dark);
    void (*lcdClear)(void);
    void (*lcdFlush)(void);
    void (*setKeyNotifier)(void (*notify)(void));
    uint16_t (*readKeys)(void);
    void *reserved;
    int (*reportExpansionModule)(int position, uint32_t moduleId, const void *ioEntry);
    uint32_t endMarker;
} HostCallbackTable;

/* Library entry: argv[0] is the address of the host's HostCallbackTable,
   argv[1] (argc >= 2) the data folder. Returns 0 once the PLC task has ended,
   KORDASIM_FAILED_NO_SERVER when it ended because its Modbus TCP server could
   not listen. */
#define KORDASIM_FAILED_NO_SERVER 2
int main(int argc, char **argv);

typedef int (*KordasimMain)(int argc, char **argv);

#ifdef __cplusplus
}
#endif

#endif
