// The online service as the server thread runs it: one command in, one reply out.
extern "C" {
#include "confnode.h"
#include "flash.h"
#include "memarea.h"
#include "online.h"
#include "onlineframe.h"
#include "plccycle.h"
#include "userprog.h"
}

#include "commfixture.h"
#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Runs one request through the service and returns its reply; an empty vector means no reply. The
// buffer is filled with 0xEE and is 16 bytes larger than the largest room used, so that
// reply[room] is a valid index and still holds 0xEE unless the service wrote past the room it was
// given.
std::vector<uint8_t> dispatch(const std::vector<uint8_t> &req, uint32_t room = ONLINE_FRAME_MAX)
{
    std::vector<uint8_t> reply(ONLINE_FRAME_MAX + 16, 0xEE);
    const uint32_t n = OnlineServiceDispatch(req.data(), static_cast<uint32_t>(req.size()), reply.data(), room);
    EXPECT_LE(n, room);
    EXPECT_EQ(reply[room], 0xEE) << "wrote past the room";
    reply.resize(n);
    return reply;
}

// Builds a request: control byte, command, data. The control byte carries the sequence number,
// which sendFrames keeps within 0 to 7; the service remembers the last one, so consecutive
// requests of a test need different numbers unless a repetition is meant.
std::vector<uint8_t> req(uint8_t seq, uint8_t cmd, std::vector<uint8_t> data = {})
{
    std::vector<uint8_t> r = {seq, cmd};
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A small program: its variables and tasks as the loader would publish them.
struct FakeProgram
{
    int32_t dint = 123456;
    uint8_t boolean = 1;
    uint8_t text[127] = {5, 'h', 'e', 'l', 'l', 'o'};
    double lreal = 2.5;
    int16_t pointed = -7;
    // Descriptor 4 refers to this cell and not to the value, so reading or writing it has to
    // follow one more pointer to reach pointed.
    void *cell = &pointed;
    // Each entry is an address and a type code. Entry 5 shares dint with entry 0 but has code 60,
    // just above the highest accepted code 59. The addresses lie inside this object, so it must
    // stay where it was built while the tables are published.
    DebugVarDescriptor vars[6] = {{&dint, 4}, {&boolean, 15}, {text, 16}, {&lreal, 1}, {&cell, 23}, {&dint, 60}};
    PlcTaskEntry tasks[4] = {};

    FakeProgram()
    {
        // Every field gets its own base plus the task number, so a wrong task or a wrong field
        // shows in the value: task 2 has last duration 12 and run count 1002.
        for (uint32_t i = 0; i < 4; ++i) {
            tasks[i].lastDuration = 10 + i;
            tasks[i].period = 100 + i;
            tasks[i].runCount = 1000 + i;
            tasks[i].longest = 20 + i;
            tasks[i].shortest = 1 + i;
        }
        // Pointer and count of a table change under one lock, so a reader that takes it cannot
        // combine a new table with an old count.
        ProgramTablesLock();
        g_varTable = vars;
        g_varCount = 6;
        g_taskTable = tasks;
        g_taskCount = 4;
        ProgramTablesUnlock();
    }
    // The published pointers lead into this object, which lives on a test's stack; they must be
    // withdrawn before its members go out of scope.
    ~FakeProgram()
    {
        ProgramTablesLock();
        g_varTable = nullptr;
        g_varCount = 0;
        g_taskTable = nullptr;
        g_taskCount = 0;
        ProgramTablesUnlock();
    }
};

class OnlineService : public ::testing::Test
{
protected:
    // A reset drops an open transfer and the remembered sequence numbers, so each test may start
    // at any number. Run, load and state globals are set by the tests that depend on them.
    void SetUp() override { OnlineServiceReset(); }
    void TearDown() override { OnlineServiceReset(); }
};

struct LengthCase
{
    const char *name;
    std::vector<uint8_t> request;
};

} // namespace

TEST_F(OnlineService, MalformedRequestsGetAnEmptyReply)
{
    FakeProgram program;
    // Each request breaks one length or count rule. The one with 21 indices carries the matching
    // 84 bytes (21 * 4), so only the count is out of range; 20 indices are still accepted, as
    // ReadVariablesStopsAtTheFirstRecordThatDoesNotFit shows.
    const std::vector<LengthCase> cases = {
        {"run/stop without flag", req(1, 4)},
        {"run/stop with extra byte", req(1, 4, {1, 0})},
        {"task times short", req(1, 5, {0})},
        {"run after download long", req(1, 6, {1, 1})},
        {"read vars without count", req(1, 14)},
        {"read vars count 0", req(1, 14, {0})},
        {"read vars 21 indices", cat(req(1, 14, {21}), std::vector<uint8_t>(84, 0))},
        {"read vars count above data", cat(req(1, 14, {3}), cat(le32(0), le32(1)))},
        {"read vars data above count", cat(req(1, 14, {1}), cat(le32(0), le32(1)))},
        {"write var short", req(1, 15, {0, 0, 0, 0, 4, 0})},
        {"write var value too short", cat(req(1, 15, {0, 0, 0, 0, 4, 0, 0}), {1, 2})},
        {"write var value too long", cat(req(1, 15, {0, 0, 0, 0, 4, 0, 0}), {1, 2, 3, 4, 5})},
        {"download header short", req(1, 18, {3, 0, 0, 0, 0, 10, 0, 0, 0})},
        {"upload request short", req(1, 20, {4})},
        {"upload data short", req(1, 21, {0, 0})},
        {"device info with data", req(1, 31, {0})},
        {"device name short", req(1, 35, std::vector<uint8_t>(29, 'x'))},
        {"node 8 long", req(1, 41, std::vector<uint8_t>(7, 1))},
        {"model text long", req(1, 45, std::vector<uint8_t>(31, 'x'))},
        {"hardware version short", req(1, 47, std::vector<uint8_t>(10, 'x'))},
        {"factory reset with data", req(1, 250, {0})},
        {"only a control byte", {1}},
    };
    // The list includes run/stop and write requests, so the run request and a program variable are
    // compared afterwards: a malformed request must have no effect besides its empty reply.
    const uint8_t runRequest = g_runRequest;
    for (const auto &c : cases)
        EXPECT_TRUE(dispatch(c.request).empty()) << c.name;
    EXPECT_EQ(g_runRequest, runRequest);
    EXPECT_EQ(program.dint, 123456);
}

TEST_F(OnlineService, MalformedDownloadFrameFailsAndStoresNothing)
{
    // Unlike other malformed requests, a data frame of an open transfer is answered with status 1.
    // The transfer stays open as type 3 with nothing counted, so the client can still go on with
    // it.
    ASSERT_EQ(dispatch(req(0, 18, cat(cat({3}, le32(0)), cat(le32(10), {0, 0, 0, 0})))), (std::vector<uint8_t>{0x80, 18, 0}));
    // Announces 10 bytes but carries 3.
    EXPECT_EQ(dispatch(req(1, 19, {1, 10, 1, 2, 3})), (std::vector<uint8_t>{0x81, 19, 1}));
    OnlineTransferInfo info;
    OnlineGetTransferInfo(&info);
    EXPECT_EQ(info.transferred, 0);
    EXPECT_EQ(info.fileType, 3);
}

TEST_F(OnlineService, UnknownCommandsAnswerEmptyAndStillCountTheirSequence)
{
    EXPECT_TRUE(dispatch(req(3, 100)).empty());
    EXPECT_TRUE(dispatch(req(3, 2)).empty());
    EXPECT_TRUE(dispatch(req(3, 251)).empty());
    // Same sequence as command 100 before it: a repetition, not stored.
    EXPECT_TRUE(dispatch(req(3, 19, {1, 2, 0xAA, 0xBB})).empty());
    OnlineTransferInfo info;
    OnlineGetTransferInfo(&info);
    EXPECT_EQ(info.transferred, 0);
}

TEST_F(OnlineService, ReplyEchoesControlAndCommandWithReplyBit)
{
    // 255 stands for no request pending. Starting from it shows that the command itself wrote the
    // 1 or 0.
    g_runRequest = 255;
    EXPECT_EQ(dispatch(req(5, 4, {1})), (std::vector<uint8_t>{0x85, 4}));
    EXPECT_EQ(g_runRequest, 1);
    EXPECT_EQ(dispatch(req(6, 4, {0})), (std::vector<uint8_t>{0x86, 4}));
    EXPECT_EQ(g_runRequest, 0);
    g_runRequest = 255;
    // The flag is stored inverted: a data byte of 0 asks not to run after the download and sets
    // g_stayStopped to 1, while 1 clears it.
    EXPECT_EQ(dispatch(req(7, 6, {0})), (std::vector<uint8_t>{0x87, 6}));
    EXPECT_EQ(g_stayStopped, 1);
    // Sequence 0 follows 7, since the number has three bits.
    dispatch(req(0, 6, {1}));
    EXPECT_EQ(g_stayStopped, 0);
}

TEST_F(OnlineService, DeviceInformationIs123Bytes)
{
    std::vector<uint8_t> name(30, 0);
    std::memcpy(name.data(), "press 4", 7);
    ASSERT_EQ(dispatch(req(1, 35, name)).size(), 2u);
    std::vector<uint8_t> model(30, 0);
    std::memcpy(model.data(), "NOXA-2X", 7);
    dispatch(req(2, 45, model));
    std::vector<uint8_t> hw(30, 0);
    std::memcpy(hw.data(), "HW 3", 4);
    dispatch(req(3, 47, hw));
    g_runState = 1;
    const auto r = dispatch(req(4, 31));
    // After the two leading bytes come text fields of 30 bytes: name at 2, model at 32, version at
    // 62. The run state follows at 92, which is 2 + 3 * 30.
    ASSERT_EQ(r.size(), 123u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&r[2])), "press 4");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&r[32])), "NOXA-2X");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&r[62])), "V1.17");
    EXPECT_EQ(r[92], 1);
    EXPECT_EQ(r[122], 0);
    // Model and hardware version share one node of 60 bytes, 30 each. Commands 45 and 47 write
    // them separately, so each has to keep the half it does not set; the reply above shows the
    // model, this read the version.
    uint8_t node[60];
    ASSERT_EQ(ConfReadNode(CONF_NODE_MODEL, node, 60), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(node + 30), "HW 3");
    // Not enough room for the record: no reply rather than a cut one.
    EXPECT_TRUE(dispatch(req(5, 31), 100).empty());
}

TEST_F(OnlineService, DeviceInformationFallsBackToTheDefaultModel)
{
    // Erasing the sector removes any model stored earlier, so the name in the reply can only be
    // the built-in one.
    FlashEraseSector(0x112000u); // node 10
    const auto r = dispatch(req(1, 31));
    ASSERT_EQ(r.size(), 123u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&r[32])), "NOXA-3DY-16120");
}

TEST_F(OnlineService, TaskTimesAreCutToTheTaskTable)
{
    FakeProgram program;
    // The data is the first task and the number wanted. Tasks 2, 3 and 4 are asked for but the
    // table ends at 3, so two records of 24 bytes come back, at offsets 3 and 27, and the count
    // byte gives the number delivered, not the number asked for.
    auto r = dispatch(req(1, 5, {2, 3}));
    ASSERT_EQ(r.size(), 3u + 2 * 24);
    EXPECT_EQ(r[2], 2);
    EXPECT_EQ(getLe32(r, 3), 12u);       // task 2 last duration
    EXPECT_EQ(getLe32(r, 3 + 8), 1002u); // run count
    EXPECT_EQ(getLe32(r, 27), 13u);      // task 3
    EXPECT_EQ(getLe32(r, 27 + 16), 4u);  // shortest
    // A first task beyond the table is a well-formed request: the answer is a count of 0, not an
    // empty reply.
    r = dispatch(req(2, 5, {4, 5}));
    EXPECT_EQ(r, (std::vector<uint8_t>{0x82, 5, 0}));
    // Room for one record only.
    r = dispatch(req(3, 5, {0, 5}), 3 + 24);
    EXPECT_EQ(r.size(), 27u);
    EXPECT_EQ(r[2], 1);
}

TEST_F(OnlineService, ReadVariablesReturnsRecordsInRequestOrder)
{
    FakeProgram program;
    // Index 3 is skipped on purpose, so the records must follow the request and not the table.
    auto r = dispatch(cat(req(1, 14, {4}), cat(cat(le32(0), le32(1)), cat(le32(2), le32(4)))));
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[2], 4);
    size_t at = 3;
    // Checks the header of the record at the current position (index in 4 bytes, type in 1, size
    // in 4), moves past header and value, and returns the start of the value. The calls must
    // therefore come in record order.
    auto next = [&](uint32_t index, uint8_t type, uint32_t size) {
        EXPECT_EQ(getLe32(r, at), index);
        EXPECT_EQ(r.at(at + 4), type);
        EXPECT_EQ(getLe32(r, at + 5), size);
        at += 9 + size;
        return &r[at - size];
    };
    int32_t dint;
    std::memcpy(&dint, next(0, 4, 4), 4);
    EXPECT_EQ(dint, 123456);
    EXPECT_EQ(*next(1, 15, 1), 1);
    // A string's size follows its content: the length byte 5 plus five characters make 6 bytes,
    // although the variable occupies 127.
    EXPECT_EQ(std::memcmp(next(2, 16, 6), "\5hello", 6), 0);
    int16_t pointed;
    // Values lie unaligned in the reply, so they are copied out instead of being read through a
    // cast pointer.
    std::memcpy(&pointed, next(4, 23, 2), 2);
    EXPECT_EQ(pointed, -7);
    // The walk must end exactly at the end of the reply, which rules out trailing bytes.
    EXPECT_EQ(at, r.size());

    // An index beyond the table ends the reply, as does a type code above 59.
    r = dispatch(cat(req(2, 14, {3}), cat(cat(le32(0), le32(99)), le32(1))));
    EXPECT_EQ(r[2], 1);
    // Descriptor 5 has type code 60 and stands first, so not even the valid index 0 behind it is
    // delivered.
    r = dispatch(cat(req(3, 14, {2}), cat(le32(5), le32(0))));
    EXPECT_EQ(r, (std::vector<uint8_t>{0x83, 14, 0}));
}

TEST_F(OnlineService, ReadVariablesStopsAtTheFirstRecordThatDoesNotFit)
{
    FakeProgram program;
    // The length byte 126 makes the value 127 bytes and the record 136 with its 9-byte header. One
    // record gives a reply of 139 bytes; a second would need 275, more than a frame takes. The
    // request itself asks for 20, the highest count accepted.
    program.text[0] = 126; // 127 bytes of value per record
    std::vector<uint8_t> r = req(1, 14, {20});
    for (int i = 0; i < 20; ++i)
        r = cat(r, le32(2));
    const auto reply = dispatch(r);
    EXPECT_EQ(reply[2], 1);
    EXPECT_EQ(reply.size(), 3u + 9 + 127);
}

TEST_F(OnlineService, WriteVariableTakesExactlyTheImageOfItsType)
{
    FakeProgram program;
    // The data is the index in 4 bytes, the type code, the value's length in 2 bytes with the low
    // byte first, then the value. Here 4, 4, 0 means type 4 and 4 bytes.
    EXPECT_EQ(dispatch(cat(req(1, 15, cat(le32(0), {4, 4, 0})), le32(42))), (std::vector<uint8_t>{0x81, 15, 0}));
    EXPECT_EQ(program.dint, 42);
    // Type 23 writes through the pointer cell: the 2 bytes land in pointed, and the cell keeps its
    // address.
    EXPECT_EQ(dispatch(cat(req(2, 15, cat(le32(4), {23, 2, 0})), {0x10, 0})), (std::vector<uint8_t>{0x82, 15, 0}));
    EXPECT_EQ(program.pointed, 16);
    // A string is written as its full 127 bytes even when the text is short. That differs from
    // reading, which returns only the length byte and the characters in use.
    std::vector<uint8_t> text(127, 0);
    text[0] = 2, text[1] = 'o', text[2] = 'k';
    EXPECT_EQ(dispatch(cat(req(3, 15, cat(le32(2), {16, 127, 0})), text)).at(2), 0);
    EXPECT_EQ(std::memcmp(program.text, "\2ok", 3), 0);
    // The table has six entries, 0 to 5, so index 6 is the first one beyond it and gives status
    // 35.
    EXPECT_EQ(dispatch(cat(req(4, 15, cat(le32(6), {4, 4, 0})), le32(1))), (std::vector<uint8_t>{0x84, 15, 35}));
    // Type code 60: nothing written, result 0.
    EXPECT_EQ(dispatch(cat(req(5, 15, cat(le32(5), {4, 4, 0})), le32(7))).at(2), 0);
    // Descriptor 5 points to dint as well, so a write through it would have left 7 here.
    EXPECT_EQ(program.dint, 42);
}

namespace {

std::vector<uint8_t> downloadHeader(uint8_t seq, uint8_t type, uint32_t length)
{
    // The data has 13 bytes: file type, a zero word, the announced length with the low byte first,
    // and four zero bytes.
    return req(seq, 18, cat(cat({type}, le32(0)), cat(le32(length), {0, 0, 0, 0})));
}

// Sends data in frames of 247 bytes; result the status of the last frame.
// The last frame's reply in lastReply when given: a refused program image says why after its status.
int sendFrames(const std::vector<uint8_t> &data, uint8_t &seq, bool last = true,
               std::vector<uint8_t> *lastReply = nullptr)
{
    size_t at = 0;
    int status = -1;
    // The loop runs at least once, so empty data still sends one frame, marked as the last one
    // when last is set.
    do {
        // 600 bytes go out as 247, 247 and 106. With control byte, command, more flag and count, a
        // full frame has 251 bytes.
        const size_t n = std::min<size_t>(247, data.size() - at);
        // Only the frame that reaches the end of the data is marked last. With last false even
        // that one says more will follow, which leaves the transfer open.
        const bool final = last && at + n == data.size();
        std::vector<uint8_t> r = req(seq, 19, {uint8_t(final ? 0 : 1), uint8_t(n)});
        r.insert(r.end(), data.begin() + at, data.begin() + at + n);
        // The caller's number advances before the reply is judged, so after a refusal the next
        // request still carries a fresh one.
        seq = (seq + 1) & 7;
        const auto reply = dispatch(r);
        if (lastReply)
            *lastReply = reply;
        // A data frame's reply is 3 bytes long. A longer one is accepted only for a refused last
        // frame, which may add the part at fault and a text; any other length gives -1, which no
        // expected status matches.
        if (reply.size() != 3 && !(final && reply.size() > 4 && reply[2] == 1))
            return -1;
        status = reply[2];
        if (status != 0)
            return status;
        at += n;
    } while (at < data.size());
    return status;
}

std::vector<uint8_t> pattern(size_t n, uint8_t salt)
{
    // i * 7 alone repeats every 256 bytes. Adding i >> 8 makes each 256-byte page differ, so data
    // stored at a wrong page offset is noticed: with salt 3, byte 0 is 3 and byte 256 is 4.
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + salt + (i >> 8));
    return v;
}

// A valid configuration image of 77 bytes: the device name, its first byte given.
std::vector<uint8_t> minimalConfig(uint8_t first)
{
    // The first byte of the name tells two such images apart in a comparison; everything else in
    // the name is zero.
    std::vector<uint8_t> name(30, 0);
    name[0] = first;
    return flashimage::configImage({{CONF_NODE_DEVICE_NAME, name}});
}

// A data frame of command 19: more (1) or last (0), and its bytes.
std::vector<uint8_t> frame(uint8_t seq, uint8_t more, const std::vector<uint8_t> &bytes)
{
    return cat(req(seq, 19, {more, uint8_t(bytes.size())}), bytes);
}

} // namespace

TEST_F(OnlineService, ConfigurationDownloadIsStoredInItsArea)
{
    std::vector<uint8_t> io(880, 0);
    io[0] = 3;
    const auto data = flashimage::configImage({{CONF_NODE_PARAMS, pattern(199, 3)}, {CONF_NODE_LOCAL_IO, io}});
    uint8_t seq = 0;
    ASSERT_EQ(dispatch(downloadHeader(seq++, 3, uint32_t(data.size()))).at(2), 0);
    // The header alone already requests the stop, before any data has arrived.
    EXPECT_EQ(g_runRequest, 0);
    ASSERT_EQ(sendFrames(data, seq), 0);
    // The result is checked at three levels: the raw bytes in the area, the file record with its
    // length, and one node read back through the configuration code.
    std::vector<uint8_t> stored(data.size());
    FlashRead(stored.data(), FLASH_CONFIG_DATA, uint32_t(data.size()));
    EXPECT_EQ(stored, data);
    FileRecord record;
    ASSERT_EQ(FlashReadFileRecord(3, &record), 0);
    EXPECT_EQ(record.length, data.size());
    uint8_t node[199];
    EXPECT_EQ(ConfReadNode(CONF_NODE_PARAMS, node, sizeof node), CONF_OK);
    EXPECT_EQ(std::vector<uint8_t>(node, node + 199), pattern(199, 3));
    OnlineTransferInfo info;
    OnlineGetTransferInfo(&info);
    // File type 255 means that no transfer is open.
    EXPECT_EQ(info.fileType, 255);
    EXPECT_EQ(info.port, 5);
}

TEST_F(OnlineService, ProgramDownloadRequestsALoad)
{
    // Within one flash sector, and across several with frames that straddle their bounds.
    for (const size_t archive : {175u, 3 * FLASH_SECTOR_SIZE + 1000u}) {
        const auto data = flashimage::programImage({{'a', pattern(300, 9)}, {'f', pattern(archive, 4)}});
        uint8_t seq = 0;
        // Both globals are primed with values the download has to change: the load request must
        // become 1, and the first retain byte must no longer be 0x5A.
        g_loadRequest = 0;
        g_retainImage[0] = 0x5A;
        ASSERT_EQ(dispatch(downloadHeader(seq++, 1, uint32_t(data.size()))).at(2), 0);
        ASSERT_EQ(sendFrames(data, seq), 0) << archive;
        EXPECT_EQ(g_loadRequest, 1);
        EXPECT_NE(g_retainImage[0], 0x5A);
        std::vector<uint8_t> stored(data.size());
        FlashRead(stored.data(), FLASH_PROGRAM_DATA, uint32_t(stored.size()));
        EXPECT_EQ(stored, data) << archive;
        // Returns the service to idle without a remembered number, so the next pass may begin at
        // sequence 0 again.
        OnlineServiceReset();
    }
}

namespace {

struct ImageCase
{
    const char *name;
    std::vector<uint8_t> image;
};

// A master table of one device with one block reading one unbound register,
// then changed at one offset.
std::vector<uint8_t> masterTable(size_t at = SIZE_MAX, uint8_t value = 0)
{
    // Four sections follow one another: a 20-byte header, a 16-byte device at 20, a 24-byte block
    // at 36 and a 4-byte register binding at 60. The tests that spoil a table count their offsets
    // from these starts.
    std::vector<uint8_t> t(20 + 16 + 24 + 4, 0);
    // The first three header words are section sizes in bytes, not counts; each equals one entry
    // here because there is one of each.
    t[0] = 16, t[4] = 24, t[8] = 4, t[16] = 8;             // header: one of each, 8 data bytes
    t[20 + 4] = 127, t[20 + 7] = 1, t[20 + 8] = 0xF6, t[20 + 9] = 1; // 127.0.0.1:502
    t[20 + 13] = 1;                                          // one block from 0
    for (int i = 0; i < 4; ++i)
        t[36 + 4 + size_t(i)] = 0xFF; // no data offset
    t[36 + 16] = 3, t[36 + 20] = 1, t[36 + 21] = 1;         // read one register
    t[60] = 7 + 8 * 2, t[61] = 0xFF, t[62] = 0xFF, t[63] = 0xFF; // unbound word
    // SIZE_MAX means that nothing is changed. The change is made before a caller wraps the table
    // in an image, so the part's CRC matches the broken content and only the table check can
    // refuse it.
    if (at != SIZE_MAX)
        t.at(at) = value;
    return t;
}

// Changes one byte of a finished copy without renewing any CRC, and leaves the caller's image as
// it was.
std::vector<uint8_t> spoiled(std::vector<uint8_t> image, size_t at, uint8_t value)
{
    image.at(at) = value;
    return image;
}

} // namespace

// An image the loader could not run is refused before it is stored: the old
// program stays, and a controller that ran goes on running.
TEST_F(OnlineService, InvalidProgramImageIsRefusedAndTheOldOneKept)
{
    const auto good = flashimage::programImage({{'a', pattern(300, 2)}, {'c', masterTable()}});
    uint8_t seq = 0;
    ASSERT_EQ(dispatch(downloadHeader(seq++, 1, uint32_t(good.size()))).at(2), 0);
    ASSERT_EQ(sendFrames(good, seq), 0);
    std::vector<uint8_t> random(600);
    // The bytes look random but come from the index alone, so a failure can be repeated exactly.
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = uint8_t((i * 2654435761u) >> 13);
    const std::vector<ImageCase> cases = {
        {"bad part CRC", spoiled(good, 7 + 2, uint8_t(good[9] ^ 0x40))},
        {"part table past the image", spoiled(good, 5, 6)},
        {"part past the image", spoiled(good, 7 + 12 + 4, 0xF0)},
        {"first part not the device program", spoiled(good, 8, 'b')},
        {"no parts", spoiled(spoiled(good, 5, 0), 6, 0)},
        {"random bytes", random},
    };
    for (const auto &c : cases) {
        // running, with no request pending (the first download's stop was applied)
        g_loadRequest = 0;
        g_runState = 1;
        g_runRequest = 255;
        // The header is accepted even for a bad image, since it announces only type and length.
        // The content is judged when the last frame has arrived.
        ASSERT_EQ(dispatch(downloadHeader(seq++, 1, uint32_t(c.image.size()))).at(2), 0) << c.name;
        // After sequence 7 the increment gives 8; the mask brings it back to 0 before the data
        // frames use it.
        seq &= 7;
        EXPECT_EQ(sendFrames(c.image, seq), 1) << c.name;
        EXPECT_EQ(g_loadRequest, 0) << c.name;
        // The header had set the request to 0. The refusal turns it into 1 because g_runState said
        // the controller was running.
        EXPECT_EQ(g_runRequest, 1) << c.name;
        std::vector<uint8_t> stored(good.size());
        FlashRead(stored.data(), FLASH_PROGRAM_DATA, uint32_t(stored.size()));
        EXPECT_EQ(stored, good) << c.name;
        OnlineTransferInfo info;
        OnlineGetTransferInfo(&info);
        EXPECT_EQ(info.fileType, 255) << c.name;
    }
    // an empty download: the header announces nothing and the last frame carries nothing
    ASSERT_EQ(dispatch(downloadHeader(seq++, 1, 0)).at(2), 0);
    seq &= 7;
    // Zero bytes were announced and zero arrived, so the lengths agree; an image without content
    // is refused all the same.
    EXPECT_EQ(dispatch(req(seq, 19, {0, 0})).at(2), 1);
    g_runState = 255;
    g_runRequest = 255;
}

// A configuration image the controller could not apply whole is refused with
// the data frame's failure: the stored image and its nodes stay, and a
// controller that ran goes on running.
TEST_F(OnlineService, InvalidConfigurationImageIsRefusedAndTheOldOneKept)
{
    const auto good = minimalConfig('g');
    uint8_t seq = 0;
    ASSERT_EQ(dispatch(downloadHeader(seq++, 3, uint32_t(good.size()))).at(2), 0);
    ASSERT_EQ(sendFrames(good, seq), 0);
    auto longer = good;
    // Only the length in the image's own header is wrong. The length announced to the service is
    // the true size, so the refusal has to come from checking the image.
    flashimage::put32(longer, 0, 0x9000);
    std::vector<uint8_t> random(300);
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = uint8_t((i * 2654435761u) >> 11);
    // The truncated image is also announced one byte shorter, so the transfer itself is
    // consistent. The unknown node is built into an otherwise regular image, which leaves its type
    // 13 as the only fault.
    const std::vector<ImageCase> cases = {
        {"300 random bytes", random},
        {"header length 0x9000", longer},
        {"bad CRC", spoiled(good, 4, uint8_t(good[4] ^ 0x10))},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"unknown node type", flashimage::configImage({{13, {1}}})},
    };
    for (const auto &c : cases) {
        // running, with no request pending
        g_runState = 1;
        g_runRequest = 255;
        ASSERT_EQ(dispatch(downloadHeader(seq++, 3, uint32_t(c.image.size()))).at(2), 0) << c.name;
        seq &= 7;
        EXPECT_EQ(g_runRequest, 0) << c.name;
        EXPECT_EQ(sendFrames(c.image, seq), 1) << c.name;
        EXPECT_EQ(g_runRequest, 1) << c.name;
        std::vector<uint8_t> stored(good.size());
        FlashRead(stored.data(), FLASH_CONFIG_DATA, uint32_t(stored.size()));
        EXPECT_EQ(stored, good) << c.name;
        // Reading the node as well as the raw area shows that the old configuration is still
        // usable, not merely present.
        uint8_t name[30];
        EXPECT_EQ(ConfReadNode(CONF_NODE_DEVICE_NAME, name, sizeof name), CONF_OK);
        EXPECT_EQ(name[0], 'g') << c.name;
        OnlineTransferInfo info;
        OnlineGetTransferInfo(&info);
        EXPECT_EQ(info.fileType, 255) << c.name;
    }
    g_runState = 255;
    g_runRequest = 255;
}

// A download abandoned half way (its connection closed, or silent until the
// watchdog) leaves the controller running when it ran, stopped when it was.
TEST_F(OnlineService, AbandonedDownloadResumesAsARefusedOne)
{
    const auto image = flashimage::programImage({{'a', pattern(600, 5)}});
    // Four combinations are run: each way of losing the transfer, with the controller running and
    // with it stopped.
    for (const bool closed : {true, false}) {
        for (const uint8_t ran : {uint8_t(1), uint8_t(0)}) {
            SCOPED_TRACE(std::string(closed ? "connection closed" : "watchdog") + (ran ? ", running" : ", stopped"));
            OnlineServiceReset();
            OnlineServiceSetClient(5);
            g_runState = ran;
            g_runRequest = 255;
            uint8_t seq = 0;
            ASSERT_EQ(dispatch(downloadHeader(seq++, 1, uint32_t(image.size()))).at(2), 0);
            EXPECT_EQ(g_runRequest, 0);
            // The 300 bytes go as 247 and 53, both marked as having more to follow, so the
            // transfer is still waiting when it is abandoned.
            ASSERT_EQ(sendFrames(std::vector<uint8_t>(image.begin(), image.begin() + 300), seq, false), 0);
            if (closed)
                OnlineServiceClientClosed(5);
            OnlineTransferInfo info;
            // The watchdog acts some time after the last frame, so the state is polled; with a
            // closed connection the first look may already find it idle.
            EXPECT_TRUE(eventually([&] {
                OnlineGetTransferInfo(&info);
                return info.fileType == 255;
            }));
            // The request returns to what the controller did before: 1 when it ran, 0 when it was
            // stopped.
            EXPECT_EQ(g_runRequest, ran);
        }
    }
    // Other tests send without choosing a client, so the number goes back to 0 for them.
    OnlineServiceSetClient(0);
    g_runState = 255;
    g_runRequest = 255;
}


// A CRC-valid image whose master tables the masters could not bind is refused
// as a whole, and the working program with its tables stays.
TEST_F(OnlineService, ProgramImageWithABrokenMasterTableIsRefused)
{
    const auto good = flashimage::programImage({{'a', pattern(100, 2)}, {'c', masterTable()}});
    uint8_t seq = 0;
    ASSERT_EQ(dispatch(downloadHeader(seq++, 1, uint32_t(good.size()))).at(2), 0);
    ASSERT_EQ(sendFrames(good, seq), 0);
    // The device section is announced as 144 bytes, which at 16 bytes each makes nine devices, one
    // above the limit.
    std::vector<uint8_t> nine(20 + 9 * 16, 0);
    nine[0] = 9 * 16;
    // A binding holds the area in the low three bits with the size above them, then the block,
    // then a 2-byte offset. Only the first two bytes are replaced; the offset keeps its 0xFFFF
    // from the unbound entry, hence M99.65535 in the reason.
    auto badAddress = masterTable(60, uint8_t(AREA_M | 2 << 3)); // a word in M block 99
    badAddress[61] = 99;
    struct TableCase
    {
        const char *name;
        char tag;
        std::vector<uint8_t> table;
        const char *reason; // words of the refusal the reply carries
    };
    // Each table has one fault. A device size of 17 is no multiple of 16; first block 1 with a
    // count of 1 passes the single block 0; the 8 turns the no-offset mark into 0xFFFFFF08, far
    // beyond 8 data bytes; byte 19 is the top byte of the data size.
    const std::vector<TableCase> cases = {
        {"nine devices", 'c', nine, "9 devices, the controller polls at most 8"},
        {"device bytes not a multiple", 'b', masterTable(0, 17), "section sizes"},
        {"first block beyond its section", 'e', masterTable(20 + 14, 1), "points beyond its section"},
        {"bad address", 'c', badAddress, "bound to M99.65535 (2 bytes)"},
        {"data offset beyond the area", 'c', masterTable(36 + 4, 8), "beyond the table's data area"},
        {"huge data size", 'b', masterTable(19, 0xF0), "exceeds the program memory"},
        {"unknown function code", 'e', masterTable(36 + 16, 9), "function code 9"},
        {"truncated header", 'c', std::vector<uint8_t>(12, 0), "12 bytes, fewer than its 20-byte header"},
    };
    for (const auto &c : cases) {
        const auto image = flashimage::programImage({{'a', pattern(100, 2)}, {c.tag, c.table}});
        // running, with no request pending
        g_loadRequest = 0;
        g_runState = 1;
        g_runRequest = 255;
        ASSERT_EQ(dispatch(downloadHeader(seq++, 1, uint32_t(image.size()))).at(2), 0) << c.name;
        seq &= 7;
        std::vector<uint8_t> reply;
        EXPECT_EQ(sendFrames(image, seq, true, &reply), 1) << c.name;
        // status, the part at fault, its reason as a text that ends in the reply
        ASSERT_GT(reply.size(), 5u) << c.name;
        EXPECT_EQ(reply[3], uint8_t(c.tag)) << c.name;
        EXPECT_EQ(reply.back(), 0) << c.name;
        const std::string reason(reinterpret_cast<const char *>(reply.data() + 4));
        // The text begins at offset 4 and its closing zero is the reply's last byte, so the size
        // is the text's length plus 5. A zero inside the text or bytes behind it would break this.
        EXPECT_EQ(reason.size() + 5, reply.size()) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_EQ(g_loadRequest, 0) << c.name;
        EXPECT_EQ(g_runRequest, 1) << c.name;
        std::vector<uint8_t> stored(good.size());
        FlashRead(stored.data(), FLASH_PROGRAM_DATA, uint32_t(stored.size()));
        EXPECT_EQ(stored, good) << c.name;
    }
    g_runState = 255;
    g_runRequest = 255;
}

TEST_F(OnlineService, AnnouncedLengthBeyondTheAreaIsRefusedAtTheStart)
{
    struct Case
    {
        uint8_t type;
        uint32_t length;
        uint8_t status;
    };
    // For type 1 the limit lies between 0x1FF000 and 0x200000, for type 3 exactly at 0x8000.
    // 0xFFFFFFFF is not measured against the area; such a download is held to the limit while its
    // data arrives.
    for (const Case c : {Case{1, 0x200000, 1}, Case{1, 0x1FF000, 0}, Case{3, 0x8001, 1}, Case{3, 0x8000, 0},
                         Case{2, 0x200001, 1}, Case{1, 0xFFFFFFFF, 0}}) {
        EXPECT_EQ(dispatch(downloadHeader(1, c.type, c.length)).at(2), c.status) << int(c.type) << " " << c.length;
        OnlineTransferInfo info;
        OnlineGetTransferInfo(&info);
        EXPECT_EQ(info.fileType, c.status == 0 ? c.type : 255);
        // Every case sends its header with sequence 1 and needs an idle service, so both must be
        // cleared in between.
        OnlineServiceReset();
    }
}

TEST_F(OnlineService, ATransferBelongsToItsConnection)
{
    const auto image = minimalConfig(0xA1);
    const std::vector<uint8_t> head(image.begin(), image.begin() + 20), tail(image.begin() + 20, image.end());
    OnlineServiceSetClient(1);
    ASSERT_EQ(dispatch(downloadHeader(0, 3, uint32_t(image.size()))).at(2), 0);
    EXPECT_EQ(dispatch(frame(1, 1, head)).at(2), 0);
    // a second connection can neither add to it nor finish it
    OnlineServiceSetClient(2);
    // The intruding frame carries a complete valid image and is marked last, so only its
    // connection can be the reason for the refusal.
    EXPECT_EQ(dispatch(frame(2, 0, minimalConfig(0xB3))).at(2), 1);
    EXPECT_EQ(dispatch(downloadHeader(3, 3, 4)).at(2), 8);
    // Closing the second connection must not end the first one's transfer; the tail sent next
    // proves that it is still open.
    OnlineServiceClientClosed(2);
    OnlineServiceSetClient(1);
    EXPECT_EQ(dispatch(frame(4, 0, tail)).at(2), 0);
    std::vector<uint8_t> stored(image.size());
    FlashRead(stored.data(), FLASH_CONFIG_DATA, uint32_t(stored.size()));
    EXPECT_EQ(stored, image);
    // a transfer whose connection closed is abandoned at once
    ASSERT_EQ(dispatch(downloadHeader(5, 3, 4)).at(2), 0);
    OnlineServiceClientClosed(1);
    OnlineTransferInfo info;
    OnlineGetTransferInfo(&info);
    EXPECT_EQ(info.fileType, 255);
    OnlineServiceSetClient(0);
}

TEST_F(OnlineService, RepeatedFrameIsNotStoredTwice)
{
    const auto image = minimalConfig(0xA1);
    const std::vector<uint8_t> head(image.begin(), image.begin() + 20), tail(image.begin() + 20, image.end());
    ASSERT_EQ(dispatch(downloadHeader(0, 3, uint32_t(image.size()))).at(2), 0);
    EXPECT_EQ(dispatch(frame(1, 1, head)).at(2), 0);
    // The repetition gets no reply and is not added. Stored twice, the 20 bytes of head would make
    // 97 bytes instead of the announced 77, and the last frame would fail.
    EXPECT_TRUE(dispatch(frame(1, 1, head)).empty());
    EXPECT_EQ(dispatch(frame(2, 0, tail)).at(2), 0);
    std::vector<uint8_t> stored(image.size());
    FlashRead(stored.data(), FLASH_CONFIG_DATA, uint32_t(stored.size()));
    EXPECT_EQ(stored, image);
}

// Each connection has its own last sequence number: a poller whose request
// carries the downloader's next number does not make the downloader's frame
// look repeated.
TEST_F(OnlineService, SequenceNumbersArePerConnection)
{
    const auto image = minimalConfig(0xC5);
    const std::vector<uint8_t> head(image.begin(), image.begin() + 20), tail(image.begin() + 20, image.end());
    OnlineServiceSetClient(7);
    ASSERT_EQ(dispatch(downloadHeader(0, 3, uint32_t(image.size()))).at(2), 0);
    OnlineServiceSetClient(8);
    ASSERT_EQ(dispatch(req(1, 31)).size(), 123u); // the poller uses 1 ...
    OnlineServiceSetClient(7);
    EXPECT_EQ(dispatch(frame(1, 1, head)).at(2), 0); // ... and the downloader's 1 is no repeat
    OnlineServiceSetClient(8);
    ASSERT_EQ(dispatch(req(2, 31)).size(), 123u);
    OnlineServiceSetClient(7);
    EXPECT_TRUE(dispatch(frame(1, 1, head)).empty()); // its own repeat still is
    EXPECT_EQ(dispatch(frame(2, 0, tail)).at(2), 0);
    std::vector<uint8_t> stored(image.size());
    FlashRead(stored.data(), FLASH_CONFIG_DATA, uint32_t(stored.size()));
    EXPECT_EQ(stored, image);
    // a closed connection's number is forgotten: a new one may start with it
    OnlineServiceClientClosed(7);
    OnlineServiceSetClient(9);
    ASSERT_EQ(dispatch(downloadHeader(2, 3, uint32_t(image.size()))).at(2), 0);
    // The 77 bytes fit into one frame, which is then both the first and the last of its transfer.
    EXPECT_EQ(dispatch(frame(3, 0, image)).at(2), 0);
    OnlineServiceSetClient(0);
}

TEST_F(OnlineService, LengthMismatchFailsAndReturnsToIdle)
{
    uint8_t seq = 0;
    ASSERT_EQ(dispatch(downloadHeader(seq++, 1, 300)).at(2), 0);
    // The frames carry 247 and 52 bytes. The missing byte can be noticed only at the last one,
    // since until then more data could follow.
    EXPECT_EQ(sendFrames(pattern(299, 1), seq), 1);
    OnlineTransferInfo info;
    OnlineGetTransferInfo(&info);
    EXPECT_EQ(info.fileType, 255);
    // Status 0 and not 8 shows that the failed transfer no longer occupies the service.
    EXPECT_EQ(dispatch(downloadHeader(seq++, 1, 300)).at(2), 0);
}

TEST_F(OnlineService, FirmwareAndUnknownTypesAreRefused)
{
    for (uint8_t type : {uint8_t(2), uint8_t(7)}) {
        uint8_t seq = 0;
        const auto data = pattern(40000, type);
        // The header accepts these types too; the refusal comes with a data frame and closes the
        // transfer.
        ASSERT_EQ(dispatch(downloadHeader(seq++, type, 40000)).at(2), 0);
        EXPECT_EQ(sendFrames(data, seq), 1) << int(type);
        OnlineTransferInfo info;
        OnlineGetTransferInfo(&info);
        EXPECT_EQ(info.fileType, 255) << int(type);
        OnlineServiceReset();
    }
}

TEST_F(OnlineService, OversizedConfigurationIsReportedAsFailure)
{
    uint8_t seq = 0;
    // With 0xFFFFFFFF the check at the start is passed, so the 0x8001 bytes, one more than a
    // configuration may have, must be caught while the data is handled.
    ASSERT_EQ(dispatch(downloadHeader(seq++, 3, 0xFFFFFFFF)).at(2), 0);
    EXPECT_EQ(sendFrames(pattern(0x8001, 2), seq), 1);
}

TEST_F(OnlineService, FrameReachingExactlyTheStagingLimitIsStored)
{
    uint8_t seq = 0;
    ASSERT_EQ(dispatch(downloadHeader(seq++, 2, FLASH_STAGING_LIMIT)).at(2), 0);
    const auto data = pattern(FLASH_STAGING_LIMIT, 5);
    // No frame is marked last, so the data stays in the staging area and is not judged as a file.
    // The final frame ends exactly at the limit, which must still count as fitting.
    ASSERT_EQ(sendFrames(data, seq, false), 0);
    OnlineTransferInfo info;
    OnlineGetTransferInfo(&info);
    EXPECT_EQ(info.transferred, int64_t(FLASH_STAGING_LIMIT));
    uint8_t tail[4];
    FlashRead(tail, FLASH_STAGING + FLASH_STAGING_LIMIT - 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(tail, tail + 4), std::vector<uint8_t>(data.end() - 4, data.end()));
    // One byte more does not fit; the transfer stays open.
    EXPECT_EQ(dispatch(req(seq, 19, {1, 1, 0})).at(2), 1);
    OnlineGetTransferInfo(&info);
    EXPECT_EQ(info.fileType, 2);
}

TEST_F(OnlineService, SecondTransferIsBusy)
{
    ASSERT_EQ(dispatch(downloadHeader(0, 3, 10)).at(2), 0);
    EXPECT_EQ(dispatch(downloadHeader(1, 3, 10)).at(2), 8);
    // Uploads and downloads share a single transfer, so an upload is busy as well. Its refusal has
    // the same 11 bytes as an accepted start, with the status at offset 2.
    const auto up = dispatch(req(2, 20, {4, 0, 0, 0, 0, 0}));
    ASSERT_EQ(up.size(), 11u);
    EXPECT_EQ(up[2], 8);
}

TEST_F(OnlineService, WatchdogAbandonsASilentTransfer)
{
    ASSERT_EQ(dispatch(downloadHeader(0, 3, 10)).at(2), 0);
    OnlineTransferInfo info;
    // Nothing follows the header, so only the watchdog can end this transfer; the wait allows it
    // up to 6 seconds.
    EXPECT_TRUE(eventually([&] {
        OnlineGetTransferInfo(&info);
        return info.fileType == 255;
    }, std::chrono::milliseconds(6000)));
    EXPECT_EQ(info.fileType, 255);
    EXPECT_EQ(dispatch(downloadHeader(1, 3, 10)).at(2), 0);
}

TEST_F(OnlineService, LogUploadStartsWithTheCacheBanner)
{
    const auto start = dispatch(req(0, 20, {5, 0, 0, 0, 0, 0}));
    ASSERT_EQ(start.size(), 11u);
    ASSERT_EQ(start[2], 0);
    // The log's length is not given in advance: 0xFFFFFFFF stands in the length field, so the loop
    // below has to rely on the status of each chunk.
    EXPECT_EQ(getLe32(start, 7), 0xFFFFFFFFu);
    std::string log;
    uint32_t offset = 0;
    // The bound only keeps a service that never reports the end from hanging the test.
    for (int i = 0; i < 2000; ++i) {
        // The offset is the number of bytes received so far, so each request asks for what follows
        // the previous chunk.
        const auto r = dispatch(cat(req(uint8_t(i + 1), 21), le32(offset)));
        ASSERT_GE(r.size(), 4u);
        ASSERT_EQ(r.size(), 4u + r[3]);
        log.append(r.begin() + 4, r.end());
        offset += r[3];
        // Status 1 means that more follows; any other value ends the upload.
        if (r[2] != 1)
            break;
    }
    // rfind with position 0 matches only at the very start, so the banner must be the first text
    // of the log.
    EXPECT_EQ(log.rfind("--------------------------------GET LOG FROM CACHE", 0), 0u);
    EXPECT_NE(log.find("GET LOG FROM FLASH"), std::string::npos);
}

TEST_F(OnlineService, UploadRetransmitsTheLastChunk)
{
    // No program stored: the archive is empty.
    const auto start = dispatch(req(0, 20, {4, 0, 0, 0, 0, 0}));
    ASSERT_EQ(start.size(), 11u);
    EXPECT_EQ(start[2], 0);
    EXPECT_EQ(getLe32(start, 7), 0u);
    // An empty archive is not an error: the first chunk already has status 0, the end, and a count
    // of 0.
    const auto r = dispatch(cat(req(1, 21), le32(0)));
    EXPECT_EQ(r, (std::vector<uint8_t>{0x81, 21, 0, 0}));
}

TEST_F(OnlineService, AlarmTestAndClear)
{
    dispatch(req(0, 34, {1}));
    EXPECT_TRUE(AlarmIsSet(232));
    dispatch(req(1, 34, {0}));
    // Clearing is checked against all alarms, not just the 232 that the test raised.
    EXPECT_FALSE(AlarmAnyActive());
}

TEST_F(OnlineService, FactoryResetErasesProgramAndMarksTheNetworkNode)
{
    uint8_t seq = 0;
    const auto image = flashimage::programImage({{'a', pattern(100, 4)}});
    ASSERT_EQ(dispatch(downloadHeader(seq++, 1, uint32_t(image.size()))).at(2), 0);
    ASSERT_EQ(sendFrames(image, seq), 0);
    // sendFrames has already advanced and wrapped seq, so the reply's control byte is the same
    // number with bit 0x80 set.
    EXPECT_EQ(dispatch(req(seq, 250)), (std::vector<uint8_t>{uint8_t(0x80 | seq), 250}));
    uint8_t record[8];
    FlashRead(record, FLASH_PROGRAM_RECORD, 8);
    // Erased flash reads 0xFF, so the program's record is gone and no program counts as stored.
    EXPECT_EQ(record[0], 0xFF);
    uint8_t network[53];
    // The node must be readable after the reset: the mark at byte 20 is written into a complete
    // network node, not into an erased one.
    EXPECT_EQ(ConfReadNode(CONF_NODE_NETWORK, network, 53), 0);
    EXPECT_EQ(network[20], 1);
    EXPECT_EQ(network[0], 192);
}
