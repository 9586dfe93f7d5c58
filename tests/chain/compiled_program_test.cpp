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
#include <fstream>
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

// The headless host on a built program folder with the program downloaded:
// the link open and a Modbus client beside it, both closed at the end.
struct DownloadedProgram
{
    HeadlessHost sim;
    OnlineClient c;
    modbus_t *ctx = nullptr;
    void start(const std::string &folder)
    {
        const int port = freePort();
        ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa1", folder, port));
        ASSERT_TRUE(eventually([&] { return c.connectTo(port); }));
        ctx = modbus_new_tcp("127.0.0.1", port);
        ASSERT_EQ(modbus_connect(ctx), 0);
        // the empty flash's alarm: the start-up load has ended
        EXPECT_TRUE(eventually([&] { return registerValue(10801) == 30; }));
        ASSERT_TRUE(sendFile(c, 1, flashimage::programImage({{'a', pattern(32)}}))) << sim.output();
    }
    uint16_t registerValue(int address)
    {
        uint16_t v = 0xFFFF;
        return modbus_read_registers(ctx, address, 1, &v) == 1 ? v : 0xFFFF;
    }
    ~DownloadedProgram()
    {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
        sim.stop();
    }
};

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

    DownloadedProgram p;
    ASSERT_NO_FATAL_FAILURE(p.start(folder));
    OnlineClient &c = p.c;

    std::vector<Bytes> v;
    ASSERT_TRUE(eventually([&] { return readVariables(c, {uint32_t(total)}, v) && valueAsInt(v[0]) > 10; }))
        << p.sim.output();
    EXPECT_EQ(p.registerValue(10800), 1);
    // Step size 1000 (a DINT): the total moves by thousands from now on.
    Bytes write = le32(uint32_t(step));
    write.insert(write.end(), {4, 4, 0});
    write.insert(write.end(), {0xE8, 0x03, 0, 0});
    Bytes reply;
    ASSERT_TRUE(c.command(15, write, reply));
    EXPECT_EQ(reply.at(2), 0);
    ASSERT_TRUE(readVariables(c, {uint32_t(total)}, v));
    const int32_t before = valueAsInt(v[0]);
    EXPECT_TRUE(eventually([&] { return readVariables(c, {uint32_t(total)}, v) && valueAsInt(v[0]) >= before + 2000; }));
    // Task times of the program's one task.
    ASSERT_TRUE(c.command(5, {0, 5}, reply));
    EXPECT_EQ(reply.at(2), 1);
    p.sim.stop();
    std::system(("rm -rf '" + folder + "'").c_str());
}

namespace {

const char *const kLengthsAndIndexes = R"(PROGRAM main
VAR
  short : STRING[5] := 'abcdefgh';
  one : STRING[1];
  joined : STRING[4];
  names : ARRAY[1..2] OF STRING[3];
  k : DINT := 2;
  a : ARRAY[1..3] OF INT := [1, 2, 3];
  g : INT := 7;
END_VAR
one := 'xy';
joined := CONCAT(short, 'XYZ');
names[k] := 'pqrs';
a[k] := 99;
END_PROGRAM
CONFIGURATION Config0
  RESOURCE Res0 ON PLC
    TASK cyc(INTERVAL := T#10ms, PRIORITY := 1);
    PROGRAM instance0 WITH cyc : main;
  END_RESOURCE
END_CONFIGURATION
)";

// A STRING variable as the controller holds it: its length byte, then its characters.
std::string asString(const Bytes &b)
{
    return b.empty() ? "?" : std::string(b.begin() + 1, b.begin() + 1 + long(std::min<size_t>(b[0], b.size() - 1)));
}

// Each variable in a request of its own: a frame holds one STRING's 127 bytes, not five.
bool readEach(OnlineClient &c, const std::vector<uint32_t> &indices, std::vector<Bytes> &values)
{
    values.clear();
    for (uint32_t i : indices) {
        std::vector<Bytes> one;
        if (!readVariables(c, {i}, one))
            return false;
        values.push_back(one[0]);
    }
    return true;
}

} // namespace

// Read online as the IDE reads them: a STRING[n] holds at most n characters
// (IEC 61131-3, 2.3.1); an index outside its array, set online, stops the
// controller with the program fault alarm and writes no element.
TEST(SimulatorCompiledProgram, DeclaredLengthsAndIndexFaultsOnline)
{
    ASSERT_TRUE(haveBuildChain()) << "the build chain is not in the program folder";
    const std::string folder = testfolders::makeTempFolder("kordacomm-lengths");
    ASSERT_FALSE(folder.empty());
    {
        std::ofstream(folder + "/source.st") << kLengthsAndIndexes;
    }
    std::string log;
    ASSERT_TRUE(buildSimulatorProgram(folder, folder + "/source.st", log)) << log;
    const std::string csv = folder + "/VARIABLES.csv";
    std::vector<uint32_t> indices;
    for (const char *name : {"SHORT", "ONE", "JOINED", "NAMES[1]", "NAMES[2]", "K", "A[1]", "A[2]", "A[3]", "G"}) {
        const int i = debugIndex(csv, std::string("CONFIG0.RES0.INSTANCE0.") + name);
        ASSERT_GE(i, 0) << name;
        indices.push_back(uint32_t(i));
    }

    DownloadedProgram p;
    ASSERT_NO_FATAL_FAILURE(p.start(folder));
    OnlineClient &c = p.c;

    std::vector<Bytes> v;
    ASSERT_TRUE(eventually([&] { return readEach(c, indices, v) && asString(v[1]) == "x"; })) << p.sim.output();

    EXPECT_EQ(asString(v[0]), "abcde");
    EXPECT_EQ(asString(v[2]), "abcd");
    EXPECT_EQ(asString(v[3]), "");
    EXPECT_EQ(asString(v[4]), "pqr");
    EXPECT_EQ(valueAsInt(v[7]), 99);
    EXPECT_EQ(p.registerValue(10800), 1);

    // k := 10: a[k] and names[k] lie outside their arrays
    Bytes write = le32(indices[5]);
    write.insert(write.end(), {4, 4, 0});
    write.insert(write.end(), {10, 0, 0, 0});
    Bytes reply;
    ASSERT_TRUE(c.command(15, write, reply));
    EXPECT_EQ(reply.at(2), 0);
    EXPECT_TRUE(eventually([&] { return p.registerValue(10801) == 38; })) << p.sim.output();
    EXPECT_TRUE(eventually([&] { return p.registerValue(10800) != 1; }));
    ASSERT_TRUE(readEach(c, indices, v));
    EXPECT_EQ(valueAsInt(v[5]), 10);
    EXPECT_EQ(valueAsInt(v[6]), 1);
    EXPECT_EQ(valueAsInt(v[7]), 99);
    EXPECT_EQ(valueAsInt(v[8]), 3);
    EXPECT_EQ(valueAsInt(v[9]), 7);
    EXPECT_EQ(asString(v[3]), "");
    EXPECT_EQ(asString(v[4]), "pqr");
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
