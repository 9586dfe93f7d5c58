// A scripted Modbus slave for the link tests, over TCP on a free loopback port
// or over RTU on a pseudo terminal: standard register and bit codes on its own
// tables, function code 101 through a handler the test sets, or answered as a
// controller that identifies itself and takes file downloads in.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

class OnlineTestSlave
{
public:
    enum Transport { Tcp, Rtu };
    using Bytes = std::vector<std::uint8_t>;
    // Gets the request data of a function-code-101 request, returns the reply
    // PDU (function code included); an empty PDU sends nothing.
    using OnlineHandler = std::function<Bytes(const Bytes &data)>;

    explicit OnlineTestSlave(Transport transport, int slave = 1);
    ~OnlineTestSlave();

    int port() const { return m_port; }
    std::string device() const { return m_device; }
    void setOnlineHandler(OnlineHandler handler);
    // Replies with [0x65][n][control][command][data] echoing the request's sequence.
    static Bytes onlineReply(const Bytes &request, const Bytes &data, std::uint8_t flags = 0x80);

    std::uint16_t holding[20000] = {};
    std::uint8_t coils[1000] = {};
    std::atomic<int> requests{0};
    std::atomic<bool> silent{false};
    // TCP only: how a reply goes out. Split writes its first three bytes, waits,
    // then the rest; Trailing appends two bytes no request asked for.
    enum ReplyShape { Whole, Split, Trailing };
    std::atomic<ReplyShape> replyShape{Whole};

    // What arrived, for the test to look at.
    std::vector<Bytes> onlineRequests();

    // The online service answered as a controller: the model and firmware version
    // of its device information, a download recorded as it arrives, every other
    // command acknowledged. Replaces the handler.
    void actAsController(const std::string &model, const std::string &firmware);
    // The data frame (from 0) of a download that the controller refuses; -1 none.
    std::atomic<int> failFrame{-1};
    // An upload never progresses: 1000 bytes announced, then every data request answered
    // with "more follows" and no byte.
    std::atomic<bool> uploadStalls{false};
    struct Download
    {
        int fileType = -1;
        std::uint32_t announcedLength = 0;
        Bytes bytes;
        bool complete = false; // the last frame arrived
    };
    // The download begun last.
    Download lastDownload();

private:
    void runTcp();
    void runRtu();
    Bytes answer(const Bytes &pdu);
    bool readFrameRtu(int fd, Bytes &frame);

    int m_slave;
    int m_listen = -1;
    int m_master = -1;
    int m_ptySlave = -1;
    int m_port = -1;
    std::string m_device;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    OnlineHandler m_handler;
    std::vector<Bytes> m_online;
    Bytes controllerAnswer(const Bytes &request, const std::string &model, const std::string &firmware);
    std::mutex m_downloadLock;
    Download m_download;
    int m_frame = 0;
    std::thread m_thread;
};

std::uint16_t onlineTestCrc(const std::uint8_t *p, size_t n);
