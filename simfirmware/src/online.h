#ifndef KORDASIM_ONLINE_H
#define KORDASIM_ONLINE_H

/* The online service: runs one function-code-101 command and builds its reply. */

#include <stdint.h>

/* Returns the reply length (0: empty reply). Never reads past reqLen or writes past room. */
uint32_t OnlineServiceDispatch(const uint8_t *req, uint32_t reqLen, uint8_t *reply, uint32_t room);

/* The connection the next requests come from (0: direct calls); a transfer
   belongs to the connection that started it. */
void OnlineServiceSetClient(uint32_t client);
/* A closed connection: its transfer is abandoned. */
void OnlineServiceClientClosed(uint32_t client);

/* What the HMI progress page shows of the transfer. */
typedef struct OnlineTransferInfo
{
    uint8_t fileType; /* 255 idle */
    uint8_t port;     /* 5 idle */
    uint8_t direction; /* 0 download, 1 upload */
    int64_t expected; /* -1 not announced */
    int64_t transferred;
} OnlineTransferInfo;
void OnlineGetTransferInfo(OnlineTransferInfo *out);

/* Watchdog expiry: abandons the transfer. Runs on the timer thread. */
void DownloadTimeout(uintptr_t argument);

/* Upload ring of the log upload ("UL" writes, command 21 reads). */
#define UPLOAD_RING_SIZE 4096u
void UploadRingWrite(const void *data, uint32_t n);
uint32_t UploadRingRead(void *buffer, uint32_t n);
void UploadTask(void *argument);

/* Forgets every transfer and the last sequence number (start-up, tests). */
void OnlineServiceReset(void);

#endif
