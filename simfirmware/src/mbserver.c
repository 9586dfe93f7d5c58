/*
 * Serves Modbus TCP clients on the loopback interface from one thread built around poll. Entry 0
 * is the listener and the entries behind it are clients; descriptors, activity times and
 * connections are parallel arrays that must move together. A round receives bytes, cuts them into
 * frames, answers each frame from the controller's memory into the connection's queue and sends
 * what the socket accepts. No send or receive blocks, so a slow client costs only its own queue
 * and is closed by a time limit or by the queue's bound. The macro must precede the includes, as
 * glibc declares accept4 only with it.
 */
#define _GNU_SOURCE
#include "mbserver.h"

#include "confnode.h"
#include "host.h"
#include "mbservermap.h"
#include "online.h"
#include "onlineframe.h"
#include "osal.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

/* The longest wait of a round, and so about how long a stop request can go unnoticed by an idle
   server. */
#define TASK_POLL_MS 200
/* Kernel room for one client's replies; beyond it they wait in the queue. */
#define CLIENT_SEND_BUFFER 65536
/* The buffer is larger than the bound on waiting bytes, so the unsent part can be moved to the
   front now and then instead of after every send. */
#define QUEUE_CAPACITY (MB_SERVER_QUEUE_LIMIT + MB_TCP_ADU_MAX)

int MbServerPort(void)
{
    const char *text = getenv(MB_SERVER_PORT_ENV);
    if (text == NULL || *text == '\0')
        return MB_SERVER_DEFAULT_PORT;
    char *end = NULL;
    const long port = strtol(text, &end, 10);
    /* Text left over after the number refuses the whole setting, so 502x falls back to the
       default, as do 0 and 65536. */
    if (*end != '\0' || port < 1 || port > 65535) {
        FwPrintf("%s=%s is not a port, using %d\n", MB_SERVER_PORT_ENV, text, MB_SERVER_DEFAULT_PORT);
        return MB_SERVER_DEFAULT_PORT;
    }
    return (int)port;
}

/* Port 0 lets the system pick a free port, which MbServerLocalPort then reports. */
int MbServerOpen(MbServer *server, int port)
{
    /* A zero count is what lets MbServerClose run on the failure paths without touching any
       descriptor. */
    memset(server, 0, sizeof *server);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        MbServerClose(server);
        return -1;
    }
    const int yes = 1;
    /* Allows a restart to bind the port while connections of the previous run are still in
       TIME_WAIT. */
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    /* Only this machine reaches the simulated controller. */
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, (struct sockaddr *)&addr, sizeof addr) != 0 || listen(fd, 8) != 0) {
        FwPrintf("Modbus server: cannot listen on 127.0.0.1:%d: %s\n", port, strerror(errno));
        close(fd);
        MbServerClose(server);
        return -1;
    }
    server->fds[0].fd = fd;
    server->fds[0].events = POLLIN;
    /* For the listener's entry this is the time of the last idle sweep, not of any traffic. */
    server->activity[0] = (uint32_t)GetTick();
    server->count = 1;
    return 0;
}

int MbServerLocalPort(const MbServer *server)
{
    struct sockaddr_in addr;
    socklen_t len = sizeof addr;
    if (server->count < 1 || getsockname(server->fds[0].fd, (struct sockaddr *)&addr, &len) != 0)
        return -1;
    return ntohs(addr.sin_port);
}

/* The listener's entry has a NULL queue, which free accepts. The zero count makes a second call do
   nothing. */
void MbServerClose(MbServer *server)
{
    for (int i = 0; i < server->count; ++i) {
        close(server->fds[i].fd);
        free(server->connections[i].out);
        server->connections[i].out = NULL;
    }
    server->count = 0;
}

/* The entries behind move down one place and keep their order. Index i then belongs to the next
   client, so loops must not advance after a removal, and pointers into the connections from before
   it no longer name the same client. */
static void removeEntry(MbServer *server, int i)
{
    OnlineServiceClientClosed(server->connections[i].id);
    close(server->fds[i].fd);
    free(server->connections[i].out);
    server->connections[i].out = NULL;
    for (int j = i; j + 1 < server->count; ++j) {
        server->fds[j] = server->fds[j + 1];
        server->activity[j] = server->activity[j + 1];
        server->connections[j] = server->connections[j + 1];
    }
    --server->count;
}

/* The length of the whole frame at the front of the buffer: 0 while bytes are
   missing, -1 when its header announces an impossible length (which cannot be
   resynchronised). */
static int frameLength(const MbConnection *c)
{
    if (c->length < MB_TCP_HEADER)
        return 0;
    /* the length counts the unit identifier and the PDU */
    const uint32_t length = ((uint32_t)c->bytes[4] << 8) | c->bytes[5];
    /* The least is 2, the unit identifier and a function code. A length of 6 means a frame of 7 -
       1 + 6 = 12 bytes. */
    if (length < 2 || MB_TCP_HEADER - 1 + length > MB_TCP_ADU_MAX)
        return -1;
    const uint32_t total = MB_TCP_HEADER - 1 + length;
    return c->length >= total ? (int)total : 0;
}

/* Puts reply bytes behind the connection's waiting ones; -1 when the queue
   would pass its bound (the connection is then closed). */
static int queueBytes(MbConnection *c, const uint8_t *data, uint32_t n)
{
    /* Once overflow is set, nothing more is queued, so no reply can follow a gap left by a dropped
       one. */
    if (c->overflow || c->out == NULL)
        return -1;
    /* Only whole frames are accepted: either all n bytes join the queue or none do. */
    if (MbConnectionQueued(c) + n > MB_SERVER_QUEUE_LIMIT) {
        c->overflow = 1;
        return -1;
    }
    if (c->outHead == c->outLength) {
        c->outHead = c->outLength = 0;
        c->sentAt = (uint32_t)GetTick(); /* the time-out counts from the first waiting byte */
    } else if (c->outLength + n > QUEUE_CAPACITY) {
        /* Sent bytes at the front are given up to make room. The waiting bytes plus n are within
           the queue's limit, checked above, so the new frame fits after the move. */
        memmove(c->out, c->out + c->outHead, c->outLength - c->outHead);
        c->outLength -= c->outHead;
        c->outHead = 0;
    }
    memcpy(c->out + c->outLength, data, n);
    c->outLength += n;
    return (int)n;
}

/* The transaction and unit identifiers are copied from the request, which lets a client match
   replies to its questions. The length field counts the unit byte too: a 5-byte PDU gives length 6
   and a frame of 12 bytes. */
static int sendFrame(MbConnection *c, const uint8_t *adu, const uint8_t *pdu, uint32_t pduLen)
{
    uint8_t out[MB_TCP_ADU_MAX];
    if (pduLen + MB_TCP_HEADER > sizeof out)
        return -1;
    out[0] = adu[0];
    out[1] = adu[1];
    out[2] = 0;
    out[3] = 0;
    out[4] = (uint8_t)((pduLen + 1) >> 8);
    out[5] = (uint8_t)(pduLen + 1);
    out[6] = adu[6];
    memcpy(out + MB_TCP_HEADER, pdu, pduLen);
    return queueBytes(c, out, MB_TCP_HEADER + pduLen);
}

/* An exception reply is the function code with its top bit set and one code byte, so a refused
   function 3 comes back as 0x83. */
static int sendException(MbConnection *c, const uint8_t *adu, uint8_t code)
{
    const uint8_t pdu[2] = {(uint8_t)(adu[MB_TCP_HEADER] + 0x80), code};
    return sendFrame(c, adu, pdu, 2);
}

/* Modbus sends the high byte first: 0x12 0x34 is 0x1234. */
static uint16_t getU16(const uint8_t *p)
{
    return (uint16_t)((p[0] << 8) | p[1]);
}

/* Whether a standard request has the length its function needs. */
static int requestLengthOk(const uint8_t *pdu, uint32_t len)
{
    /* The minimum lengths are tested before the byte count is read, as a short request does not
       contain it. Ranges of quantities are left to the handlers, and unknown functions pass. */
    switch (pdu[0]) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_READ_DISCRETE_INPUTS:
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_READ_INPUT_REGISTERS:
    case MODBUS_FC_WRITE_SINGLE_COIL:
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
        return len == 5;
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
        /* The values must be in the frame, whatever the library checks itself. */
        return len >= 6 && len == 6u + pdu[5] && pdu[5] >= (getU16(pdu + 3) + 7u) / 8u;
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        /* The byte count must agree with both the frame and the quantity: three registers need a
           count of 6 and a PDU of 12 bytes. */
        return len >= 6 && len == 6u + pdu[5] && pdu[5] == 2u * getU16(pdu + 3);
    case MODBUS_FC_MASK_WRITE_REGISTER:
        return len == 7;
    case MODBUS_FC_WRITE_AND_READ_REGISTERS:
        return len >= 10 && len == 10u + pdu[9];
    default:
        return 1;
    }
}

static MbTable tableOf(uint8_t function)
{
    switch (function) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_WRITE_SINGLE_COIL:
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
        return MB_TABLE_COILS;
    case MODBUS_FC_READ_DISCRETE_INPUTS:
        return MB_TABLE_DISCRETE_INPUTS;
    case MODBUS_FC_READ_INPUT_REGISTERS:
        return MB_TABLE_INPUT_REGISTERS;
    /* Functions 3, 6, 16 and 22 all work on the holding registers. */
    default:
        return MB_TABLE_HOLDING_REGISTERS;
    }
}

/* Function 23 is absent because its handler asks for one window to write and another to read. */
static int isWrite(uint8_t function)
{
    return function == MODBUS_FC_WRITE_SINGLE_COIL || function == MODBUS_FC_WRITE_SINGLE_REGISTER
           || function == MODBUS_FC_WRITE_MULTIPLE_COILS || function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS
           || function == MODBUS_FC_MASK_WRITE_REGISTER;
}

/* Function code 23 may read and write different windows, which one mapping cannot express. */
static int writeAndRead(MbConnection *c, const uint8_t *adu, const uint8_t *pdu)
{
    const uint32_t readAddr = getU16(pdu + 1), readCount = getU16(pdu + 3);
    const uint32_t writeAddr = getU16(pdu + 5), writeCount = getU16(pdu + 7);
    if (writeCount < 1 || writeCount > 121 || readCount < 1 || readCount > 125 || pdu[9] != writeCount * 2)
        return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    MbWindow w, r;
    /* Both windows are settled before anything is stored, so a request refused for its read range
       changes no register. */
    if (MbSelectWindow(MB_TABLE_HOLDING_REGISTERS, writeAddr, 1, &w) != 0 || !MbWindowHolds(&w, writeAddr, writeCount))
        return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    if (MbSelectWindow(MB_TABLE_HOLDING_REGISTERS, readAddr, 0, &r) != 0 || !MbWindowHolds(&r, readAddr, readCount))
        return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    uint16_t *wregs = (uint16_t *)w.memory + (writeAddr - w.start);
    /* The write comes before the read, so where the two ranges overlap the reply carries the new
       values. Registers are kept in host order, and getU16 turns them from wire order. */
    for (uint32_t i = 0; i < writeCount; ++i)
        wregs[i] = getU16(pdu + 10 + 2 * i);
    uint8_t out[2 + 250];
    out[0] = MODBUS_FC_WRITE_AND_READ_REGISTERS;
    out[1] = (uint8_t)(readCount * 2);
    const uint16_t *rregs = (const uint16_t *)r.memory + (readAddr - r.start);
    for (uint32_t i = 0; i < readCount; ++i) {
        out[2 + 2 * i] = (uint8_t)(rregs[i] >> 8);
        out[3 + 2 * i] = (uint8_t)rregs[i];
    }
    const int sent = sendFrame(c, adu, out, 2 + readCount * 2);
    /* The hook runs after the reply was built, so the reply shows the registers as they were
       before the hook acted. */
    if (w.hook != NULL)
        w.hook();
    return sent;
}

static int online(MbConnection *c, const uint8_t *adu, const uint8_t *pdu, uint32_t len)
{
    /* [101][n][n bytes]: the count must match the frame exactly. */
    if (len < 2 || pdu[1] > ONLINE_FRAME_MAX || len != 2u + pdu[1])
        return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    uint8_t out[2 + ONLINE_FRAME_MAX];
    /* The service writes its answer directly behind the two bytes reserved for function code and
       count. It acts for the client that serveClient named before this frame. */
    const uint32_t n = OnlineServiceDispatch(pdu + 2, pdu[1], out + 2, ONLINE_FRAME_MAX);
    out[0] = MODBUS_FC_ONLINE;
    out[1] = (uint8_t)n;
    return sendFrame(c, adu, out, 2 + n);
}

/* Reads bits (one byte each in memory) into a reply, packed eight per byte,
   least significant first. */
static uint32_t packBits(uint8_t *out, const uint8_t *bits, uint32_t count)
{
    const uint32_t bytes = (count + 7u) / 8u;
    /* Cleared first because the loop only sets bits, and the unused bits of the last byte must be
       0. Ten bits take two bytes, and bit 9 lands in bit 1 of the second. */
    memset(out, 0, bytes);
    for (uint32_t i = 0; i < count; ++i)
        if (bits[i])
            out[i / 8u] |= (uint8_t)(1u << (i % 8u));
    return bytes;
}

/* The functions 1 to 6, 15, 16 and 22 on the window their start address
   chooses: the reply is built here and queued, as libmodbus's reply routine
   would answer on the mapping of that window. */
static int standard(MbConnection *c, const uint8_t *adu, const uint8_t *pdu)
{
    const uint8_t function = pdu[0];
    /* These functions share the address in bytes 1 and 2. The next word is a quantity, a value or
       a mask depending on the function, and only the first becomes count. */
    const uint32_t address = getU16(pdu + 1);
    const uint32_t value = getU16(pdu + 3);
    uint32_t count = 1;
    switch (function) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_READ_DISCRETE_INPUTS:
        count = value;
        if (count < 1 || count > MODBUS_MAX_READ_BITS)
            return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        break;
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_READ_INPUT_REGISTERS:
        count = value;
        if (count < 1 || count > MODBUS_MAX_READ_REGISTERS)
            return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        break;
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
        count = value;
        if (count < 1 || count > MODBUS_MAX_WRITE_BITS)
            return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        break;
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        count = value;
        if (count < 1 || count > MODBUS_MAX_WRITE_REGISTERS)
            return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        break;
    default:
        break;
    }
    MbWindow w;
    memset(&w, 0, sizeof w);
    /* An address outside every window answers the illegal address. */
    if (MbSelectWindow(tableOf(function), address, isWrite(function), &w) != 0 || w.memory == NULL
        || !MbWindowHolds(&w, address, count))
        return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    /* a single coil's value is checked after its address */
    if (function == MODBUS_FC_WRITE_SINGLE_COIL && value != 0xFF00u && value != 0)
        return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    /* The address is made relative to the window. Bit tables hold one byte per bit and register
       tables two per register, so only the pointer that suits the function may be used. */
    const uint32_t at = address - w.start;
    uint8_t *bits = (uint8_t *)w.memory + at;
    uint16_t *regs = (uint16_t *)w.memory + at;
    /* Large enough for the biggest reads: 2000 bits or 125 registers both make 250 bytes behind
       function code and byte count. */
    uint8_t out[2 + 250];
    uint32_t n = 0;
    int hook = 0;
    switch (function) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_READ_DISCRETE_INPUTS:
        out[0] = function;
        out[1] = (uint8_t)packBits(out + 2, bits, count);
        n = 2u + out[1];
        break;
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_READ_INPUT_REGISTERS:
        out[0] = function;
        out[1] = (uint8_t)(count * 2u);
        for (uint32_t i = 0; i < count; ++i) {
            out[2 + 2 * i] = (uint8_t)(regs[i] >> 8);
            out[3 + 2 * i] = (uint8_t)regs[i];
        }
        n = 2u + count * 2u;
        break;
    case MODBUS_FC_WRITE_SINGLE_COIL:
        bits[0] = value != 0;
        /* Writes are answered by repeating the start of the request: function, address, and the
           value or quantity, without the data of a multiple write. */
        memcpy(out, pdu, 5);
        n = 5;
        break;
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
        regs[0] = (uint16_t)value;
        memcpy(out, pdu, 5);
        n = 5;
        hook = 1;
        break;
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
        /* Coil i comes from bit i % 8 of data byte i / 8, so coil 10 is bit 2 of the second data
           byte. */
        for (uint32_t i = 0; i < count; ++i)
            bits[i] = (pdu[6 + i / 8u] >> (i % 8u)) & 1u;
        memcpy(out, pdu, 5);
        n = 5;
        break;
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        for (uint32_t i = 0; i < count; ++i)
            regs[i] = getU16(pdu + 6 + 2 * i);
        memcpy(out, pdu, 5);
        n = 5;
        hook = 1;
        break;
    case MODBUS_FC_MASK_WRITE_REGISTER: {
        const uint16_t andMask = getU16(pdu + 3), orMask = getU16(pdu + 5);
        /* Bits set in the AND mask keep their old value, the others come from the OR mask. 0x1234
           with masks 0xFF00 and 0x0056 becomes 0x1200 | 0x0056 = 0x1256. */
        regs[0] = (uint16_t)((regs[0] & andMask) | (orMask & (uint16_t)~andMask));
        memcpy(out, pdu, 7);
        n = 7;
        hook = 1;
        break;
    }
    default:
        return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    }
    /* A full queue makes this -1, but the write has been done by then and its hook still runs. */
    const int sent = sendFrame(c, adu, out, n);
    /* The block's hook follows the write. */
    if (hook && w.hook != NULL)
        w.hook();
    return sent;
}

/* Expects one whole frame. The result is the number of bytes queued, or -1 when no reply was
   queued; serveClient ignores it and closes the connection only by the overflow mark. */
int MbServerReply(MbServer *server, MbConnection *c, const uint8_t *adu, int length)
{
    (void)server;
    /* At least a function code must follow the header, since the handlers read it unconditionally. */
    if (length < (int)MB_TCP_HEADER + 1)
        return -1;
    const uint8_t *pdu = adu + MB_TCP_HEADER;
    const uint32_t pduLen = (uint32_t)length - MB_TCP_HEADER;
    const uint8_t function = pdu[0];
    switch (function) {
    case MODBUS_FC_READ_EXCEPTION_STATUS:
        return -1; /* never answered */
    case MODBUS_FC_ONLINE:
        /* Runs without the register lock, unlike the memory functions below. */
        return online(c, adu, pdu, pduLen);
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_READ_DISCRETE_INPUTS:
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_READ_INPUT_REGISTERS:
    case MODBUS_FC_WRITE_SINGLE_COIL:
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
    case MODBUS_FC_MASK_WRITE_REGISTER:
    case MODBUS_FC_WRITE_AND_READ_REGISTERS: {
        /* Checked before the handlers, which read the fields and data of the PDU without looking
           at its length again. */
        if (!requestLengthOk(pdu, pduLen))
            return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        /* Only memory and the connection's queue are touched under the lock. */
        SysRegLock();
        const int sent = function == MODBUS_FC_WRITE_AND_READ_REGISTERS ? writeAndRead(c, adu, pdu)
                                                                         : standard(c, adu, pdu);
        SysRegUnlock();
        return sent;
    }
    default:
        return sendException(c, adu, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    }
}

static void sweepIdle(MbServer *server, uint32_t now)
{
    /* The table is walked at most once per idle period. A client that was just under the limit at
       one sweep stays until the next, so it may be idle for up to about twice the period. */
    if (now - server->activity[0] <= MB_SERVER_IDLE_MS)
        return;
    server->activity[0] = now;
    for (int i = 1; i < server->count;) {
        if (now - server->activity[i] > MB_SERVER_IDLE_MS) {
            FwPrintf("timeout,Connection closed on socket %d\n", server->fds[i].fd);
            removeEntry(server, i);
        } else {
            ++i;
        }
    }
}

/* Takes what the client sent and answers its whole frames; -1 when the
   connection is to be closed. */
static int serveClient(MbServer *server, int i)
{
    /* One receive per round keeps a busy client from holding up the others, but every whole frame
       it brought is answered here. */
    MbConnection *c = &server->connections[i];
    const int fd = server->fds[i].fd;
    ssize_t k;
    do
        k = recv(fd, c->bytes + c->length, sizeof c->bytes - c->length, MSG_DONTWAIT);
    while (k < 0 && errno == EINTR);
    if (k == 0)
        return -1;
    /* Having nothing to read is no error, since the socket may have been reported for another
       reason. */
    if (k < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    /* The frame time-out runs from the first byte of a frame, so sending single bytes slowly does
       not extend it. */
    if (c->length == 0)
        c->since = (uint32_t)GetTick();
    c->length += (uint32_t)k;
    for (;;) {
        const int total = frameLength(c);
        /* Zero leaves an incomplete frame for the next round; -1 gives up a stream whose frame
           borders are lost. */
        if (total <= 0)
            return total;
        /* Set per frame, because the service is shared by the connections and must know whom the
           request belongs to. */
        OnlineServiceSetClient(c->id);
        MbServerReply(server, c, c->bytes, total);
        c->length -= (uint32_t)total;
        /* Clients may send several requests without waiting. The rest moves to the front, where
           frameLength expects the next header, and gets a fresh start time. */
        memmove(c->bytes, c->bytes + total, c->length);
        c->since = (uint32_t)GetTick();
        if (c->overflow) {
            FwPrintf("send queue full,Connection closed on socket %d\n", fd);
            return -1;
        }
    }
}

/* Writes what the socket takes of the waiting replies; -1 when the
   connection is to be closed. */
static int flushClient(MbConnection *c, int fd)
{
    /* A full socket ends the loop with the rest still queued, and the next poll then asks for
       POLLOUT. MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that
       would end the process. */
    while (c->outHead < c->outLength) {
        const ssize_t k = send(fd, c->out + c->outHead, c->outLength - c->outHead, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        if (k <= 0)
            return -1;
        c->outHead += (uint32_t)k;
        /* Any progress restarts the send time-out, so a slow reader is kept as long as it takes
           something. */
        c->sentAt = (uint32_t)GetTick();
    }
    c->outHead = c->outLength = 0;
    return 0;
}

/* Closes the clients whose frame stayed incomplete too long and those that
   took none of their replies for the link's time-out. */
static void closeStalled(MbServer *server, uint32_t now)
{
    for (int i = 1; i < server->count;) {
        const MbConnection *c = &server->connections[i];
        if (c->length > 0 && now - c->since > MB_SERVER_FRAME_TIMEOUT_MS) {
            FwPrintf("frame timeout,Connection closed on socket %d\n", server->fds[i].fd);
            removeEntry(server, i);
        } else if (MbConnectionQueued(c) > 0 && now - c->sentAt > MB_SERVER_SEND_TIMEOUT_MS) {
            FwPrintf("send timeout,Connection closed on socket %d\n", server->fds[i].fd);
            removeEntry(server, i);
        } else {
            ++i;
        }
    }
}

static int leftOf(uint32_t now, uint32_t since, uint32_t limit)
{
    const uint32_t age = now - since;
    /* The extra millisecond makes the wait end after the limit, since closeStalled closes only
       beyond it. With limit 1000 and age 400 the wait is 601, and the age is then 1001. */
    return age >= limit ? 0 : (int)(limit - age) + 1;
}

/* The wait of the next poll: not past the first frame time-out. */
static int pollWait(const MbServer *server, int timeoutMs)
{
    const uint32_t now = (uint32_t)GetTick();
    for (int i = 1; i < server->count; ++i) {
        const MbConnection *c = &server->connections[i];
        if (c->length > 0) {
            const int left = leftOf(now, c->since, MB_SERVER_FRAME_TIMEOUT_MS);
            if (timeoutMs < 0 || left < timeoutMs)
                timeoutMs = left;
        }
        if (MbConnectionQueued(c) > 0) {
            const int left = leftOf(now, c->sentAt, MB_SERVER_SEND_TIMEOUT_MS);
            if (timeoutMs < 0 || left < timeoutMs)
                timeoutMs = left;
        }
    }
    return timeoutMs;
}

/* Takes one client per call; others stay in the listen backlog, which keeps the listener readable
   for the next round. */
static void acceptClient(MbServer *server)
{
    struct sockaddr_in peer;
    socklen_t len = sizeof peer;
    const int fd = accept4(server->fds[0].fd, (struct sockaddr *)&peer, &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            FwPrintf("Server accept() error: %s\n", strerror(errno));
        return;
    }
    FwPrintf("  New incoming connection - %d\n", fd);
    char ip[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    FwPrintf("New connection from %s:%d on socket %d\n", ip, ntohs(peer.sin_port), fd);
    /* A full table and a failed allocation both leave NULL and lead to the same refusal. The
       client is accepted first so that it sees a closed connection instead of waiting in the
       backlog. */
    uint8_t *out = server->count < MB_SERVER_POLL_ENTRIES ? malloc(QUEUE_CAPACITY) : NULL;
    if (out != NULL) {
        /* A client that stops reading fills this, then its queue, and is closed. */
        const int room = CLIENT_SEND_BUFFER;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        server->fds[server->count].fd = fd;
        server->fds[server->count].events = POLLIN;
        server->fds[server->count].revents = 0;
        server->activity[server->count] = (uint32_t)GetTick();
        MbConnection *c = &server->connections[server->count];
        /* The counter skips 0 when it wraps, so no client gets the identifier 0. */
        c->id = ++server->nextId != 0 ? server->nextId : ++server->nextId;
        c->length = 0;
        c->since = 0;
        c->out = out;
        c->outHead = c->outLength = 0;
        c->sentAt = 0;
        c->overflow = 0;
        /* Counted only when the entry is complete, since the loops treat everything below count as
           valid. */
        ++server->count;
    } else {
        FwPrintf("Num %d,Connection Refused\n", server->count);
        close(fd);
    }
}

/* One round: 0 means carry on. A negative result means the server was not open or poll failed, and
   in the second case everything has been closed. */
int MbServerPoll(MbServer *server, int timeoutMs)
{
    if (server->count < 1)
        return -1;
    /* POLLOUT is requested only while replies wait. An idle socket is nearly always writable and
       would make poll return at once every time. */
    for (int i = 1; i < server->count; ++i)
        server->fds[i].events = (short)(POLLIN | (MbConnectionQueued(&server->connections[i]) > 0 ? POLLOUT : 0));
    const int r = poll(server->fds, (nfds_t)server->count, pollWait(server, timeoutMs));
    if (r < 0) {
        if (errno == EINTR)
            return 0;
        FwPrintf("  poll() failed: %s\n", strerror(errno));
        MbServerClose(server);
        return -1;
    }
    const uint32_t now = (uint32_t)GetTick();
    /* Removals here are harmless to the loop below, because each pollfd moves together with its
       revents. */
    sweepIdle(server, now);
    if (r == 0) {
        closeStalled(server, now);
        return 0;
    }
    /* New clients join behind the ones served in this round. */
    const int listenReady = server->fds[0].revents != 0;
    for (int i = 1; i < server->count;) {
        const short ev = server->fds[i].revents;
        server->fds[i].revents = 0;
        if (ev == 0) {
            ++i;
            continue;
        }
        MbConnection *c = &server->connections[i];
        int closed = 0;
        /* Hang-ups and errors also go through the receive, which picks up remaining bytes and then
           reports the end. Being writable alone does not count as activity of the client. */
        if (ev & (POLLIN | POLLHUP | POLLERR)) {
            server->activity[i] = (uint32_t)GetTick();
            closed = serveClient(server, i) < 0;
        }
        /* Sent straight away, so a reply normally need not wait for another poll. */
        if (!closed)
            closed = flushClient(c, server->fds[i].fd) < 0;
        if (closed) {
            FwPrintf("Connection closed on socket %d\n", server->fds[i].fd);
            removeEntry(server, i);
            continue;
        }
        ++i;
    }
    /* A fresh tick is needed: clients served above may have start times later than now, and the
       unsigned difference would wrap to a huge age and close them. */
    closeStalled(server, (uint32_t)GetTick());
    if (listenReady) {
        server->fds[0].revents = 0;
        acceptClient(server);
    }
    return 0;
}

void ModbusTcpSlaveTask(void *argument)
{
    (void)argument;
    MbServer server;
    if (MbServerOpen(&server, MbServerPort()) != 0) {
        /* A controller that serves nobody would leave another one answering
           on the port in its place: the simulator ends instead. */
        FwFail(KORDASIM_FAILED_NO_SERVER);
        return;
    }
    FwPrintf("Modbus server listening on 127.0.0.1:%d\n", MbServerLocalPort(&server));
    /* Returns when a round fails, as the sockets are closed by then, or when the host requests a
       stop. */
    while (MbServerPoll(&server, TASK_POLL_MS) == 0) {
        if (HostStopRequested()) {
            /* the sockets stay open until the process ends; the queues go now */
            for (int i = 0; i < server.count; ++i) {
                free(server.connections[i].out);
                server.connections[i].out = NULL;
            }
            return;
        }
    }
}
