#include "OnlineTransport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/select.h>
#include <unistd.h>

std::atomic<std::uint32_t> modbusReceiveCounter{0};

void resetModbusReceiveCounter() { modbusReceiveCounter.store(0, std::memory_order_relaxed); }

void countStandardReply(int rc)
{
    // A reply that arrived but was refused (exception, bad data) still shows the peer is alive.
    if (rc >= 0 || (errno > MODBUS_ENOBASE && errno != ETIMEDOUT))
        modbusReceiveCounter.fetch_add(1, std::memory_order_relaxed);
}

namespace {

constexpr int TCP_MAX_ADU = 260;
constexpr int RTU_MAX_ADU = 256;

bool isTcp(modbus_t *ctx) { return modbus_get_header_length(ctx) == 7; }

std::uint16_t crc16(const std::uint8_t *p, int n)
{
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

// Reads at least min and at most max bytes into `into`; the number read, or -1.
// The first wait uses the response time-out when first is set.
int readAtLeast(modbus_t *ctx, std::uint8_t *into, int min, int max, bool first)
{
    const int fd = modbus_get_socket(ctx);
    int got = 0;
    while (got < min) {
        std::uint32_t sec = 0, usec = 0;
        if (first && got == 0)
            modbus_get_response_timeout(ctx, &sec, &usec);
        else
            modbus_get_byte_timeout(ctx, &sec, &usec);
        timeval tv{static_cast<time_t>(sec), static_cast<suseconds_t>(usec)};
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        const int s = ::select(fd + 1, &set, nullptr, nullptr, &tv);
        if (s < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (s == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        modbusReceiveCounter.fetch_add(1, std::memory_order_relaxed);
        const ssize_t r = ::read(fd, into + got, size_t(max - got));
        if (r == 0) {
            errno = ECONNRESET;
            return -1;
        }
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return -1;
        }
        got += int(r);
        first = false;
    }
    return got;
}

bool readExactly(modbus_t *ctx, std::uint8_t *into, int n, bool first)
{
    return readAtLeast(ctx, into, n, n, first) == n;
}

int failWith(modbus_t *, int error)
{
    errno = error;
    return -1;
}

// A TCP reply, mostly in one read: whatever has arrived, then the rest the MBAP
// header announces. Only one reply is ever outstanding, so bytes past it are a
// fault of the peer, not the start of the next reply.
int receiveTcpConfirmation(modbus_t *ctx, std::uint8_t *adu)
{
    constexpr int header = 7;
    const int got = readAtLeast(ctx, adu, header, TCP_MAX_ADU, true);
    if (got < 0)
        return -1;
    const int protocol = (adu[2] << 8) | adu[3];
    const int mbapLength = (adu[4] << 8) | adu[5];
    // The unit byte is counted in the length and already read.
    if (protocol != 0 || mbapLength < 3)
        return failWith(ctx, EMBBADDATA);
    const int length = header + mbapLength - 1;
    if (length > TCP_MAX_ADU)
        return failWith(ctx, EMBMDATA);
    if (got > length)
        return failWith(ctx, EMBBADDATA);
    if (got < length && !readExactly(ctx, adu + got, length - got, false))
        return -1;
    const std::uint8_t fc = adu[header];
    if (fc < 0x80 && adu[header + 1] + 3 != mbapLength)
        return failWith(ctx, EMBBADDATA);
    if (fc >= 0x80 && mbapLength != 3)
        return failWith(ctx, EMBBADDATA);
    return length;
}

// The RTU reply frame [unit][fc][count][data][crc] into adu; its length, or -1.
int receiveConfirmation(modbus_t *ctx, std::uint8_t *adu)
{
    if (isTcp(ctx))
        return receiveTcpConfirmation(ctx, adu);
    constexpr int header = 1;
    constexpr int trailer = 2;
    if (!readExactly(ctx, adu, header + 1, true))
        return -1;
    const std::uint8_t fc = adu[header];
    int length = header + 1;
    if (fc >= 0x80) {
        if (!readExactly(ctx, adu + length, 1 + trailer, false))
            return -1;
        length += 1 + trailer;
    } else {
        if (!readExactly(ctx, adu + length, 1, false))
            return -1;
        const int count = adu[length];
        length += 1;
        if (length + count + trailer > RTU_MAX_ADU)
            return failWith(ctx, EMBMDATA);
        if (!readExactly(ctx, adu + length, count + trailer, false))
            return -1;
        length += count + trailer;
    }
    const std::uint16_t crc = crc16(adu, length - 2);
    if (adu[length - 2] != (crc & 0xFF) || adu[length - 1] != (crc >> 8))
        return failWith(ctx, EMBBADCRC);
    if (adu[0] != std::uint8_t(modbus_get_slave(ctx)))
        return failWith(ctx, EMBBADDATA);
    return length;
}

} // namespace

int modbus_send_user_function(modbus_t *ctx, int length, const std::uint8_t *data, int *replyLength,
                              std::uint8_t *replyData)
{
    if (!ctx || length < 0) {
        errno = EINVAL;
        return -1;
    }
    if (length > ONLINE_MAX_DATA) {
        errno = EMBMDATA;
        return -1;
    }
    std::uint8_t raw[2 + 1 + ONLINE_MAX_DATA];
    raw[0] = std::uint8_t(modbus_get_slave(ctx));
    raw[1] = MODBUS_FC_ONLINE;
    raw[2] = std::uint8_t(length);
    if (length > 0)
        std::memcpy(raw + 3, data, size_t(length));
    if (modbus_send_raw_request(ctx, raw, 3 + length) < 0)
        return -1;
    std::uint8_t adu[TCP_MAX_ADU];
    if (receiveConfirmation(ctx, adu) < 0) {
        // What is left of a broken reply must not be taken for the next one.
        const int error = errno;
        modbus_flush(ctx);
        errno = error;
        return -1;
    }
    const int header = isTcp(ctx) ? 7 : 1;
    const std::uint8_t fc = adu[header];
    if (fc >= 0x80) {
        const int code = adu[header + 1];
        errno = (fc == MODBUS_FC_ONLINE + 0x80 && code < 12) ? MODBUS_ENOBASE + code : EMBBADEXC;
        return -1;
    }
    if (fc != MODBUS_FC_ONLINE)
        return failWith(ctx, EMBBADDATA);
    const int count = adu[header + 1];
    *replyLength = count;
    std::memcpy(replyData, adu + header + 2, size_t(count));
    return 1;
}
