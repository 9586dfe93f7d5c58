#include "fwtestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

extern "C" {
#include "sha256.h"
}

using namespace fwtest;

TEST(Flash, MissingImageIsCreatedErased)
{
    std::string dir = startFirmware(false);
    std::string sf = readFile(dir + "/sf");
    ASSERT_EQ(sf.size(), FLASH_SIZE);
    // all erased but the log area, which the log start-up formats
    EXPECT_EQ(sf.find_first_not_of('\xFF'), static_cast<size_t>(FLASH_LOG_AREA));
    EXPECT_EQ(sf.find_first_not_of('\xFF', FLASH_LOG_AREA + 0x8000), std::string::npos);
    EXPECT_NE(FakeHost::output().find("SPI_FILE created successfully"), std::string::npos);
}

TEST(Flash, EraseInsideSectorErasesOnlyThatSector)
{
    startFirmware(false);
    std::vector<uint8_t> zeros(3 * FLASH_SECTOR_SIZE, 0);
    FlashWrite(zeros.data(), 0x200000, static_cast<uint32_t>(zeros.size()));
    FlashEraseSector(0x201234);
    std::vector<uint8_t> back(zeros.size(), 0x11);
    FlashRead(back.data(), 0x200000, static_cast<uint32_t>(back.size()));
    for (size_t i = 0; i < back.size(); ++i) {
        uint8_t expected = (i >= FLASH_SECTOR_SIZE && i < 2 * FLASH_SECTOR_SIZE) ? 0xFF : 0x00;
        ASSERT_EQ(back[i], expected) << i;
    }
}

TEST(Flash, SavedFileRecordCarriesLengthCrcAndDigest)
{
    startFirmware(false);
    std::vector<uint8_t> data = { 'a', 'b', 'c' };
    storeDownload(FILE_TYPE_CONFIG, data);
    FileRecord rec;
    ASSERT_EQ(FlashReadFileRecord(FILE_TYPE_CONFIG, &rec), 0);
    EXPECT_EQ(rec.type, FILE_TYPE_CONFIG);
    EXPECT_EQ(rec.length, 3u);
    EXPECT_EQ(rec.limit, FLASH_CONFIG_LIMIT);
    EXPECT_EQ(rec.crc, crc16(data));
    EXPECT_STREQ(rec.sha256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    uint8_t stored[3];
    FlashRead(stored, FLASH_CONFIG_DATA, 3);
    EXPECT_EQ(std::memcmp(stored, "abc", 3), 0);
}

TEST(Flash, OversizedConfigurationKeepsOldDataAndRecordsLengthZero)
{
    startFirmware(false);
    storeDownload(FILE_TYPE_CONFIG, std::vector<uint8_t>(16, 0x42));
    storeDownload(FILE_TYPE_CONFIG, std::vector<uint8_t>(0x8001, 0x17));
    FileRecord rec;
    FlashReadFileRecord(FILE_TYPE_CONFIG, &rec);
    EXPECT_EQ(rec.length, 0u);
    uint8_t first;
    FlashRead(&first, FLASH_CONFIG_DATA, 1);
    EXPECT_EQ(first, 0x42);
    EXPECT_NE(FakeHost::output().find("SaveFileToFlash[3] sizeof[32769] out of limit[32768]"), std::string::npos);
}

TEST(Flash, ReadOnlyImageReportsWritesAndGoesOn)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes read-only files";
    std::string dir = startFirmware(false);
    chmod((dir + "/sf").c_str(), 0444);
    uint8_t b = 0;
    FlashWrite(&b, 0x200000, 1);
    EXPECT_NE(FakeHost::output().find("[163]"), std::string::npos);
}

TEST(Flash, Crc16XmodemCheckValue)
{
    const char *text = "123456789";
    EXPECT_EQ(Crc16Xmodem(0, text, 9), 0x31C3);
}

TEST(Flash, Sha256OfLongInput)
{
    Sha256 s;
    Sha256Init(&s);
    std::string million(1000000, 'a');
    Sha256Update(&s, million.data(), million.size());
    uint8_t d[32];
    Sha256Final(&s, d);
    EXPECT_EQ(d[0], 0xcd);
    EXPECT_EQ(d[1], 0xc7);
    EXPECT_EQ(d[31], 0xd0);
}
