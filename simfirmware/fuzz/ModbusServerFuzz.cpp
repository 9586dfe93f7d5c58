// Fuzz target of the controller's Modbus TCP server: any bytes sent by one
// client as they would arrive on the wire, gathered into frames, answered by the
// register map or, for function code 101, by the online service.
extern "C" {
#include "mbserver.h"
}
#include "fuzzcore.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
struct Server
{
    MbServer server{};
    int port = -1;
    Server()
    {
        fuzzCore();
        if (MbServerOpen(&server, 0) != 0)
            std::abort();
        port = MbServerLocalPort(&server);
    }
    ~Server() { MbServerClose(&server); }
};

Server &theServer()
{
    static Server s;
    return s;
}

void drain(int fd)
{
    uint8_t buffer[4096];
    while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

// A client of the server, closed with a reset: a run of closes that each left a port in
// TIME_WAIT would use up the local ports and make connect fail after some ten thousand runs.
int connectClient(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const linger reset{1, 0};
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    if (client >= 0 && setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0
        && connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return client;
    const int error = errno;
    if (client >= 0)
        close(client);
    errno = error;
    return -1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Server &s = theServer();
    int client = connectClient(s.port);
    // On a loaded machine the server may not have taken the earlier connections yet: it is
    // given time to, and asked again, before the run gives up.
    for (int attempt = 0; client < 0 && attempt < 50; ++attempt) {
        perror("fuzz client: connect");
        MbServerPoll(&s.server, 20);
        client = connectClient(s.port);
    }
    if (client < 0)
        std::abort();
    MbServerPoll(&s.server, 5); // accepts
    size_t sent = 0;
    // In pieces, so frames also arrive split.
    while (sent < size) {
        const size_t piece = size - sent < 97 ? size - sent : 97;
        const ssize_t n = send(client, data + sent, piece, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        sent += size_t(n);
        MbServerPoll(&s.server, 0);
        drain(client);
    }
    for (int i = 0; i < 3; ++i) {
        MbServerPoll(&s.server, 0);
        drain(client);
    }
    close(client);
    MbServerPoll(&s.server, 0); // sees the close
    return 0;
}
