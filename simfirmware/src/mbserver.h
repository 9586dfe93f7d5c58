#ifndef KORDASIM_MBSERVER_H
#define KORDASIM_MBSERVER_H

/* The controller's Modbus TCP server: up to eight clients on 127.0.0.1, one
   request at a time; standard function codes over the register map, function
   code 101 to the online service. Each client's bytes are gathered as they
   come and its replies queued and written as its socket takes them, so a slow
   or stalled client holds up nobody. */

#include <modbus.h>
#include <poll.h>
#include <stdint.h>

#define MB_SERVER_DEFAULT_PORT 502
#define MB_SERVER_PORT_ENV "NOXA_SIM_MODBUS_PORT"
#define MB_SERVER_POLL_ENTRIES 9
#define MB_SERVER_IDLE_MS 180000u
#define MB_TCP_HEADER 7u
#define MB_TCP_ADU_MAX 260u

/* A client whose frame stays incomplete this long is closed. */
#define MB_SERVER_FRAME_TIMEOUT_MS 1000u

/* A client whose replies wait beyond this is closed. */
#define MB_SERVER_QUEUE_LIMIT 65536u
/* A client that takes none of its waiting replies this long is closed (the
   link's own time-out: the IDE drops a link silent for three 1 s ticks). */
#define MB_SERVER_SEND_TIMEOUT_MS 3000u

/* What a client has sent of its next frames, and its replies not yet taken. */
typedef struct MbConnection
{
    uint32_t id;      /* never reused: the online service tells transfers apart by it */
    uint32_t since;   /* tick of the first byte of the incomplete frame */
    uint32_t length;  /* bytes held */
    uint8_t bytes[MB_TCP_ADU_MAX];
    uint8_t *out;     /* MB_SERVER_QUEUE_LIMIT + one frame */
    uint32_t outHead; /* first byte not yet sent */
    uint32_t outLength;
    uint32_t sentAt;  /* tick of the last progress of the queue */
    int overflow;     /* a reply did not fit: the connection is closed */
} MbConnection;

typedef struct MbServer
{
    struct pollfd fds[MB_SERVER_POLL_ENTRIES]; /* entry 0 listens, 1-8 clients, contiguous */
    uint32_t activity[MB_SERVER_POLL_ENTRIES]; /* last request; entry 0: last idle sweep */
    MbConnection connections[MB_SERVER_POLL_ENTRIES]; /* beside fds; entry 0 unused */
    uint32_t nextId;
    int count;
} MbServer;

/* The port from the environment, or 502. */
int MbServerPort(void);

/* Listens on 127.0.0.1:port (0: any free port); 0 on success. */
int MbServerOpen(MbServer *server, int port);
/* The port actually bound. */
int MbServerLocalPort(const MbServer *server);
/* Waits up to timeoutMs and serves what arrived; -1 when the wait failed
   (the server is then closed). */
int MbServerPoll(MbServer *server, int timeoutMs);
void MbServerClose(MbServer *server);
static inline int MbServerClientCount(const MbServer *server)
{
    return server->count > 0 ? server->count - 1 : 0;
}

/* Answers one request (a whole TCP frame) into the connection's queue; bytes
   queued, 0 when no reply is due, -1 on an error. */
int MbServerReply(MbServer *server, MbConnection *connection, const uint8_t *adu, int length);
/* Bytes of replies the connection has not taken yet. */
static inline uint32_t MbConnectionQueued(const MbConnection *c)
{
    return c->outLength - c->outHead;
}

/* Entry of the "MbTS" thread. */
void ModbusTcpSlaveTask(void *argument);

#endif
