/*
 * Runs a small Modbus slave on a thread of its own, so that client code can be tested against a
 * real socket or pseudo terminal. The constructor opens the transport and starts one of two loops;
 * each loop cuts requests out of the byte stream, strips the framing and hands the bare PDU to the
 * same answer function, then frames the reply again. An empty reply means that nothing is sent.
 * Function code 101 goes on to a replaceable handler, which can be the built-in controller.
 * Handler and request log share one mutex and the recorded download has another, since the test
 * reads them while the loop runs.
 */
#include "OnlineTestSlave.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

// Modbus CRC-16, bit by bit with the reflected polynomial 0xA001. The single byte 0x01 gives
// 0x807E, and no bytes at all give the start value 0xFFFF. Callers put the low byte on the wire
// first.
std::uint16_t onlineTestCrc(const std::uint8_t *p, size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

namespace {

// Returns true only with all n bytes read; end of stream, a read error or a stop request gives
// false, and bytes taken until then are lost to the caller. Asking for 0 bytes succeeds at once.
bool readAll(int fd, std::uint8_t *into, size_t n, const std::atomic<bool> &stop)
{
    size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        // The 20 ms limit lets a read that waits for a silent client notice the stop flag, so the
        // destructor's join ends soon.
        const int s = ::poll(&p, 1, 20);
        if (stop)
            return false;
        if (s <= 0)
            continue;
        const ssize_t r = ::read(fd, into + got, n - got);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

// A write may take only part of the data, hence the loop. An error ends it quietly, and the client
// then sees a short reply or none.
void writeAll(int fd, const std::uint8_t *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0)
            return;
        p += w;
        n -= size_t(w);
    }
}

} // namespace

OnlineTestSlave::OnlineTestSlave(Transport transport, int slave) : m_slave(slave)
{
    if (transport == Tcp) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address was zeroed, so the port is 0 and the system picks a free one. On failure the
        // constructor returns without a thread, and port() stays -1.
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0)
            return;
        socklen_t len = sizeof addr;
        // Asks which port was really bound. The socket already listens here, so a client may
        // connect as soon as the constructor returns, even before the thread first polls.
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { runTcp(); });
    } else {
        char name[128] = {};
        // Both ends stay open in this object. While the slave end is held here, the master does
        // not report a hang-up when a client closes the device.
        if (::openpty(&m_master, &m_ptySlave, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        tcgetattr(m_master, &t);
        // Without raw mode the terminal layer would echo bytes and translate some, such as
        // carriage return, which breaks binary frames.
        cfmakeraw(&t);
        tcsetattr(m_master, TCSANOW, &t);
        m_device = name;
        m_thread = std::thread([this] { runRtu(); });
    }
}

OnlineTestSlave::~OnlineTestSlave()
{
    // The order matters: stop, join, then close. Closing first would pull the descriptors away
    // from a loop that is still polling them.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listen, m_master, m_ptySlave}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void OnlineTestSlave::setOnlineHandler(OnlineHandler handler)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_handler = std::move(handler);
}

std::vector<OnlineTestSlave::Bytes> OnlineTestSlave::onlineRequests()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_online;
}

void OnlineTestSlave::actAsController(const std::string &model, const std::string &firmware)
{
    // The strings are captured by value because the handler runs later, on the slave's thread. The
    // captured this stays valid, as the destructor joins that thread first.
    setOnlineHandler([this, model, firmware](const Bytes &r) { return controllerAnswer(r, model, firmware); });
}

OnlineTestSlave::Download OnlineTestSlave::lastDownload()
{
    std::lock_guard<std::mutex> g(m_downloadLock);
    return m_download;
}

// Request data: [sequence][command][data]; a download's status is the reply's first byte.
OnlineTestSlave::Bytes OnlineTestSlave::controllerAnswer(const Bytes &r, const std::string &model,
                                                       const std::string &firmware)
{
    const std::uint8_t command = r.size() > 1 ? r[1] : 0;
    if (command == 31) {
        // The model at 30 and the firmware version at 60, each in a field of 30 bytes.
        Bytes info(121, 0);
        // At most 29 characters are copied, so a field of 30 keeps a closing zero: a model of 35
        // characters fills bytes 30 to 58, and byte 59 stays 0.
        std::copy_n(model.begin(), std::min<size_t>(model.size(), 29), info.begin() + 30);
        std::copy_n(firmware.begin(), std::min<size_t>(firmware.size(), 29), info.begin() + 60);
        return onlineReply(r, info);
    }
    // The length is sent low byte first: 0xE8 + 0x03 * 256 = 1000.
    if (uploadStalls && command == 20)
        return onlineReply(r, {0, 0, 0, 0, 0, 0xE8, 0x03, 0, 0});
    if (uploadStalls && command == 21)
        return onlineReply(r, {1, 0});
    // From here on the download record may change, while lastDownload copies it from the test's
    // thread.
    std::lock_guard<std::mutex> g(m_downloadLock);
    if (command == 18 && r.size() >= 15) {
        m_download = Download();
        m_download.fileType = r[2];
        // Four bytes, lowest first: 00 01 00 00 means 256. The top byte is widened to unsigned
        // before the shift, so that 0x80 and above do not run into the sign bit of an int.
        m_download.announcedLength = std::uint32_t(r[7] | (r[8] << 8) | (r[9] << 16) | (std::uint32_t(r[10]) << 24));
        m_frame = 0;
        return onlineReply(r, {0});
    }
    if (command == 19 && r.size() >= 4) {
        // The counter moves on for a refused frame too. With failFrame 1, frame 0 is stored and
        // frame 1 gets status 1; a repeat of it counts as frame 2 and is accepted. The default -1
        // matches nothing, as counting starts at 0.
        if (m_frame++ == failFrame)
            return onlineReply(r, {1});
        m_download.bytes.insert(m_download.bytes.end(), r.begin() + 4, r.end());
        // A zero in the third byte marks the last frame; any other value means that more follow.
        m_download.complete = r[2] == 0;
        return onlineReply(r, {0});
    }
    return onlineReply(r, {0});
}

OnlineTestSlave::Bytes OnlineTestSlave::onlineReply(const Bytes &request, const Bytes &data, std::uint8_t flags)
{
    const std::uint8_t sequence = request.empty() ? 0 : request[0];
    const std::uint8_t command = request.size() > 1 ? request[1] : 0;
    // The length byte counts control, command and data. Request {1, 4} with data {7, 8, 9} gives
    // 65 05 81 04 07 08 09, where 0x81 is the flag 0x80 with sequence 1.
    Bytes pdu = {0x65, std::uint8_t(2 + data.size()), std::uint8_t(flags | (sequence & 0x7F)), command};
    pdu.insert(pdu.end(), data.begin(), data.end());
    return pdu;
}

OnlineTestSlave::Bytes OnlineTestSlave::answer(const Bytes &pdu)
{
    // Counted before the silent check, so a test can see that a request arrived although it got no
    // answer.
    ++requests;
    if (silent || pdu.empty())
        return {};
    const std::uint8_t fc = pdu[0];
    auto u16 = [&](size_t at) { return std::uint16_t((pdu.at(at) << 8) | pdu.at(at + 1)); };
    switch (fc) {
    case 1:
    case 2: {
        const int addr = u16(1), n = u16(3);
        // Eight bits to a byte, lowest bit first: 10 bits need (10 + 7) / 8 = 2 bytes, and the
        // tenth is bit 1 of the second. Addresses wrap, so 1000 reads entry 0.
        Bytes r = {fc, std::uint8_t((n + 7) / 8)};
        r.resize(2 + size_t((n + 7) / 8), 0);
        for (int i = 0; i < n; ++i)
            if (coils[(addr + i) % 1000])
                r[2 + size_t(i / 8)] |= std::uint8_t(1 << (i % 8));
        return r;
    }
    case 3:
    case 4: {
        const int addr = u16(1), n = u16(3);
        Bytes r = {fc, std::uint8_t(2 * n)};
        for (int i = 0; i < n; ++i) {
            // Codes 3 and 4 share one table; code 4 adds 1 to each value so that a test can tell
            // which of the two was used.
            const std::uint16_t v = holding[(addr + i) % 20000] + (fc == 4 ? 1 : 0);
            r.push_back(std::uint8_t(v >> 8));
            r.push_back(std::uint8_t(v));
        }
        return r;
    }
    case 5:
        coils[u16(1) % 1000] = u16(3) == 0xFF00 ? 1 : 0;
        return Bytes(pdu.begin(), pdu.begin() + 5);
    case 6:
        holding[u16(1) % 20000] = u16(3);
        return Bytes(pdu.begin(), pdu.begin() + 5);
    case 16: {
        const int addr = u16(1), n = u16(3);
        // The values start at byte 6, behind function code, address, register count and byte
        // count.
        for (int i = 0; i < n; ++i)
            holding[(addr + i) % 20000] = u16(6 + 2 * size_t(i));
        return Bytes(pdu.begin(), pdu.begin() + 5);
    }
    case 0x65: {
        const Bytes data(pdu.begin() + 2, pdu.end());
        OnlineHandler handler;
        {
            // The handler is copied under the lock and called after its release, so it may itself
            // use setOnlineHandler or onlineRequests without a deadlock.
            std::lock_guard<std::mutex> g(m_lock);
            m_online.push_back(data);
            handler = m_handler;
        }
        return handler ? handler(data) : Bytes{};
    }
    default:
        // An exception reply: the function code with its high bit set, then code 1, illegal
        // function. A request with code 7 is answered 87 01.
        return {std::uint8_t(fc | 0x80), 1};
    }
}

void OnlineTestSlave::runTcp()
{
    std::vector<int> clients;
    while (!m_stop) {
        // Rebuilt on each turn with the listener at index 0. A client accepted below is first
        // polled on the next turn, and the loop over fds is not disturbed when clients shrinks.
        std::vector<pollfd> fds = {{m_listen, POLLIN, 0}};
        for (int c : clients)
            fds.push_back({c, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        if (fds[0].revents != 0) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd >= 0)
                clients.push_back(fd);
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            const int fd = fds[i].fd;
            std::uint8_t head[7];
            bool ok = readAll(fd, head, 7, m_stop);
            // The header's length counts the unit byte, which is already in head[6], so the PDU is
            // one shorter: 6 means 5 more bytes. Below 2 there is no function code, and the
            // connection is dropped.
            const size_t length = size_t((head[4] << 8) | head[5]);
            Bytes pdu(length > 0 ? length - 1 : 0);
            ok = ok && length >= 2 && readAll(fd, pdu.data(), pdu.size(), m_stop);
            if (!ok) {
                ::close(fd);
                clients.erase(std::find(clients.begin(), clients.end(), fd));
                continue;
            }
            const Bytes reply = answer(pdu);
            if (reply.empty())
                continue;
            // Echoes the transaction number and the unit of the request. The length is reply plus
            // unit byte, and it is fixed before any trailing bytes are added, so those lie outside
            // the announced frame.
            Bytes adu = {head[0], head[1], 0, 0, std::uint8_t((reply.size() + 1) >> 8), std::uint8_t(reply.size() + 1),
                head[6]};
            adu.insert(adu.end(), reply.begin(), reply.end());
            const ReplyShape shape = replyShape;
            if (shape == Trailing)
                adu.insert(adu.end(), {0xAA, 0x55});
            if (shape == Split) {
                // The reply in two pieces that arrive apart, as a slow network
                // delivers it: the shape under test, not a wait for anything.
                writeAll(fd, adu.data(), 3);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                writeAll(fd, adu.data() + 3, adu.size() - 3);
            } else {
                writeAll(fd, adu.data(), adu.size());
            }
        }
    }
    for (int c : clients)
        ::close(c);
}

// RTU carries no frame length, so it is worked out from the function code. Codes 15 and 16 have a
// byte count after five more bytes, 0x65 right after the code; the others are taken as four bytes
// plus CRC. Writing two registers: 2 + 5 bytes, count 4, then 4 + 2, 13 in all.
bool OnlineTestSlave::readFrameRtu(int fd, Bytes &frame)
{
    frame.assign(2, 0);
    if (!readAll(fd, frame.data(), 2, m_stop))
        return false;
    size_t rest = 0;
    const std::uint8_t fc = frame[1];
    if (fc == 15 || fc == 16 || fc == 0x65) {
        const size_t extra = fc == 0x65 ? 1 : 5;
        frame.resize(2 + extra);
        if (!readAll(fd, frame.data() + 2, extra, m_stop))
            return false;
        rest = size_t(frame.back()) + 2;
    } else {
        rest = 6;
    }
    const size_t at = frame.size();
    frame.resize(at + rest);
    return readAll(fd, frame.data() + at, rest, m_stop);
}

void OnlineTestSlave::runRtu()
{
    Bytes frame;
    while (!m_stop) {
        if (!readFrameRtu(m_master, frame))
            continue;
        const std::uint16_t crc = onlineTestCrc(frame.data(), frame.size() - 2);
        // The CRC arrives low byte first. A damaged frame or one for another slave is dropped
        // without a reply, so the client runs into its time-out.
        if (frame[frame.size() - 2] != (crc & 0xFF) || frame.back() != (crc >> 8) || frame[0] != m_slave)
            continue;
        // Address and CRC come off, which leaves the same PDU that the TCP loop passes on.
        const Bytes reply = answer(Bytes(frame.begin() + 1, frame.end() - 2));
        if (reply.empty())
            continue;
        Bytes adu = {std::uint8_t(m_slave)};
        adu.insert(adu.end(), reply.begin(), reply.end());
        const std::uint16_t c = onlineTestCrc(adu.data(), adu.size());
        adu.push_back(std::uint8_t(c & 0xFF));
        adu.push_back(std::uint8_t(c >> 8));
        writeAll(m_master, adu.data(), adu.size());
    }
}
