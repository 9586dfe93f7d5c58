// The build steps after the IEC compiler, with the exact command lines of both
// targets, on a build folder holding compiled C in the compiler's form: the
// simulator's plc.dll must load and hand out its tables, the device's
// plc.elf and plc.bin must carry them.
#include "ChainSupport.h"

#include "iec_runtime_interface.h"

extern "C" {
#include "POUS.h"
}

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using twtest::expectStep;

const std::string A = NOXA_DIST_DIR;
const std::string Chain = std::string(NOXA_TEST_DATA_DIR) + "/chain";

// Where a variable lies inside the MAIN instance and which type code its table entry must carry.
// Entry i of the list below describes debug index i + 1, because index 0 is the global G, which
// lives outside MAIN.
struct Expected
{
    size_t offset;
    uint32_t code;
};

// The debug variables of data/chain in debug-index order.
const Expected ExpectedVars[] = {
    {offsetof(MAIN, START), 35},
    {offsetof(MAIN, DONE), 55},
    {offsetof(MAIN, CNT), 3},
    {offsetof(MAIN, T1) + offsetof(TON, IN), 35},
    {offsetof(MAIN, T1) + offsetof(TON, PT), 30},
    {offsetof(MAIN, T1) + offsetof(TON, Q), 55},
    {offsetof(MAIN, T1) + offsetof(TON, ET), 50},
    {offsetof(MAIN, T1) + offsetof(TON, START), 10},
    {offsetof(MAIN, LAMP), 55},
    {offsetof(MAIN, ARR), 3},
    {offsetof(MAIN, ARR) + sizeof(IEC_INT), 3},
    {offsetof(MAIN, LEVEL), 0},
    {offsetof(MAIN, NAME), 16},
    {offsetof(MAIN, TOTAL), 4},
    {offsetof(MAIN, G), 20},
};
// These are debug indices, not positions in ExpectedVars: 12, 13 and 14 are LEVEL, NAME and TOTAL.
const uint32_t RetainedIndices[] = {12, 13, 14};

void prepareBuildFolder(const twtest::ScratchDir &b)
{
    for (const char *name : {"plc.st", "Res0.c", "POUS.h", "VARIABLES.csv"})
        twtest::writeFile(b.file(name), twtest::readFile(Chain + "/" + name));
}

// The expected retain size belongs to the data that prepareBuildFolder() copies, so this helper
// only suits folders filled by it. The test without variables runs the tool directly for that
// reason.
void runTabwrightStep(const std::string &B, std::string *output = nullptr)
{
    const twtest::StepResult r = twtest::runStep(A + "/xml2bin/pouconv/Tabwright", {B, A + "/xml2bin/pouconv/dbg/"});
    expectStep(r, "Tabwright");
    EXPECT_NE(r.output.find("retain_mem_size:135\n"), std::string::npos) << r.output;
    if (output)
        *output = r.output;
}

// What the simulator firmware hands the program.
struct FakeFirmware
{
    // Stands for the output memory: resolve() hands out addresses in it, the program writes
    // through them and the test reads the result here. The state is static because the interface
    // takes plain function pointers, which carry no object.
    static uint8_t outputs[240];
    static std::string log;
    static int div0Calls;
    static uint64_t tick;

    static int logToHost(const char *format, ...)
    {
        char text[512];
        va_list args;
        va_start(args, format);
        // Cuts the text to fit the buffer, but returns the length the full text would have had.
        const int n = std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        log += text;
        return n;
    }
    static void *resolve(uint32_t record)
    {
        // The record packs the area in bits 0 to 2, the size in bits 3 to 7, the block in bits 8
        // to 15 and the index in the upper half. Only single-size outputs in block 0 are served:
        // %QX0.1 arrives with index 1 and gets &outputs[1]. Anything else, including an index of
        // 240 or more, gives null.
        const unsigned area = record & 7u, size = (record >> 3) & 31u, block = (record >> 8) & 0xFFu;
        const unsigned index = record >> 16;
        if (area == IEC_AREA_Q && block == 0 && size == 1 && index < sizeof outputs)
            return &outputs[index];
        return nullptr;
    }
    static uint64_t getTick() { return tick; }
    static int div0()
    {
        ++div0Calls;
        return 0;
    }
    static void *lookup(const char *name)
    {
        if (std::strcmp(name, "GetTick") == 0)
            return reinterpret_cast<void *>(&getTick);
        if (std::strcmp(name, "div0") == 0)
            return reinterpret_cast<void *>(&div0);
        return nullptr;
    }
};
uint8_t FakeFirmware::outputs[240];
std::string FakeFirmware::log;
int FakeFirmware::div0Calls;
uint64_t FakeFirmware::tick;

// Receives what InitIecPro hands out. The counts start at 99 so that a written 0 can be told from
// a cell that was never touched.
struct Cells
{
    PlcTaskEntry *tasks = nullptr;
    uint32_t taskCount = 99;
    DebugVarDescriptor *vars = nullptr;
    uint32_t varCount = 99;
    uint32_t *retain = nullptr;
    uint32_t retainCount = 99;
    uint32_t extra = 99;
};

// The record points into c, so c must outlive every use of the record. The marker stands at both
// ends, and the test below damages the last one to see the record refused.
IecRuntimeInterface makeRecord(Cells &c)
{
    IecRuntimeInterface r {};
    r.marker = IEC_RUNTIME_MARKER;
    r.version = IEC_RUNTIME_VERSION;
    r.LogToHost = &FakeFirmware::logToHost;
    r.ResolveIqmAddress = &FakeFirmware::resolve;
    r.LookupRuntimeService = &FakeFirmware::lookup;
    r.taskTable = &c.tasks;
    r.taskCount = &c.taskCount;
    r.variableTable = &c.vars;
    r.variableCount = &c.varCount;
    r.retainList = &c.retain;
    r.retainCount = &c.retainCount;
    r.extraMemorySize = &c.extra;
    r.endMarker = IEC_RUNTIME_MARKER;
    return r;
}

uint32_t le32(const std::string &bytes, size_t at)
{
    uint32_t v = 0;
    // Copying avoids an unaligned read. The bytes are taken in host order, so the result is
    // little-endian only on a little-endian host, and the caller must make sure that four bytes
    // exist at this offset.
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The size tool's line for plc.elf, read as the build reads it.
bool parseSizeLine(const std::string &output, uint32_t &data, uint32_t &bss)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Skips the heading line and picks the one that names the ELF file.
        if (line.find("/plc.elf") == std::string::npos)
            continue;
        std::vector<std::string> fields;
        size_t start = 0, pos;
        while ((pos = line.find('\t', start)) != std::string::npos) {
            fields.push_back(line.substr(start, pos - start));
            start = pos + 1;
        }
        // No tab follows the last field, so the loop leaves it over. A line "100\t200\t40\t340"
        // gives four fields, from which data is 200 and bss is 40.
        fields.push_back(line.substr(start));
        if (fields.size() <= 3)
            return false;
        data = static_cast<uint32_t>(std::stoul(fields[1]));
        bss = static_cast<uint32_t>(std::stoul(fields[2]));
        return true;
    }
    return false;
}

std::string linkerScriptFor(const std::string &model)
{
    // rfind with position 0 can only match at the start, which makes it a prefix test. The
    // excepted models carry such a prefix too but need the other script, so they are compared by
    // full name. The device test covers both cases: its first model has a plain prefix match, its
    // second is an exception.
    const bool series1 = model.rfind("Drev1", 0) == 0 || model.rfind("NOXA-1", 0) == 0 || model.rfind("KWPZ1", 0) == 0;
    const bool excepted
        = model == "NOXA-1AN-08041" || model == "KWPZ1AC12L" || model == "NOXA-1DN-08042" || model == "KWPZ1DC12AL";
    return series1 && !excepted ? "HC32F460.lds" : "HC32F4A0.lds";
}

} // namespace

TEST(BuildChain, SimulatorStepsGiveALoadableProgramWithItsTables)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    prepareBuildFolder(build);

    runTabwrightStep(B);
    twtest::buildSimulatorLibrary(A, B);

    void *lib = ::dlopen((B + "/plc.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto init = reinterpret_cast<InitIecProFunction>(::dlsym(lib, "InitIecPro"));
    ASSERT_NE(init, nullptr);
    // The program's own symbols give the true addresses, against which the table's entries are
    // compared.
    auto *instance = static_cast<MAIN *>(::dlsym(lib, "RES0__INSTANCE0"));
    auto *global = static_cast<__IEC_REAL_t *>(::dlsym(lib, "CONFIG0__G"));
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(global, nullptr);

    // A damaged record is refused before any cell is touched.
    Cells cells;
    IecRuntimeInterface record = makeRecord(cells);
    record.endMarker = 0;
    IecRuntimeInterface *cell = &record;
    EXPECT_EQ(init(1, &cell), 0x20);
    EXPECT_EQ(cells.varCount, 99u);

    // Assigning in place restores the end marker, and cell still points to the same record.
    record = makeRecord(cells);
    FakeFirmware::log.clear();
    ASSERT_EQ(init(1, &cell), 0);
    EXPECT_EQ(cells.extra, 0u);
    // Sixteen is the global G plus the fifteen entries of ExpectedVars.
    EXPECT_NE(FakeFirmware::log.find("16 variables"), std::string::npos) << FakeFirmware::log;

    ASSERT_EQ(cells.varCount, 16u);
    ASSERT_NE(cells.vars, nullptr);
    EXPECT_EQ(cells.vars[0].value, static_cast<void *>(global));
    EXPECT_EQ(cells.vars[0].typeCode, 0u);
    const char *base = reinterpret_cast<const char *>(instance);
    // For the pointer forms too, the entry's value is the place of the cell inside the instance,
    // not the address stored in it.
    for (size_t i = 0; i < std::size(ExpectedVars); ++i) {
        EXPECT_EQ(cells.vars[i + 1].value, base + ExpectedVars[i].offset) << "debug index " << i + 1;
        EXPECT_EQ(cells.vars[i + 1].typeCode, ExpectedVars[i].code) << "debug index " << i + 1;
    }
    ASSERT_EQ(cells.retainCount, 3u);
    EXPECT_TRUE(std::equal(std::begin(RetainedIndices), std::end(RetainedIndices), cells.retain));

    // Pointer forms: the cell holds the value's address, located ones in the firmware's memory.
    EXPECT_EQ(*static_cast<void **>(cells.vars[9].value), &FakeFirmware::outputs[1]);
    // Entry 15 is MAIN's own reference to G. Its code 20 is the global's code 0 in pointer form,
    // and its cell must lead to the same value that entry 0 describes.
    EXPECT_EQ(*static_cast<void **>(cells.vars[15].value), &global->value);

    // The task runs the program: the values behind the table change.
    ASSERT_EQ(cells.taskCount, 1u);
    EXPECT_EQ(cells.tasks[0].kind, 0u);
    EXPECT_EQ(cells.tasks[0].trigger.intervalMs, 10u);
    ASSERT_NE(cells.tasks[0].body, nullptr);
    // Set before the first run so that both runs see 1.5; LEVEL is expected to read 3.0 after the
    // second.
    global->value = 1.5f;
    **static_cast<IEC_BOOL **>(cells.vars[1].value) = 1; // START
    // The tick must be set before each run, as the timer measures between the two calls: the first
    // run starts it at 1000, the second sees 25 ms gone. ET then reads 20 and not 25, because a
    // TON's elapsed time stops at its preset.
    FakeFirmware::tick = 1000;
    cells.tasks[0].body();
    FakeFirmware::tick = 1025;
    cells.tasks[0].body();
    // Entry 3 is CNT, which has counted the two runs; entry 11 is the second element of ARR.
    EXPECT_EQ(*static_cast<IEC_INT *>(cells.vars[3].value), 2);
    EXPECT_EQ(*static_cast<IEC_INT *>(cells.vars[11].value), 2);
    EXPECT_EQ(*static_cast<IEC_REAL *>(cells.vars[12].value), 3.0f);
    EXPECT_EQ(FakeFirmware::outputs[1], 1); // the timer elapsed and drove %QX0.1
    EXPECT_EQ(**static_cast<IEC_TIME **>(cells.vars[7].value), 20);
    ::dlclose(lib);
}

TEST(BuildChain, ProgramWithoutVariablesStillBuildsAndLoads)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    twtest::writeFile(build.file("VARIABLES.csv"), "// Programs\n// Variables\n// Ticktime\n10000000\n");
    twtest::writeFile(build.file("POUS.h"), "#include \"iec_types.h\"\n");
    // A minimal program in the compiler's form: one idle task with an interval of 10 and no
    // variables. The task count must therefore be 1 while both other tables are empty.
    twtest::writeFile(build.file("Res0.c"),
        "#include \"iec_runtime.h\"\n"
        "static void idle(void) {}\n"
        "const IEC_TASK_DESC __iec_tasks[] = {{0, 10, 0, idle, 0, \"__DEFAULT\"}};\n"
        "const unsigned __iec_task_count = 1;\n"
        "void config_bind__(IEC_LOOKUP_SERVICE l, IEC_RESOLVE_ADDRESS r) { (void)l; (void)r; }\n"
        "int config_init__(void) { return 0; }\n");
    const twtest::StepResult tw = twtest::runStep(A + "/xml2bin/pouconv/Tabwright", {B, A + "/xml2bin/pouconv/dbg/"});
    expectStep(tw, "Tabwright");
    EXPECT_EQ(tw.output, "retain_mem_size:0\nend ....\n");
    // With -Werror a single warning breaks the build, so the code generated for empty tables must
    // compile without one.
    twtest::buildSimulatorLibrary(A, B, {"-Wall", "-Werror"});
    void *lib = ::dlopen((B + "/plc.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto init = reinterpret_cast<InitIecProFunction>(::dlsym(lib, "InitIecPro"));
    ASSERT_NE(init, nullptr);
    Cells cells;
    IecRuntimeInterface record = makeRecord(cells);
    record.LookupRuntimeService = nullptr; // a firmware without services still loads it
    IecRuntimeInterface *cell = &record;
    EXPECT_EQ(init(1, &cell), 0);
    EXPECT_EQ(cells.varCount, 0u);
    EXPECT_EQ(cells.retainCount, 0u);
    EXPECT_EQ(cells.taskCount, 1u);
    // Empty tables still come with non-null pointers, so a reader has to go by the counts and not
    // by a null check.
    EXPECT_NE(cells.vars, nullptr);
    EXPECT_NE(cells.retain, nullptr);
    // A first argument of 0 and a null cell pointer are refused with the same code as a damaged
    // record.
    EXPECT_EQ(init(0, &cell), 0x20);
    EXPECT_EQ(init(1, nullptr), 0x20);
    ::dlclose(lib);
}

// The device program cannot run here, so the test reads its tables out of the raw image. The
// header words give addresses, which are turned into file offsets and followed to the variable
// table and the retain list. Both models are built to cover both linker scripts, with their
// different flash and RAM starts.
TEST(BuildChain, DeviceStepsGiveAnImageWithItsTablesAndASizeLine)
{
    struct Target
    {
        const char *model;
        uint32_t flash, ram;
    };
    const Target targets[]
        = {{"NOXA-1AR-08040", 0x00040000u, 0x20010000u}, {"NOXA-1DN-08042", 0x00100000u, 0x20020000u}};
    const std::string G = A + "/xml2bin/gcc/bin";
    for (const Target &target : targets) {
        SCOPED_TRACE(target.model);
        twtest::ScratchDir build;
        const std::string B = build.path();
        prepareBuildFolder(build);
        runTabwrightStep(B);
        twtest::buildDeviceImage(A, B, linkerScriptFor(target.model));
        // The raw image starts at the flash base, so a flash address minus that base is an offset
        // into plc.bin.
        expectStep(twtest::runStep(G + "/arm-none-eabi-objcopy",
                       {"-O", "binary", "--strip-all", B + "/plc.elf", B + "/plc.bin"}, G),
            "objcopy");
        const twtest::StepResult size = twtest::runStep(G + "/arm-none-eabi-size", {B + "/plc.elf"}, G);
        expectStep(size, "size");
        EXPECT_NE(size.output.find("filename"), std::string::npos) << size.output;
        uint32_t data = 0, bss = 0;
        ASSERT_TRUE(parseSizeLine(size.output, data, bss)) << size.output;
        // Each of the 16 entries takes 8 bytes, a 32-bit address and a 32-bit code, which makes
        // 128 bytes for the table alone.
        EXPECT_GT(data, 16u * 8u); // the variable table holds initialised addresses
        EXPECT_GE(bss, sizeof(uint32_t) * 10u);

        const std::string elf = twtest::readFile(B + "/plc.elf");
        const std::string bin = twtest::readFile(B + "/plc.bin");
        ASSERT_GT(elf.size(), 0x30u);
        // The last header word read below starts at 48, so 52 bytes must be there before le32()
        // may touch it.
        ASSERT_GE(bin.size(), 52u);
        // Offset 0x18 of a 32-bit ELF header holds the entry address.
        const uint32_t entry = le32(elf, 0x18);
        EXPECT_EQ(le32(bin, 0), 0x504C5451u); // program header first
        EXPECT_EQ(le32(bin, 8), entry);
        EXPECT_EQ(entry & 1u, 1u); // Thumb code
        EXPECT_GT(entry, target.flash);
        EXPECT_LT(entry, target.flash + bin.size());
        // Word 12 is where the initial values of .data lie in flash, word 16 where .data starts in
        // RAM, and word 28 where .bss ends.
        const uint32_t dataLoad = le32(bin, 12), dataStart = le32(bin, 16), bssEnd = le32(bin, 28);
        const uint32_t imageEnd = le32(bin, 32);
        EXPECT_EQ(dataStart, target.ram);
        // The end address in the header must match the file's length exactly, so nothing is
        // missing or appended.
        EXPECT_EQ(imageEnd - target.flash, bin.size());
        const uint32_t table = le32(bin, 36), count = le32(bin, 40), retain = le32(bin, 44);
        ASSERT_EQ(count, 16u);
        ASSERT_EQ(le32(bin, 48), 3u);
        // The tables lie in .data; read them from its initial values in the image.
        const auto fromData = [&](uint32_t address) { return dataLoad - target.flash + (address - dataStart); };
        // Table addresses are RAM addresses, which fromData() maps to the image: if .data is
        // loaded at flash + 0x800, an entry at RAM start + 0x10 is read at offset 0x810.
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t address = le32(bin, fromData(table) + 8 * i);
            const uint32_t code = le32(bin, fromData(table) + 8 * i + 4);
            // Each variable must lie in RAM between the start of .data and the end of .bss. An
            // address outside would mean that the linker placed it wrongly or left it unresolved.
            EXPECT_GE(address, target.ram) << i;
            EXPECT_LT(address, bssEnd) << i;
            // Shifted by one as in the simulator test, since entry 0 is the global with code 0.
            EXPECT_EQ(code, i == 0 ? 0u : ExpectedVars[i - 1].code) << i;
        }
        // Retain entries are plain 32-bit indices, hence the step of 4 instead of 8; their count
        // of 3 was asserted above.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(le32(bin, fromData(retain) + 4 * i), RetainedIndices[i]);
    }
}
