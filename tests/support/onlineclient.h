#pragma once
// A Modbus TCP client of our own for function code 101: libmodbus 3.1.6 cannot send it.

#include <cstdint>
#include <string>
#include <vector>

#include "testport.h"

class OnlineClient
{
public:
    OnlineClient() = default;
    ~OnlineClient();
    OnlineClient(const OnlineClient &) = delete;
    OnlineClient &operator=(const OnlineClient &) = delete;

    bool connectTo(int port, const char *host = "127.0.0.1");
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Sends [101][n][payload] and returns the reply payload; false when the exchange failed
    // (no reply within timeoutMs, closed, exception or another function code).
    bool exchange(const std::vector<uint8_t> &payload, std::vector<uint8_t> &reply, int timeoutMs = 5000);
    // Builds the payload of a command with the next sequence number.
    std::vector<uint8_t> frame(uint8_t command, const std::vector<uint8_t> &data = {});
    bool command(uint8_t command, const std::vector<uint8_t> &data, std::vector<uint8_t> &reply);

    // Sends raw bytes (a whole TCP frame) and reads one TCP frame back.
    bool sendRaw(const std::vector<uint8_t> &adu);
    bool receiveFrame(std::vector<uint8_t> &adu, int timeoutMs);

    uint8_t sequence = 0;
    uint8_t lastFunction = 0;

private:
    int m_fd = -1;
    uint16_t m_tid = 1;
};

std::vector<uint8_t> le32(uint32_t v);
uint32_t getLe32(const std::vector<uint8_t> &b, size_t at);
