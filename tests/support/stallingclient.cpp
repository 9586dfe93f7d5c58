/*
 * Floods a loopback server with Modbus reads while taking few or none of the replies. A thread
 * sends one prepared batch over and over without blocking, reads at most one byte per round, and
 * ends on stop or when the connection closes.
 */
#include "stallingclient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

StallingClient::StallingClient(int port, const std::atomic<int> *pace) : m_pace(pace)
{
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // 125 registers each: replies of 259 bytes
    for (uint16_t tid = 0; tid < 64; ++tid)
        m_batch.insert(m_batch.end(), {uint8_t(tid >> 8), uint8_t(tid), 0, 0, 0, 6, 1, 3, 0x03, 0xE8, 0, 125});
}

StallingClient::~StallingClient()
{
    // The thread must be gone before the descriptor it uses is closed.
    stop();
    if (m_fd >= 0)
        ::close(m_fd);
}

void StallingClient::start()
{
    m_thread = std::thread([this] { run(); });
}

void StallingClient::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void StallingClient::run()
{
    int bytesRead = 0;
    size_t at = 0;
    while (!m_stop && !m_closed) {
        const ssize_t k = send(m_fd, m_batch.data() + at, m_batch.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
            m_sent += k;
            // A partial send resumes mid-request, which keeps the stream well framed. The batch is
            // 64 requests of 12 bytes, 768 in all, so after 700 the next send offers the last 68.
            at = (at + size_t(k)) % m_batch.size();
        } else if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_closed = true;
            break;
        }
        if (m_pace != nullptr && bytesRead < m_pace->load()) {
            uint8_t b;
            const ssize_t r = recv(m_fd, &b, 1, MSG_DONTWAIT);
            if (r == 0) {
                m_closed = true;
                break;
            }
            if (r == 1)
                ++bytesRead;
        }
        // wait for room to send, or for the server to close
        pollfd p{m_fd, POLLOUT, 0};
        // poll reports hang-ups and errors unasked, and its 20 ms limit bounds how long stop()
        // waits.
        if (poll(&p, 1, 20) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0)
            m_closed = true;
    }
}
