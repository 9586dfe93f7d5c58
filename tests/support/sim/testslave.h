#pragma once
// A plain libmodbus TCP server on a free loopback port, served on its own thread;
// a silent one takes the requests and answers none.

#include <modbus.h>

#include <atomic>
#include <thread>

class TestSlave
{
public:
    explicit TestSlave(int registers = 100);
    ~TestSlave();
    int port() const { return m_port; }
    modbus_mapping_t *mapping() { return m_map; }
    std::atomic<int> requests{0};
    std::atomic<int> writes{0};
    std::atomic<int> answered{0};
    std::atomic<bool> silent{false};

private:
    void run();
    modbus_t *m_ctx = nullptr;
    modbus_mapping_t *m_map = nullptr;
    int m_listen = -1;
    int m_port = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
