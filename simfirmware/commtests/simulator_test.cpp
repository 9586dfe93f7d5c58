// The whole simulated controller: Kordaview runs Kordasim headless, a program
// is downloaded over function code 101 and then watched, written, polled by a
// standard Modbus client and fed by the controller's own Modbus master.
#include "onlineclient.h"
#include "simsession.h"
#include "testslave.h"
#include "flashimage.h"
#include "hostspawn.h"
#include "tempfolder.h"
#include "testseed.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

using flashimage::crc16;
using flashimage::put32;
using flashimage::programImage;

// Stores the value low byte first, as the images expect. The vector is not grown, so the caller
// must have sized it to at least at + 2 bytes.
void put16(Bytes &b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// The Ethernet master table: one device, one read block of one word into %MW0.0.
Bytes masterTable(int slavePort)
{
    // The sum is the layout: a 20-byte header, a 16-byte device record, a 24-byte block record and
    // a 4-byte target record. The sizes 16, 24 and 4 are repeated in the header words below, so a
    // change to one record means changing both and every offset after it.
    Bytes t(20 + 16 + 24 + 4, 0);
    put32(t, 0, 16);
    put32(t, 4, 24);
    put32(t, 8, 4);
    put32(t, 16, 0);
    // This pointer stays valid only because t is never resized after it is taken.
    uint8_t *dev = &t[20];
    dev[4] = 127, dev[7] = 1;
    // The port goes in low byte first: 5020 is 0x139C and is stored as 9C, 13.
    dev[8] = uint8_t(slavePort), dev[9] = uint8_t(slavePort >> 8);
    dev[11] = 1;
    dev[13] = 1;
    Bytes &b = t;
    // The block record follows the header and the device record: 20 + 16 = 36.
    const size_t blk = 36;
    put32(b, blk + 0, 0);
    put32(b, blk + 4, 0xFFFFFFFF);
    put32(b, blk + 8, 500);
    b[blk + 16] = 3;
    // Has to agree with the register the tests set on the slave, tab_registers[4].
    put16(b, blk + 18, 4);
    b[blk + 20] = 1;
    b[blk + 21] = 1;
    put16(b, blk + 22, 0);
    const uint32_t rec = uint32_t(2 | (2 << 3)); // %MW0.0
    // The target record starts where the block record ends, 36 + 24 = 60, and fills the last four
    // bytes of the table.
    put32(b, 60, rec);
    return t;
}

Bytes configImage()
{
    // 47 bytes in total. The first six hold the length and the CRC and are not counted in the
    // stored length, which is therefore 41.
    Bytes c(41 + 5 + 1, 0);
    put32(c, 0, uint32_t(c.size() - 6));
    put16(c, 6, 1);
    c[41] = 7; // start mode node
    put16(c, 42, 1);
    put16(c, 44, 0);
    c[46] = 1;
    // The CRC covers everything from byte 6 to the end, so it must be computed after the last of
    // those bytes is set. A later change to the body would make the controller refuse the image.
    put16(c, 4, crc16(Bytes(c.begin() + 6, c.end())));
    return c;
}

// Gives 1, 14, 27 and so on, wrapping at 256. As 13 is odd, the bytes run through all 256 values
// before the sequence repeats, so shifted or swapped chunks show up in a comparison.
Bytes pattern(size_t n)
{
    Bytes v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 13 + 1);
    return v;
}

// One simulator and one slave serve the whole suite. They are pointers so that the suite's set-up
// and tear-down decide when each is created and destroyed, and null means not created.
HeadlessHost *s_sim = nullptr;
TestSlave *s_slave = nullptr;
int s_port = 0;
std::string s_folder;
// Kept after the download so that the upload test can compare the returned bytes with what was
// sent.
Bytes s_archive;

// Reads a variable of up to four bytes as a little-endian number on a little-endian host. Two-byte
// values are sign-extended, so FF FF gives -1 and not 65535. A single byte is zero-extended, and
// bytes after the fourth are ignored.
int32_t asInt(const Bytes &b)
{
    int32_t v = 0;
    std::memcpy(&v, b.data(), std::min<size_t>(4, b.size()));
    if (b.size() == 2)
        v = int16_t(v);
    return v;
}


// The tests share one running controller, so a test that stops the program has to start it again
// before it ends.
class SimulatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = testfolders::makeTempFolder("kordacomm-sim");
        ASSERT_FALSE(s_folder.empty());
        {
            // The inner block closes both streams, so the library is completely written before the
            // simulator is started on the folder.
            std::ifstream from(KORDACOMM_TEST_PROGRAM, std::ios::binary);
            std::ofstream to(s_folder + "/plc.dll", std::ios::binary);
            to << from.rdbuf();
        }
        s_slave = new TestSlave;
        // Set before the simulator exists, so the first successful poll of the master already
        // brings 321.
        s_slave->mapping()->tab_registers[4] = 321;
        s_port = freePort();
        s_sim = new HeadlessHost;
        ASSERT_TRUE(s_sim->start(std::string(NOXA_DIST_DIR) + "/simulation/noxa1", s_folder, s_port));
        OnlineClient c;
        ASSERT_TRUE(eventually([&] { return c.connectTo(s_port); })) << s_sim->output();
        // The start-up load finds no program and raises alarm 30.
        modbus_t *ctx = modbus_new_tcp("127.0.0.1", s_port);
        ASSERT_EQ(modbus_connect(ctx), 0);
        uint16_t alarm = 0;
        // A failed read counts as not yet, and so does any other alarm number. This is an EXPECT,
        // so a timeout is recorded but the context below is still closed and freed.
        EXPECT_TRUE(eventually([&] { return modbus_read_registers(ctx, 10801, 1, &alarm) == 1 && alarm == 30; }));
        modbus_close(ctx);
        modbus_free(ctx);
        Bytes reply;
        ASSERT_TRUE(c.command(6, {1}, reply));
        ASSERT_TRUE(sendFile(c, 3, configImage())) << s_sim->output();
        s_archive = pattern(700);
        // The table in section 'c' carries the slave's port, so the slave has to exist before the
        // image is built.
        const Bytes image = programImage({{'a', pattern(64)}, {'c', masterTable(s_slave->port())}, {'f', s_archive}});
        ASSERT_TRUE(sendFile(c, 1, image)) << s_sim->output();
    }

    static void TearDownTestSuite()
    {
        if (s_sim != nullptr) {
            // Stopped before its output is saved, and before the slave its master polls is deleted
            // further down.
            s_sim->stop();
            // When the variable is set, it names the file that receives the simulator's output.
            if (const char *dump = std::getenv("KORDACOMM_SIM_OUTPUT")) {
                std::ofstream(dump) << s_sim->output();
            }
            delete s_sim;
            s_sim = nullptr;
        }
        delete s_slave;
        s_slave = nullptr;
        std::system(("rm -rf '" + s_folder + "'").c_str());
    }

    void SetUp() override
    {
        ASSERT_NE(s_sim, nullptr);
        ASSERT_TRUE(client.connectTo(s_port));
        // The downloaded program is loaded and running.
        ASSERT_TRUE(eventually([&] {
            std::vector<Bytes> v;
            // The order matters: v[0] may only be touched once the read has succeeded. Variable 0
            // is the program's counter, so a value above zero means its task has run.
            return readVariables(client, {0}, v) && asInt(v[0]) > 0;
        })) << s_sim->output();
    }

    // The test framework builds a new fixture object for each test, so each one connects with a
    // client of its own.
    OnlineClient client;
};

} // namespace

TEST_F(SimulatorTest, DeviceInformationAndRunState)
{
    Bytes reply;
    ASSERT_TRUE(client.command(31, {}, reply));
    // The fixed offsets used below are valid only for a reply of this length, hence an ASSERT and
    // not an EXPECT.
    ASSERT_EQ(reply.size(), 123u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&reply[2])), "simulation");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&reply[62])), "V1.17");
    // Byte 92 is the run state: 1 while running, 0 after a stop, as StopAndRunAgain relies on.
    EXPECT_EQ(reply[92], 1);
}

TEST_F(SimulatorTest, StandardClientReadsTheRegisterMap)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", s_port);
    ASSERT_EQ(modbus_connect(ctx), 0);
    uint16_t regs[15];
    ASSERT_EQ(modbus_read_registers(ctx, 10800, 1, regs), 1);
    EXPECT_EQ(regs[0], 1);
    ASSERT_EQ(modbus_read_input_registers(ctx, 700, 15, regs), 15);
    // Fifteen registers hold 30 characters. The extra zeroed byte ends the string even if all 30
    // are used.
    char text[31] = {};
    // The library delivers registers in host order, so on a little-endian host the low byte of
    // each comes first: "V1" arrives as 0x3156.
    std::memcpy(text, regs, 30);
    EXPECT_STREQ(text, "V1.17");
    EXPECT_EQ(modbus_read_registers(ctx, 10823, 1, regs), -1);
    EXPECT_EQ(errno, EMBXILADD);
    modbus_close(ctx);
    modbus_free(ctx);
}

TEST_F(SimulatorTest, MbpollReadsTheRunState)
{
    ASSERT_EQ(std::system("command -v mbpoll > /dev/null 2>&1"), 0) << "mbpoll is missing: scripts/setup.sh installs it";
    // With -0 the reference is counted from zero, so 10800 is the same register the library test
    // reads. The error stream is merged so that a failure message shows it too.
    const std::string cmd = "mbpoll -m tcp -a 1 -0 -r 10800 -c 1 -t 4 -1 -p " + std::to_string(s_port)
                            + " 127.0.0.1 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    EXPECT_NE(out.find("[10800]: \t1"), std::string::npos) << out;
}

TEST_F(SimulatorTest, VariablesAreReadAndWrittenWhileTheProgramRuns)
{
    std::vector<Bytes> v;
    // Values come back in the order requested, so v[2] is variable 3.
    ASSERT_TRUE(readVariables(client, {0, 1, 3}, v));
    const int32_t first = asInt(v[0]);
    EXPECT_EQ(asInt(v[1]), 7);
    EXPECT_EQ(v[2], Bytes{1});
    Bytes reply;
    Bytes write = le32(1);
    write.insert(write.end(), {3, 2, 0, 50, 0});
    ASSERT_TRUE(client.command(15, write, reply));
    // The first byte is copied from the reply itself and so may have any value. What is checked is
    // the length of three, the echoed code 15 and the final zero.
    EXPECT_EQ(reply, (Bytes{uint8_t(reply[0]), 15, 0}));
    // The request carries 50 while 100 is awaited. The 100 occurs nowhere in the request, so it
    // shows that the running program worked with the written value.
    EXPECT_TRUE(eventually([&] { return readVariables(client, {4}, v) && asInt(v[0]) == 100; }));
    EXPECT_TRUE(eventually([&] { return readVariables(client, {0}, v) && asInt(v[0]) > first; }));
}

TEST_F(SimulatorTest, TaskTimes)
{
    Bytes reply;
    ASSERT_TRUE(client.command(5, {0, 5}, reply));
    ASSERT_EQ(reply.size(), 3u + 24);
    EXPECT_EQ(reply[2], 1);
    // A 24-byte record follows three leading bytes, so its field at 8 lies at 11 in the reply.
    EXPECT_GT(getLe32(reply, 3 + 8), 0u); // run count
}

TEST_F(SimulatorTest, MasterValuesShowInTheProgram)
{
    std::vector<Bytes> v;
    EXPECT_TRUE(eventually([&] { return readVariables(client, {2}, v) && asInt(v[0]) == 321; }))
        << s_sim->output();
    // The second value proves that the master keeps polling; the first alone could come from a
    // single read.
    s_slave->mapping()->tab_registers[4] = 654;
    EXPECT_TRUE(eventually([&] { return readVariables(client, {2}, v) && asInt(v[0]) == 654; }));
}

TEST_F(SimulatorTest, StopAndRunAgain)
{
    Bytes reply;
    ASSERT_TRUE(client.command(4, {0}, reply));
    std::vector<Bytes> v;
    // The answer to the stop request is not taken as proof of the stop. The run state is polled
    // until it is 0, otherwise the counter sampled next could still move.
    ASSERT_TRUE(eventually([&] {
        Bytes info;
        return client.command(31, {}, info) && info.size() == 123 && info[92] == 0;
    }));
    ASSERT_TRUE(readVariables(client, {0}, v));
    const int32_t stopped = asInt(v[0]);
    // The controller's own clock turns over a whole second, a hundred periods
    // of the program's task, and the counter has stayed.
    EXPECT_TRUE(controllerClockTurns(s_port, 2));
    ASSERT_TRUE(readVariables(client, {0}, v));
    EXPECT_EQ(asInt(v[0]), stopped);
    ASSERT_TRUE(client.command(4, {1}, reply));
    EXPECT_TRUE(eventually([&] { return readVariables(client, {0}, v) && asInt(v[0]) > stopped; }));
}

TEST_F(SimulatorTest, ProjectArchiveUpload)
{
    Bytes reply;
    ASSERT_TRUE(eventually([&] { return client.command(20, {4, 0, 0, 0, 0, 0}, reply) && reply.at(2) == 0; }));
    ASSERT_EQ(reply.size(), 11u);
    // The announced size, 700 here, is checked before any data is fetched.
    ASSERT_EQ(getLe32(reply, 7), s_archive.size());
    Bytes file;
    while (true) {
        // Each request names the offset wanted, which is the number of bytes received so far. Data
        // starts at byte 4 of the reply, and a 1 in byte 2 means that more follows.
        ASSERT_TRUE(client.command(21, le32(uint32_t(file.size())), reply));
        ASSERT_GE(reply.size(), 4u);
        file.insert(file.end(), reply.begin() + 4, reply.end());
        if (reply[2] != 1)
            break;
    }
    EXPECT_EQ(file, s_archive);
}

TEST_F(SimulatorTest, LogUpload)
{
    Bytes reply;
    // The archive upload before holds the transfer until its watchdog expires.
    ASSERT_TRUE(eventually([&] { return client.command(20, {5, 0, 0, 0, 0, 0}, reply) && reply.at(2) == 0; }));
    // No real length is announced for the log, so the loop can end only on the flag in byte 2.
    EXPECT_EQ(getLe32(reply, 7), 0xFFFFFFFFu);
    std::string log;
    while (true) {
        ASSERT_TRUE(client.command(21, le32(uint32_t(log.size())), reply));
        log.append(reply.begin() + 4, reply.end());
        if (reply[2] != 1)
            break;
    }
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(log.rfind("--------------------------------GET LOG FROM CACHE", 0), 0u);
    EXPECT_NE(log.find("########write vk PRO######"), std::string::npos);
}

// Refused downloads and stop/run pairs sent as fast as the controller answers:
// no request is lost while the controller applies another, so after each round
// it is in the state asked last (a refusal leaves it as it was).
TEST_F(SimulatorTest, RunAndStopRequestsAreNeverLost)
{
    std::mt19937 random(testseed::seed("RunAndStopRequestsAreNeverLost"));
    Bytes spoilt = configImage();
    // Byte 4 belongs to the stored CRC. Flipping one bit there leaves length and body intact, so
    // the image is refused for its checksum.
    spoilt[4] ^= 0x10;
    // Gives -1 when the query fails or the reply has another length. That equals neither state, so
    // a waiting caller simply tries again.
    const auto runState = [&] {
        Bytes info;
        return client.command(31, {}, info) && info.size() == 123 ? int(info[92]) : -1;
    };
    Bytes reply;
    int asked = 1;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The opening request is 13 bytes: the file kind, four zeros, the length low byte first
        // and four zeros. Kind 3 is the configuration, as in the suite's set-up.
        Bytes head = {3, 0, 0, 0, 0};
        const Bytes len = le32(uint32_t(spoilt.size()));
        head.insert(head.end(), len.begin(), len.end());
        head.insert(head.end(), {0, 0, 0, 0});
        ASSERT_TRUE(client.command(18, head, reply));
        ASSERT_EQ(reply.at(2), 0);
        // The leading 0 marks the last frame. The whole image is 47 bytes, so one frame carries it
        // and its length fits in a byte.
        Bytes frame = {0, uint8_t(spoilt.size())};
        frame.insert(frame.end(), spoilt.begin(), spoilt.end());
        ASSERT_TRUE(client.command(19, frame, reply));
        ASSERT_EQ(reply.at(2), 1) << "the spoilt image was taken";
        // About half the rounds send only the refused download, and asked then keeps the state of
        // the round before. In the others the second request decides: first = 1 means run, then
        // stop, so asked becomes 0.
        if (random() % 2) {
            const uint8_t first = uint8_t(random() % 2);
            ASSERT_TRUE(client.command(4, {first}, reply));
            ASSERT_TRUE(client.command(4, {uint8_t(1 - first)}, reply));
            asked = 1 - first;
        }
        ASSERT_TRUE(eventually([&] { return runState() == asked; })) << s_sim->output();
    }
    // Stays so: nothing pending turns it afterwards.
    EXPECT_TRUE(controllerClockTurns(s_port, 1));
    EXPECT_EQ(runState(), asked);
    // The controller is shared with the other tests of the suite, so it is left running.
    if (asked == 0)
        ASSERT_TRUE(client.command(4, {1}, reply));
}

TEST_F(SimulatorTest, FactoryResetIsAnswered)
{
    Bytes reply;
    ASSERT_TRUE(client.command(250, {}, reply));
    // This answer has no status byte, only the two leading ones.
    EXPECT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[1], 250);
    EXPECT_TRUE(eventually([&] { return s_sim->output().find("SoftReset nonsupport") != std::string::npos; }));
}


namespace {

std::string newDataFolder()
{
    const std::string folder = testfolders::makeTempFolder("kordacomm-faults");
    if (folder.empty())
        return {};
    std::ifstream from(KORDACOMM_TEST_PROGRAM, std::ios::binary);
    // The temporary stream is closed at the end of the statement, so the library is complete when
    // the folder is handed out.
    std::ofstream(folder + "/plc.dll", std::ios::binary) << from.rdbuf();
    return folder;
}

// Whether the program's counter moves (it is running), within the limit.
bool counterAdvances(OnlineClient &c, std::chrono::milliseconds limit)
{
    std::vector<Bytes> v;
    // A negative value means no sample yet. The first successful read only sets the base, so at
    // least two are needed: readings of 5, 5 and 6 succeed at the third.
    int32_t first = -1;
    return eventually(
        [&] {
            if (!readVariables(c, {0}, v))
                return false;
            if (first < 0)
                first = asInt(v[0]);
            return asInt(v[0]) > first;
        },
        limit);
}

// Returns an empty result if the upload is not granted in time, and the bytes received so far if a
// later request fails. Callers must therefore compare the content.
Bytes uploadArchive(OnlineClient &c)
{
    Bytes reply, file;
    if (!eventually([&] { return c.command(20, {4, 0, 0, 0, 0, 0}, reply) && reply.size() == 11 && reply[2] == 0; }))
        return {};
    while (c.command(21, le32(uint32_t(file.size())), reply) && reply.size() >= 4) {
        file.insert(file.end(), reply.begin() + 4, reply.end());
        if (reply[2] != 1)
            break;
    }
    return file;
}

} // namespace

// A program downloaded at once after the start: it is started once, by the
// load its download asked for, and no second load (with a new start) follows.
TEST(SimulatorDownload, ProgramDownloadedEarlyRunsWithoutAPause)
{
    const std::string folder = newDataFolder();
    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa1", folder, port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); })) << sim.output();
    ASSERT_TRUE(sendFile(c, 1, programImage({{'a', pattern(64)}}))) << sim.output();
    // A second load would come in the cycle after the first, before the task
    // runs a second time: a counter of 2 comes after it.
    std::vector<Bytes> v;
    ASSERT_TRUE(eventually([&] { return readVariables(c, {0}, v) && asInt(v[0]) >= 2; })) << sim.output();
    // The firmware prints this after everything it printed before.
    Bytes reply;
    // Serves as an end marker: once its message is in the output, an earlier second start would be
    // there as well.
    ASSERT_TRUE(c.command(250, {}, reply));
    ASSERT_TRUE(eventually([&] { return sim.output().find("SoftReset nonsupport") != std::string::npos; }));
    const std::string out = sim.output();
    size_t starts = 0;
    for (size_t at = out.find("test program started"); at != std::string::npos;
         at = out.find("test program started", at + 1))
        ++starts;
    EXPECT_EQ(starts, 1u) << out;
    sim.stop();
    std::system(("rm -rf '" + folder + "'").c_str());
}

// The host killed at random points of downloads and of the store that follows
// them: after each restart the controller runs the old or the new program.
TEST(SimulatorFaults, KilledWhileStoringRunsTheOldOrTheNewProgram)
{
    const std::string folder = newDataFolder();
    const int port = freePort();
    // The short archives tell which program survived a kill, since they can be uploaded and
    // compared after the restart.
    const Bytes archives[2] = {Bytes{'o', 'l', 'd'}, Bytes{'n', 'e', 'w'}};
    Bytes devices[2] = {pattern(256 * 1024), pattern(256 * 1024)};
    // Both programs have the same size but different bytes, so a mixture of the two would not pass
    // as either.
    std::reverse(devices[1].begin(), devices[1].end());
    const Bytes images[2] = {programImage({{'a', devices[0]}, {'f', archives[0]}}),
                             programImage({{'a', devices[1]}, {'f', archives[1]}})};
    std::srand(testseed::seed("SimulatorFaults.KilledWhileStoringRunsTheOldOrTheNewProgram"));
    // current is the program last seen in the controller, or -1 before the first is stored.
    // completed counts restarts that reported finishing an interrupted store.
    int current = -1, completed = 0;
    for (int round = 0; round < 7; ++round) {
        HeadlessHost sim;
        ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa1", folder, port));
        OnlineClient c;
        ASSERT_TRUE(eventually([&] { return c.connectTo(port); })) << sim.output();
        if (current >= 0) {
            ASSERT_TRUE(counterAdvances(c, 20000ms)) << "round " << round << " runs no program\n" << sim.output();
            const Bytes archive = uploadArchive(c);
            ASSERT_TRUE(archive == archives[0] || archive == archives[1]) << "round " << round << ": " << archive.size();
            // Taken from the controller and not from what was sent, because after a kill either
            // program is a valid result.
            current = archive == archives[0] ? 0 : 1;
            if (sim.output().find("was interrupted, stored again") != std::string::npos)
                ++completed;
        }
        Bytes reply;
        const int next = current == 0 ? 1 : 0;
        if (current < 0) {
            // the first program is stored whole
            ASSERT_TRUE(sendFile(c, 1, images[next])) << sim.output();
            ASSERT_TRUE(counterAdvances(c, 20000ms)) << sim.output();
            current = next;
            // A hard kill gives the process no chance to shut down in order or finish its writes.
            sim.kill9();
            continue;
        }
        const Bytes &file = images[next];
        Bytes head = {1, 0, 0, 0, 0};
        const Bytes len = le32(uint32_t(file.size()));
        head.insert(head.end(), len.begin(), len.end());
        head.insert(head.end(), {0, 0, 0, 0});
        // the archive upload holds the transfer until its watchdog expires
        ASSERT_TRUE(eventually([&] { return c.command(18, head, reply) && reply.at(2) == 0; }));
        // Rounds up to whole frames of 247 data bytes: 500 bytes need 746 / 247 = 3.
        const size_t frames = (file.size() + 246) / 247;
        // a third of the kills fall inside the transfer, the others into the store
        const size_t killAt = round % 3 == 0 ? size_t(std::rand()) % frames : frames;
        for (size_t f = 0; f < frames; ++f) {
            const size_t at = f * 247, n = std::min<size_t>(247, file.size() - at);
            Bytes data = {uint8_t(f + 1 < frames ? 1 : 0), uint8_t(n)};
            data.insert(data.end(), file.begin() + long(at), file.begin() + long(at + n));
            if (f + 1 == frames || f == killAt) {
                // Sent without waiting for the answer, so that the kill can fall while the
                // controller is still handling this frame.
                c.sendRaw([&] {
                    Bytes payload = c.frame(19, data);
                    // A Modbus TCP header built by hand. Its length field is high byte first and
                    // also counts the unit, the function code and the size byte, hence the + 3: a
                    // payload of 100 gives 103.
                    Bytes adu = {0, 1, 0, 0, uint8_t((payload.size() + 3) >> 8), uint8_t(payload.size() + 3), 1, 101,
                                 uint8_t(payload.size())};
                    adu.insert(adu.end(), payload.begin(), payload.end());
                    return adu;
                }());
                break;
            }
            ASSERT_TRUE(c.command(19, data, reply) && reply.at(2) == 0) << sim.output();
        }
        // A delay of 0 to just under 40 ms spreads the kills over different moments of the work
        // that follows.
        std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 40000));
        sim.kill9();
    }
    // Printed and not asserted, as it depends on where the random kills fell.
    std::cout << "stores completed at a restart: " << completed << "\n";
    std::system(("rm -rf '" + folder + "'").c_str());
}

// A program downloaded over a running one with other retained variables, then the
// host killed: at the restart the new program has its own initial values, never the
// bytes the old one retained (which a layout of its own would read as garbage).
TEST(SimulatorRetain, ADownloadedProgramNeverGetsTheOldProgramsRetainedValues)
{
    const std::string folder = testfolders::makeTempFolder("kordacomm-retain");
    ASSERT_FALSE(folder.empty());
    // Replaces the library in the data folder. Called again later, it swaps the program under the
    // same controller.
    auto usePlc = [&folder](const char *library) {
        std::ifstream from(library, std::ios::binary);
        std::ofstream(folder + "/plc.dll", std::ios::binary) << from.rdbuf();
    };
    const int port = freePort();
    const std::string model = std::string(NOXA_DIST_DIR) + "/simulation/noxa1";
    std::vector<Bytes> v;
    {
        usePlc(KORDASIM_RETAIN_PLC);
        HeadlessHost sim;
        ASSERT_TRUE(sim.start(model, folder, port));
        OnlineClient c;
        ASSERT_TRUE(eventually([&] { return c.connectTo(port); })) << sim.output();
        ASSERT_TRUE(eventually([&] { return startupLoadEnded(c); })) << sim.output();
        ASSERT_TRUE(sendFile(c, 1, programImage({{'a', pattern(64)}}))) << sim.output();
        ASSERT_TRUE(eventually([&] { return readVariables(c, {0}, v) && asInt(v[0]) >= 30; })) << sim.output();
        // the build leaves the other program's library, the download its image
        usePlc(KORDASIM_RETAIN_SWAPPED_PLC);
        ASSERT_TRUE(sendFile(c, 1, programImage({{'a', pattern(65)}}))) << sim.output();
        // The old program's counter moves too, so the new program's own message has to be seen
        // before the counter can prove anything about it.
        ASSERT_TRUE(eventually([&] { return sim.output().find("test plc retains text first") != std::string::npos; }))
            << sim.output();
        ASSERT_TRUE(counterAdvances(c, 20000ms)) << sim.output();
        sim.kill9();
    }
    HeadlessHost sim;
    // Same folder and port as the killed host, so this one starts from whatever that one left on
    // disk.
    ASSERT_TRUE(sim.start(model, folder, port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); })) << sim.output();
    ASSERT_TRUE(counterAdvances(c, 20000ms)) << sim.output();
    ASSERT_TRUE(readVariables(c, {3, 0}, v)) << sim.output();
    // A text variable is a length byte followed by its characters.
    EXPECT_EQ(v[0], (Bytes{5, 'h', 'e', 'l', 'l', 'o'}));
    // A fresh counter is still small here. Four text bytes read as a counter would be far above
    // the limit: "hell" gives 1819043176.
    EXPECT_LT(asInt(v[1]), 1000000);
    sim.stop();
    std::system(("rm -rf '" + folder + "'").c_str());
}
