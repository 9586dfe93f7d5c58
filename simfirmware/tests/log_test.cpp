/*
 * Exercises the log from LogPrint through its two stores: a cache that takes accepted lines, and a
 * ring of flash sectors that keeps errors. Each test starts the firmware first and mostly compares
 * lengths before and after a call, so lines logged during startup do not disturb it. Calling
 * LogInit again on the same flash area stands for a restart.
 */
#include "fwtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fwtest;

TEST(Log, ErrorLineGoesToFlashPaddedWithCarriageReturns)
{
    startFirmware();
    uint32_t cacheBefore = LogCacheLength();
    uint32_t flashBefore = FlashLogLength();
    LogPrint(LOG_ERROR, "0123456789");
    uint32_t lineLength = LogCacheLength() - cacheBefore;
    uint32_t flashUsed = FlashLogLength() - flashBefore;
    // Flash use is rounded up to whole 4-byte words; a line of 41 bytes, for example, takes 44,
    // with three carriage returns as padding.
    EXPECT_EQ(flashUsed, (lineLength + 3) / 4 * 4);
    std::vector<char> line(flashUsed);
    ASSERT_EQ(FlashLogRead(flashBefore, line.data(), flashUsed), 0);
    std::string text(line.data(), lineLength);
    EXPECT_NE(text.find("[plc][ERR]0123456789"), std::string::npos);
    for (uint32_t i = lineLength; i < flashUsed; ++i)
        EXPECT_EQ(line[i], '\r');
    EXPECT_NE(FakeHost::output().find("[plc][ERR]0123456789"), std::string::npos);
}

TEST(Log, NoticeStaysOutOfFlash)
{
    startFirmware();
    uint32_t flashBefore = FlashLogLength();
    LogPrint(LOG_NOTICE, "hello\n");
    EXPECT_EQ(FlashLogLength(), flashBefore);
    EXPECT_NE(FakeHost::output().find("[plc][NOTIC]hello"), std::string::npos);
}

TEST(Log, UnknownTagIsDropped)
{
    startFirmware();
    uint32_t before = LogCacheLength();
    LogPrint(0x50104u, "dropped\n");
    EXPECT_EQ(LogCacheLength(), before);
}

TEST(Log, FlashRingLosesTheOldestSector)
{
    startFirmware();
    // 4084 bytes fill one sector exactly: with the 12-byte header that makes 4096.
    std::vector<uint8_t> chunk(4084, 'A');
    for (int s = 0; s < 9; ++s) {
        std::memset(chunk.data(), 'A' + s, chunk.size());
        ASSERT_EQ(ef_log_write(chunk.data(), static_cast<uint32_t>(chunk.size())), 0);
    }
    std::vector<uint8_t> extra(8, 'z');
    // These 8 bytes open a tenth sector, which costs the ring the 'B' sector as well. Seven full
    // sectors, 'C' to 'I', and the 8 new bytes remain.
    ef_log_write(extra.data(), 8);
    // nine full sectors were written into a ring of eight: the first is gone
    uint8_t first[4];
    ASSERT_EQ(FlashLogRead(0, first, 4), 0);
    EXPECT_EQ(first[0], 'C');
    EXPECT_EQ(FlashLogLength(), 7u * 4084u + 8u);
    EXPECT_EQ(ef_log_write(extra.data(), 8), 0);
    // A read of 3 bytes is not a whole word and is refused with code 2.
    EXPECT_EQ(FlashLogRead(0, first, 3), 2);
}

TEST(Log, DamagedHeaderIsCleanedUpAtStart)
{
    startFirmware();
    LogPrint(LOG_ERROR, "something\n");
    EXPECT_GT(FlashLogLength(), 0u);
    uint8_t zeros[12] = {};
    // Wipes the first sector's header, so the next LogInit finds a ring it cannot follow and must
    // start an empty one with a new header.
    FlashWrite(zeros, FLASH_LOG_AREA, sizeof(zeros));
    LogInit(FLASH_LOG_AREA);
    EXPECT_EQ(FlashLogLength(), 0u);
    uint32_t header[3];
    FlashRead(header, FLASH_LOG_AREA, sizeof(header));
    EXPECT_EQ(header[0], LOG_SECTOR_MARKER);
    EXPECT_EQ(header[1], 0xFEFEFEFEu);
}

TEST(Log, ConsistentRingIsKeptAcrossStarts)
{
    startFirmware();
    LogPrint(LOG_ERROR, "keep me\n");
    uint32_t length = FlashLogLength();
    // The length has to be worked out again from the sectors in flash, and an intact ring must not
    // be erased on the way.
    LogInit(FLASH_LOG_AREA);
    EXPECT_EQ(FlashLogLength(), length);
}

// The sink callback has no context argument, so the collected bytes have to live in a global that
// each test clears first.
static std::string g_upload;
static void sink(const void *data, uint32_t n)
{
    g_upload.append(static_cast<const char *>(data), n);
}

TEST(Log, UploadCopiesCacheAndFlash)
{
    startFirmware();
    LogPrint(LOG_ERROR, "for the upload\n");
    g_upload.clear();
    // Source 0 is the cache and 1 the flash. The text is cleared in between, so the second search
    // cannot match what the first dump left.
    DumpLogToUpload(0, sink);
    EXPECT_EQ(g_upload.size(), LogCacheLength());
    EXPECT_NE(g_upload.find("for the upload"), std::string::npos);
    g_upload.clear();
    DumpLogToUpload(1, sink);
    EXPECT_NE(g_upload.find("for the upload"), std::string::npos);
}
