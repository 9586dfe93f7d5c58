// A program built through the whole simulator chain (iec2c, Tabwright, gcc)
// runs in the simulator host: inputs reach it, outputs come back, and its
// retained variable survives a restart of the host.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

const std::string A = NOXA_DIST_DIR;

// ASSERT_EQ needs a void function and leaves just this helper on failure; the calling test goes
// on.
void expectStep(const twtest::StepResult &r, const std::string &what)
{
    ASSERT_EQ(r.exitCode, 0) << what << "\n" << r.output;
}

// Works bit by bit from the top: each byte is xored into the high half, then eight shifts follow,
// with 0x1021 xored in whenever a set bit falls out. The single byte 1 starts as 0x0100, reaches
// 0x8000 after seven shifts and ends as 0x1021.
uint16_t crc16(const std::vector<uint8_t> &bytes)
{
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= static_cast<uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// Stores v with its lowest byte first, so 0x1FF000 becomes 00 F0 1F 00. The vector must already
// reach to at + 4.
void put32(std::vector<uint8_t> &f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The simulator's flash file with a stored program image of one device part,
// as a download leaves it; the simulator then loads plc.dll beside it.
void writeFlash(const std::string &dir)
{
    const std::vector<uint8_t> part = {1, 2, 3, 4};
    const uint16_t crc = crc16(part);
    // The checksum goes in low byte first. These 19 bytes and the 4 of part make the image 23
    // bytes long, the size written at 0x400008 below.
    std::vector<uint8_t> image = {
        0, 0, 0, 0, 0, 1, 0, 0, 'a', static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), 4, 0, 0, 0, 0, 0, 0, 0};
    image.insert(image.end(), part.begin(), part.end());
    std::vector<uint8_t> flash(0x800000, 0xFF);
    // The 92 bytes are cleared before the fields in them are set; the other way round would wipe
    // those fields.
    std::fill(flash.begin() + 0x400000, flash.begin() + 0x400000 + 92, 0);
    flash[0x400000] = 1;
    put32(flash, 0x400008, static_cast<uint32_t>(image.size()));
    put32(flash, 0x40000C, 0x1FF000);
    std::copy(image.begin(), image.end(), flash.begin() + 0x401000);
    std::ofstream(dir + "/sf", std::ios::binary)
        .write(reinterpret_cast<const char *>(flash.data()), static_cast<std::streamsize>(flash.size()));
}

// Kordaview headless on the data folder, fed through its standard input.
class Host
{
public:
    explicit Host(const std::string &dataFolder)
    {
        int in[2], out[2];
        // When a pipe fails, pid and both descriptors keep their -1, so the destructor has nothing
        // to kill or close.
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        // The child's error stream joins its output in the same pipe, so the host's error messages
        // land in the transcript too.
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(in[1]);
            ::close(out[0]);
            const std::string host = A + "/simulation/Kordaview", lib = A + "/simulation/noxa1/Kordasim.dll";
            ::execl(host.c_str(), host.c_str(), "noxa1", lib.c_str(), dataFolder.c_str(), "--headless",
                static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // With the child's ends closed on this side, fromHost reads end of file once the host is
        // gone, and waitFor returns without using up its time.
        toHost = in[1];
        fromHost = out[0];
    }
    ~Host()
    {
        // Reached with a live host when a failed ASSERT leaves the test early. The ended flag
        // keeps a process that was already waited for from being signalled again.
        if (pid > 0 && !ended) {
            ::kill(pid, SIGKILL);
            finish();
        }
        if (toHost >= 0)
            ::close(toHost);
        if (fromHost >= 0)
            ::close(fromHost);
    }
    void send(const std::string &line)
    {
        const std::string l = line + "\n";
        const ssize_t n = ::write(toHost, l.data(), l.size());
        (void)n;
    }
    // Reads lines until one starts with prefix; returns it, or "" after the time.
    std::string waitFor(const std::string &prefix, int seconds = 20)
    {
        // The deadline is set once, so lines that do not match do not extend it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            // Buffered lines are used up before the clock or the pipe is looked at. A line that
            // does not match goes to the transcript and is gone for later calls, so waits must
            // follow the order in which the host prints.
            const size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                transcript += line + "\n";
                if (line.rfind(prefix, 0) == 0)
                    return line;
                continue;
            }
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::string();
            pollfd p {fromHost, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, and the check of the time left
            // decides.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fromHost, buffer, sizeof buffer);
            // End of file or a read error ends the wait at once; an unfinished last line stays in
            // pending.
            if (n <= 0)
                return std::string();
            pending.append(buffer, static_cast<size_t>(n));
        }
    }
    // Blocks until the host has ended, so send "quit" or a signal first. A host ended by a signal
    // gives -1, which no exit status can equal.
    int finish()
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string transcript;

private:
    pid_t pid = -1;
    int toHost = -1, fromHost = -1;
    bool ended = false;
    std::string pending;
};

// The line must begin with prefix, as waitFor returns it: "AO 1 57" with "AO 1 " gives 57. The
// empty line of a timed-out wait gives -1.
long valueOf(const std::string &line, const std::string &prefix)
{
    return line.empty() ? -1 : std::stol(line.substr(prefix.size()));
}

} // namespace

TEST(SimulatorChain, CompiledProgramRunsInTheSimulator)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    const std::string T = A + "/xml2bin/mingw/bin";
    const std::string L = A + "/xml2bin/matiec/lib/C";
    twtest::writeFile(build.file("plc.st"), twtest::readFile(std::string(NOXA_TEST_DATA_DIR) + "/simulator/plc.st"));
    expectStep(twtest::runStep(A + "/xml2bin/matiec/iec2c", {"-I", A + "/xml2bin/matiec/lib", "-T", B, B + "/plc.st"}),
        "iec2c");
    // Tabwright reads what iec2c left in the build folder, and its output is compiled next, so
    // these steps cannot change places.
    const twtest::StepResult tw = twtest::runStep(A + "/xml2bin/pouconv/Tabwright", {B, A + "/xml2bin/pouconv/dbg/"});
    expectStep(tw, "Tabwright");
    EXPECT_NE(tw.output.find("retain_mem_size:2\n"), std::string::npos) << tw.output;
    for (const char *unit : {"Res0", "plc_debugger"})
        expectStep(
            twtest::runStep(T + "/gcc",
                {"-I" + L, "-I" + B, "-fPIC", "-O2", "-w", "-c", "-o", B + "/" + unit + ".o", B + "/" + unit + ".c"},
                T),
            unit);
    expectStep(twtest::runStep(T + "/gcc",
                   {"-L" + L, "-s", "-static-libgcc", "-O2", "-Wl,-gc-sections,-T" + A + "/xml2bin/targetPC/i386pe.x",
                       B + "/Res0.o", B + "/plc_debugger.o", "-L" + A + "/xml2bin/targetPC",
                       A + "/xml2bin/targetPC/init.o", "-lquelt", "-o" + B + "/plc.dll", "-shared", "-lm"},
                   T),
        "link plc.dll");
    writeFlash(B);

    long saved = -1;
    {
        Host host(B);
        // The output is first seen at 0, so the later 1 can be put down to the input sent in
        // between.
        ASSERT_NE(host.waitFor("FW", 20), "") << host.transcript;
        ASSERT_NE(host.waitFor("DO 0 0"), "") << host.transcript;
        host.send("di 0 1");
        ASSERT_NE(host.waitFor("DO 0 1"), "") << host.transcript;
        // Searched in the transcript, because the waits above may have read past this line
        // already.
        EXPECT_NE(host.transcript.find("user program: 1 tasks, 4 variables, 1 retained"), std::string::npos)
            << host.transcript;
        const std::string shown = host.waitFor("AO 1 ");
        ASSERT_NE(shown, "") << host.transcript;
        host.send("quit");
        std::string last = shown;
        // The value can still rise between shown and the end of the host, so the output is read
        // until no further line comes and the last one counts. Draining the pipe also keeps the
        // host from blocking on it before finish waits.
        for (std::string line; !(line = host.waitFor("AO 1 ", 5)).empty();)
            last = line;
        EXPECT_EQ(host.finish(), 0);
        saved = valueOf(last, "AO 1 ");
    }
    // Rules out the -1 of an empty line and a counter still at 0, with which the comparison after
    // the restart would prove little.
    ASSERT_GT(saved, 0);
    {
        // The second host gets the same data folder, the one link between the two runs.
        Host host(B);
        const std::string first = host.waitFor("AO 1 ");
        ASSERT_NE(first, "") << host.transcript;
        EXPECT_GT(valueOf(first, "AO 1 "), saved) << host.transcript; // counted on from the retained value
        host.send("quit");
        EXPECT_EQ(host.finish(), 0);
    }
}
