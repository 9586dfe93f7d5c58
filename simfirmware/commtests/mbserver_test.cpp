// The Modbus TCP server over real sockets: libmodbus for the standard codes,
// our own client for function code 101 and for malformed frames.
extern "C" {
#include "confnode.h"
#include "mbservermap.h"
#include "memarea.h"
#include "osal.h"
#include "plccycle.h"
}

#include "commfixture.h"
#include "onlineclient.h"
#include "simsession.h"
#include "stallingclient.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>
#include <memory>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

struct ModbusDeleter
{
    void operator()(modbus_t *ctx) const
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusPtr = std::unique_ptr<modbus_t, ModbusDeleter>;

ModbusPtr connectClient(int port)
{
    ModbusPtr ctx(modbus_new_tcp("127.0.0.1", port));
    if (ctx == nullptr || modbus_connect(ctx.get()) != 0)
        return nullptr;
    modbus_set_response_timeout(ctx.get(), 2, 0);
    return ctx;
}

class ModbusServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.port(), 0);
        client = connectClient(server.port());
        ASSERT_NE(client, nullptr);
    }

    int exceptionOf(int rc)
    {
        return rc == -1 && errno > MODBUS_ENOBASE && errno < MODBUS_ENOBASE + 12 ? errno - MODBUS_ENOBASE : 0;
    }

    ServerThread server;
    ModbusPtr client;
};

} // namespace

TEST(ModbusServerPort, ComesFromTheEnvironment)
{
    unsetenv(MB_SERVER_PORT_ENV);
    EXPECT_EQ(MbServerPort(), 502);
    setenv(MB_SERVER_PORT_ENV, "15020", 1);
    EXPECT_EQ(MbServerPort(), 15020);
    setenv(MB_SERVER_PORT_ENV, "70000", 1);
    EXPECT_EQ(MbServerPort(), 502);
    setenv(MB_SERVER_PORT_ENV, "12x", 1);
    EXPECT_EQ(MbServerPort(), 502);
    unsetenv(MB_SERVER_PORT_ENV);
}

TEST(ModbusServerSocket, ListensOnLoopbackOnly)
{
    MbServer s;
    ASSERT_EQ(MbServerOpen(&s, 0), 0);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(s.fds[0].fd, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);
    MbServerClose(&s);
}

TEST(ModbusServerMap, WindowsFollowTheStartAddress)
{
    struct Case
    {
        MbTable table;
        uint32_t address;
        int found;
        uint16_t start;
        uint16_t count;
    };
    const Case cases[] = {
        {MB_TABLE_COILS, 0, 0, 0, 240},          {MB_TABLE_COILS, 510, 0, 500, 16},
        {MB_TABLE_COILS, 552, 0, 550, 8},        {MB_TABLE_COILS, 300, 0, 0, 240},
        {MB_TABLE_COILS, 4000, 0, 1000, 4096},   {MB_TABLE_DISCRETE_INPUTS, 605, 0, 600, 10},
        {MB_TABLE_INPUT_REGISTERS, 700, 0, 700, 30}, {MB_TABLE_INPUT_REGISTERS, 531, 0, 500, 32},
        {MB_TABLE_INPUT_REGISTERS, 1000, 0, 1000, 2048}, {MB_TABLE_HOLDING_REGISTERS, 10801, 0, 10800, 23},
        {MB_TABLE_HOLDING_REGISTERS, 10614, 0, 10600, 15}, {MB_TABLE_HOLDING_REGISTERS, 565, 0, 560, 8},
        {MB_TABLE_HOLDING_REGISTERS, 10200, 0, 1000, 2048}, {MB_TABLE_HOLDING_REGISTERS, 31, 0, 0, 32},
    };
    for (const auto &c : cases) {
        MbWindow w{};
        EXPECT_EQ(MbSelectWindow(c.table, c.address, 0, &w), c.found) << c.address;
        EXPECT_EQ(w.start, c.start) << c.address;
        EXPECT_EQ(w.count, c.count) << c.address;
    }
    MbWindow w{};
    EXPECT_NE(MapModbusRegisterAddress(10823, 0, &w), 0);
    EXPECT_NE(MapModbusRegisterAddress(10200, 0, &w), 0);
    EXPECT_EQ(MapModbusRegisterAddress(10300, 1, &w), 0);
    EXPECT_NE(w.hook, nullptr);
}

TEST_F(ModbusServer, StatusBlockAndVersionTexts)
{
    ClearAllAlarms();
    uint16_t regs[23];
    ASSERT_EQ(modbus_read_registers(client.get(), 10800, 23, regs), 23);
    EXPECT_EQ(regs[0], g_runState);
    EXPECT_EQ(regs[1], 0);
    SetAlarm(18);
    ASSERT_EQ(modbus_read_registers(client.get(), 10801, 1, regs), 1);
    EXPECT_EQ(regs[0], 18);
    ClearAllAlarms();
    EXPECT_EQ(exceptionOf(modbus_read_registers(client.get(), 10823, 1, regs)), 2);
    EXPECT_EQ(exceptionOf(modbus_read_registers(client.get(), 10800, 24, regs)), 2);

    uint16_t version[15];
    ASSERT_EQ(modbus_read_input_registers(client.get(), 700, 15, version), 15);
    char text[31] = {};
    std::memcpy(text, version, 30); // registers hold the text bytes in host order
    EXPECT_STREQ(text, "V1.17");
}

TEST_F(ModbusServer, CoilsAndRegistersReachTheirMemory)
{
    EXPECT_EQ(modbus_write_bit(client.get(), 3, 1), 1);
    EXPECT_EQ(g_outDigital[3], 1);
    EXPECT_EQ(modbus_write_bit(client.get(), 1005, 1), 1);
    EXPECT_EQ(g_outGeneral10[5], 1);
    EXPECT_EQ(modbus_write_register(client.get(), 31, 0x1234), 1);
    EXPECT_EQ(g_outAnalog[31], 0x1234);
    uint16_t r;
    EXPECT_EQ(exceptionOf(modbus_write_register(client.get(), 32, 1)), 2);
    uint8_t bits[16];
    EXPECT_EQ(exceptionOf(modbus_read_bits(client.get(), 510, 16, bits)), 2);
    EXPECT_EQ(modbus_read_bits(client.get(), 500, 16, bits), 16);
    g_mKeys[2] = 1;
    EXPECT_EQ(modbus_read_input_bits(client.get(), 600, 10, bits), 10);
    EXPECT_EQ(bits[2], 1);
    g_mKeys[2] = 0;
    g_inAnalog[71] = -5;
    EXPECT_EQ(modbus_read_input_registers(client.get(), 71, 1, &r), 1);
    EXPECT_EQ(int16_t(r), -5);
    EXPECT_EQ(exceptionOf(modbus_read_input_registers(client.get(), 71, 2, &r)), 2);
    uint16_t values[3] = {7, 8, 9};
    EXPECT_EQ(modbus_write_registers(client.get(), 1000, 3, values), 3);
    uint16_t back[3];
    EXPECT_EQ(modbus_read_registers(client.get(), 1000, 3, back), 3);
    EXPECT_EQ(back[2], 9);
    EXPECT_EQ(modbus_mask_write_register(client.get(), 1000, 0x00F0, 0x0003), 1);
    EXPECT_EQ(modbus_read_registers(client.get(), 1000, 1, back), 1);
    EXPECT_EQ(back[0], 3u);
    // Write and read in different windows.
    uint16_t w = 0x55;
    EXPECT_EQ(modbus_write_and_read_registers(client.get(), 5, 1, &w, 1000, 2, back), 2);
    EXPECT_EQ(g_outAnalog[5], 0x55);
    EXPECT_EQ(back[1], 8);
}

TEST_F(ModbusServer, ClockRegistersSetTheControllerClock)
{
    const uint16_t set[7] = {2030, 6, 15, 10, 20, 30, 1};
    ASSERT_EQ(modbus_write_registers(client.get(), 10608, 7, set), 7);
    uint16_t now[7];
    ASSERT_EQ(modbus_read_registers(client.get(), 10600, 7, now), 7);
    EXPECT_EQ(now[0], 2030);
    EXPECT_EQ(now[1], 6);
    EXPECT_EQ(now[2], 15);
}

TEST_F(ModbusServer, UnservedFunctionCodes)
{
    OnlineClient raw;
    ASSERT_TRUE(raw.connectTo(server.port()));
    // Function 7 gets no reply at all.
    ASSERT_TRUE(raw.sendRaw({0, 1, 0, 0, 0, 2, 1, 7}));
    std::vector<uint8_t> in;
    EXPECT_FALSE(raw.receiveFrame(in, 300));
    // Report slave id and others: illegal function.
    ASSERT_TRUE(raw.sendRaw({0, 2, 0, 0, 0, 2, 1, 17}));
    ASSERT_TRUE(raw.receiveFrame(in, 2000));
    EXPECT_EQ(in, (std::vector<uint8_t>{0, 2, 0, 0, 0, 3, 1, 0x91, 1}));
    // A request shorter than its function needs: illegal data value, connection kept.
    ASSERT_TRUE(raw.sendRaw({0, 3, 0, 0, 0, 4, 1, 3, 0, 0}));
    ASSERT_TRUE(raw.receiveFrame(in, 2000));
    EXPECT_EQ(in, (std::vector<uint8_t>{0, 3, 0, 0, 0, 3, 1, 0x83, 3}));
    // More registers than one reply carries.
    ASSERT_TRUE(raw.sendRaw({0, 5, 0, 0, 0, 6, 1, 3, 0, 0, 0, 126}));
    ASSERT_TRUE(raw.receiveFrame(in, 2000));
    EXPECT_EQ(in, (std::vector<uint8_t>{0, 5, 0, 0, 0, 3, 1, 0x83, 3}));
    ASSERT_TRUE(raw.sendRaw({0, 4, 0, 0, 0, 9, 1, 16, 0, 0, 0, 2, 4, 0, 1}));
    ASSERT_TRUE(raw.receiveFrame(in, 2000));
    EXPECT_EQ(in, (std::vector<uint8_t>{0, 4, 0, 0, 0, 3, 1, 0x90, 3}));
    // Byte count 2 for three registers, the frame itself consistent.
    ASSERT_TRUE(raw.sendRaw({0, 6, 0, 0, 0, 9, 1, 16, 0, 0, 0, 3, 2, 0, 1}));
    ASSERT_TRUE(raw.receiveFrame(in, 2000));
    EXPECT_EQ(in, (std::vector<uint8_t>{0, 6, 0, 0, 0, 3, 1, 0x90, 3}));
    // Nine coils in one byte.
    ASSERT_TRUE(raw.sendRaw({0, 7, 0, 0, 0, 8, 1, 15, 0, 0, 0, 9, 1, 0xFF}));
    ASSERT_TRUE(raw.receiveFrame(in, 2000));
    EXPECT_EQ(in, (std::vector<uint8_t>{0, 7, 0, 0, 0, 3, 1, 0x8F, 3}));
    // A single coil value other than 0xFF00 or 0.
    ASSERT_TRUE(raw.sendRaw({0, 8, 0, 0, 0, 6, 1, 5, 0, 0, 0x12, 0x34}));
    ASSERT_TRUE(raw.receiveFrame(in, 2000));
    EXPECT_EQ(in, (std::vector<uint8_t>{0, 8, 0, 0, 0, 3, 1, 0x85, 3}));
}

TEST_F(ModbusServer, OnlineFramesMustMatchTheirCount)
{
    OnlineClient raw;
    ASSERT_TRUE(raw.connectTo(server.port()));
    std::vector<uint8_t> in;
    // Count 5, but only 2 payload bytes in the frame.
    ASSERT_TRUE(raw.sendRaw({0, 9, 0, 0, 0, 5, 1, 101, 5, 0, 31}));
    ASSERT_TRUE(raw.receiveFrame(in, 2000));
    EXPECT_EQ(in, (std::vector<uint8_t>{0, 9, 0, 0, 0, 3, 1, 0xE5, 3}));
    // Still connected: device information works.
    std::vector<uint8_t> reply;
    ASSERT_TRUE(raw.command(31, {}, reply));
    ASSERT_EQ(reply.size(), 123u);
    EXPECT_EQ(reply[1], 31);
    EXPECT_EQ(reply[0] & 0xF8, 0x80);
    // An unknown command is answered with an empty payload.
    ASSERT_TRUE(raw.command(100, {}, reply));
    EXPECT_TRUE(reply.empty());
}

TEST_F(ModbusServer, NinthClientIsRefused)
{
    std::vector<std::unique_ptr<OnlineClient>> clients;
    for (int i = 0; i < 7; ++i) { // the fixture's client is the first
        clients.push_back(std::make_unique<OnlineClient>());
        ASSERT_TRUE(clients.back()->connectTo(server.port()));
        std::vector<uint8_t> reply;
        ASSERT_TRUE(clients.back()->command(31, {}, reply)) << i;
    }
    OnlineClient ninth;
    ASSERT_TRUE(ninth.connectTo(server.port()));
    std::vector<uint8_t> reply;
    EXPECT_FALSE(ninth.command(31, {}, reply));
    // Closing one makes room again.
    clients.pop_back();
    std::vector<uint8_t> probe;
    ASSERT_TRUE(clients.front()->command(31, {}, probe)); // lets the server notice the close
    for (int i = 0; i < 50; ++i) {
        OnlineClient again;
        ASSERT_TRUE(again.connectTo(server.port()));
        if (again.command(31, {}, reply))
            return;
    }
    FAIL() << "no room after a client left";
}

TEST_F(ModbusServer, SilentClientIsClosedAtTheIdleSweep)
{
    uint16_t r;
    ASSERT_EQ(modbus_read_registers(client.get(), 0, 1, &r), 1);
    OnlineClient fresh;
    ASSERT_TRUE(fresh.connectTo(server.port()));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(fresh.command(31, {}, reply));
    // Pretend the fixture's client (entry 1) and the last sweep are more than 180 s old.
    server.withServer([](MbServer &s) {
        const uint32_t now = uint32_t(GetTick());
        s.activity[0] = now - MB_SERVER_IDLE_MS - 1;
        s.activity[1] = now - MB_SERVER_IDLE_MS - 1;
    });
    int clients = 0;
    EXPECT_TRUE(eventually([&] {
        server.withServer([&](MbServer &s) { clients = MbServerClientCount(&s); });
        return clients == 1;
    })) << clients;
    EXPECT_TRUE(fresh.command(31, {}, reply));
    EXPECT_EQ(modbus_read_registers(client.get(), 0, 1, &r), -1);
}

// A client that sends its frame a byte at a time holds up nobody: the others
// are answered at once, and the slow one is closed when its frame stays
// incomplete past the frame time-out.
TEST_F(ModbusServer, SlowSenderStallsNoOtherClient)
{
    const auto clientCount = [this] {
        int n = 0;
        server.withServer([&](MbServer &s) { n = MbServerClientCount(&s); });
        return n;
    };
    OnlineClient slow;
    ASSERT_TRUE(slow.connectTo(server.port()));
    ASSERT_TRUE(eventually([&] { return clientCount() == 2; }));
    const std::vector<uint8_t> frame = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1};
    std::atomic<bool> done{false};
    // The slow client itself: a byte every 450 ms, each gap within the frame
    // time-out, the whole frame far past it.
    std::thread sender([&] {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < frame.size() && !done; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(450 * long(i)));
            if (!slow.sendRaw({frame[i]}))
                return;
        }
    });
    // Every request of the other client is answered while the slow frame is
    // still open (a server that waited for it would answer none of them, and
    // libmodbus gives up after half a second); then the slow one is closed.
    int answeredWhileOpen = 0;
    bool failed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!failed && clientCount() == 2 && std::chrono::steady_clock::now() < end) {
        uint16_t r;
        failed = modbus_read_registers(client.get(), 0, 1, &r) != 1;
        if (!failed && clientCount() == 2)
            ++answeredWhileOpen;
    }
    done = true;
    sender.join();
    EXPECT_FALSE(failed);
    EXPECT_GT(answeredWhileOpen, 0);
    EXPECT_EQ(clientCount(), 1);
    // the server closed the slow connection: nothing comes back, and the socket reads its end
    std::vector<uint8_t> reply;
    EXPECT_FALSE(slow.receiveFrame(reply, 200));
}

// Frames that arrive together, or split anywhere, are each answered once.
TEST_F(ModbusServer, FramesAreAnsweredAsTheyArriveWhateverTheSplit)
{
    OnlineClient raw;
    ASSERT_TRUE(raw.connectTo(server.port()));
    std::vector<uint8_t> bytes;
    for (uint8_t tid = 1; tid <= 3; ++tid)
        bytes.insert(bytes.end(), {0, tid, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1});
    // two whole frames and a piece in one send, the rest later
    ASSERT_TRUE(raw.sendRaw(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 29)));
    // The answers of the two whole frames come back while the piece waits for its rest.
    std::vector<std::vector<uint8_t>> replies(3);
    ASSERT_TRUE(raw.receiveFrame(replies[0], 2000));
    ASSERT_TRUE(raw.receiveFrame(replies[1], 2000));
    ASSERT_TRUE(raw.sendRaw(std::vector<uint8_t>(bytes.begin() + 29, bytes.end())));
    ASSERT_TRUE(raw.receiveFrame(replies[2], 2000));
    for (uint8_t tid = 1; tid <= 3; ++tid) {
        const std::vector<uint8_t> &reply = replies[tid - 1];
        ASSERT_GE(reply.size(), 9u);
        EXPECT_EQ(reply[1], tid);
        EXPECT_EQ(reply[7], 3);
    }
}

namespace {

int clientCount(ServerThread &server)
{
    int n = 0;
    server.withServer([&](MbServer &s) { n = MbServerClientCount(&s); });
    return n;
}

} // namespace

// Seven clients are answered while an eighth sends requests and does not read
// the replies (or reads them a byte at a time); the eighth is closed once its
// waiting replies pass the queue's bound.
TEST(ModbusServerStall, StalledClientHoldsUpNobodyAndIsClosed)
{
    for (const bool pipeliner : {false, true}) {
        SCOPED_TRACE(pipeliner ? "slow pipeliner" : "non-reader");
        ServerThread server;
        ASSERT_GT(server.port(), 0);
        std::atomic<int> answers{0};
        StallingClient stalled(server.port(), pipeliner ? &answers : nullptr);
        ASSERT_TRUE(stalled.connected());
        ASSERT_TRUE(eventually([&] { return clientCount(server) == 1; }));
        stalled.start();
        std::vector<ModbusPtr> seven;
        for (int i = 0; i < 7; ++i) {
            seven.push_back(connectClient(server.port()));
            ASSERT_NE(seven.back(), nullptr);
        }
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (auto &ctx : seven)
            threads.emplace_back([&, c = ctx.get()] {
                uint16_t regs[10];
                for (int n = 0; n < 300; ++n) {
                    if (modbus_read_registers(c, 1000, 10, regs) == 10)
                        ++answers;
                    else
                        ++failures;
                }
            });
        for (auto &t : threads)
            t.join();
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(answers.load(), 7 * 300);
        // the stalled one is closed, the seven stay
        EXPECT_TRUE(eventually([&] { return stalled.closedByServer(); }))
            << "requests sent: " << stalled.requestsSent();
        EXPECT_TRUE(eventually([&] { return clientCount(server) == 7; }));
        uint16_t r;
        EXPECT_EQ(modbus_read_registers(seven.front().get(), 0, 1, &r), 1);
    }
}

// A client with replies waiting that takes none of them for the link's
// time-out is closed, even though its queue stays below the bound.
TEST(ModbusServerStall, ClientThatStopsReadingIsClosedAfterTheTimeOut)
{
    ServerThread server;
    ASSERT_GT(server.port(), 0);
    OnlineClient stalled;
    ASSERT_TRUE(stalled.connectTo(server.port()));
    ASSERT_TRUE(eventually([&] { return clientCount(server) == 1; }));
    std::vector<uint8_t> batch;
    for (uint8_t tid = 0; tid < 16; ++tid)
        batch.insert(batch.end(), {0, tid, 0, 0, 0, 6, 1, 3, 0x03, 0xE8, 0, 125});
    // What the server has read of the client and what waits in its queue.
    auto state = [&](bool &allRead, uint32_t &queued) {
        server.withServer([&](MbServer &s) {
            int unread = 0;
            allRead = s.count == 2 && ioctl(s.fds[1].fd, FIONREAD, &unread) == 0 && unread == 0
                      && s.connections[1].length == 0;
            queued = s.count == 2 ? MbConnectionQueued(&s.connections[1]) : 0;
        });
    };
    // Batches of sixteen requests until replies wait in the queue, then no more.
    uint32_t queued = 0;
    for (int i = 0; i < 1000 && queued == 0; ++i) {
        ASSERT_TRUE(stalled.sendRaw(batch));
        bool allRead = false;
        ASSERT_TRUE(eventually([&] {
            state(allRead, queued);
            return allRead;
        }));
    }
    ASSERT_GT(queued, 0u);
    EXPECT_LT(queued, MB_SERVER_QUEUE_LIMIT);
    EXPECT_TRUE(eventually([&] { return clientCount(server) == 0; }));
}
