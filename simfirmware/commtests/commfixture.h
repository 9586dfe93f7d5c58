#pragma once
// Shared set-up of the communication tests: a flash image in a folder of its
// own, the log, the soft timers, and a Modbus server served on its own thread.

extern "C" {
#include "mbserver.h"
}

#include <atomic>
#include <string>
#include <thread>

// The folder of this test process (holds "sf").
const std::string &testDataFolder();

class ServerThread
{
public:
    ServerThread();
    ~ServerThread();
    int port() const { return m_port; }

private:
    MbServer m_server{};
    int m_port = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
