/*
 * Decides whether a request is long enough for its handler to read without further checks, and
 * starts the replies. Commands that carry a count or a value of varying size have their own rule;
 * the others must match a fixed length exactly.
 */
#include "onlineframe.h"

/* Fixed payload length of each command; 0 where the length depends on the data. */
static uint32_t fixedLength(uint8_t cmd)
{
    /* Lengths include the control and command bytes: 32 is 2 plus a 30-byte text. */
    switch (cmd) {
    case ONLINE_CMD_RUN_STOP:
    case ONLINE_CMD_RUN_AFTER_DOWNLOAD:
    case ONLINE_CMD_ALARM_TEST:
    case ONLINE_CMD_HMI_HOME:
        return 3;
    case ONLINE_CMD_TASK_TIMES:
        return 4;
    case ONLINE_CMD_DOWNLOAD_START:
        return 15;
    case ONLINE_CMD_UPLOAD_START:
    case ONLINE_CMD_SET_NODE8:
        return 8;
    case ONLINE_CMD_UPLOAD_DATA:
        return 6;
    case ONLINE_CMD_DEVICE_INFO:
    case ONLINE_CMD_FACTORY_RESET:
        return 2;
    case ONLINE_CMD_SET_IDENT:
    case ONLINE_CMD_SET_MODEL_TEXT:
    case ONLINE_CMD_SET_HW_VERSION:
        return 32;
    default:
        /* Zero makes the caller report an unknown command, so commands of varying length must be
           handled before this lookup. */
        return 0;
    }
}

OnlineLengthCheck OnlineCheckRequestLength(const uint8_t *req, uint32_t len)
{
    if (len < 2)
        return ONLINE_LEN_UNKNOWN_COMMAND;
    if (len > ONLINE_FRAME_MAX)
        return ONLINE_LEN_BAD;
    const uint8_t cmd = req[1];
    switch (cmd) {
    case ONLINE_CMD_READ_VARS: {
        if (len < 3)
            return ONLINE_LEN_BAD;
        const uint32_t k = req[2];
        /* Each variable takes 4 bytes: k = 2 needs 3 + 8 = 11 bytes. */
        if (k < 1 || k > ONLINE_READ_VARS_MAX || len != 3 + 4 * k)
            return ONLINE_LEN_BAD;
        return ONLINE_LEN_OK;
    }
    case ONLINE_CMD_WRITE_VAR:
        /* The value's size comes from the variable table; the handler checks it. */
        return len >= 9 ? ONLINE_LEN_OK : ONLINE_LEN_BAD;
    case ONLINE_CMD_DOWNLOAD_DATA:
        /* The first test ensures that byte 3, the data count, exists before it is read. */
        if (len < 4 || len != 4u + req[3])
            return ONLINE_LEN_BAD;
        return ONLINE_LEN_OK;
    default: {
        const uint32_t want = fixedLength(cmd);
        if (want == 0)
            return ONLINE_LEN_UNKNOWN_COMMAND;
        return len == want ? ONLINE_LEN_OK : ONLINE_LEN_BAD;
    }
    }
}

uint32_t OnlineReplyHeader(const uint8_t *req, uint8_t *reply)
{
    reply[0] = (uint8_t)(req[0] | ONLINE_CTRL_REPLY);
    reply[1] = req[1];
    return 2;
}
