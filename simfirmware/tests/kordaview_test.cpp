// Runs the simulator host headless on a data folder with a stored program and
// drives it through its standard input, as an outside user of the host would.
#include "hostprocess.h"
#include "testseed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace hosttest;

TEST(Kordaview, RunsTheProgramAndTrapsADivisionByZero)
{
    std::string dir = makeDataFolder(true, false, KORDASIM_TEST_PLC);
    HostProcess host(dir);
    ASSERT_TRUE(host.waitFor("From Stop to Run!")) << host.transcript();
    ASSERT_TRUE(host.waitFor("LED 1 1")) << host.transcript();
    host.send("di 0 1");
    host.send("ai 0 50");
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    ASSERT_TRUE(host.waitFor("AO 0 100")) << host.transcript();
    host.send("di 0 0");
    size_t mark = host.lineCount();
    ASSERT_TRUE(host.waitFor("DO 0 0", mark)) << host.transcript();

    mark = host.lineCount();
    host.send("di 1 1");
    ASSERT_TRUE(host.waitFor("INT divide by zero exception occurred.", mark)) << host.transcript();
    ASSERT_TRUE(host.waitFor("From Run to Stop!", mark)) << host.transcript();
    ASSERT_TRUE(host.waitFor("LED 1 0", mark)) << host.transcript();
    EXPECT_TRUE(host.running());
    host.send("quit");
    ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
    EXPECT_EQ(host.wait(), 0);
}

// The program run until its counter (AO 1) shows 20, then the host quit: the last value shown.
long countTo20AndQuit(const std::string &dir)
{
    HostProcess host(dir);
    EXPECT_TRUE(host.waitFor("AO 1 20")) << host.transcript();
    host.send("quit");
    EXPECT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
    EXPECT_EQ(host.wait(), 0);
    return lastAnalogOutput(host.lines(), 1);
}

TEST(Kordaview, RetainedValuesSurviveStopAndRestart)
{
    std::string dir = makeDataFolder(true, false, KORDASIM_TEST_PLC);
    const long saved = countTo20AndQuit(dir);
    ASSERT_GE(saved, 20);
    long savedAgain = -1;
    {
        HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
        EXPECT_GT(firstAnalogOutput(host.lines(), 1), saved);
        ASSERT_TRUE(host.waitFor("AO 1 " + std::to_string(saved + 20))) << host.transcript();
        host.signal(SIGTERM); // the host asks the firmware to stop and waits for it
        EXPECT_EQ(host.wait(), 0);
        ASSERT_GE(host.find("HOST firmware ended 0"), 0) << host.transcript();
        savedAgain = lastAnalogOutput(host.lines(), 1);
    }
    {
        HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
        EXPECT_GT(firstAnalogOutput(host.lines(), 1), savedAgain);
        host.signal(SIGINT);
        EXPECT_EQ(host.wait(), 0);
    }
}

// A host killed while the program runs keeps what the last completed flush (here
// the clean stop before) retained: the copy in flash is not erased while running.
TEST(Kordaview, AKillWhileRunningKeepsTheValuesOfTheLastStop)
{
    std::string dir = makeDataFolder(true, false, KORDASIM_TEST_PLC);
    const long saved = countTo20AndQuit(dir);
    ASSERT_GE(saved, 20);
    {
        HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 " + std::to_string(saved + 30))) << host.transcript();
        host.signal(SIGKILL);
        host.wait();
    }
    HostProcess host(dir);
    ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
    EXPECT_GT(firstAnalogOutput(host.lines(), 1), saved) << host.transcript();
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}

TEST(Kordaview, CorruptProgramImageKeepsTheControllerStopped)
{
    std::string dir = makeDataFolder(true, true, KORDASIM_TEST_PLC);
    HostProcess host(dir);
    ASSERT_TRUE(host.waitFor("Pro flash write failed")) << host.transcript();
    ASSERT_TRUE(host.waitFor("LoadProFileParts failed[1]")) << host.transcript();
    host.send("di 0 1");
    host.send("wait 300");
    host.send("quit");
    ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
    EXPECT_LT(host.find("From Stop to Run!"), 0);
    EXPECT_LT(host.find("DO 0 1"), 0);
    EXPECT_LT(host.find("LED 1 1"), 0);
}

TEST(Kordaview, MissingProgramImageKeepsTheControllerStopped)
{
    std::string dir = makeDataFolder(false, false, KORDASIM_TEST_PLC);
    HostProcess host(dir);
    ASSERT_TRUE(host.waitFor("LoadProFileParts failed[30]")) << host.transcript();
    host.send("quit");
    ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
    EXPECT_LT(host.find("From Stop to Run!"), 0);
    EXPECT_EQ(host.wait(), 0);
}

TEST(Kordaview, WindowRunsTheSameFirmwareAndTakesCommands)
{
    std::string dir = makeDataFolder(true, false, KORDASIM_TEST_PLC);
    HostProcess host(dir, "--window");
    ASSERT_TRUE(host.waitFor("From Stop to Run!")) << host.transcript();
    host.send("di 0 1");
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    host.send("quit");
    ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
    EXPECT_EQ(host.wait(), 0);
}

// Before any configuration the host has the local IO of its series' default model,
// and every one of those channels is driven and read.
TEST(Kordaview, LocalIoOfTheSeriesBeforeAnyConfiguration)
{
    const struct
    {
        std::string model;
        std::string io;
    } cases[] = {
        { "noxa1", "LOCALIO ai 2 di 8 ao 0 do 4" },
        { "noxa2", "LOCALIO ai 4 di 16 ao 2 do 12" },
        { "/opt/noxa/simulation/noxa3", "LOCALIO ai 8 di 8 ao 4 do 8" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        std::string dir = makeDataFolder(false, false, KORDASIM_TEST_PLC);
        HostProcess host(dir, "--headless", c.model);
        ASSERT_TRUE(host.waitFor("HOST model")) << host.transcript();
        EXPECT_TRUE(host.waitFor(c.io)) << host.transcript();
        host.send("quit");
        ASSERT_TRUE(host.waitFor("HOST firmware ended")) << host.transcript();
        EXPECT_EQ(host.wait(), 0);
    }
}

// The window opens beside the one it is given (the IDE's), on the same screen.
TEST(Kordaview, WindowOpensBesideTheGivenWindow)
{
    std::string dir = makeDataFolder(false, false, KORDASIM_TEST_PLC);
    HostProcess host(dir, "--window", "noxa2", { "--beside", "0,0,120,300" });
    ASSERT_TRUE(host.waitFor("WINDOW ")) << host.transcript();
    const std::string line = host.lines()[size_t(host.find("WINDOW "))];
    int x = -1, y = -1, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &x, &y, &w, &h), 4) << line;
    EXPECT_GT(w, 0);
    EXPECT_EQ(y, 0);
    // Right of the given window, or, where the screen (the offscreen platform's
    // 800 x 600) is too narrow, against its right edge, never over the given one's left.
    EXPECT_EQ(x, w <= 800 - 120 ? 120 : std::max(0, 800 - w)) << line;
    host.send("quit");
    ASSERT_TRUE(host.waitFor("HOST firmware ended")) << host.transcript();
    EXPECT_EQ(host.wait(), 0);
}

TEST(Kordaview, BadCommandsAreReported)
{
    std::string dir = makeDataFolder(false, false, KORDASIM_TEST_PLC);
    HostProcess host(dir);
    host.send("di x");
    host.send("frobnicate");
    ASSERT_TRUE(host.waitFor("ERROR unknown command: frobnicate")) << host.transcript();
    EXPECT_GE(host.find("ERROR bad arguments: di x"), 0);
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}

} // namespace

// SIGTERM at any point of the cycle: the firmware stops cleanly and what the
// program retained is there at the next start.
TEST(Kordaview, RetainedValuesSurviveSigtermAtRandomPoints)
{
    std::string dir = makeDataFolder(true, false, KORDASIM_TEST_PLC);
    std::srand(testseed::seed("Kordaview.RetainedValuesSurviveSigtermAtRandomPoints"));
    long saved = -1;
    for (int round = 0; round < 4; ++round) {
        HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
        if (saved >= 0) {
            EXPECT_GT(firstAnalogOutput(host.lines(), 1), saved) << round;
        }
        usleep(static_cast<useconds_t>(std::rand() % 200000));
        host.signal(SIGTERM);
        EXPECT_EQ(host.wait(), 0);
        ASSERT_GE(host.find("HOST firmware ended 0"), 0) << host.transcript();
        saved = lastAnalogOutput(host.lines(), 1);
        ASSERT_GE(saved, 0) << round;
    }
}
