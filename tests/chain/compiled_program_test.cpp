// A Structured Text program through the build's chain (iec2c, Tabwright, the
// simulator's gcc), downloaded to the headless host over function code 101,
// watched and written online.
#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pattern(size_t n)
{
    Bytes v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 13 + 1);
    return v;
}

} // namespace

// A Structured Text program through iec2c, Tabwright and gcc, downloaded and watched online.
TEST(SimulatorCompiledProgram, LiveValuesOfACompiledProgram)
{
    // The build makes the chain a dependency of this test: its absence is a fault, not a skip.
    ASSERT_TRUE(haveBuildChain()) << "the build chain is not in the program folder";
    const std::string folder = testfolders::makeTempFolder("kordacomm-chain");
    ASSERT_FALSE(folder.empty());
    std::string log;
    ASSERT_TRUE(buildSimulatorProgram(folder, std::string(NOXA_TEST_DATA_DIR) + "/counter.st", log)) << log;
    const int total = debugIndex(folder + "/VARIABLES.csv", "CONFIG0.RES0.INSTANCE0.TOTAL");
    const int step = debugIndex(folder + "/VARIABLES.csv", "CONFIG0.RES0.INSTANCE0.STEPSIZE");
    ASSERT_GE(total, 0);
    ASSERT_GE(step, 0);

    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa1", folder, port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }));
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_EQ(modbus_connect(ctx), 0);
    uint16_t alarm = 0;
    EXPECT_TRUE(eventually([&] { return modbus_read_registers(ctx, 10801, 1, &alarm) == 1 && alarm == 30; }));
    ASSERT_TRUE(sendFile(c, 1, flashimage::programImage({{'a', pattern(32)}}))) << sim.output();

    std::vector<Bytes> v;
    ASSERT_TRUE(eventually([&] { return readVariables(c, {uint32_t(total)}, v) && valueAsInt(v[0]) > 10; }))
        << sim.output();
    uint16_t state = 0;
    EXPECT_EQ(modbus_read_registers(ctx, 10800, 1, &state), 1);
    EXPECT_EQ(state, 1);
    // Step size 1000 (a DINT): the total moves by thousands from now on.
    Bytes write = le32(uint32_t(step));
    write.insert(write.end(), {4, 4, 0});
    write.insert(write.end(), {0xE8, 0x03, 0, 0});
    Bytes reply;
    ASSERT_TRUE(c.command(15, write, reply));
    EXPECT_EQ(reply.at(2), 0);
    ASSERT_TRUE(readVariables(c, {uint32_t(total)}, v));
    const int32_t before = valueAsInt(v[0]);
    EXPECT_TRUE(
        eventually([&] { return readVariables(c, {uint32_t(total)}, v) && valueAsInt(v[0]) >= before + 2000; }));
    // Task times of the program's one task.
    ASSERT_TRUE(c.command(5, {0, 5}, reply));
    EXPECT_EQ(reply.at(2), 1);
    modbus_close(ctx);
    modbus_free(ctx);
    sim.stop();
    std::system(("rm -rf '" + folder + "'").c_str());
}

// A variable declared after a block instance and an array is read by the index the
// debug table gives it, not by its line in VARIABLES.csv.
TEST(SimulatorCompiledProgram, VariablesAfterABlockAndAnArrayReadByTheirDebugIndex)
{
    ASSERT_TRUE(haveBuildChain()) << "the build chain is not in the program folder";
    const std::string folder = testfolders::makeTempFolder("kordacomm-after");
    ASSERT_FALSE(folder.empty());
    struct Cleanup {
        std::string f;
        ~Cleanup() { std::system(("rm -rf '" + f + "'").c_str()); }
    } cleanup{folder};
    std::string log;
    ASSERT_TRUE(buildSimulatorProgram(folder, std::string(NOXA_TEST_DATA_DIR) + "/after_block.st", log)) << log;
    const std::string csv = folder + "/VARIABLES.csv";
    const int early = debugIndex(csv, "CONFIG0.RES0.INSTANCE0.EARLY");
    const int late = debugIndex(csv, "CONFIG0.RES0.INSTANCE0.LATE");
    const int ticks = debugIndex(csv, "CONFIG0.RES0.INSTANCE0.TICKS");
    const int pulseQ = debugIndex(csv, "CONFIG0.RES0.INSTANCE0.PULSE.Q");
    ASSERT_GE(early, 0);
    ASSERT_GE(pulseQ, 0);
    ASSERT_GT(late, pulseQ);
    ASSERT_EQ(ticks, late + 1);

    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa1", folder, port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }));
    ASSERT_TRUE(sendFile(c, 1, flashimage::programImage({{'a', pattern(32)}}))) << sim.output();
    std::vector<Bytes> v;
    // From the fourth cycle on every element holds 40.
    ASSERT_TRUE(eventually([&] {
        return readVariables(c, {uint32_t(early), uint32_t(late), uint32_t(ticks)}, v) && valueAsInt(v[2]) > 8;
    })) << sim.output();
    EXPECT_EQ(valueAsInt(v[0]), 7);
    EXPECT_EQ(valueAsInt(v[1]), 1000);
    sim.stop();
}
