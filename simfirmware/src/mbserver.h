#ifndef KORDASIM_MBSERVER_H
#define KORDASIM_MBSERVER_H

/* The controller's Modbus TCP server: up to eight clients on 127.0.0.1, one
   request at a time; standard function codes over the register map, function
   code 101 to the online service. Each client's bytes are gathered as they
   come, so a slow client holds up nobody. */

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

/* What a client has sent of its next frames. */
typedef struct MbConnection
{
    uint32_t id;      /* never reused: the online service tells transfers apart by it */
    uint32_t since;   /* tick of the first byte of the incomplete frame */
    uint32_t length;  /* bytes held */
    uint8_t bytes[MB_TCP_ADU_MAX];
} MbConnection;

typedef struct MbServer
{
    struct pollfd fds[MB_SERVER_POLL_ENTRIES]; /* entry 0 listens, 1-8 clients, contiguous */
    uint32_t activity[MB_SERVER_POLL_ENTRIES]; /* last request; entry 0: last idle sweep */
    MbConnection connections[MB_SERVER_POLL_ENTRIES]; /* beside fds; entry 0 unused */
    uint32_t nextId;
    int count;
    modbus_t *ctx;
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

/* Answers one request (a whole TCP frame) on the socket; bytes sent, 0 when no
   reply is due, -1 on an error. */
int MbServerReply(MbServer *server, int socket, const uint8_t *adu, int length);

/* Entry of the "MbTS" thread. */
void ModbusTcpSlaveTask(void *argument);

#endif
