/* File transfers of the online service: download into the staging area and
   completion per file type, upload of the project archive and of the log. */
#include "confnode.h"
#include "flash.h"
#include "fwlog.h"
#include "hmi.h"
#include "host.h"
#include "ioconfig.h"
#include "memarea.h"
#include "online.h"
#include "onlinecommands.h"
#include "onlineframe.h"
#include "osal.h"
#include "plccycle.h"
#include "userprog.h"

#include <pthread.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <string.h>

#define WATCHDOG_MS 3000u
#define FIRMWARE_MIN_LENGTH 32768u
#define PORT_IDLE 5u

/* The transfer state is shared by the server thread and the watchdog callback. */
static pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
static atomic_uint s_fileType = ONLINE_FILE_NONE;
static uint8_t s_port = PORT_IDLE;
static uint8_t s_direction;
static int64_t s_expected;
static int64_t s_transferred; /* download: staged length; upload: last served offset */
/* The staging sector being filled, written whole (erased and programmed in
   one) when it is full or the file complete: one write per sector rather than
   an erase and a write per frame. */
#define NO_SECTOR 0xFFFFFFFFu
static uint8_t s_sector[FLASH_SECTOR_SIZE];
static uint32_t s_sectorAt = NO_SECTOR; /* its offset in the staging area */
static uint32_t s_deadline;
static bool s_timerReady;
static SoftTimer s_watchdog;
/* A transfer belongs to the connection that started it (0: direct calls). */
static uint32_t s_client;
static uint32_t s_owner;
/* Whether the program ran when the download header stopped it. */
static bool s_resumeRun;

/* The last upload chunk, repeated for a retransmitted request. */
static uint8_t s_chunk[ONLINE_FRAME_MAX];
static uint32_t s_chunkLen;

static atomic_bool s_uploadRunning;
static osThreadId_t s_uploadThread;

/* Upload ring: one writer ("UL"), one reader (command 21); positions published after the copy. */
static uint8_t s_ring[UPLOAD_RING_SIZE];
static atomic_uint s_ringRead;
static atomic_uint s_ringWrite;

static void armWatchdogLocked(void)
{
    if (!s_timerReady) {
        osTimerInit(&s_watchdog, "dlt", DownloadTimeout, 0, WATCHDOG_MS, false);
        s_timerReady = true;
    }
    s_deadline = (uint32_t)GetTick() + WATCHDOG_MS;
    osTimerStart(&s_watchdog);
}

static void idleLocked(void)
{
    s_expected = 0;
    atomic_store(&s_fileType, ONLINE_FILE_NONE);
    s_port = PORT_IDLE;
    g_blinkCounter = 0;
    if (s_timerReady)
        osTimerRelease(&s_watchdog);
}

/* A download that ends without completing leaves the controller as it found
   it: running when it ran. */
static void resumeAbandonedLocked(void)
{
    if (atomic_load(&s_fileType) != ONLINE_FILE_NONE && s_direction == 0 && s_resumeRun)
        g_runRequest = 1;
    s_resumeRun = false;
}

void DownloadTimeout(uintptr_t argument)
{
    (void)argument;
    pthread_mutex_lock(&s_lock);
    /* A re-arm may race with the expiry; only a deadline really passed abandons. */
    if ((int32_t)((uint32_t)GetTick() - s_deadline) >= 0) {
        resumeAbandonedLocked();
        s_expected = 0;
        atomic_store(&s_fileType, ONLINE_FILE_NONE);
        s_port = PORT_IDLE;
        g_blinkCounter = 0;
    }
    pthread_mutex_unlock(&s_lock);
}

void OnlineTransferReset(void)
{
    pthread_mutex_lock(&s_lock);
    idleLocked();
    s_owner = 0;
    s_direction = 0;
    s_transferred = 0;
    s_sectorAt = NO_SECTOR;
    s_chunkLen = 0;
    pthread_mutex_unlock(&s_lock);
}

uint32_t OnlineServiceClient(void)
{
    pthread_mutex_lock(&s_lock);
    const uint32_t client = s_client;
    pthread_mutex_unlock(&s_lock);
    return client;
}

void OnlineServiceSetClient(uint32_t client)
{
    pthread_mutex_lock(&s_lock);
    s_client = client;
    pthread_mutex_unlock(&s_lock);
}

void OnlineServiceClientClosed(uint32_t client)
{
    pthread_mutex_lock(&s_lock);
    /* nobody can finish a transfer whose connection is gone */
    if (atomic_load(&s_fileType) != ONLINE_FILE_NONE && s_owner == client) {
        resumeAbandonedLocked();
        idleLocked();
    }
    pthread_mutex_unlock(&s_lock);
    OnlineSequenceForget(client);
}

void OnlineGetTransferInfo(OnlineTransferInfo *out)
{
    pthread_mutex_lock(&s_lock);
    out->fileType = (uint8_t)atomic_load(&s_fileType);
    out->port = s_port;
    out->direction = s_direction;
    out->expected = s_expected;
    out->transferred = s_transferred;
    pthread_mutex_unlock(&s_lock);
}

static uint32_t statusReply(const uint8_t *req, uint8_t *reply, uint8_t status)
{
    OnlineReplyHeader(req, reply);
    reply[2] = status;
    return 3;
}

/* A refused program image: status 1, the part at fault (0: the image as a
   whole) and what is wrong with it, a zero-terminated text cut to the room. */
static uint32_t refusalReply(const uint8_t *req, uint8_t *reply, uint32_t room, const ProgramImageRefusal *refusal)
{
    if (room < 5)
        return statusReply(req, reply, 1);
    OnlineReplyHeader(req, reply);
    reply[2] = 1;
    reply[3] = (uint8_t)refusal->part;
    size_t n = strnlen(refusal->reason, sizeof refusal->reason);
    if (n > room - 5)
        n = room - 5;
    memcpy(reply + 4, refusal->reason, n);
    reply[4 + n] = 0;
    return (uint32_t)(5 + n);
}

uint32_t OnlineDownloadHeader(const uint8_t *req, uint8_t *reply, uint32_t room)
{
    if (room < 3)
        return 0;
    pthread_mutex_lock(&s_lock);
    if (atomic_load(&s_fileType) != ONLINE_FILE_NONE) {
        pthread_mutex_unlock(&s_lock);
        return statusReply(req, reply, 8);
    }
    const uint32_t length = OnlineGetU32(req + 7);
    const uint32_t limit = req[2] == ONLINE_FILE_PROGRAM  ? FLASH_PROGRAM_LIMIT
                           : req[2] == ONLINE_FILE_CONFIG ? FLASH_CONFIG_LIMIT
                                                          : FLASH_STAGING_LIMIT;
    if (length != 0xFFFFFFFFu && length > limit) {
        /* refused now rather than after every frame has been sent */
        pthread_mutex_unlock(&s_lock);
        LogPrint(LOG_ERROR, "download refused: file[%d] length[%u] out of limit[%u]\n", req[2], (unsigned)length,
                 (unsigned)limit);
        return statusReply(req, reply, 1);
    }
    s_expected = length == 0xFFFFFFFFu ? -1 : (int64_t)length;
    s_owner = s_client;
    s_resumeRun = PlcStopForDownload();
    s_transferred = 0;
    s_sectorAt = NO_SECTOR;
    atomic_store(&s_fileType, req[2]);
    s_port = req[11];
    s_direction = 0;
    HmiSetEvent(HMI_EVENT_TRANSFER);
    armWatchdogLocked();
    pthread_mutex_unlock(&s_lock);
    return statusReply(req, reply, 0);
}

static void writeSectorLocked(void)
{
    FlashLock();
    FlashWrite(s_sector, FLASH_STAGING + s_sectorAt, FLASH_SECTOR_SIZE);
    FlashUnlock();
}

static void stageLocked(const uint8_t *data, uint32_t n)
{
    uint32_t staged = (uint32_t)s_transferred;
    while (n > 0) {
        const uint32_t sector = staged & ~(FLASH_SECTOR_SIZE - 1u);
        if (sector != s_sectorAt) {
            memset(s_sector, 0xFF, sizeof s_sector);
            s_sectorAt = sector;
        }
        const uint32_t in = staged - sector;
        const uint32_t part = n < FLASH_SECTOR_SIZE - in ? n : FLASH_SECTOR_SIZE - in;
        memcpy(s_sector + in, data, part);
        staged += part;
        data += part;
        n -= part;
        if (in + part == FLASH_SECTOR_SIZE)
            writeSectorLocked();
    }
    s_transferred = staged;
}

/* The sector begun and not full yet goes to the staging area before the file is read from it. */
static void writeLastSectorLocked(void)
{
    if (s_sectorAt != NO_SECTOR && ((uint32_t)s_transferred & (FLASH_SECTOR_SIZE - 1u)) != 0
        && ((uint32_t)s_transferred & ~(FLASH_SECTOR_SIZE - 1u)) == s_sectorAt)
        writeSectorLocked();
}

/* Stores the completed file; the reply status, and why a program image was refused. */
static uint8_t completeLocked(ProgramImageRefusal *refusal)
{
    writeLastSectorLocked();
    const uint32_t staged = (uint32_t)s_transferred;
    const unsigned type = atomic_load(&s_fileType);
    uint8_t status = 0;
    if (type == ONLINE_FILE_PROGRAM) {
        if (staged > FLASH_PROGRAM_LIMIT) {
            LogPrint(LOG_ERROR, "SaveFileToFlash[%d] sizeof[%u] out of limit[%u]\n", (int)type, (unsigned)staged,
                     (unsigned)FLASH_PROGRAM_LIMIT);
            status = 1;
        } else if (ProgramImageCheck(FLASH_STAGING, staged, refusal) != 0) {
            /* a broken image must not replace the working program */
            LogPrint(LOG_ERROR, "download refused: not a valid program image\n");
            resumeAbandonedLocked();
            status = 1;
        } else {
            LogPrint(LOG_NOTICE, "########write vk PRO######\n");
            ProgramStoreDownload(staged);
        }
    } else if (type == ONLINE_FILE_CONFIG) {
        if (staged > FLASH_CONFIG_LIMIT) {
            LogPrint(LOG_ERROR, "SaveFileToFlash[%d] sizeof[%u] out of limit[%u]\n", (int)type, (unsigned)staged,
                     (unsigned)FLASH_CONFIG_LIMIT);
            status = 1;
        } else if (ConfigImageCheck(FLASH_STAGING, staged) != CONF_OK) {
            /* nothing of a broken image is applied: the old configuration stays */
            LogPrint(LOG_ERROR, "download refused: not a valid configuration image\n");
            resumeAbandonedLocked();
            status = 1;
        } else {
            LogPrint(LOG_NOTICE, "######## write config ######\n");
            SaveFileToFlash(FILE_TYPE_CONFIG, staged);
            if (ParseIoConfigDownload() == 0)
                FwPrintf("conf parse ok\n");
            BuildIoConfiguration();
        }
    } else {
        /* The simulator cannot replace its own firmware; other types have no area. */
        if (type == ONLINE_FILE_FIRMWARE)
            FwPrintf("%s nonsupport\n", "updateDDCFirmware");
        status = 1;
    }
    idleLocked();
    return status;
}

uint32_t OnlineDownloadData(const uint8_t *req, uint32_t reqLen, uint8_t lastSeq, uint8_t *reply, uint32_t room)
{
    (void)reqLen;
    if ((req[0] & ONLINE_CTRL_SEQ_MASK) == lastSeq)
        return 0; /* a repeated frame is neither stored nor answered */
    if (room < 3)
        return 0;
    const uint8_t more = req[2];
    const uint32_t n = req[3];
    ProgramImageRefusal refusal;
    memset(&refusal, 0, sizeof refusal);
    pthread_mutex_lock(&s_lock);
    if (atomic_load(&s_fileType) != ONLINE_FILE_NONE && s_client != s_owner) {
        /* another connection's frames never join this transfer */
        pthread_mutex_unlock(&s_lock);
        return statusReply(req, reply, 1);
    }
    if (s_direction != 0 && atomic_load(&s_fileType) == ONLINE_FILE_NONE) {
        /* Frames without a header after an upload stage from the start. */
        s_direction = 0;
        s_transferred = 0;
        s_sectorAt = NO_SECTOR;
    }
    if (n >= ONLINE_FRAME_MAX || (uint64_t)s_transferred + n > FLASH_STAGING_LIMIT) {
        pthread_mutex_unlock(&s_lock);
        return statusReply(req, reply, 1);
    }
    if (more != 2) {
        if (atomic_load(&s_fileType) != ONLINE_FILE_NONE)
            armWatchdogLocked();
        if (g_blinkCounter < 2)
            g_blinkCounter = 3;
        stageLocked(req + 4, n);
    }
    uint8_t status = 0;
    if (more == 0) {
        if (s_expected == -1)
            s_expected = s_transferred;
        if (s_expected != s_transferred) {
            LogPrint(LOG_ERROR, "download failed:downloadlen = %d g_expectRecvFileLen = %d\n", (int)s_transferred,
                     (int)s_expected);
            resumeAbandonedLocked();
            idleLocked();
            status = 1;
        } else {
            status = completeLocked(&refusal);
        }
    } else if (more == 2) {
        LogPrint(LOG_ERROR, "download failed:downloadlen = %d g_expectRecvFileLen = %d\n", (int)s_transferred,
                 (int)s_expected);
        status = 1;
    }
    pthread_mutex_unlock(&s_lock);
    return refusal.reason[0] != 0 ? refusalReply(req, reply, room, &refusal) : statusReply(req, reply, status);
}

static void ringReset(void)
{
    atomic_store(&s_ringRead, 0);
    atomic_store(&s_ringWrite, 0);
}

static uint32_t ringHeld(void)
{
    return atomic_load(&s_ringWrite) - atomic_load(&s_ringRead);
}

void UploadRingWrite(const void *data, uint32_t n)
{
    const uint8_t *p = data;
    while (n > 0) {
        if (atomic_load(&s_fileType) == ONLINE_FILE_NONE)
            return; /* abandoned: UploadTask notices and ends */
        const uint32_t free = UPLOAD_RING_SIZE - ringHeld();
        if (free <= 1024u) {
            osDelay(10);
            continue;
        }
        const uint32_t part = n < free ? n : free;
        const uint32_t w = atomic_load(&s_ringWrite);
        for (uint32_t i = 0; i < part; ++i)
            s_ring[(w + i) % UPLOAD_RING_SIZE] = p[i];
        atomic_store(&s_ringWrite, w + part);
        p += part;
        n -= part;
    }
}

uint32_t UploadRingRead(void *buffer, uint32_t n)
{
    const uint32_t held = ringHeld();
    if (n > held)
        n = held;
    const uint32_t r = atomic_load(&s_ringRead);
    uint8_t *out = buffer;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = s_ring[(r + i) % UPLOAD_RING_SIZE];
    atomic_store(&s_ringRead, r + n);
    return n;
}

static const char CACHE_BANNER[] =
    "--------------------------------GET LOG FROM CACHE--------------------------------\n";
static const char FLASH_BANNER[] =
    "--------------------------------GET LOG FROM FLASH--------------------------------\n";

void UploadTask(void *argument)
{
    (void)argument;
    UploadRingWrite(CACHE_BANNER, sizeof CACHE_BANNER - 1);
    DumpLogToUpload(0, UploadRingWrite);
    UploadRingWrite(FLASH_BANNER, sizeof FLASH_BANNER - 1);
    DumpLogToUpload(1, UploadRingWrite);
    atomic_store(&s_uploadRunning, false);
}

static bool startUploadTask(void)
{
    if (s_uploadThread != NULL) {
        osThreadJoin(s_uploadThread);
        s_uploadThread = NULL;
    }
    ringReset();
    atomic_store(&s_uploadRunning, true);
    const osThreadAttr_t attr = {.name = "UL", .stack_size = 8192, .priority = 40};
    s_uploadThread = osThreadNew(UploadTask, NULL, &attr);
    if (s_uploadThread == NULL) {
        atomic_store(&s_uploadRunning, false);
        FwPrintf("Create UploadTask failed\n");
        return false;
    }
    return true;
}

static uint32_t uploadReply(const uint8_t *req, uint8_t *reply, uint8_t status, uint32_t length)
{
    OnlineReplyHeader(req, reply);
    reply[2] = status;
    memset(reply + 3, 0, 4);
    OnlinePutU32(reply + 7, length);
    return 11;
}

uint32_t OnlineUploadRequest(const uint8_t *req, uint8_t *reply, uint32_t room)
{
    if (room < 11)
        return 0;
    pthread_mutex_lock(&s_lock);
    if (atomic_load(&s_fileType) != ONLINE_FILE_NONE) {
        pthread_mutex_unlock(&s_lock);
        return uploadReply(req, reply, 8, 0);
    }
    const uint8_t type = req[2];
    if (type == ONLINE_FILE_ARCHIVE) {
        uint32_t offset = 0;
        uint32_t length = 0;
        s_expected = ProgramArchiveLocation(&offset, &length) == 0 ? length : 0;
    } else if (type == ONLINE_FILE_LOG) {
        if (atomic_load(&s_uploadRunning)) {
            pthread_mutex_unlock(&s_lock);
            return uploadReply(req, reply, 8, 0);
        }
        /* The ring writer stops as soon as the transfer is idle: mark it busy first. */
        atomic_store(&s_fileType, type);
        if (!startUploadTask()) {
            atomic_store(&s_fileType, ONLINE_FILE_NONE);
            pthread_mutex_unlock(&s_lock);
            return uploadReply(req, reply, 8, 0);
        }
        s_expected = -1;
    }
    atomic_store(&s_fileType, type);
    s_owner = s_client;
    s_port = req[3];
    s_transferred = -1;
    s_direction = 1;
    s_chunkLen = 0;
    HmiSetEvent(HMI_EVENT_TRANSFER);
    armWatchdogLocked();
    const uint32_t length = (uint32_t)s_expected;
    pthread_mutex_unlock(&s_lock);
    return uploadReply(req, reply, 0, length);
}

uint32_t OnlineUploadData(const uint8_t *req, uint8_t *reply, uint32_t room)
{
    if (room < 4)
        return 0;
    const int64_t offset = OnlineGetU32(req + 2);
    pthread_mutex_lock(&s_lock);
    const unsigned type = atomic_load(&s_fileType);
    if (type != ONLINE_FILE_NONE && s_client != s_owner) {
        /* another connection gets nothing of this transfer */
        pthread_mutex_unlock(&s_lock);
        OnlineReplyHeader(req, reply);
        reply[2] = 0;
        reply[3] = 0;
        return 4;
    }
    if (type != ONLINE_FILE_NONE)
        armWatchdogLocked();
    if (offset > s_transferred || s_direction != 1) {
        uint32_t chunkRoom = room - 6;
        if (chunkRoom > sizeof s_chunk)
            chunkRoom = sizeof s_chunk;
        uint32_t n = 0;
        if (type == ONLINE_FILE_LOG) {
            pthread_mutex_unlock(&s_lock);
            while (atomic_load(&s_uploadRunning) && ringHeld() <= chunkRoom)
                osDelay(10);
            n = UploadRingRead(s_chunk, chunkRoom);
            pthread_mutex_lock(&s_lock);
        } else if (type == ONLINE_FILE_ARCHIVE && offset < s_expected) {
            uint32_t at = 0;
            uint32_t length = 0;
            if (ProgramArchiveLocation(&at, &length) == 0) {
                n = (uint32_t)(s_expected - offset) < chunkRoom ? (uint32_t)(s_expected - offset) : chunkRoom;
                if (offset + n > length)
                    n = offset < length ? (uint32_t)(length - offset) : 0;
                FlashRead(s_chunk, at + (uint32_t)offset, n);
            }
        }
        s_chunkLen = n;
        s_transferred = offset;
    }
    pthread_mutex_unlock(&s_lock);
    OnlineReplyHeader(req, reply);
    reply[2] = s_chunkLen > 0 ? 1 : 0;
    reply[3] = (uint8_t)s_chunkLen;
    memcpy(reply + 4, s_chunk, s_chunkLen);
    return s_chunkLen + 4;
}
