// A PLCopen project through the whole simulator build (pouconv, iec2c,
// Tabwright, gcc) runs in the simulator host: the FBD lamp follows its
// switch, the counting block's total reaches the analog output and the
// ladder's set coil holds its output after the contact opens.
#include "ChainSupport.h"
#include "flashimage.h"
#include "hostprocess.h"

#include <gtest/gtest.h>

namespace {

using twtest::expectStep;

const std::string A = NOXA_DIST_DIR;

// Converts the project into the build folder B and builds plc.dll and the
// flash image from which the simulator loads it.
void buildForSimulator(const std::string &project, const std::string &B, twtest::StepResult *converted)
{
    *converted = twtest::runStep(A + "/xml2bin/pouconv/pouconv", {project, B + "/plc.st"});
    expectStep(*converted, "pouconv");
    twtest::generateFromSource(A, B, B + "/plc.st");
    twtest::buildSimulatorLibrary(A, B);
    if (::testing::Test::HasFatalFailure())
        return;
    flashimage::writeFlash(B, {1, 2, 3, 4}); // the simulator then loads plc.dll beside it
}

} // namespace

TEST(Pipeline, ProjectRunsInTheSimulator)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    twtest::StepResult converted;
    ASSERT_NO_FATAL_FAILURE(buildForSimulator(std::string(NOXA_TEST_DATA_DIR) + "/lamp.xml", B, &converted));
    EXPECT_NE(converted.output.find("{'counter': [], 'main': [3, 4, 6, 7], 'latch': []}\n"), std::string::npos)
        << converted.output;
    EXPECT_EQ(twtest::readFile(B + "/plc.st.lst"), "{'counter': [], 'main': [3, 4, 6, 7], 'latch': []}");

    hosttest::HostProcess host(B);
    ASSERT_TRUE(host.waitFor("DO 0 0")) << host.transcript();
    host.send("di 0 1");
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
    host.send("di 1 1");
    ASSERT_TRUE(host.waitFor("DO 1 1")) << host.transcript();
    const size_t mark = host.lineCount();
    host.send("di 1 0");
    host.send("di 0 0");
    ASSERT_TRUE(host.waitFor("DO 0 0", mark)) << host.transcript();
    host.send("di 0 1");
    ASSERT_TRUE(host.waitFor("DO 0 1", mark)) << host.transcript();
    EXPECT_LT(host.find("DO 1 0", mark), 0) << host.transcript();
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
    EXPECT_GT(hosttest::lastAnalogOutput(host.lines(), 1), 0) << host.transcript();
}

// The example project that the IDE opens first blinks its lamp output.
TEST(Pipeline, ExampleProjectBlinks)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    twtest::StepResult converted;
    ASSERT_NO_FATAL_FAILURE(buildForSimulator(A + "/cfg/Templates/Blinker/plc.xml", B, &converted));

    hosttest::HostProcess host(B);
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    const size_t mark = host.lineCount();
    ASSERT_TRUE(host.waitFor("DO 0 0", mark)) << host.transcript();
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}
