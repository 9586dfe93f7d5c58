// Runs the simulator host headless on a data folder with a stored program and
// drives it through its standard input, as an outside user of the host would.
#include "hostprocess.h"
#include "testport.h"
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

// The window shows the LCD and its ten keys only on a front that has them, says what
// it shows, and takes a click on a control it shows; without a window nothing is clicked.
TEST(Kordaview, TheWindowShowsTheFrontItIsGivenAndTakesClicks)
{
    const struct
    {
        const char *name;
        std::vector<std::string> args;
        const char *shows;
        const char *lcd;
    } cases[] = {
        { "with an LCD", {}, "SHOWS lcd 1 keys 10 di 8 do 4 ai 2 ao 0", "LCD " },
        { "without an LCD", { "--no-lcd" }, "SHOWS lcd 0 keys 0 di 8 do 4 ai 2 ao 0",
          "ERROR this controller has no LCD" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = makeDataFolder(true, false, KORDASIM_TEST_PLC);
        HostProcess host(dir, "--window", "noxa1", c.args);
        ASSERT_TRUE(host.waitFor(c.shows)) << host.transcript();
        ASSERT_TRUE(host.waitFor("From Stop to Run!")) << host.transcript();
        host.send("click DI0");
        EXPECT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
        host.send("click DI15");
        EXPECT_TRUE(host.waitFor("ERROR cannot click DI15: the window does not show DI15")) << host.transcript();
        host.send("lcd");
        EXPECT_TRUE(host.waitFor(c.lcd)) << host.transcript();
        host.send("quit");
        ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
        EXPECT_EQ(host.wait(), 0);
    }
    std::string dir = makeDataFolder(false, false, KORDASIM_TEST_PLC);
    HostProcess headless(dir);
    headless.send("click DI0");
    EXPECT_TRUE(headless.waitFor("ERROR cannot click DI0: no window is open")) << headless.transcript();
    headless.send("quit");
    EXPECT_EQ(headless.wait(), 0);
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
// Where the window opens on the offscreen platform's 800 x 600 screen: beside
// the given window where there is room, else below the rows it must keep clear,
// or where the user last put it, on the screen; that place alone it tells as
// the user's.
TEST(Kordaview, WindowOpensWhereItCoversNothingItMustNot)
{
    std::string dir = makeDataFolder(false, false, KORDASIM_TEST_PLC);
    // The window's size, from a host placed nowhere in particular.
    int w = 0, h = 0;
    {
        HostProcess host(dir, "--window", "noxa1", {});
        ASSERT_TRUE(host.waitFor("WINDOW ")) << host.transcript();
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(host.lines()[size_t(host.find("WINDOW "))].c_str(), "WINDOW %d %d %d %d", &x, &y, &w, &h),
                  4);
        host.send("quit");
        ASSERT_EQ(host.wait(), 0);
    }
    ASSERT_GT(w, 0);
    ASSERT_LE(w, 600) << "the cases below need a window that fits beside a narrow one";
    ASSERT_LE(h, 560) << "and one that fits below the rows kept clear";
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        int x, y;
    };
    const Case cases[] = {
        { "room on the right", { "--beside", "0,0,120,300" }, 120, 0 },
        { "room on the left only", { "--beside", "600,10,200,300" }, 600 - w, 10 },
        { "a full screen window", { "--beside", "0,0,800,600", "--keep-clear", "0,0,800,80" }, 800 - w, 80 },
        { "where the user put it", { "--beside", "0,0,800,600", "--keep-clear", "0,0,800,80", "--at", "30,40" }, 30,
          40 },
        { "put off the screen", { "--at", "790,590" }, 800 - w, std::max(0, 600 - h) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostProcess host(dir, "--window", "noxa1", c.args);
        ASSERT_TRUE(host.waitFor("WINDOW ")) << host.transcript();
        const std::string line = host.lines()[size_t(host.find("WINDOW "))];
        int x = -1, y = -1, ww = 0, hh = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "WINDOW %d %d %d %d", &x, &y, &ww, &hh), 4) << line;
        EXPECT_EQ(x, c.x) << line;
        EXPECT_EQ(y, c.y) << line;
        // Only a place the user gave is told as the user's.
        const bool given = std::find(c.args.begin(), c.args.end(), "--at") != c.args.end();
        EXPECT_EQ(line.size() > 5 && line.compare(line.size() - 5, 5, " user") == 0, given) << line;
        host.send("quit");
        ASSERT_TRUE(host.waitFor("HOST firmware ended")) << host.transcript();
        EXPECT_EQ(host.wait(), 0);
    }
}

// A second simulator on a port already served ends with an error instead of
// running on without a server.
TEST(Kordaview, EndsWithAnErrorWhenItCannotListen)
{
    // Both on one port that nothing else serves.
    const int port = freePort();
    ASSERT_GT(port, 0);
    setenv("NOXA_SIM_MODBUS_PORT", std::to_string(port).c_str(), 1);
    struct Unset
    {
        ~Unset() { unsetenv("NOXA_SIM_MODBUS_PORT"); }
    } unset;
    std::string dir = makeDataFolder(false, false, KORDASIM_TEST_PLC);
    HostProcess first(dir);
    ASSERT_TRUE(first.waitFor("Modbus server listening on 127.0.0.1:")) << first.transcript();
    std::string dir2 = makeDataFolder(false, false, KORDASIM_TEST_PLC);
    HostProcess second(dir2);
    ASSERT_TRUE(second.waitFor("cannot listen on 127.0.0.1:")) << second.transcript();
    EXPECT_TRUE(second.waitFor("Address already in use")) << second.transcript();
    ASSERT_TRUE(second.waitFor("ERROR the simulated controller cannot serve Modbus TCP")) << second.transcript();
    EXPECT_NE(second.wait(), 0);
    EXPECT_TRUE(first.running());
    first.send("quit");
    EXPECT_EQ(first.wait(), 0);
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
