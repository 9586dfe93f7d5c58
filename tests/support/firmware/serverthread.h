#pragma once
// The firmware's Modbus server on a free loopback port, served on a thread of its own.

extern "C" {
#include "mbserver.h"
}

#include <atomic>
#include <string>
#include <thread>

class ServerThread
{
public:
    ServerThread();
    ~ServerThread();
    int port() const { return m_port; }
    // Runs f while the server thread waits between two polls (the server is not thread-safe).
    template<typename F>
    void withServer(F f)
    {
        m_pause = true;
        while (!m_paused)
            std::this_thread::yield();
        f(m_server);
        m_pause = false;
        while (m_paused)
            std::this_thread::yield();
    }

private:
    MbServer m_server{};
    int m_port = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pause{false};
    std::atomic<bool> m_paused{false};
    std::thread m_thread;
};

// Flash image in a new folder below TMPDIR, log and soft timers: what the server
// side needs of the core.
std::string startFirmwareCore();
