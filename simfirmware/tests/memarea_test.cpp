/*
 * Checks how an address record becomes a pointer into an I, Q or M block, how variables are
 * written through the published descriptor table, and how retained values move between variables,
 * the RAM image g_retainImage and flash. Tests that need variables fill a Tables object and
 * publish it, after which the firmware functions work on the global tables. Values go out with
 * SaveRetainVariables and then RetainFlush. They come back with RetainLoadFromFlash, then
 * RetainAdoptFor with the program's number, then RestoreRetainVariables. Image and tables are
 * globals, so each test sets up the state it depends on.
 */
#include "fwtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fwtest;

namespace {

// The index counts elements, not bytes, so the byte offset is index * size. A two-byte element at
// index 71 covers bytes 142 and 143 and still fits block 1 of the inputs, while index 72 would
// start at byte 144 and is refused.
struct ResolveCase
{
    int area, size, block, index;
    bool exists;
};

class Resolver : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(Resolver, ElementInsideItsBlock)
{
    const ResolveCase &c = GetParam();
    void *p = ResolveIqmAddress(IqmAddressRecord(c.area, c.size, c.block, c.index));
    EXPECT_EQ(p != nullptr, c.exists);
    if (p != nullptr) {
        uint32_t blockSize;
        uint8_t *base = MemBlock(c.area, c.block, &blockSize);
        // Pins the scaling by element size: size 4 at index 15 of M block 16 must lie 60 bytes
        // after the start of that block.
        EXPECT_EQ(static_cast<uint8_t *>(p), base + c.index * c.size);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, Resolver,
                         ::testing::Values(ResolveCase { AREA_M, 1, 0, 511, true },  // %MB0.511
                                           ResolveCase { AREA_M, 2, 0, 256, false }, // %MW0.256
                                           ResolveCase { AREA_I, 2, 1, 71, true },   // %IW1.71
                                           ResolveCase { AREA_I, 2, 1, 72, false },  // %IW1.72
                                           ResolveCase { AREA_Q, 1, 0, 239, true },
                                           ResolveCase { AREA_Q, 1, 2, 0, false },
                                           ResolveCase { AREA_M, 4, 16, 15, true },
                                           ResolveCase { AREA_M, 1, 3, 0, false },
                                           ResolveCase { 3, 1, 0, 0, false },
                                           ResolveCase { AREA_I, 8, 11, 511, true }));

TEST(ResolverMessages, UnknownBlockIsLogged)
{
    startFirmware();
    // A failed lookup returns null and also logs two lines, one for the missing block and one
    // giving the address as block.index, here 3.4.
    EXPECT_EQ(ResolveIqmAddress(IqmAddressRecord(AREA_M, 1, 3, 4)), nullptr);
    std::string out = FakeHost::output();
    EXPECT_NE(out.find("M data block 3 does not exist"), std::string::npos);
    EXPECT_NE(out.find("The variable address [IQM?]3.4 does not exist"), std::string::npos);
}

// A variable table of the test's own, published as a loaded program would.
struct Tables
{
    // publish() hands out raw pointers into these vectors, so they must not grow afterwards. Tests
    // declare a Tables after the variables it describes: it is then destroyed first, and the
    // globals are cleared while those variables still exist.
    std::vector<DebugVarDescriptor> vars;
    std::vector<uint32_t> retain;
    void publish()
    {
        // Pointer and count of each table change under one lock, so a reader holding it cannot
        // pair a new pointer with an old count.
        ProgramTablesLock();
        g_varTable = vars.data();
        g_varCount = static_cast<uint32_t>(vars.size());
        g_retainList = retain.data();
        g_retainCount = static_cast<uint32_t>(retain.size());
        ProgramTablesUnlock();
    }
    ~Tables()
    {
        ProgramTablesLock();
        g_varTable = nullptr;
        g_varCount = 0;
        g_retainList = nullptr;
        g_retainCount = 0;
        ProgramTablesUnlock();
    }
};

TEST(Variables, WriteByIndex)
{
    int32_t dint = 0;
    int16_t target = 0;
    // The descriptor with code 23 gets the address of this pointer, not of the value, so a write
    // has to follow it to reach target.
    int16_t *cell = &target;
    uint8_t str[127] = {};
    Tables t;
    t.vars = { { &dint, 4 }, { &cell, 23 }, { &dint, 60 }, { str, 16 } };
    t.publish();
    int32_t v = 123456;
    EXPECT_EQ(WriteVariableByIndex(0, &v), 0);
    EXPECT_EQ(dint, 123456);
    int16_t w = -5;
    EXPECT_EQ(WriteVariableByIndex(1, &w), 0); // through the pointer cell
    EXPECT_EQ(target, -5);
    int32_t other = 7;
    EXPECT_EQ(WriteVariableByIndex(2, &other), 0); // code 60: nothing written
    EXPECT_EQ(dint, 123456);
    // Four descriptors give the indices 0 to 3; index 4 is the first one past the end and yields
    // error 35.
    EXPECT_EQ(WriteVariableByIndex(4, &other), 35);
    uint8_t value[127];
    std::memset(value, 'x', sizeof(value));
    // The first byte of a string is its length. A 127-byte buffer leaves room for 126 characters,
    // so 200 is stored as 126.
    value[0] = 200;
    EXPECT_EQ(WriteVariableByIndex(3, value), 0);
    EXPECT_EQ(str[0], 126); // a length beyond the characters is clamped
}

TEST(Variables, TypeSizes)
{
    EXPECT_EQ(IecTypeSize(15), 1u);
    EXPECT_EQ(IecTypeSize(3), 2u);
    EXPECT_EQ(IecTypeSize(1), 8u);
    EXPECT_EQ(IecTypeSize(10), 4u);
    EXPECT_EQ(IecTypeSize(36), 127u);
    EXPECT_EQ(IecTypeSize(59), 4u);
    // Size 0 marks a code without a value to move, which agrees with WriteByIndex, where a write
    // to code 60 returns 0 and changes nothing.
    EXPECT_EQ(IecTypeSize(60), 0u);
}

TEST(Retain, PackingSkipsWhatDoesNotFitAndRestoreFails)
{
    startFirmware();
    // 1100 values of 4 bytes need 4400 bytes, more than the image can hold, so the tail of the
    // list has to be left out.
    std::vector<int32_t> values(1100);
    Tables t;
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<int32_t>(i + 1);
        t.vars.push_back({ &values[i], 4 });
        t.retain.push_back(static_cast<uint32_t>(i));
    }
    t.publish();
    std::memset(g_retainImage, 0, sizeof(g_retainImage));
    // The marker is put in by hand because RestoreRetainVariables without one only sets it and
    // returns 0, and the overflow would go unreported.
    uint32_t marker = RETAIN_MARKER;
    std::memcpy(g_retainImage + RETAIN_DATA_SIZE, &marker, 4);
    SaveRetainVariables();
    int32_t last;
    // Value 1023 occupies bytes 4088 to 4091 and is the last that fits. The next one would run
    // over the marker, which is why the marker is read back below.
    std::memcpy(&last, g_retainImage + 4 * 1022, 4);
    EXPECT_EQ(last, 1023);
    uint32_t stillMarker;
    std::memcpy(&stillMarker, g_retainImage + RETAIN_DATA_SIZE, 4);
    EXPECT_EQ(stillMarker, RETAIN_MARKER);
    EXPECT_EQ(RestoreRetainVariables(), 1);
    EXPECT_NE(FakeHost::output().find("retain variables out of limit[4096 4096]"), std::string::npos);
}

TEST(Retain, RoundTripWithStringsAndMarker)
{
    startFirmware();
    int16_t a = 11;
    uint8_t s[127] = {};
    s[0] = 3;
    std::memcpy(s + 1, "abc", 3);
    double d = 2.5;
    Tables t;
    // The values are packed without padding in the order of the retain list: the INT at bytes 0
    // and 1, the string in the next 127 bytes, the double from byte 129.
    t.vars = { { &a, 3 }, { s, 16 }, { &d, 1 } };
    t.retain = { 0, 1, 2 };
    t.publish();
    RetainClearImage();
    RetainApplyPendingClear();
    EXPECT_EQ(RestoreRetainVariables(), 0); // no marker: sets it, restores nothing
    EXPECT_EQ(a, 11);
    SaveRetainVariables();
    // The string follows the two-byte INT, so byte 2 is its length and its characters start at
    // byte 3.
    EXPECT_EQ(g_retainImage[2], 3);
    EXPECT_EQ(std::memcmp(g_retainImage + 3, "abc", 3), 0);
    // The variables are spoiled after the save, so the checks below pass only if the values really
    // come back from the image.
    a = 0;
    d = 0;
    s[1] = 'z';
    EXPECT_EQ(RestoreRetainVariables(), 0);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(s[1], 'a');
}

TEST(Retain, OverlongStringLengthIsClampedWhenPacked)
{
    startFirmware();
    uint8_t s[127];
    std::memset(s, 'q', sizeof(s));
    // The length byte claims 250 characters where the buffer holds 126. Packing must clamp it and
    // still advance by the full 127 bytes, so the DINT behind it lands at offset 127.
    s[0] = 250;
    int32_t after = 99;
    Tables t;
    t.vars = { { s, 16 }, { &after, 4 } };
    t.retain = { 0, 1 };
    t.publish();
    std::memset(g_retainImage, 0, RETAIN_DATA_SIZE);
    SaveRetainVariables();
    EXPECT_EQ(g_retainImage[0], 126);
    int32_t packed;
    std::memcpy(&packed, g_retainImage + 127, 4);
    EXPECT_EQ(packed, 99);
}

TEST(Retain, FlushAndWriteBack)
{
    std::string dir = startFirmware();
    EXPECT_FALSE(RetainLoadFromFlash()); // a new flash holds no copy
    RetainAdoptFor(7);
    std::memset(g_retainImage, 0x5C, sizeof(g_retainImage));
    // Filling the image directly does not tell the firmware about the change, and the write-back
    // acts on the dirty flag.
    RetainMarkDirty();
    RetainWriteBackIfDirty();
    EXPECT_FALSE(RetainIsDirty());
    // The file sf in the test directory holds the flash contents, so flash offsets index it
    // directly. First and last byte of the 4096-byte image are checked.
    std::string sf = readFile(dir + "/sf");
    EXPECT_EQ(static_cast<uint8_t>(sf[FLASH_RETAIN]), 0x5C);
    EXPECT_EQ(static_cast<uint8_t>(sf[FLASH_RETAIN + 4095]), 0x5C);
    std::memset(g_retainImage, 0, sizeof(g_retainImage));
    RetainLoadFromFlash();
    EXPECT_EQ(g_retainImage[100], 0x5C);
}

namespace {

// An image of one byte value with a valid marker.
void fillImage(uint8_t value)
{
    std::memset(g_retainImage, value, RETAIN_DATA_SIZE);
    const uint32_t marker = RETAIN_MARKER;
    std::memcpy(g_retainImage + RETAIN_DATA_SIZE, &marker, 4);
}

uint8_t loadedValue()
{
    // Clearing the image first keeps a value left in RAM from passing as one read from flash. The
    // result 0 stands for no copy, so the tests fill with nonzero values.
    std::memset(g_retainImage, 0, sizeof(g_retainImage));
    return RetainLoadFromFlash() ? g_retainImage[0] : 0;
}

} // namespace

// A flush writes the slot that does not hold the newest copy, its record last: a host
// killed at any point of it (the flash as the kill leaves it) starts from the copy before.
TEST(Retain, AFlushCutOffAtAnyPointLeavesTheLastWholeCopy)
{
    // Each leave function replays the flash operations of a flush up to the moment of the kill,
    // working on the first slot.
    struct Cut
    {
        const char *name;
        void (*leave)();
    };
    const Cut cuts[] = {
        {"record erased", [] { FlashEraseSector(FLASH_RETAIN_RECORD0); }},
        {"image erased",
         [] {
             // The record goes before the image it describes, so a slot with a partly erased or
             // partly written image has no record vouching for it.
             FlashEraseSector(FLASH_RETAIN_RECORD0);
             FlashEraseSector(FLASH_RETAIN);
         }},
        {"image half written",
         [] {
             FlashEraseSector(FLASH_RETAIN_RECORD0);
             FlashEraseSector(FLASH_RETAIN);
             fillImage(0xC3);
             FlashWrite(g_retainImage, FLASH_RETAIN, 2048);
         }},
        {"image written, no record",
         [] {
             FlashEraseSector(FLASH_RETAIN_RECORD0);
             FlashEraseSector(FLASH_RETAIN);
             fillImage(0xC3);
             FlashWrite(g_retainImage, FLASH_RETAIN, RETAIN_IMAGE_SIZE);
         }},
    };
    for (const Cut &cut : cuts) {
        SCOPED_TRACE(cut.name);
        // A fresh flash in each round makes the first flush land in the first slot and the second
        // in the other, which the cuts rely on.
        startFirmware();
        RetainLoadFromFlash();
        RetainAdoptFor(7);
        fillImage(0xA1);
        RetainFlush(); // the first slot
        fillImage(0xB2);
        RetainFlush(); // the second
        EXPECT_EQ(loadedValue(), 0xB2);
        // the next flush would write the first slot again
        cut.leave();
        // The cut has destroyed the 0xA1 copy or its record, but the 0xB2 copy in the other slot
        // is untouched and is still the one loaded.
        EXPECT_EQ(loadedValue(), 0xB2);
        // and once it is whole, its copy is the newest
        RetainAdoptFor(7);
        fillImage(0xC3);
        RetainFlush();
        EXPECT_EQ(loadedValue(), 0xC3);
    }
}

// Values are given only to the program that packed them: read for another, the image is
// dropped and that program starts from its initial values; a stored program forgets them.
TEST(Retain, ValuesOfAnotherProgramAreNeverRestored)
{
    startFirmware();
    int32_t counter = 42;
    Tables t;
    t.vars = {{&counter, 4}};
    t.retain = {0};
    t.publish();
    RetainLoadFromFlash();
    RetainAdoptFor(7);
    // Finds no marker in the new image and sets it. Without this step the values saved next would
    // not be restored later.
    RestoreRetainVariables();
    SaveRetainVariables();
    RetainFlush();

    counter = 0;
    ASSERT_TRUE(RetainLoadFromFlash());
    RetainAdoptFor(8);
    EXPECT_EQ(RestoreRetainVariables(), 0);
    EXPECT_EQ(counter, 0);

    // Nothing was flushed for program 8, so dropping the image touched RAM only and the flash
    // still holds the copy of program 7.
    ASSERT_TRUE(RetainLoadFromFlash());
    RetainAdoptFor(7);
    EXPECT_EQ(RestoreRetainVariables(), 0);
    EXPECT_EQ(counter, 42);

    // A download: the copies go, and nothing of the old program is flushed after it.
    RetainClearImage();
    // Until RetainApplyPendingClear runs, a save and flush by the old program must leave the flash
    // without a copy, or 43 would reach the next program.
    counter = 43;
    SaveRetainVariables();
    RetainFlush();
    EXPECT_FALSE(RetainLoadFromFlash());
    RetainApplyPendingClear();
    RetainAdoptFor(7);
    counter = 0;
    EXPECT_EQ(RestoreRetainVariables(), 0);
    EXPECT_EQ(counter, 0);
}

// A copy an older firmware left (the image alone, no record) is still read.
TEST(Retain, AnImageWithoutRecordIsStillRead)
{
    startFirmware();
    fillImage(0x77);
    FlashWrite(g_retainImage, FLASH_RETAIN, RETAIN_IMAGE_SIZE);
    EXPECT_EQ(loadedValue(), 0x77);
    // No record names an owner here, so program 9 may adopt the image, unlike program 8 above,
    // which met a record made for program 7.
    RetainAdoptFor(9);
    EXPECT_EQ(g_retainImage[0], 0x77);
}

} // namespace
