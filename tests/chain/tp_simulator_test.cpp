// The pulse timer in the simulator: a program built as the IDE builds it for
// the simulator, downloaded to the headless host and read over function code
// 101 as the IDE's watch reads it. The program drives the pulse from its own
// output, so the values follow the timing diagram of TP (2.5.2.3.4) whatever
// the length of a cycle.
#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

TEST(SimulatorPulse, RisingEdgeRightAfterAPulseStartsTheNext)
{
    ASSERT_TRUE(haveBuildChain()) << "the build chain is not in the program folder";
    const std::string folder = testfolders::makeTempFolder("kordacomm-pulse");
    ASSERT_FALSE(folder.empty());
    struct Cleanup
    {
        std::string folder;
        ~Cleanup() { std::system(("rm -rf '" + folder + "'").c_str()); }
    } cleanup {folder};
    std::string log;
    ASSERT_TRUE(buildSimulatorProgram(folder, std::string(NOXA_TEST_DATA_DIR) + "/pulse.st", log)) << log;
    const char *names[]
        = {"DONE", "ETAFTERFIRST", "SECONDSTARTED", "ETENDSECOND", "ETHELD", "ETRELEASED", "QRELEASED", "PHASE"};
    std::vector<uint32_t> indices;
    for (const char *n : names) {
        const int i = debugIndex(folder + "/VARIABLES.csv", std::string("CONFIG0.RES0.INSTANCE0.") + n);
        ASSERT_GE(i, 0) << n;
        indices.push_back(uint32_t(i));
    }

    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa1", folder, port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }));
    ASSERT_TRUE(eventually([&] { return startupLoadEnded(c); })) << sim.output();
    ASSERT_TRUE(sendFile(c, 1, flashimage::programImage({{'a', Bytes(32, 7)}}))) << sim.output();

    std::vector<Bytes> v;
    const bool done = eventually(
        [&] { return readVariables(c, indices, v) && v.size() == indices.size() && valueAsInt(v[0]) == 1; });
    ASSERT_TRUE(done) << "phase " << (v.size() == indices.size() ? valueAsInt(v[7]) : -1) << "\n" << sim.output();
    // the first pulse ended while IN was FALSE: ET is 0
    EXPECT_EQ(valueAsInt(v[1]), 0);
    // the rising edge in the next cycle started a new pulse
    EXPECT_EQ(valueAsInt(v[2]), 1);
    // the second ended while IN was TRUE: ET holds PT, also five cycles on
    EXPECT_EQ(valueAsInt(v[3]), 50);
    EXPECT_EQ(valueAsInt(v[4]), 50);
    // IN FALSE after the pulse: ET 0, Q FALSE
    EXPECT_EQ(valueAsInt(v[5]), 0);
    EXPECT_EQ(valueAsInt(v[6]), 0);
    c.close();
    sim.stop();
}
