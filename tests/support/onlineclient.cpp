/*
 * Sends Modbus TCP requests with function code 101 and checks the replies. command has frame put a
 * sequence number and the command byte before the data, then exchange adds the header, sends the
 * request, reads one frame back and strips it to the reply payload. connectTo has to succeed
 * first; sendRaw and receiveFrame also work alone, for frames a test builds itself.
 */
#include "onlineclient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

OnlineClient::~OnlineClient()
{
    close();
}

bool OnlineClient::connectTo(int port, const char *host)
{
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host, &addr.sin_addr);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close();
        return false;
    }
    int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

void OnlineClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool OnlineClient::sendRaw(const std::vector<uint8_t> &adu)
{
    size_t sent = 0;
    while (sent < adu.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error instead of a SIGPIPE that would end the test program.
        ssize_t k = ::send(m_fd, adu.data() + sent, adu.size() - sent, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        sent += static_cast<size_t>(k);
    }
    return true;
}

static bool readExactly(int fd, uint8_t *buf, size_t n, int timeoutMs)
{
    size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        // The timeout starts anew for each piece received, so it does not limit the whole read.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        ssize_t k = ::recv(fd, buf + got, n - got, 0);
        if (k <= 0)
            return false;
        got += static_cast<size_t>(k);
    }
    return true;
}

bool OnlineClient::receiveFrame(std::vector<uint8_t> &adu, int timeoutMs)
{
    adu.assign(7, 0);
    if (!readExactly(m_fd, adu.data(), 7, timeoutMs))
        return false;
    const size_t len = (adu[4] << 8) | adu[5];
    if (len < 1 || len > 254)
        return false;
    // The length counts the unit byte, which was read with the header: for len 5 the frame has 11
    // bytes and 4 are still to come.
    adu.resize(6 + len);
    return readExactly(m_fd, adu.data() + 7, len - 1, timeoutMs);
}

bool OnlineClient::exchange(const std::vector<uint8_t> &payload, std::vector<uint8_t> &reply, int timeoutMs)
{
    // 251 bytes plus function code and count byte make 253, the largest Modbus PDU.
    if (m_fd < 0 || payload.size() > 251)
        return false;
    const uint16_t tid = m_tid++;
    const size_t pdu = 2 + payload.size();
    std::vector<uint8_t> adu = {uint8_t(tid >> 8), uint8_t(tid), 0, 0, uint8_t((pdu + 1) >> 8), uint8_t(pdu + 1), 1,
                                101, uint8_t(payload.size())};
    adu.insert(adu.end(), payload.begin(), payload.end());
    if (!sendRaw(adu))
        return false;
    std::vector<uint8_t> in;
    if (!receiveFrame(in, timeoutMs) || in.size() < 9)
        return false;
    // Stored before the checks, so after an exception reply a test can still see 229, which is 101
    // with the top bit set.
    lastFunction = in[7];
    if (in[0] != adu[0] || in[1] != adu[1] || in[7] != 101)
        return false;
    const size_t n = in[8];
    if (in.size() != 9 + n)
        return false;
    reply.assign(in.begin() + 9, in.end());
    return true;
}

std::vector<uint8_t> OnlineClient::frame(uint8_t command, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> f = {uint8_t(sequence & 7), command};
    // Runs from 0 to 7 and then starts again at 0.
    sequence = uint8_t((sequence + 1) & 7);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

bool OnlineClient::command(uint8_t cmd, const std::vector<uint8_t> &data, std::vector<uint8_t> &reply)
{
    return exchange(frame(cmd, data), reply);
}

std::vector<uint8_t> le32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

uint32_t getLe32(const std::vector<uint8_t> &b, size_t at)
{
    // at() throws when fewer than four bytes are left.
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16
           | uint32_t(b.at(at + 3)) << 24;
}
