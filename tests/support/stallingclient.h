#pragma once
// A client that sends read requests as fast as the socket takes them and reads
// (almost) nothing of the replies: a non-reader, or a pipeliner that reads one
// byte for every answer another client gets.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class StallingClient
{
public:
    // pace: the answers the others got; nullptr reads nothing at all.
    StallingClient(int port, const std::atomic<int> *pace);
    ~StallingClient();
    StallingClient(const StallingClient &) = delete;
    StallingClient &operator=(const StallingClient &) = delete;

    bool connected() const { return m_connected; }
    void start();
    void stop();
    // Whether the server closed the connection (a send or a read saw its end).
    bool closedByServer() const { return m_closed; }
    long requestsSent() const { return m_sent / 12; }

private:
    void run();

    const std::atomic<int> *m_pace;
    int m_fd = -1;
    bool m_connected = false;
    std::vector<uint8_t> m_batch;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    std::atomic<long> m_sent{0};
    std::thread m_thread;
};
