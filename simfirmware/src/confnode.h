#ifndef KORDASIM_CONFNODE_H
#define KORDASIM_CONFNODE_H

#include <stdint.h>

/* Configuration nodes: small typed records, one flash sector each. */
enum
{
    CONF_NODE_UART1 = 1,
    CONF_NODE_NETWORK = 2,
    CONF_NODE_HMI = 3,
    CONF_NODE_PARAMS = 4,
    CONF_NODE_LOCAL_IO = 5,
    CONF_NODE_UART2 = 6,
    CONF_NODE_START_MODE = 7,
    CONF_NODE_NODE8 = 8,
    CONF_NODE_DEVICE_NAME = 9,
    CONF_NODE_MODEL = 10,
    CONF_NODE_RUN_CONTROL = 11
};

#define CONF_OK 0
#define CONF_INVALID 10
#define CONF_BAD_LENGTH 11

/* Payload length of a node type, 0 for an unknown type. */
uint32_t ConfNodeLength(int type);

/* 0 valid; 10 otherwise (buffer holds the default or zeros). */
int ConfReadNode(int type, void *buffer, uint32_t length);
/* 0 written; 10 unknown type; 11 wrong length. */
int ConfWriteNode(int type, const void *data, uint32_t length);

/* Node-change word: bit t set when node t was written. Taken and cleared together. */
uint32_t ConfTakeChangedNodes(void);

/* Checks a configuration image of the given length at a flash offset whole
   (length, CRC, entry table, every node inside the image, node types and
   lengths): 0 when it can be applied, 10 otherwise. */
int ConfigImageCheck(uint32_t flashOffset, uint32_t length);
/* Splits the stored configuration image into nodes and local IO module
   records; 10, with nothing changed, when the image fails the check. */
int ParseIoConfigDownload(void);

/* System register blocks 'g' to 'l' (16-bit registers over firmware memory).
   The hook, when given, must be called after a write to the block. */
typedef void (*SysRegWriteHook)(void);
int GetSystemRegisterBlock(char block, int forWrite, uint16_t **registers, uint32_t *sizeBytes,
                           SysRegWriteHook *hook);

/* Lock around register block access shared between threads. */
void SysRegLock(void);
void SysRegUnlock(void);

/* Write hook of block 'j'. */
void SetRtcFromRegisters(void);

/* Register/node synchronisation; works at most once per second. */
void SyncSystemParameters(void);
/* Forces the next call to run at once (tests). */
void SyncSystemParametersReset(void);

/* 60-byte version texts: "V1.17" and the hardware version. */
void GetVersionTexts(uint8_t out[60]);

#define FIRMWARE_VERSION_TEXT "V1.17"
#define DEFAULT_MODEL_TEXT "NOXA-3DY-16120"

#endif
