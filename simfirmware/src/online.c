/*
 * Runs one request frame at a time: the dispatcher checks its length, passes it to a command
 * branch and returns the reply size. Simple commands set flags, write configuration nodes or erase
 * flash right here, while variable access and transfers go to handlers elsewhere. After the
 * command, the frame's sequence number is filed under the current connection, and that
 * connection's next download frame is compared with it, so filing has to come last. When the table
 * is full, the least recently used entry gives way.
 */
#include "online.h"

#include "confnode.h"
#include "flash.h"
#include "fwlog.h"
#include "hmi.h"
#include "host.h"
#include "memarea.h"
#include "onlinecommands.h"
#include "onlineframe.h"
#include "osal.h"
#include "plccycle.h"

#include <stdatomic.h>
#include <stdio.h>
#include <string.h>

/* Request numbers are masked to 0-7, so 0xFF matches none of them and a connection's first data
   frame is not taken for a repeat. */
#define NO_SEQUENCE 0xFFu
#define SEQUENCE_SLOTS 16u

/* The last sequence number of each connection: a poller's numbers never make
   a downloader's frame look repeated. Only the server thread runs commands, so
   the table needs no lock. */
typedef struct SequenceSlot
{
    uint32_t client;
    uint32_t used; /* 0: free; else when last used */
    uint8_t seq;
} SequenceSlot;
static SequenceSlot s_seqs[SEQUENCE_SLOTS];
static uint32_t s_seqClock;

/* Finds the client's slot or, with create set, claims one. A free slot has the lowest stamp, 0, so
   the search for the oldest takes free slots before it evicts a live connection. Without create,
   an unknown client gives NULL. */
static SequenceSlot *sequenceSlot(uint32_t client, int create)
{
    SequenceSlot *oldest = &s_seqs[0];
    for (uint32_t i = 0; i < SEQUENCE_SLOTS; ++i) {
        if (s_seqs[i].used != 0 && s_seqs[i].client == client)
            return &s_seqs[i];
        if (s_seqs[i].used < oldest->used)
            oldest = &s_seqs[i];
    }
    if (!create)
        return NULL;
    oldest->client = client;
    /* The slot still counts as free until storeSequence stamps it. */
    oldest->used = 0;
    oldest->seq = NO_SEQUENCE;
    return oldest;
}

static uint8_t lastSequence(uint32_t client)
{
    const SequenceSlot *slot = sequenceSlot(client, 0);
    return slot != NULL ? slot->seq : NO_SEQUENCE;
}

static void storeSequence(uint32_t client, uint8_t seq)
{
    SequenceSlot *slot = sequenceSlot(client, 1);
    slot->seq = seq;
    /* Zero marks a free slot, so the clock skips it on overflow: 0xFFFFFFFF steps to 0 and then
       straight on to 1. */
    slot->used = ++s_seqClock != 0 ? s_seqClock : ++s_seqClock;
}

void OnlineSequenceForget(uint32_t client)
{
    SequenceSlot *slot = sequenceSlot(client, 0);
    if (slot != NULL)
        memset(slot, 0, sizeof *slot);
}

static SoftTimer s_resetTimer;
static atomic_int s_resetTimerCount;

static void SoftReset(uintptr_t argument)
{
    (void)argument;
    FwPrintf("%s nonsupport\n", "SoftReset");
}

static void armSoftReset(uint32_t ms)
{
    /* A reset already pending keeps its first deadline, and the armed timer is not initialised a
       second time. */
    if (osTimerIsArmed(&s_resetTimer))
        return;
    char name[16];
    snprintf(name, sizeof name, "timer%02d", atomic_fetch_add(&s_resetTimerCount, 1) % 100);
    osTimerInit(&s_resetTimer, name, SoftReset, 2, ms, false);
    osTimerStart(&s_resetTimer);
}

static uint32_t deviceInfo(const uint8_t *req, uint8_t *reply, uint32_t room)
{
    if (room < ONLINE_DEVICE_INFO_LEN)
        return 0;
    OnlineReplyHeader(req, reply);
    /* Zeroing first pads texts shorter than their 30-byte field and clears the tail behind the run
       state at byte 92. */
    memset(reply + 2, 0, ONLINE_DEVICE_INFO_LEN - 2);
    ConfReadNode(CONF_NODE_DEVICE_NAME, reply + 2, 30);
    uint8_t model[60];
    if (ConfReadNode(CONF_NODE_MODEL, model, sizeof model) == CONF_OK)
        memcpy(reply + 32, model, 30);
    else
        memcpy(reply + 32, DEFAULT_MODEL_TEXT, sizeof DEFAULT_MODEL_TEXT - 1);
    memcpy(reply + 62, FIRMWARE_VERSION_TEXT, sizeof FIRMWARE_VERSION_TEXT - 1);
    reply[92] = g_runState;
    return ONLINE_DEVICE_INFO_LEN;
}

/* Node 10 holds the model text in bytes 0-29 and the hardware version in 30-59. */
static void writeModelHalf(const uint8_t *text, uint32_t at)
{
    uint8_t node[60];
    /* The node is written back whole, so it is read first to keep the other half: at 0 replaces
       bytes 0-29, at 30 replaces bytes 30-59. */
    ConfReadNode(CONF_NODE_MODEL, node, sizeof node);
    memcpy(node + at, text, 30);
    ConfWriteNode(CONF_NODE_MODEL, node, sizeof node);
}

static void factoryReset(void)
{
    static const uint32_t sectors[] = {FLASH_PROGRAM_RECORD, FLASH_PROGRAM_DATA, 0x10A000u,
                                       0x10B000u, 0x10E000u, FLASH_IO_RECORDS};
    LogPrint(LOG_NOTICE, "%s\n", "RespondFactoryReset");
    for (size_t i = 0; i < sizeof sectors / sizeof sectors[0]; ++i)
        FlashEraseSector(sectors[i]);
    /* both copies of the retained values, and what memory still holds of them */
    RetainClearImage();
    uint8_t network[53];
    ConfReadNode(CONF_NODE_NETWORK, network, sizeof network);
    network[20] = 1;
    ConfWriteNode(CONF_NODE_NETWORK, network, sizeof network);
    /* Arming a timer instead of resetting here lets runCommand go on to build its reply. */
    armSoftReset(200);
}

/* Branches read their request bytes unchecked because the dispatcher has already matched the
   length to the command. A branch that breaks is acknowledged with the bare two-byte header; one
   that returns supplies its own reply. A new command needs a case here and a length rule in
   OnlineCheckRequestLength, or it is turned away before it gets this far. */
static uint32_t runCommand(const uint8_t *req, uint32_t len, uint8_t *reply, uint32_t room)
{
    const uint8_t cmd = req[1];
    switch (cmd) {
    case ONLINE_CMD_RUN_STOP:
        g_runRequest = req[2] != 0;
        break;
    case ONLINE_CMD_TASK_TIMES:
        return OnlineTaskTimes(req, reply, room);
    case ONLINE_CMD_RUN_AFTER_DOWNLOAD:
        /* The sense is inverted: 0 in the request sets the flag, any other value clears it. */
        g_stayStopped = req[2] == 0;
        break;
    case ONLINE_CMD_READ_VARS:
        return OnlineReadVariables(req, len, reply, room);
    case ONLINE_CMD_WRITE_VAR:
        return OnlineWriteVariable(req, len, reply, room);
    case ONLINE_CMD_DOWNLOAD_START:
        return OnlineDownloadHeader(req, reply, room);
    case ONLINE_CMD_DOWNLOAD_DATA:
        /* If the previous request had number 3 and this frame has 3 as well, the handler stores
           nothing and returns 0. */
        return OnlineDownloadData(req, len, lastSequence(OnlineServiceClient()), reply, room);
    case ONLINE_CMD_UPLOAD_START:
        return OnlineUploadRequest(req, reply, room);
    case ONLINE_CMD_UPLOAD_DATA:
        return OnlineUploadData(req, reply, room);
    case ONLINE_CMD_DEVICE_INFO:
        return deviceInfo(req, reply, room);
    case ONLINE_CMD_ALARM_TEST:
        if (req[2] == 1)
            SetAlarm(ALARM_TEST_LED);
        else
            ClearAllAlarms();
        break;
    case ONLINE_CMD_SET_IDENT:
        ConfWriteNode(CONF_NODE_DEVICE_NAME, req + 2, 30);
        break;
    case ONLINE_CMD_SET_NODE8:
        ConfWriteNode(CONF_NODE_NODE8, req + 2, 6);
        break;
    case ONLINE_CMD_SET_MODEL_TEXT:
        writeModelHalf(req + 2, 0);
        break;
    case ONLINE_CMD_HMI_HOME:
        /* Pages are drawn by the HMI task alone. */
        HmiSetEvent(req[2] == 1 ? HMI_EVENT_ONLINE : HMI_EVENT_HOME);
        break;
    case ONLINE_CMD_SET_HW_VERSION:
        writeModelHalf(req + 2, 30);
        break;
    case ONLINE_CMD_FACTORY_RESET:
        factoryReset();
        break;
    default:
        return 0;
    }
    return OnlineReplyHeader(req, reply);
}

uint32_t OnlineServiceDispatch(const uint8_t *req, uint32_t reqLen, uint8_t *reply, uint32_t room)
{
    if (req == NULL || reqLen < 2 || reply == NULL || room < 2)
        return 0;
    uint32_t replyLen = 0;
    const uint8_t cmd = req[1];
    switch (OnlineCheckRequestLength(req, reqLen)) {
    case ONLINE_LEN_OK:
        replyLen = runCommand(req, reqLen, reply, room);
        break;
    case ONLINE_LEN_BAD:
        LogPrint(LOG_ERROR, "online cmd[%d] bad length[%u]\n", cmd, (unsigned)reqLen);
        /* A malformed data frame is a failed frame; other commands answer empty. */
        if (cmd == ONLINE_CMD_DOWNLOAD_DATA && room >= 3) {
            OnlineReplyHeader(req, reply);
            reply[2] = 1;
            replyLen = 3;
        }
        break;
    case ONLINE_LEN_UNKNOWN_COMMAND:
        LogPrint(LOG_ERROR, "unkown cmd[ %d]\n", cmd);
        break;
    }
    /* Unknown and badly sized requests are filed too: after a malformed frame numbered 3, a
       well-formed data frame also numbered 3 counts as a repeat. */
    storeSequence(OnlineServiceClient(), req[0] & ONLINE_CTRL_SEQ_MASK);
    return replyLen;
}

void OnlineServiceReset(void)
{
    /* The clock runs on, since slots are compared by the order of their stamps and not by a
       starting value. */
    memset(s_seqs, 0, sizeof s_seqs);
    OnlineTransferReset();
}
