// A program built through the whole simulator chain (iec2c, Tabwright, gcc)
// runs in the simulator host: inputs reach it, outputs come back, and its
// retained variable survives a restart of the host.
#include "ChainSupport.h"
#include "flashimage.h"
#include "hostspawn.h"
#include "onlineclient.h"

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

using twtest::expectStep;

const std::string A = NOXA_DIST_DIR;

// Kordaview headless on the data folder, fed through its standard input.
class Host
{
public:
    explicit Host(const std::string &dataFolder)
    {
        // a port of its own: the standard one may be taken by another simulator
        const int port = freePort();
        pid = hostspawn::startHost("noxa1", dataFolder, "--headless",
            [port] { setenv("NOXA_SIM_MODBUS_PORT", std::to_string(port).c_str(), 1); }, toHost, fromHost);
    }
    ~Host()
    {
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
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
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
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fromHost, buffer, sizeof buffer);
            if (n <= 0)
                return std::string();
            pending.append(buffer, static_cast<size_t>(n));
        }
    }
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

long valueOf(const std::string &line, const std::string &prefix)
{
    return line.empty() ? -1 : std::stol(line.substr(prefix.size()));
}

} // namespace

TEST(SimulatorChain, CompiledProgramRunsInTheSimulator)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    const twtest::StepResult tw
        = twtest::generateFromSource(A, B, std::string(NOXA_TEST_DATA_DIR) + "/simulator/plc.st");
    EXPECT_NE(tw.output.find("retain_mem_size:2\n"), std::string::npos) << tw.output;
    twtest::buildSimulatorLibrary(A, B);
    flashimage::writeFlash(B, {1, 2, 3, 4}); // the simulator then loads plc.dll beside it

    long saved = -1;
    {
        Host host(B);
        ASSERT_NE(host.waitFor("FW", 20), "") << host.transcript;
        ASSERT_NE(host.waitFor("DO 0 0"), "") << host.transcript;
        host.send("di 0 1");
        ASSERT_NE(host.waitFor("DO 0 1"), "") << host.transcript;
        EXPECT_NE(host.transcript.find("user program: 1 tasks, 4 variables, 1 retained"), std::string::npos)
            << host.transcript;
        const std::string shown = host.waitFor("AO 1 ");
        ASSERT_NE(shown, "") << host.transcript;
        host.send("quit");
        std::string last = shown;
        for (std::string line; !(line = host.waitFor("AO 1 ", 5)).empty();)
            last = line;
        EXPECT_EQ(host.finish(), 0);
        saved = valueOf(last, "AO 1 ");
    }
    ASSERT_GT(saved, 0);
    {
        Host host(B);
        const std::string first = host.waitFor("AO 1 ");
        ASSERT_NE(first, "") << host.transcript;
        EXPECT_GT(valueOf(first, "AO 1 "), saved) << host.transcript; // counted on from the retained value
        host.send("quit");
        EXPECT_EQ(host.finish(), 0);
    }
}
