// The whole chain from Structured Text: iec2c, Tabwright and both toolchains
// with the exact command lines of the build, then the simulator's program is
// loaded and run through the tables it hands out.
#include "Tabwright.h"
#include "ChainSupport.h"

#include "iec_runtime_interface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <sstream>

namespace {

using twtest::expectStep;

const std::string A = NOXA_DIST_DIR;

// Tick served to the loaded program through getTick; the test moves it by hand, so timers run on
// simulated time.
uint64_t g_tick;
uint8_t g_outputs[240];

int logToHost(const char *, ...) { return 0; }

// Splits a packed address into area (3 bits), size (5 bits), block (8 bits) and index (the upper
// 16 bits). For example, 0x00010009 gives area 1, size 1, block 0, index 1. With size 1 the index
// counts bytes of g_outputs, so each output bit has a byte of its own.
void *resolve(uint32_t record)
{
    const unsigned area = record & 7u, size = (record >> 3) & 31u, block = (record >> 8) & 0xFFu;
    const unsigned index = record >> 16;
    if (area == IEC_AREA_Q && block == 0 && size == 1 && index < sizeof g_outputs)
        return &g_outputs[index];
    return nullptr;
}

uint64_t getTick() { return g_tick; }

int div0() { return 0; }

// Finds host services by exact name; a name not listed here gives null, which the caller has to
// check.
void *lookup(const char *name)
{
    if (std::strcmp(name, "GetTick") == 0)
        return reinterpret_cast<void *>(&getTick);
    if (std::strcmp(name, "div0") == 0)
        return reinterpret_cast<void *>(&div0);
    return nullptr;
}

// Only a fatal failure stops the calling test, through its ASSERT_NO_FATAL_FAILURE; a wrong retain
// size is reported and the test goes on.
void compileStructuredText(const twtest::ScratchDir &build)
{
    const twtest::StepResult tw
        = twtest::generateFromSource(A, build.path(), std::string(NOXA_TEST_DATA_DIR) + "/chain/plc.st");
    EXPECT_NE(tw.output.find("retain_mem_size:135\n"), std::string::npos) << tw.output;
}

// Debug index of each IEC path, as the IDE numbers them.
std::map<std::string, uint32_t> debugIndices(const std::string &buildPath)
{
    std::ostringstream out, err;
    tabwright::Tabwright reader(buildPath, buildPath, out, err);
    std::map<std::string, uint32_t> indices;
    // A failed read returns an empty map, which the path checks or the count comparison in the
    // tests then turn into a failure.
    if (!reader.GetIECProgramsAndVariables())
        return indices;
    // The index is the position in the debug list. A repeated path would keep its last position
    // and leave the map shorter than the list.
    uint32_t i = 0;
    for (const tabwright::Record &r : *reader.debugVariables())
        indices[r.at("IEC_path")] = i++;
    return indices;
}

// From type code 20 on, the descriptor addresses a pointer to the storage, so it is followed
// twice; below that it addresses the storage itself. T must match the variable's width, since
// nothing here checks it.
template<typename T> T &valueAt(const DebugVarDescriptor &d)
{
    if (d.typeCode >= 20)
        return **static_cast<T **>(d.value);
    return *static_cast<T *>(d.value);
}

} // namespace

TEST(CompilerChain, StructuredTextBecomesALoadableSimulatorProgram)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    ASSERT_NO_FATAL_FAILURE(compileStructuredText(build));
    twtest::buildSimulatorLibrary(A, B);

    const std::map<std::string, uint32_t> index = debugIndices(B);
    for (const char *path : {"CONFIG0.G", "CONFIG0.RES0.INSTANCE0.START", "CONFIG0.RES0.INSTANCE0.CNT",
             "CONFIG0.RES0.INSTANCE0.DONE", "CONFIG0.RES0.INSTANCE0.LEVEL", "CONFIG0.RES0.INSTANCE0.TOTAL",
             "CONFIG0.RES0.INSTANCE0.LAMP", "CONFIG0.RES0.INSTANCE0.T1.Q"})
        ASSERT_EQ(index.count(path), 1u) << path;

    // RTLD_NOW binds every function at load time, so an undefined symbol fails here and not in the
    // middle of a cycle.
    void *lib = ::dlopen((B + "/plc.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto init = reinterpret_cast<InitIecProFunction>(::dlsym(lib, "InitIecPro"));
    ASSERT_NE(init, nullptr);
    auto *instance = static_cast<char *>(::dlsym(lib, "RES0__INSTANCE0"));
    ASSERT_NE(instance, nullptr);

    PlcTaskEntry *tasks = nullptr;
    DebugVarDescriptor *vars = nullptr;
    uint32_t *retain = nullptr;
    uint32_t taskCount = 0, varCount = 0, retainCount = 0, extra = 1;
    // Filled by position, so the order must match the struct. The program reports its tables by
    // writing through these addresses of locals.
    IecRuntimeInterface record {IEC_RUNTIME_MARKER, IEC_RUNTIME_VERSION, &logToHost, &resolve, &lookup, &tasks,
        &taskCount, &vars, &varCount, &retain, &retainCount, &extra, IEC_RUNTIME_MARKER};
    IecRuntimeInterface *cell = &record;
    ASSERT_EQ(init(1, &cell), 0);
    // The map's numbers are used as subscripts of vars below, which only holds if both have the
    // same length.
    ASSERT_EQ(varCount, index.size());
    ASSERT_EQ(taskCount, 1u);
    EXPECT_EQ(tasks[0].kind, 0u);
    EXPECT_EQ(tasks[0].trigger.intervalMs, 10u);
    ASSERT_EQ(retainCount, 3u);
    // Retain entries are debug indices, not addresses or sizes.
    EXPECT_EQ(retain[0], index.at("CONFIG0.RES0.INSTANCE0.LEVEL"));
    EXPECT_EQ(retain[2], index.at("CONFIG0.RES0.INSTANCE0.TOTAL"));

    // Entries of the program instance point into it.
    const DebugVarDescriptor &cnt = vars[index.at("CONFIG0.RES0.INSTANCE0.CNT")];
    EXPECT_GE(static_cast<char *>(cnt.value), instance);
    EXPECT_EQ(cnt.typeCode, 3u);

    valueAt<float>(vars[index.at("CONFIG0.G")]) = 1.5f;
    valueAt<uint8_t>(vars[index.at("CONFIG0.RES0.INSTANCE0.START")]) = 1;
    for (int cycle = 0; cycle < 4; ++cycle) {
        // Set before the body runs, because the program reads the time during its cycle: the four
        // cycles see 1000, 1010, 1020 and 1030.
        g_tick = 1000 + 10 * cycle;
        tasks[0].body();
    }
    EXPECT_EQ(valueAt<int16_t>(cnt), 4);
    EXPECT_EQ(valueAt<uint8_t>(vars[index.at("CONFIG0.RES0.INSTANCE0.DONE")]), 1);
    EXPECT_EQ(valueAt<int32_t>(vars[index.at("CONFIG0.RES0.INSTANCE0.TOTAL")]), 4);
    // LEVEL is twice G: 1.5 gives 3.0, which shows that the write to the global reached the
    // program.
    EXPECT_EQ(valueAt<float>(vars[index.at("CONFIG0.RES0.INSTANCE0.LEVEL")]), 3.0f);
    EXPECT_EQ(valueAt<uint8_t>(vars[index.at("CONFIG0.RES0.INSTANCE0.T1.Q")]), 1);
    EXPECT_EQ(g_outputs[1], 1); // %QX0.1 follows the timer
    ::dlclose(lib);
}

TEST(CompilerChain, StructuredTextBecomesADeviceImage)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    const std::string G = A + "/xml2bin/gcc/bin";
    ASSERT_NO_FATAL_FAILURE(compileStructuredText(build));
    twtest::buildDeviceImage(A, B, "HC32F460.lds");
    // The raw binary drops the ELF headers, so the offsets read below count from the start of the
    // image.
    expectStep(twtest::runStep(
                   G + "/arm-none-eabi-objcopy", {"-O", "binary", "--strip-all", B + "/plc.elf", B + "/plc.bin"}, G),
        "objcopy");
    const twtest::StepResult size = twtest::runStep(G + "/arm-none-eabi-size", {B + "/plc.elf"}, G);
    expectStep(size, "size");
    const size_t at = size.output.find(B + "/plc.elf");
    ASSERT_NE(at, std::string::npos) << size.output;
    const std::string bin = twtest::readFile(B + "/plc.bin");
    // Guards the reads below, the last of which ends at byte 44.
    ASSERT_GE(bin.size(), 52u);
    uint32_t magic = 0, count = 0;
    // Copied out because the string's bytes need not be aligned for a uint32_t.
    std::memcpy(&magic, bin.data(), 4);
    std::memcpy(&count, bin.data() + 40, 4);
    EXPECT_EQ(magic, 0x504C5451u);
    EXPECT_EQ(count, debugIndices(B).size());
}
