#ifndef KORDASIM_ONLINEFRAME_H
#define KORDASIM_ONLINEFRAME_H

/* Frames of the online service carried in Modbus function code 101:
   [101][n][n payload bytes]; payload byte 0 control (bits 0-2 sequence,
   bit 7 reply), byte 1 command, command data from byte 2. */

#include <stdbool.h>
#include <stdint.h>

#define MODBUS_FC_ONLINE 101u
#define ONLINE_FRAME_MAX 251u
#define ONLINE_CTRL_SEQ_MASK 0x07u
#define ONLINE_CTRL_REPLY 0x80u

enum OnlineCommand
{
    ONLINE_CMD_RUN_STOP = 4,
    ONLINE_CMD_TASK_TIMES = 5,
    ONLINE_CMD_RUN_AFTER_DOWNLOAD = 6,
    ONLINE_CMD_READ_VARS = 14,
    ONLINE_CMD_WRITE_VAR = 15,
    ONLINE_CMD_DOWNLOAD_START = 18,
    ONLINE_CMD_DOWNLOAD_DATA = 19,
    ONLINE_CMD_UPLOAD_START = 20,
    ONLINE_CMD_UPLOAD_DATA = 21,
    ONLINE_CMD_DEVICE_INFO = 31,
    ONLINE_CMD_ALARM_TEST = 34,
    ONLINE_CMD_SET_IDENT = 35,
    ONLINE_CMD_SET_NODE8 = 41,
    ONLINE_CMD_SET_MODEL_TEXT = 45,
    ONLINE_CMD_HMI_HOME = 46,
    ONLINE_CMD_SET_HW_VERSION = 47,
    ONLINE_CMD_FACTORY_RESET = 250,
};

enum OnlineFileType
{
    ONLINE_FILE_PROGRAM = 1,
    ONLINE_FILE_FIRMWARE = 2,
    ONLINE_FILE_CONFIG = 3,
    ONLINE_FILE_ARCHIVE = 4,
    ONLINE_FILE_LOG = 5,
    ONLINE_FILE_NONE = 255,
};

#define ONLINE_READ_VARS_MAX 20u
#define ONLINE_DOWNLOAD_FRAME_MAX 247u
#define ONLINE_DEVICE_INFO_LEN 123u

/* Result of checking a request's length against what its command reads. */
typedef enum OnlineLengthCheck
{
    ONLINE_LEN_OK = 0,
    ONLINE_LEN_UNKNOWN_COMMAND, /* not served at all */
    ONLINE_LEN_BAD,             /* served, but short, oversized or counts out of range */
} OnlineLengthCheck;

/* Checks the whole payload (control and command bytes included). */
OnlineLengthCheck OnlineCheckRequestLength(const uint8_t *req, uint32_t len);

/* Starts a reply: request bytes 0 and 1, reply bit set. Returns 2. */
uint32_t OnlineReplyHeader(const uint8_t *req, uint8_t *reply);

static inline uint32_t OnlineGetU32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static inline uint16_t OnlineGetU16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

static inline void OnlinePutU32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

#endif
