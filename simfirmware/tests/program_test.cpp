/*
 * Drives the controller's program cycle from a stored download to running tasks, and checks the
 * image check, the IO configuration and the scan along the way. A test stores a program image in
 * flash, calls PlcCycleStep directly or through cycleUntil, and then looks at the run state, the
 * alarms, the log and the faked host's inputs and outputs. The Program fixture starts the firmware
 * with the test PLC library, whose variables are read and written by their table index. Firmware
 * state and FakeHost are shared globals, so the fixture resets them before a test and unloads the
 * library after it.
 */
#include "fwtestsupport.h"

extern "C" {
#include "mbmaster.h"
}

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

using namespace fwtest;

namespace {

// A device program as the linker lays it out: its header first, giving where its
// data and bss lie (QueltProgramHeader), then its code.
std::vector<uint8_t> deviceProgram(uint32_t data, uint32_t bss)
{
    // The last four header words are start and end of the data, then start and end of the bss,
    // which follows directly. Data plus bss is therefore the data memory the program needs,
    // whatever the length of the image itself.
    const uint32_t ram = 0x20020000u;
    const uint32_t words[] = { 0x504C5451u, 1u, 0x00100041u, 0x00100200u, ram, ram + data, ram + data, ram + data + bss };
    std::vector<uint8_t> bytes;
    // Writes each word with its lowest byte first, independent of the byte order of the machine
    // running the test.
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    bytes.resize(64, 0xAA);
    return bytes;
}

class Program : public ::testing::Test
{
protected:
    std::string dir;
    void SetUp() override
    {
        dir = startFirmware(KORDASIM_TEST_PLC);
        resetRunControl();
        std::memset(g_inDigital, 0, sizeof(g_inDigital));
        std::memset(g_outDigital, 0, sizeof(g_outDigital));
        std::memset(g_outAnalog, 0, sizeof(g_outAnalog));
        std::memset(g_mStatus, 0, sizeof(g_mStatus));
        // An input level has to last twelve filter steps to be taken over, as
        // FilterIgnoresFastToggling shows, so twenty are enough to settle.
        for (int i = 0; i < 20; ++i)
            DiFilterStep(); // forget the inputs of earlier tests
        PlcTaskStart();
    }
    void TearDown() override
    {
        // The order matters: the program is stopped first, then the tables are cleared under their
        // lock, and only then is the library unloaded. The tables point into the library's static
        // data and would dangle if it went first.
        g_runRequest = 0;
        PlcRunStopSwitch();
        ProgramTablesLock();
        g_taskTable = nullptr;
        g_taskCount = 0;
        g_varTable = nullptr;
        g_varCount = 0;
        g_retainList = nullptr;
        g_retainCount = 0;
        ProgramTablesUnlock();
        UnloadUserProgramDll();
    }
    // Reads a DINT of the loaded program, or gives -1 when the index has no variable. Waits such
    // as dint(0) >= 3 therefore just stay false until the tables are published.
    int32_t dint(uint32_t index)
    {
        void *v = nullptr;
        uint32_t code, size;
        if (ReadVariableByIndex(index, &v, &code, &size) != 0 || v == nullptr)
            return -1;
        int32_t x;
        std::memcpy(&x, v, 4);
        return x;
    }
};

TEST_F(Program, MissingImageRaisesAlarm30AndStaysStopped)
{
    PlcCycleStep();
    EXPECT_TRUE(AlarmIsSet(30));
    EXPECT_EQ(g_programReady, 0);
    EXPECT_NE(g_runState, 1);
    EXPECT_NE(FakeHost::output().find("LoadProFileParts failed[30]"), std::string::npos);
    // Nothing was stored, so the part count is read from erased flash: two bytes of 0xFF make
    // 65535.
    EXPECT_NE(FakeHost::output().find("fileNum[65535] > MAX[6]"), std::string::npos);
}

TEST_F(Program, FirstEntryNotDevicePartIsRefused)
{
    storeDownload(FILE_TYPE_PROGRAM, buildProgramImage({ { 'b', { 1, 2 } }, { 'a', { 3 } } }));
    // Drops what was logged while storing, so the search below sees only the messages of the load.
    FakeHost::clearOutput();
    PlcCycleStep();
    EXPECT_TRUE(AlarmIsSet(30));
    // Two parts are an allowed count, so the refusal must come from the order of the parts and not
    // from the count check.
    EXPECT_EQ(FakeHost::output().find("fileNum"), std::string::npos);
}

// A program stored for a model with more data memory does not run: alarm 32, as when a
// program finds no memory.
TEST_F(Program, ProgramBeyondTheDataMemoryRaisesAlarm32)
{
    // 200 KB is 204800 bytes of data, against the 131072 the default model has.
    storeDownload(FILE_TYPE_PROGRAM, buildProgramImage({ { 'a', deviceProgram(200 * 1024, 0) } }));
    PlcCycleStep();
    EXPECT_TRUE(AlarmIsSet(32));
    EXPECT_NE(g_runState, 1);
    EXPECT_NE(FakeHost::output().find("LoadProFileParts failed[32]"), std::string::npos) << FakeHost::output();
}

TEST_F(Program, PartCrcMismatchRaisesAlarm1)
{
    // The third field of a part makes its stored CRC wrong. Part 'a' is intact, so the load has to
    // check the later parts as well.
    storeDownload(FILE_TYPE_PROGRAM, buildProgramImage({ { 'a', { 1, 2, 3 } }, { 'c', { 4, 5 }, true } }));
    PlcCycleStep();
    EXPECT_TRUE(AlarmIsSet(1));
    EXPECT_NE(FakeHost::output().find("Pro flash write failed"), std::string::npos);
    EXPECT_NE(g_runState, 1);
}

TEST_F(Program, PartBeyondTheStoredImageIsRefused)
{
    std::vector<uint8_t> image = buildProgramImage({ { 'a', { 1, 2, 3, 4 } } });
    // The part table starts after 7 header bytes, and an entry has its length at offset 4, lowest
    // byte first. These three bytes make it 0x10FFFF, or 1114111 bytes.
    image[7 + 4] = 0xFF; // length of part 'a' far beyond the image
    image[7 + 5] = 0xFF;
    image[7 + 6] = 0x10;
    storeDownload(FILE_TYPE_PROGRAM, image);
    PlcCycleStep();
    EXPECT_TRUE(AlarmIsSet(30));
}

TEST_F(Program, SixPartsLoadAndArchiveIsRemembered)
{
    // Lengths and contents differ from part to part, so a part that is mixed up or misplaced shows
    // in the checks.
    storeDownload(FILE_TYPE_PROGRAM,
                  buildProgramImage({ { 'a', { 1 } }, { 'b', { 2, 2 } }, { 'c', { 3, 3, 3 } }, { 'd', { 4 } },
                                      { 'e', { 5, 5 } }, { 'f', std::vector<uint8_t>(100, 6) } }));
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    uint32_t len = 0;
    const uint8_t *c = ProgramPart('c', &len);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(c[2], 3);
    // Parts 'a' and 'b' are 1 and 2 bytes long, so 'c' is on an 8-byte boundary only if the loader
    // rounds up each start.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 8, 0u);
    uint32_t off = 0, alen = 0;
    EXPECT_EQ(ProgramArchiveLocation(&off, &alen), 0);
    EXPECT_EQ(alen, 100u);
    uint8_t b;
    // The archive is reported as a place in flash and not as a pointer, so it is read back from
    // there.
    FlashRead(&b, off, 1);
    EXPECT_EQ(b, 6);
}

TEST_F(Program, MissingEntryGivesAlarm33)
{
    std::string lib = readFile(KORDASIM_TEST_NOENTRY);
    // Replaces the library before the first cycle, since the load picks up plc.dll from this
    // directory.
    writeFile(dir + "/plc.dll", std::vector<uint8_t>(lib.begin(), lib.end()));
    storeMinimalProgram();
    PlcCycleStep();
    EXPECT_TRUE(AlarmIsSet(33));
    EXPECT_NE(FakeHost::output().find("InitUserLogic failed[33]"), std::string::npos);
}

TEST_F(Program, RunsTasksAndMovesIo)
{
    storeMinimalProgram();
    FakeHost::di[0] = 1;
    // The test program doubles the first analog input, so 21 must come out as 42, while digital
    // input 0 is copied to output 0.
    FakeHost::ai[0] = 21;
    for (int i = 0; i < 20; ++i)
        DiFilterStep();
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    EXPECT_TRUE(access((dir + "/plc_r.dll").c_str(), F_OK) == 0);
    ASSERT_TRUE(cycleUntil([] { return FakeHost::dout[0] == 1 && FakeHost::aout[0] == 42; }));
    uint32_t fastBefore = static_cast<uint32_t>(dint(1));
    // Waits for twenty more runs of the 1 ms task, which gives the 10 ms task time to fall clearly
    // behind.
    ASSERT_TRUE(cycleUntil([&] { return static_cast<uint32_t>(dint(1)) > fastBefore + 20; }));
    // the 10 ms task ran less often than the 1 ms task
    EXPECT_LT(dint(0), dint(1));
    ASSERT_GE(g_taskCount, 3u);
    const PlcTaskEntry &fast = g_taskTable[1];
    EXPECT_GT(fast.runCount, 0u);
    EXPECT_LE(fast.shortest, fast.longest);
    ASSERT_TRUE(cycleUntil([] { return FakeHost::leds[1] == 1; }));
    EXPECT_EQ(FakeHost::leds[2], 0);
}

TEST_F(Program, EventTaskRunsOnItsCondition)
{
    storeMinimalProgram();
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    int32_t before = dint(5);
    // The condition returns 0x100 while input 2 is off. Twenty cycles without a run show that a
    // nonzero result alone does not make the task due.
    for (int i = 0; i < 20; ++i)
        PlcCycleStep();
    EXPECT_EQ(dint(5), before); // low byte 0: not due
    g_inDigital[2] = 1;         // the condition reads the image directly
    // The host input is set as well, because the next scan would otherwise put the old level back
    // into the image.
    FakeHost::di[2] = 1;
    for (int i = 0; i < 20; ++i)
        DiFilterStep();
    ASSERT_TRUE(cycleUntil([&] { return dint(5) > before; }));
}

TEST_F(Program, TrappedDivisionStopsWithAlarm38)
{
    storeMinimalProgram();
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    // Input 1 makes mainBody divide by zero for real, so the alarm comes from the trapped
    // exception and not from the div0 service.
    FakeHost::di[1] = 1;
    for (int i = 0; i < 20; ++i)
        DiFilterStep();
    ASSERT_TRUE(cycleUntil([] { return AlarmIsSet(38); }));
    // The alarm can be seen before the stop has been carried out, so one more cycle runs before
    // the state is checked.
    PlcCycleStep();
    EXPECT_EQ(g_runState, 0);
    EXPECT_EQ(g_mStatus[2], 1);
    std::string out = FakeHost::output();
    EXPECT_NE(out.find("INT divide by zero exception occurred."), std::string::npos);
    EXPECT_NE(out.find("simulation and actual device divde by 0 exception handling are different"),
              std::string::npos);
}

TEST_F(Program, ReportedDivisionContinuesWhenNodeSaysSo)
{
    uint8_t node11[308] = {};
    // Byte 0 of the node decides what a reported division does: 1 keeps the program running, 0
    // stops it.
    node11[0] = 1;
    ConfWriteNode(CONF_NODE_RUN_CONTROL, node11, sizeof(node11));
    storeMinimalProgram();
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    int32_t zero = 0;
    // Variable 4 is checkedDivisor. With 0 in it, checkedBody calls the div0 service instead of
    // dividing.
    ASSERT_EQ(WriteVariableByIndex(4, &zero), 0);
    ASSERT_TRUE(cycleUntil([] { return AlarmIsSet(38); }));
    PlcCycleStep();
    EXPECT_EQ(g_runState, 1);
    // As long as the divisor is 0, each run of the task reports again, so it is repaired before
    // the alarm is expected to clear.
    int32_t one = 1;
    WriteVariableByIndex(4, &one);
    ASSERT_TRUE(cycleUntil([] { return !AlarmIsSet(38); }));
    node11[0] = 0;
    ConfWriteNode(CONF_NODE_RUN_CONTROL, node11, sizeof(node11));
}

TEST_F(Program, ReportedDivisionStopsByDefault)
{
    storeMinimalProgram();
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    int32_t zero = 0;
    // The same write as in the test before, but with the node left at its default, so the report
    // ends the run.
    WriteVariableByIndex(4, &zero);
    ASSERT_TRUE(cycleUntil([] { return g_runState == 0; }));
    EXPECT_TRUE(AlarmIsSet(38));
}

TEST_F(Program, StopWritesRetainedValuesToFlash)
{
    storeMinimalProgram();
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    // Waits for a count that cannot be mistaken for an initial 0.
    ASSERT_TRUE(cycleUntil([&] { return dint(0) >= 3; }));
    g_runRequest = 0;
    PlcCycleStep();
    ASSERT_EQ(g_runState, 0);
    // Read after the stop, when the task no longer counts, so it can be compared exactly with the
    // flash. The counter is first in the retain list and so takes bytes 0 to 3.
    int32_t counter = dint(0);
    uint8_t flash[4];
    FlashRead(flash, FLASH_RETAIN, 4);
    int32_t stored;
    std::memcpy(&stored, flash, 4);
    EXPECT_EQ(stored, counter);
    uint32_t marker;
    FlashRead(&marker, FLASH_RETAIN + RETAIN_DATA_SIZE, 4);
    EXPECT_EQ(marker, RETAIN_MARKER);
}

TEST_F(Program, StopValuesAreWrittenAtStop)
{
    uint8_t node11[308] = {};
    // With byte 1 set, the outputs take their values from this node at a stop: one byte per
    // digital output from offset 4, two bytes per analog output from offset 244. Analog output 3
    // is thus at offset 250.
    node11[1] = 1;
    node11[4 + 2] = 1;       // digital output 2
    node11[244 + 2 * 3] = 77; // analog output 3
    ConfWriteNode(CONF_NODE_RUN_CONTROL, node11, sizeof(node11));
    storeMinimalProgram();
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    g_runRequest = 0;
    PlcCycleStep();
    // The test program writes only digital outputs 0 and 1 and analog outputs 0 and 1, so these
    // values can come only from the node.
    EXPECT_EQ(FakeHost::dout[2], 1);
    EXPECT_EQ(FakeHost::aout[3], 77);
    std::memset(node11, 0, sizeof(node11));
    ConfWriteNode(CONF_NODE_RUN_CONTROL, node11, sizeof(node11));
}

TEST_F(Program, KeyEightHeldAtStartSkipsTheLoad)
{
    storeMinimalProgram();
    FakeHost::keys = 0x100;
    // The fixture has already started the task without the key, so it is started again with bit 8
    // of the keys set.
    PlcTaskStart();
    for (int i = 0; i < 5; ++i)
        PlcCycleStep();
    EXPECT_EQ(g_programReady, 0);
    FakeHost::keys = 0;
    // One cycle with the switch at STOP comes first, so that the following 1 is seen as a change
    // to RUN.
    g_runSwitch = 0;
    PlcCycleStep();
    g_runSwitch = 1; // RUN while never run: loads
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
}

TEST_F(Program, StayStoppedAfterDownload)
{
    storeMinimalProgram();
    g_stayStopped = 1;
    for (int i = 0; i < 5; ++i)
        PlcCycleStep();
    EXPECT_EQ(g_programReady, 1);
    // The flag is used up by the one load it applies to, so the later run request starts the
    // program normally.
    EXPECT_EQ(g_stayStopped, 0);
    EXPECT_NE(g_runState, 1);
    g_runRequest = 1;
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
}

TEST(Services, LookupAndRand)
{
    EXPECT_NE(LookupRuntimeService("GetTick"), nullptr);
    EXPECT_NE(LookupRuntimeService("div0"), nullptr);
    // Service names are matched exactly, including case, and a null name is answered with null.
    EXPECT_EQ(LookupRuntimeService("gettick"), nullptr);
    EXPECT_EQ(LookupRuntimeService(nullptr), nullptr);
    for (int i = 0; i < 20; ++i) {
        // The result lies below the argument, so a limit of 1 leaves only 0.
        EXPECT_EQ(RuntimeRand(1), 0u);
        EXPECT_LT(RuntimeRand(7), 7u);
    }
    EXPECT_EQ(DaysOfMonth(2024, 2), 29);
    // Century years are leap years only when divisible by 400: 1900 has 28 days in February, 2000
    // has 29. A month outside the year gives 0.
    EXPECT_EQ(DaysOfMonth(1900, 2), 28);
    EXPECT_EQ(DaysOfMonth(2000, 2), 29);
    EXPECT_EQ(DaysOfMonth(2023, 13), 0);
}

TEST(IoConfig, DefaultsWithoutRecordsAndReportsEveryPosition)
{
    startFirmware();
    BuildIoConfiguration();
    EXPECT_EQ(g_ioConfig[0].digitalInputs, 8);
    EXPECT_EQ(g_ioConfig[0].analogOutputs, 4);
    EXPECT_STREQ(g_ioConfig[0].name, "NOXA-3DY-16120");
    // Without a record of its own the CPU is not reported; only positions 1 to 8 are, each with id
    // 0 for an empty place.
    ASSERT_EQ(FakeHost::modules.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(FakeHost::modules[i], std::make_pair(i + 1, 0u));
}

static void writeIoRecord(int address, int ai, int di, int hsc, int ao, int dout, uint32_t id)
{
    // The record holds the address at byte 0, the name from byte 1, the id at bytes 37 to 40, then
    // one byte each for analog inputs, digital inputs, fast counters, analog outputs and digital
    // outputs.
    uint8_t rec[1024];
    std::memset(rec, 0, sizeof(rec));
    rec[0] = static_cast<uint8_t>(address);
    std::memcpy(rec + 1, "module", 6);
    std::memcpy(rec + 37, &id, 4);
    rec[41] = static_cast<uint8_t>(ai);
    rec[42] = static_cast<uint8_t>(di);
    rec[43] = static_cast<uint8_t>(hsc);
    rec[44] = static_cast<uint8_t>(ao);
    rec[45] = static_cast<uint8_t>(dout);
    rec[78] = 0x86;
    rec[79] = 0xAE;
    // Slots are 1024 bytes apart, so address 3 goes 3072 bytes into the area. Nothing is erased
    // here; the callers begin with the fresh flash startFirmware provides.
    FlashWrite(rec, FLASH_IO_RECORDS + 1024u * static_cast<uint32_t>(address), sizeof(rec));
}

TEST(IoConfig, RecordsStopAtTheFirstGap)
{
    startFirmware();
    writeIoRecord(0, 8, 8, 4, 4, 8, 0);
    writeIoRecord(1, 0, 16, 0, 0, 8, 0x21);
    // Address 2 has no record, so the reading ends there and this valid record at 3 is not
    // counted.
    writeIoRecord(3, 0, 8, 0, 0, 8, 0x22);
    BuildIoConfiguration();
    EXPECT_EQ(g_expansionCount, 1u);
    // The CPU's own record taken, the host hears of it first, then of every position.
    ASSERT_EQ(FakeHost::modules.size(), 9u);
    EXPECT_EQ(FakeHost::modules[0], std::make_pair(0, 0u));
    EXPECT_EQ(FakeHost::modules[1], std::make_pair(1, 0x21u));
    EXPECT_EQ(FakeHost::modules[2], std::make_pair(2, 0u));
}

static void writeModel(const char *model)
{
    uint8_t node[60];
    std::memset(node, 0, sizeof(node));
    // Copies at most 59 characters into the zeroed node, so the name stays terminated.
    std::strncpy(reinterpret_cast<char *>(node), model, sizeof(node) - 1);
    // A failing ASSERT in a helper leaves only the helper; the calling test goes on with its next
    // statement.
    ASSERT_EQ(ConfWriteNode(CONF_NODE_MODEL, node, sizeof(node)), 0);
}

// The local record is taken up to the most its series has; beyond it the CPU keeps its defaults.
TEST(IoConfig, LocalCountsUpToTheSeriesMaximum)
{
    struct Case
    {
        const char *model; // nullptr: no model node, the default model
        int ai, di, hsc, ao, dout;
        bool taken;
        int defaultDi, defaultDo;
    };
    // The rows sit at the limit or just past it, for example 16 inputs taken and 17 refused. The
    // last two columns are what the CPU falls back to, which need not be the maximum: the 24-input
    // model falls back to 8 inputs and 8 outputs.
    const Case cases[] = {
        { "NOXA-2DE-16124", 4, 16, 4, 2, 12, true, 16, 12 },
        { "NOXA-2DE-16124", 4, 17, 4, 2, 12, false, 16, 12 },
        { "NOXA-2DE-16124", 8, 16, 4, 2, 12, false, 16, 12 },
        { "NOXA-1DN-08042", 2, 8, 2, 0, 4, true, 8, 4 },
        { "NOXA-1DN-08042", 2, 8, 2, 1, 4, false, 8, 4 },
        { "NOXA-3DE-24164", 4, 24, 4, 4, 16, true, 8, 8 },
        { "NOXA-3DE-24164", 4, 24, 4, 4, 17, false, 8, 8 },
        { nullptr, 8, 8, 4, 4, 8, true, 8, 8 },
        { nullptr, 8, 25, 4, 4, 8, false, 8, 8 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model ? c.model : "default model") + " di " + std::to_string(c.di));
        // Restarts for each row so that the model and the record of the previous one are gone.
        startFirmware();
        if (c.model)
            writeModel(c.model);
        writeIoRecord(0, c.ai, c.di, c.hsc, c.ao, c.dout, 0);
        BuildIoConfiguration();
        const bool refused = FakeHost::output().find("local io config info error ai[" + std::to_string(c.ai)
                                                     + "] di[" + std::to_string(c.di) + "]")
                             != std::string::npos;
        EXPECT_EQ(refused, !c.taken) << FakeHost::output();
        EXPECT_EQ(g_ioConfig[0].digitalInputs, c.taken ? c.di : c.defaultDi);
        EXPECT_EQ(g_ioConfig[0].digitalOutputs, c.taken ? c.dout : c.defaultDo);
        ASSERT_FALSE(FakeHost::modules.empty());
        // A record that was taken is reported first, at position 0. A refused one is not reported,
        // and the list starts at position 1.
        EXPECT_EQ(FakeHost::modules[0].first, c.taken ? 0 : 1);
    }
}

// Sixteen local inputs and twelve outputs: the modules' channels follow them.
TEST(IoConfig, EveryLocalChannelOfTheModelIsScanned)
{
    startFirmware();
    writeModel("NOXA-2DE-16124");
    writeIoRecord(0, 4, 16, 4, 2, 12, 0);
    writeIoRecord(1, 0, 8, 0, 0, 8, 0x21);
    BuildIoConfiguration();
    ASSERT_EQ(g_ioConfig[0].digitalInputs, 16);
    // Input 15 is the last local one and 16 the first of the module. Their neighbours are checked
    // to be 0 or off, which would expose channels shifted by one.
    FakeHost::di[15] = 1;
    FakeHost::di[16] = 1;
    for (int i = 0; i < DI_FILTER_THRESHOLD; ++i)
        DiFilterStep();
    ScanInputs();
    EXPECT_EQ(g_inDigital[15], 1);
    EXPECT_EQ(g_inDigital[14], 0);
    EXPECT_EQ(g_inDigital[16], 1); // the module's first input
    std::memset(g_outDigital, 0, sizeof(g_outDigital));
    g_outDigital[11] = 1;
    g_outDigital[12] = 1; // the module's first output
    WriteOutputs();
    EXPECT_EQ(FakeHost::dout[11], 1);
    EXPECT_EQ(FakeHost::dout[10], 0);
    EXPECT_EQ(FakeHost::dout[12], 1);
    EXPECT_EQ(FakeHost::dout[13], 0);
}

TEST(IoConfig, FilterIgnoresFastToggling)
{
    startFirmware();
    for (int i = 0; i < 20; ++i)
        DiFilterStep();
    uint32_t before = DiFilteredBits() & 1u;
    for (int t = 0; t < 200; ++t) {
        // The level changes every 5 steps, and a run of 5 is too short for the filter, so its
        // output must not move.
        FakeHost::di[0] = (t / 5) % 2;
        DiFilterStep();
        EXPECT_EQ(DiFilteredBits() & 1u, before);
    }
    FakeHost::di[0] = 0;
    for (int i = 0; i < 20; ++i)
        DiFilterStep();
    FakeHost::di[0] = 1;
    // Eleven equal samples leave the old level in place; the twelfth, taken below, switches it.
    for (int i = 0; i < 11; ++i)
        DiFilterStep();
    EXPECT_EQ(DiFilteredBits() & 1u, 0u);
    DiFilterStep();
    EXPECT_EQ(DiFilteredBits() & 1u, 1u);
}

TEST(IoConfig, CounterResetFlagResetsAtEveryScan)
{
    startFirmware();
    FakeHost::counters[2] = 99;
    // The flag acts as a level, not a one-shot: it stays set, and each of the two scans requests a
    // reset. The count still reaches the program as read, 99.
    g_mCounterReset[2] = 1;
    ScanInputs();
    ScanInputs();
    EXPECT_EQ(FakeHost::resetCalls[2], 2);
    EXPECT_EQ(g_mCounters[2], 99u);
    g_mCounterReset[2] = 0;
    ScanInputs();
    EXPECT_EQ(FakeHost::resetCalls[2], 2);
}

} // namespace

namespace {

struct CheckCase
{
    const char *name;
    std::vector<uint8_t> image;
    int result;
    char part;            // the part the refusal names, 0 the image as a whole
    const char *reason;   // words the refusal says
};

// Takes the image by value, so the good image can serve several cases. An offset beyond its end
// throws instead of writing past it.
std::vector<uint8_t> withByte(std::vector<uint8_t> image, size_t at, uint8_t value)
{
    image.at(at) = value;
    return image;
}


} // namespace

// The check a download passes before it is stored takes what the loader takes,
// and says which part it refuses and why. An empty master-table part is no table.
TEST_F(Program, ImageCheckRefusesWhatTheLoaderWouldRefuseAndSaysWhy)
{
    const std::vector<uint8_t> noDevices(20, 0); // a master table's header alone
    std::vector<uint8_t> nineDevices(20 + 9 * 16, 0);
    // The header gives the size of the device entries in bytes: 9 entries of 16 bytes are 144, one
    // device more than the allowed 8.
    nineDevices[0] = 9 * 16;
    // Three parts put the table entries at bytes 7, 19 and 31. The cases below use this to damage
    // one field, such as the length of 'c' at 7 + 12 + 4.
    const std::vector<uint8_t> good = buildProgramImage({ { 'a', { 1, 2, 3 } }, { 'c', noDevices },
                                                          { 'f', std::vector<uint8_t>(50, 9) } });
    // Memory limits are tried on the edge: 96 KB of data plus 32 KB of bss are exactly 131072
    // bytes and pass, while 4 bytes more are refused. Likewise 508 KB plus one byte is one too
    // many for the program memory.
    const std::vector<CheckCase> cases = {
        { "valid", good, 0, 0, "" },
        { "empty parts", buildProgramImage({ { 'a', {} }, { 'd', {} } }), 0, 0, "" },
        { "empty master tables",
          buildProgramImage({ { 'a', { 1 } }, { 'b', {} }, { 'c', {} }, { 'd', {} }, { 'e', {} } }), 0, 0, "" },
        { "master table shorter than its header", buildProgramImage({ { 'a', { 1 } }, { 'b', { 0, 0, 0 } } }), 51, 'b',
          "fewer than its 20-byte header" },
        { "master table of nine devices", buildProgramImage({ { 'a', { 1 } }, { 'e', nineDevices } }), 52, 'e',
          "9 devices, the controller polls at most 8" },
        { "CRC of the device part", buildProgramImage({ { 'a', { 1, 2, 3 }, true } }), 1, 'a', "CRC" },
        { "CRC of the archive", buildProgramImage({ { 'a', { 1 } }, { 'f', { 7, 7 }, true } }), 1, 'f', "CRC" },
        { "first part not 'a'", buildProgramImage({ { 'b', { 1 } }, { 'a', { 2 } } }), 30, 0,
          "first part is not the device program" },
        { "no parts", buildProgramImage({}), 30, 0, "no parts" },
        { "seven parts", withByte(good, 5, 7), 30, 0, "7 parts, the controller takes at most 6" },
        { "table past the image", withByte(good, 5, 6), 30, 'f', "outside the image" },
        { "part past the image", withByte(good, 7 + 12 + 4, 200), 30, 'c', "outside the image" },
        { "offset past the image", withByte(good, 7 + 24 + 9, 1), 30, 'f', "outside the image" },
        { "header only", std::vector<uint8_t>(good.begin(), good.begin() + 7), 30, 0, "table of 3 parts lies outside" },
        // The default model (NOXA-3DY-16120): 512 KB of program memory, 4 KB of it the firmware's; 128 KB of data memory.
        { "program filling the data memory", buildProgramImage({ { 'a', deviceProgram(96 * 1024, 32 * 1024) } }), 0, 0,
          "" },
        { "program beyond the data memory", buildProgramImage({ { 'a', deviceProgram(96 * 1024, 32 * 1024 + 4) } }), 32,
          'a', "take 131076 bytes of data memory, the controller has 131072" },
        { "parts beyond the program memory",
          buildProgramImage({ { 'a', std::vector<uint8_t>(508 * 1024 + 1, 1) } }), 32, 0,
          "take 520196 bytes of program memory, the controller has 520192" },
        { "parts beyond the part memory",
          buildProgramImage({ { 'a', std::vector<uint8_t>(PART_MEMORY_SIZE / 2 + 8, 1) },
                              { 'b', std::vector<uint8_t>(PART_MEMORY_SIZE / 2, 2) } }),
          30, 'b', "part memory" },
    };
    for (const CheckCase &c : cases) {
        // Each image starts on erased sectors, so nothing of the image before it remains under the
        // new one.
        for (size_t pos = 0; pos < c.image.size(); pos += FLASH_SECTOR_SIZE)
            FlashEraseSector(static_cast<uint32_t>(FLASH_STAGING + pos));
        FlashWrite(c.image.data(), FLASH_STAGING, static_cast<uint32_t>(c.image.size()));
        ProgramImageRefusal refusal;
        // The filler makes a field the check forgets to set stand out, and the empty reason keeps
        // the text search within a terminated string.
        std::memset(&refusal, 0x55, sizeof refusal);
        refusal.reason[0] = 0;
        EXPECT_EQ(ProgramImageCheck(FLASH_STAGING, static_cast<uint32_t>(c.image.size()), &refusal), c.result)
            << c.name;
        if (c.result == 0)
            continue;
        EXPECT_EQ(refusal.part, c.part) << c.name;
        EXPECT_NE(std::string(refusal.reason).find(c.reason), std::string::npos) << c.name << ": " << refusal.reason;
        // The refusal details are optional: with a null pointer the result must be the same.
        EXPECT_EQ(ProgramImageCheck(FLASH_STAGING, static_cast<uint32_t>(c.image.size()), nullptr), c.result) << c.name;
    }
    EXPECT_EQ(ProgramImageCheck(FLASH_STAGING, 0, nullptr), 30);
}

// An image whose master tables are empty parts loads, and no master binds a table.
TEST_F(Program, EmptyMasterTablePartsLoadAsNoTable)
{
    storeDownload(FILE_TYPE_PROGRAM,
                  buildProgramImage({ { 'a', { 1 } }, { 'b', {} }, { 'c', {} }, { 'd', {} }, { 'e', {} } }));
    ASSERT_TRUE(cycleUntil([] { return g_runState == 1; }));
    for (const char tag : { 'b', 'c', 'e' }) {
        // Starts at 1 so that a length that is not written shows up as a failure.
        uint32_t length = 1;
        const uint8_t *part = ProgramPart(tag, &length);
        EXPECT_EQ(length, 0u) << tag;
        EXPECT_EQ(ModbusMasterPartTable(part, length), nullptr) << tag;
    }
    ModbusMaster master = {};
    // A table that is absent is no error: the parse returns 0 and leaves the master without table
    // and devices.
    master.port = 0;
    master.capacity = MB_MASTER_CAPACITY;
    EXPECT_EQ(ParsesModbusMasterConfig(&master), 0);
    EXPECT_EQ(master.table, nullptr);
    EXPECT_EQ(master.deviceCount, 0u);
}

// A download completed while a load waits after its stop is in the flash that
// load reads: one load, not a second one with another pause.
TEST_F(Program, DownloadDuringTheLoadPauseIsLoadedOnce)
{
    storeMinimalProgram();
    // Holds the load for a second after its stop, which gives the thread below time to store
    // another image before the flash is read.
    g_loadSettleMs = 1000;
    std::thread download([] {
        while (g_runState != 0) // the load has stopped the controller and waits
            std::this_thread::yield();
        storeMinimalProgram();
        // The request follows the stored image, so whoever sees it set finds the complete image in
        // flash.
        g_loadRequest = 1;
    });
    PlcCycleStep();
    // The thread is joined before the flags are checked, so its request has certainly been made. A
    // request still standing afterwards would mean a second load.
    download.join();
    g_loadSettleMs = 0;
    EXPECT_EQ(g_programReady, 1);
    EXPECT_EQ(g_loadRequest, 0);
}

namespace {

// A download completed from inside the firmware at a chosen moment around a load.
enum class Moment { BeforeTheRead, InTheProgramsInit, InTheFirstScan };

// Hooks placed in the host callback table, which takes plain function pointers; that is why the
// state they need is static. The moment chooses which hook completes the download.
struct DownloadAt
{
    static Moment moment;
    static std::vector<uint8_t> image; // empty once the download completed
    static int loads;

    static void complete()
    {
        // The hooks are called again and again, and the emptied image makes the later calls do
        // nothing.
        if (image.empty())
            return;
        stageDownload(image);
        ProgramStoreDownload(static_cast<uint32_t>(image.size()));
        image.clear();
    }
    // The last module report of a load's IO configuration: the controller is
    // stopped for the load, which has not read the stored image yet.
    static int reportModule(int pos, uint32_t, const void *)
    {
        // A configuration reports positions up to 8, so position 8 comes once per load and also
        // serves to count the loads.
        if (pos == 8) {
            ++loads;
            if (moment == Moment::BeforeTheRead)
                complete();
        }
        return 0;
    }
    // The loaded program says so while it initialises: after the read.
    static void print(const char *text)
    {
        // The text is passed on first, so the log stays complete even though the hook is in
        // between.
        hostPrint(text);
        if (moment == Moment::InTheProgramsInit && std::strstr(text, "test plc initialised") != nullptr)
            complete();
    }
    // Read in every scan of a running program.
    static uint32_t readCounter(int)
    {
        if (moment == Moment::InTheFirstScan)
            complete();
        return 0;
    }
    static void (*hostPrint)(const char *);
};

void (*DownloadAt::hostPrint)(const char *);
Moment DownloadAt::moment;
std::vector<uint8_t> DownloadAt::image;
int DownloadAt::loads;

} // namespace

// Each stored program is loaded once: a download stored before a load reads the
// image is served by that load (no second load resets the running program), one
// stored after the read gets a load of its own.
TEST_F(Program, EachDownloadIsLoadedOnce)
{
    // An expected count of 1 means the waiting load picks up the new image itself; 2 means the
    // image was already read and a further load is needed.
    const struct
    {
        const char *name;
        Moment moment;
        int loads;
    } cases[] = {
        { "stored while the load is stopped, before it reads", Moment::BeforeTheRead, 1 },
        { "stored while the loaded program initialises", Moment::InTheProgramsInit, 2 },
        { "stored in the first scan after the load", Moment::InTheFirstScan, 2 },
    };
    const HostCallbackTable host = g_host;
    // Puts the host table back on any way out, including an ASSERT that leaves the test early. It
    // refers to the saved copy, which is declared before it and so outlives it.
    struct Restore
    {
        const HostCallbackTable &host;
        ~Restore() { g_host = host; }
    } restore{ host };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetRunControl();
        storeMinimalProgram();
        PlcTaskStart();
        DownloadAt::moment = c.moment;
        // The 37-byte archive identifies this download, so finding that length at the end proves
        // that it is the program loaded last.
        DownloadAt::image = buildProgramImage({ { 'a', { 9, 9 } }, { 'f', std::vector<uint8_t>(37, 3) } });
        DownloadAt::loads = 0;
        g_host.reportExpansionModule = DownloadAt::reportModule;
        g_host.readCounter = DownloadAt::readCounter;
        // Set before the print hook is installed, because the hook calls through this pointer.
        DownloadAt::hostPrint = host.print;
        g_host.print = DownloadAt::print;
        uint32_t at = 0, archive = 0;
        // Waits until the download is stored, no load is pending and the new program is counting.
        // Each condition alone can already hold between the two loads.
        ASSERT_TRUE(cycleUntil([&] {
            return DownloadAt::image.empty() && g_runState == 1 && g_loadRequest == 0 && dint(0) >= 2
                   && ProgramArchiveLocation(&at, &archive) == 0;
        }));
        const int32_t counted = dint(0);
        // Lets the program go on for two more counts, so that a surplus load would have time to
        // appear in the total.
        ASSERT_TRUE(cycleUntil([&] { return dint(0) >= counted + 2; }));
        EXPECT_EQ(DownloadAt::loads, c.loads);
        EXPECT_EQ(archive, 37u);
        EXPECT_EQ(g_loadRequest, 0);
    }
}
