#ifndef KORDASIM_ONLINECOMMANDS_H
#define KORDASIM_ONLINECOMMANDS_H

/* Command handlers of the online service. Each gets a request whose length
   was checked against its command and a reply room of at least 2 bytes;
   each returns the reply length. */

#include <stdint.h>

uint32_t OnlineTaskTimes(const uint8_t *req, uint8_t *reply, uint32_t room);
uint32_t OnlineReadVariables(const uint8_t *req, uint32_t reqLen, uint8_t *reply, uint32_t room);
uint32_t OnlineWriteVariable(const uint8_t *req, uint32_t reqLen, uint8_t *reply, uint32_t room);

uint32_t OnlineDownloadHeader(const uint8_t *req, uint8_t *reply, uint32_t room);
/* lastSeq: sequence number of the previous request (0xFF none). */
uint32_t OnlineDownloadData(const uint8_t *req, uint32_t reqLen, uint8_t lastSeq, uint8_t *reply, uint32_t room);
uint32_t OnlineUploadRequest(const uint8_t *req, uint8_t *reply, uint32_t room);
uint32_t OnlineUploadData(const uint8_t *req, uint8_t *reply, uint32_t room);

void OnlineTransferReset(void);

/* The connection the current request comes from (0: direct calls). */
uint32_t OnlineServiceClient(void);
/* Forgets the last sequence number of a closed connection. */
void OnlineSequenceForget(uint32_t client);

#endif
