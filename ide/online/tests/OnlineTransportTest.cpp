// Function code 101 on a plain libmodbus context against the scripted slave.
#include "OnlineTestSlave.h"
#include "online/OnlineTransport.h"

#include <modbus.h>

#include <gtest/gtest.h>

#include <cerrno>

using Bytes = OnlineTestSlave::Bytes;

namespace {

// Each TEST_P on this fixture runs once per transport, with a fresh slave and context every time.
class TransportTest : public ::testing::TestWithParam<OnlineTestSlave::Transport>
{
protected:
    void SetUp() override
    {
        // The slave comes first, because its constructor settles the port or device name that the
        // context is opened with.
        slave = std::make_unique<OnlineTestSlave>(GetParam(), 1);
        ctx = GetParam() == OnlineTestSlave::Tcp ? modbus_new_tcp("127.0.0.1", slave->port())
                                                 : modbus_new_rtu(slave->device().c_str(), 115200, 'N', 8, 1);
        ASSERT_NE(ctx, nullptr);
        modbus_set_slave(ctx, 1);
        // 300 ms: long enough for a local reply and short enough that the tests which provoke a
        // time-out stay quick.
        modbus_set_response_timeout(ctx, 0, 300000);
        ASSERT_EQ(modbus_connect(ctx), 0);
    }
    void TearDown() override
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
    int send(const Bytes &data, Bytes &reply)
    {
        std::uint8_t buffer[251];
        int length = -1;
        const int rc = modbus_send_user_function(ctx, int(data.size()), data.data(), &length, buffer);
        // The length is used only on success; any other result leaves the reply empty, so a test
        // cannot mistake old bytes for data.
        reply.assign(buffer, buffer + (rc == 1 ? length : 0));
        return rc;
    }
    std::unique_ptr<OnlineTestSlave> slave;
    modbus_t *ctx = nullptr;
};

TEST_P(TransportTest, RepliesOfEveryShape)
{
    struct Case
    {
        Bytes pdu;
        int rc;
        int error;
        Bytes data;
    };
    // The PDUs as the slave sends them: no data, two data bytes, an exception (0xE5 is 0x65 with
    // the high bit set, code 1) and a reply that carries another function code. The leading code
    // and length are not part of the data expected back.
    const Case cases[] = {
        {{0x65, 0}, 1, 0, {}},
        {{0x65, 2, 0x81, 0x04}, 1, 0, {0x81, 0x04}},
        {{0xE5, 0x01}, -1, EMBXILFUN, {}},
        {{0x03, 2, 0, 0}, -1, EMBBADDATA, {}},
    };
    for (const Case &c : cases) {
        slave->setOnlineHandler([&c](const Bytes &) { return c.pdu; });
        Bytes reply;
        // Cleared for each case, so that an error left by the one before cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(send({1, 4, 1}, reply), c.rc);
        if (c.rc == 1)
            EXPECT_EQ(reply, c.data);
        else
            EXPECT_EQ(errno, c.error);
    }
}

TEST_P(TransportTest, RequestsUpTo251BytesGoOut)
{
    slave->setOnlineHandler([](const Bytes &r) { return OnlineTestSlave::onlineReply(r, {}); });
    Bytes reply;
    // 251 is the most that fits: with address, function code, length byte and two CRC bytes an RTU
    // frame reaches its limit of 256.
    EXPECT_EQ(send(Bytes(251, 0), reply), 1);
    EXPECT_EQ(send(Bytes(), reply), 1);
    errno = 0;
    EXPECT_EQ(send(Bytes(252, 0), reply), -1);
    EXPECT_EQ(errno, EMBMDATA);
    const auto seen = slave->onlineRequests();
    // Two requests, not three: the one of 252 bytes was refused before anything went out.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].size(), 251u);
    EXPECT_TRUE(seen[1].empty());
}

TEST_P(TransportTest, ReplyTooLongForTheTransport)
{
    slave->setOnlineHandler([](const Bytes &) {
        Bytes pdu = {0x65, 252};
        // Function code, length byte and 252 data bytes make 254, one more than the 253 a Modbus
        // PDU may have.
        pdu.resize(254, 0);
        return pdu;
    });
    Bytes reply;
    errno = 0;
    EXPECT_EQ(send({1, 4}, reply), -1);
    EXPECT_EQ(errno, EMBMDATA);
}

TEST_P(TransportTest, ReceivedDataRaisesTheCounterATimeOutDoesNot)
{
    slave->setOnlineHandler([](const Bytes &r) { return OnlineTestSlave::onlineReply(r, {}); });
    // The counter is not tied to a context, so it is reset before each measurement to drop what
    // earlier calls added.
    resetModbusReceiveCounter();
    Bytes reply;
    ASSERT_EQ(send({1, 4}, reply), 1);
    EXPECT_GT(modbusReceiveCounter.load(), 0u);
    uint16_t regs[2];
    resetModbusReceiveCounter();
    const int rc = modbus_read_registers(ctx, 0, 2, regs);
    // Calls of libmodbus itself are counted through their return value. Reading two registers
    // returns 2 but raises the counter by one; the -1 of the time-out below adds nothing.
    countStandardReply(rc);
    EXPECT_EQ(modbusReceiveCounter.load(), 1u);
    slave->silent = true;
    resetModbusReceiveCounter();
    errno = 0;
    EXPECT_EQ(send({1, 4}, reply), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    countStandardReply(modbus_read_registers(ctx, 0, 2, regs));
    EXPECT_EQ(modbusReceiveCounter.load(), 0u);
}

TEST(TcpTransport, ReplyInPiecesIsJoinedBytesPastItAreRefused)
{
    OnlineTestSlave slave(OnlineTestSlave::Tcp, 1);
    slave.setOnlineHandler([](const Bytes &r) { return OnlineTestSlave::onlineReply(r, {7, 8, 9}); });
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", slave.port());
    ASSERT_NE(ctx, nullptr);
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 0, 300000);
    ASSERT_EQ(modbus_connect(ctx), 0);
    std::uint8_t buffer[251];
    int length = -1;
    const std::uint8_t request[] = {1, 4};
    // Three bytes end inside the seven-byte TCP header, so the receiver has to go on reading
    // before it even knows the length.
    slave.replyShape = OnlineTestSlave::Split;
    ASSERT_EQ(modbus_send_user_function(ctx, 2, request, &length, buffer), 1);
    // 0x81 is the reply flag 0x80 with sequence 1, and 4 is the echoed command; function code and
    // length byte are already stripped.
    EXPECT_EQ(Bytes(buffer, buffer + length), (Bytes{0x81, 4, 7, 8, 9}));
    slave.replyShape = OnlineTestSlave::Trailing;
    errno = 0;
    EXPECT_EQ(modbus_send_user_function(ctx, 2, request, &length, buffer), -1);
    EXPECT_EQ(errno, EMBBADDATA);
    // Nothing of the refused reply is left to be taken for the next one.
    slave.replyShape = OnlineTestSlave::Whole;
    EXPECT_EQ(modbus_send_user_function(ctx, 2, request, &length, buffer), 1);
    EXPECT_EQ(length, 5);
    modbus_close(ctx);
    modbus_free(ctx);
}

// The generator names the runs Tcp and Rtu; without it they would be listed as 0 and 1.
INSTANTIATE_TEST_SUITE_P(Transports, TransportTest, ::testing::Values(OnlineTestSlave::Tcp, OnlineTestSlave::Rtu),
    [](const auto &info) { return info.param == OnlineTestSlave::Tcp ? "Tcp" : "Rtu"; });

TEST(Transport, NoContext)
{
    std::uint8_t buffer[251];
    int length = 0;
    errno = 0;
    // A null context must be turned down before it is used, with an error that differs from those
    // of a bad reply.
    EXPECT_EQ(modbus_send_user_function(nullptr, 0, nullptr, &length, buffer), -1);
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
