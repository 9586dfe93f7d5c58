// A program written in Structured Text goes through the build's chain (iec2c,
// Tabwright, gcc with the simulator's runtime) and runs in the headless host.
#include "ChainSupport.h"
#include "hostprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

namespace {

const std::string A = NOXA_DIST_DIR;

bool haveChain()
{
    for (const char *p : { "/xml2bin/matiec/iec2c", "/xml2bin/pouconv/Tabwright", "/xml2bin/pouconv/dbg/plc_debug.c",
                           "/xml2bin/targetPC/libquelt.a", "/xml2bin/targetPC/init.o", "/xml2bin/targetPC/i386pe.x" })
        if (access((A + p).c_str(), F_OK) != 0)
            return false;
    return true;
}

// The simulator build's steps, with its command lines.
void buildProgram(const std::string &B)
{
    ASSERT_NO_FATAL_FAILURE(twtest::generateFromSource(A, B, std::string(NOXA_TEST_DATA_DIR) + "/kordaview/plc.st"));
    ASSERT_NO_FATAL_FAILURE(twtest::buildSimulatorLibrary(A, B));
}

TEST(KordaviewChain, CompiledProgramRunsItsTasksMovesIoAndKeepsRetainedValues)
{
    // The build makes the chain a dependency of this test: its absence is a fault, not a skip.
    ASSERT_TRUE(haveChain()) << "the build chain is not in the program folder";
    std::string dir = hosttest::makeDataFolder(true, false, "");
    ASSERT_NO_FATAL_FAILURE(buildProgram(dir));

    long saved = -1;
    {
        hosttest::HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("From Stop to Run!")) << host.transcript();
        host.send("di 0 1");
        host.send("ai 0 21");
        ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
        ASSERT_TRUE(host.waitFor("AO 0 42")) << host.transcript();
        ASSERT_TRUE(host.waitFor("AO 1 100")) << host.transcript();
        // the 100 ms task ran, and far less often than the 10 ms one
        long slow = hosttest::lastAnalogOutput(host.lines(), 2);
        EXPECT_GE(slow, 1);
        EXPECT_LE(slow * 5, 100 + 5);
        host.send("quit");
        ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
        EXPECT_EQ(host.wait(), 0);
        saved = hosttest::lastAnalogOutput(host.lines(), 1);
    }
    {
        hosttest::HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
        EXPECT_GT(hosttest::firstAnalogOutput(host.lines(), 1), saved);
        // the run lamp lit (at its next step, within 200 ms) before the fault
        ASSERT_TRUE(host.waitFor("LED 1 1")) << host.transcript();
        size_t mark = host.lineCount();
        host.send("di 1 1"); // divides by zero: reported by the program, stops the controller
        ASSERT_TRUE(host.waitFor("From Run to Stop!", mark)) << host.transcript();
        ASSERT_TRUE(host.waitFor("LED 1 0", mark)) << host.transcript();
        EXPECT_TRUE(host.running());
        host.signal(SIGTERM);
        EXPECT_EQ(host.wait(), 0);
    }
}

} // namespace
