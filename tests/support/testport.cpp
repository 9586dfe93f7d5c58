/*
 * Picks random TCP ports below the ephemeral range and reserves each among cooperating processes.
 * A candidate is claimed first and probed second, so two processes can't both find it free and
 * return it.
 */
#include "testport.h"

#include <arpa/inet.h>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The test programs run side by side: a port probed free by one is claimed by
// an abstract socket named after it, held until the process ends.
int claim(int port)
{
    // Close-on-exec keeps a program the test launches from inheriting the claim and holding it
    // longer.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = "noxa-test-port-" + std::to_string(port);
    name.copy(addr.sun_path + 1, sizeof addr.sun_path - 2);
    // The first path byte stays zero, which makes the name abstract, and the length counts just
    // the bytes used. Port 12345 gives 20 characters after that zero.
    const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool bindable(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

int ephemeralLow()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    return range >> low ? low : 32768;
}

} // namespace

int freePort()
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    const int high = ephemeralLow();
    // With a range starting at 32768, candidates run from 10000 to 32767.
    const int low = high > 12000 ? 10000 : 1024;
    std::minstd_rand pick(unsigned(::getpid()) * 2654435761u ^ unsigned(std::random_device{}()));
    std::uniform_int_distribution<int> any(low, high - 1);
    for (int tries = 0; tries < 4000; ++tries) {
        const int port = any(pick);
        const int claimed = claim(port);
        if (claimed < 0)
            continue;
        if (bindable(port))
            return port; // the claim stays open as long as the process
        ::close(claimed);
    }
    // After 4000 failed tries the result is 0, which callers must not take for a port.
    return 0;
}
