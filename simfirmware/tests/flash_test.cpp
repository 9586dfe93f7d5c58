/*
 * Runs the flash layer against an image file named sf and checks contents through two routes:
 * FlashRead, and the file itself on disk. Tests that touch flash call startFirmware first, since
 * it provides the folder and the image; the CRC and SHA-256 tests need neither and call the
 * functions directly. Stores go through storeDownload, then the file record and the data area are
 * compared with the input. The recovery tests build a half-finished store by hand with stage and
 * interruptedStore, then run FlashCompleteInterruptedStores. Console text is shared state in
 * FakeHost, so a test looking for a repeated or absent message must first clear it or remember its
 * length.
 */
#include "fwtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <sys/stat.h>

extern "C" {
#include "sha256.h"
}

using namespace fwtest;

TEST(Flash, MissingImageIsCreatedErased)
{
    std::string dir = startFirmware();
    std::string sf = readFile(dir + "/sf");
    ASSERT_EQ(sf.size(), FLASH_SIZE);
    // all erased but the log area, which the log start-up formats
    EXPECT_EQ(sf.find_first_not_of('\xFF'), static_cast<size_t>(FLASH_LOG_AREA));
    // Together with the check above, this confines non-erased bytes to the first 0x8000 bytes of
    // the log area.
    EXPECT_EQ(sf.find_first_not_of('\xFF', FLASH_LOG_AREA + 0x8000), std::string::npos);
    EXPECT_NE(FakeHost::output().find("SPI_FILE created successfully"), std::string::npos);
}

TEST(Flash, EraseInsideSectorErasesOnlyThatSector)
{
    startFirmware();
    std::vector<uint8_t> zeros(3 * FLASH_SECTOR_SIZE, 0);
    FlashWrite(zeros.data(), 0x200000, static_cast<uint32_t>(zeros.size()));
    // The address is 0x1234 bytes into the zeroed range and not aligned: the whole sector around
    // it must go, and both neighbours must keep their zeros.
    FlashEraseSector(0x201234);
    // Prefilled with 0x11, which is neither expected value, so a read that delivers nothing cannot
    // pass.
    std::vector<uint8_t> back(zeros.size(), 0x11);
    FlashRead(back.data(), 0x200000, static_cast<uint32_t>(back.size()));
    for (size_t i = 0; i < back.size(); ++i) {
        uint8_t expected = (i >= FLASH_SECTOR_SIZE && i < 2 * FLASH_SECTOR_SIZE) ? 0xFF : 0x00;
        ASSERT_EQ(back[i], expected) << i;
    }
}

TEST(Flash, SavedFileRecordCarriesLengthCrcAndDigest)
{
    startFirmware();
    std::vector<uint8_t> data = { 'a', 'b', 'c' };
    storeDownload(FILE_TYPE_CONFIG, data);
    FileRecord rec;
    ASSERT_EQ(FlashReadFileRecord(FILE_TYPE_CONFIG, &rec), 0);
    EXPECT_EQ(rec.type, FILE_TYPE_CONFIG);
    EXPECT_EQ(rec.length, 3u);
    EXPECT_EQ(rec.limit, FLASH_CONFIG_LIMIT);
    EXPECT_EQ(rec.crc, crc16(data));
    // The published SHA-256 of "abc", held in the record as upper-case hex text with a terminator,
    // as the string comparison needs.
    EXPECT_STREQ(rec.sha256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    uint8_t stored[3];
    FlashRead(stored, FLASH_CONFIG_DATA, 3);
    EXPECT_EQ(std::memcmp(stored, "abc", 3), 0);
}

TEST(Flash, OversizedConfigurationKeepsOldDataAndRecordsLengthZero)
{
    startFirmware();
    storeDownload(FILE_TYPE_CONFIG, std::vector<uint8_t>(16, 0x42));
    // 0x8001 is 32769, one byte over the limit of 32768. The refusal still rewrites the record, so
    // length 0 marks the configuration as absent although the old 0x42 bytes remain.
    storeDownload(FILE_TYPE_CONFIG, std::vector<uint8_t>(0x8001, 0x17));
    FileRecord rec;
    FlashReadFileRecord(FILE_TYPE_CONFIG, &rec);
    EXPECT_EQ(rec.length, 0u);
    uint8_t first;
    FlashRead(&first, FLASH_CONFIG_DATA, 1);
    EXPECT_EQ(first, 0x42);
    EXPECT_NE(FakeHost::output().find("SaveFileToFlash[3] sizeof[32769] out of limit[32768]"), std::string::npos);
}

// An image that takes no write: each write is reported with its number and
// the firmware goes on. The failure comes from the path, as the superuser
// writes read-only files: a folder opens for reading only, /dev/full takes no byte.
TEST(Flash, UnwritableImageReportsWritesAndGoesOn)
{
    const std::string dir = startFirmware();
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    const struct {
        std::string path;
        const char *report;
    } cases[] = {{dir + "/folder", "[163]"}, {"/dev/full", "[170]"}};
    for (const auto &c : cases) {
        FlashSetImagePath(c.path.c_str());
        for (int i = 0; i < 2; ++i) {
            // Searching from the present end of the output makes the second write produce its own
            // report; the first one's cannot satisfy it.
            const size_t from = FakeHost::output().size();
            const uint8_t b = uint8_t(i);
            FlashWrite(&b, 0x200000, 1);
            EXPECT_NE(FakeHost::output().find(c.report, from), std::string::npos) << c.path << " " << i;
        }
    }
    // The image again: written and read back.
    FlashSetImagePath((dir + "/sf").c_str());
    const uint8_t b = 0x5A;
    FlashWrite(&b, 0x200000, 1);
    uint8_t back = 0;
    FlashRead(&back, 0x200000, 1);
    EXPECT_EQ(back, 0x5A);
}

TEST(Flash, Crc16XmodemCheckValue)
{
    const char *text = "123456789";
    EXPECT_EQ(Crc16Xmodem(0, text, 9), 0x31C3);
    // Every length and every split into two calls gives the register of the bit-by-bit rule.
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 167 + 13);
    for (size_t length = 0; length <= bytes.size(); ++length) {
        uint16_t bitwise = 0;
        for (size_t i = 0; i < length; ++i) {
            // The byte enters at the top of the 16-bit register, then eight shifts follow, each
            // folding in 0x1021 when the bit leaving was 1.
            bitwise = static_cast<uint16_t>(bitwise ^ (bytes[i] << 8));
            for (int b = 0; b < 8; ++b)
                bitwise = static_cast<uint16_t>(bitwise & 0x8000 ? (bitwise << 1) ^ 0x1021 : bitwise << 1);
        }
        // The first call's result seeds the second. Splits at 0 and at length hand over an empty
        // piece, which must leave the register unchanged.
        for (size_t split = 0; split <= length; ++split)
            EXPECT_EQ(Crc16Xmodem(Crc16Xmodem(0, bytes.data(), split), bytes.data() + split, length - split), bitwise)
                << "length " << length << " split " << split;
    }
}

TEST(Flash, Sha256OfLongInput)
{
    Sha256 s;
    Sha256Init(&s);
    // A million bytes is exactly 15625 blocks of 64, so the padding needs a block of its own.
    std::string million(1000000, 'a');
    Sha256Update(&s, million.data(), million.size());
    uint8_t d[32];
    Sha256Final(&s, d);
    EXPECT_EQ(d[0], 0xcd);
    EXPECT_EQ(d[1], 0xc7);
    EXPECT_EQ(d[31], 0xd0);
}

namespace {

// The i * 31 term repeats every 256 bytes; i >> 9 adds one more every 512, so a block copied to
// the wrong place shows. With salt 1, byte 0 is 1 and byte 512 is 2.
std::vector<uint8_t> bytesOf(size_t n, uint8_t salt)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 31 + salt + (i >> 9));
    return v;
}

// Erases each sector the data reaches before writing, so the tail of the last sector reads 0xFF
// rather than leftovers.
void stage(const std::vector<uint8_t> &bytes)
{
    for (size_t pos = 0; pos < bytes.size(); pos += FLASH_SECTOR_SIZE)
        FlashEraseSector(static_cast<uint32_t>(FLASH_STAGING + pos));
    FlashWrite(bytes.data(), FLASH_STAGING, static_cast<uint32_t>(bytes.size()));
}

// What a store cut off after n bytes of the data area leaves: its mark, part of the new data.
void interruptedStore(const std::vector<uint8_t> &bytes, size_t copied)
{
    stage(bytes);
    const uint16_t crc = crc16(bytes);
    // Layout of the mark: marker at 0, file type at 4, length at 8, CRC at 12 with its low byte
    // first; the other bytes stay zero.
    std::vector<uint8_t> mark(16, 0);
    const uint32_t marker = 0x5AC3E1F0u, length = static_cast<uint32_t>(bytes.size());
    std::memcpy(mark.data(), &marker, 4);
    mark[4] = FILE_TYPE_PROGRAM;
    std::memcpy(mark.data() + 8, &length, 4);
    mark[12] = static_cast<uint8_t>(crc);
    mark[13] = static_cast<uint8_t>(crc >> 8);
    FlashWrite(mark.data(), FLASH_PROGRAM_RECORD + 0x800, 16);
    FlashWrite(bytes.data(), FLASH_PROGRAM_DATA, static_cast<uint32_t>(copied));
}

} // namespace

TEST(Flash, StoreLeavesNoMarkAndIsCompleteOnDisk)
{
    std::string dir = startFirmware();
    const auto data = bytesOf(70000, 1);
    storeDownload(FILE_TYPE_PROGRAM, data);
    // read back through the file, as the next process would
    const std::string sf = readFile(dir + "/sf");
    EXPECT_EQ(sf.compare(FLASH_PROGRAM_DATA, data.size(), std::string(data.begin(), data.end())), 0);
    // Everything between the record and the data must be erased, including the mark's place at
    // 0x800. The search stops exactly at the data because its first byte, with salt 1, is 1.
    EXPECT_EQ(sf.find_first_not_of('\xFF', FLASH_PROGRAM_RECORD + FILE_RECORD_SIZE),
              static_cast<size_t>(FLASH_PROGRAM_DATA));
}

TEST(Flash, InterruptedStoreIsCompletedFromTheStagingArea)
{
    startFirmware();
    storeDownload(FILE_TYPE_PROGRAM, bytesOf(9000, 2));
    const auto next = bytesOf(70000, 3);
    // Leaves 5000 new bytes in the data area under a record for 9000 old ones; only the staging
    // area holds all 70000.
    interruptedStore(next, 5000);
    FlashCompleteInterruptedStores();
    FileRecord rec;
    FlashReadFileRecord(FILE_TYPE_PROGRAM, &rec);
    EXPECT_EQ(rec.length, next.size());
    EXPECT_EQ(rec.crc, crc16(next));
    std::vector<uint8_t> stored(next.size());
    FlashRead(stored.data(), FLASH_PROGRAM_DATA, static_cast<uint32_t>(stored.size()));
    EXPECT_EQ(stored, next);
    EXPECT_NE(FakeHost::output().find("SaveFileToFlash[1] was interrupted, stored again"), std::string::npos);
    // done once: a second start finds nothing to do
    FakeHost::clearOutput();
    FlashCompleteInterruptedStores();
    EXPECT_EQ(FakeHost::output().find("interrupted"), std::string::npos);
}

TEST(Flash, InterruptedStoreWhoseStagedFileIsGoneOnlyDropsTheMark)
{
    startFirmware();
    const auto old = bytesOf(9000, 4);
    storeDownload(FILE_TYPE_PROGRAM, old);
    // With nothing copied, the old program is still whole, so keeping its record is correct.
    interruptedStore(bytesOf(20000, 5), 0);
    // Losing the first staged sector is enough: the staged bytes no longer match the CRC in the
    // mark.
    FlashEraseSector(FLASH_STAGING);
    FlashCompleteInterruptedStores();
    FileRecord rec;
    FlashReadFileRecord(FILE_TYPE_PROGRAM, &rec);
    EXPECT_EQ(rec.length, old.size());
    EXPECT_EQ(rec.crc, crc16(old));
    uint8_t mark[16];
    FlashRead(mark, FLASH_PROGRAM_RECORD + 0x800, 16);
    EXPECT_EQ(std::vector<uint8_t>(mark, mark + 16), std::vector<uint8_t>(16, 0xFF));
}
