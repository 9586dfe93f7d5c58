/*
 * Answers Modbus TCP requests on loopback from one thread that polls the listener and its clients
 * together. The constructor has the port and context ready before it starts the thread, and the
 * destructor joins the thread before it frees what the loop uses. Atomic counters and the silent
 * switch are shared with the test while it runs.
 */
#include "testslave.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

TestSlave::TestSlave(int registers)
{
    m_map = modbus_mapping_new(registers, registers, registers, registers);
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, so the kernel picks a free one and getsockname reads it back. If binding
    // fails, no thread starts and port() stays -1.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0)
        return;
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_ctx = modbus_new_tcp("127.0.0.1", m_port);
    m_thread = std::thread([this] { run(); });
}

TestSlave::~TestSlave()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
    if (m_ctx)
        modbus_free(m_ctx);
    modbus_mapping_free(m_map);
}

void TestSlave::run()
{
    std::vector<pollfd> fds = {{m_listen, POLLIN, 0}};
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!m_stop) {
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        // Slot 0 is the listener. After an erase, i stays put because the next client has moved
        // into its place.
        for (size_t i = 1; i < fds.size();) {
            if (fds[i].revents == 0) {
                ++i;
                continue;
            }
            modbus_set_socket(m_ctx, fds[i].fd);
            const int rc = modbus_receive(m_ctx, query);
            if (rc > 0) {
                ++requests;
                // The function code follows the 7-byte TCP header; 5, 6, 15 and 16 write coils or
                // registers.
                const uint8_t fc = query[7];
                if (fc == 5 || fc == 6 || fc == 15 || fc == 16)
                    ++writes;
                if (!silent) {
                    modbus_reply(m_ctx, query, rc, m_map);
                    ++answered;
                }
                ++i;
            } else if (rc == -1) {
                ::close(fds[i].fd);
                fds.erase(fds.begin() + long(i));
            } else {
                // A result of 0 is a request libmodbus ignored, so the connection stays open.
                ++i;
            }
        }
        if (fds[0].revents != 0) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd >= 0)
                fds.push_back({fd, POLLIN, 0});
        }
        for (auto &p : fds)
            p.revents = 0;
    }
    for (size_t i = 1; i < fds.size(); ++i)
        ::close(fds[i].fd);
}
