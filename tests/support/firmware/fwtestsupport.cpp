/*
 * Stands in for the firmware's host and prepares its flash, so that tests can run firmware code
 * within their own process. The callbacks read and write FakeHost's static arrays, which a test
 * fills beforehand or inspects afterwards. startFirmware resets that state, binds the callback
 * table, and opens a flash image in a new folder. After that, program images can be built in
 * memory, staged in flash and stored as downloads.
 */
#include "fwtestsupport.h"
#include "tempfolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fwtest {

// The callbacks are plain functions without a context argument, so the state they share is static.
// One process therefore has one fake host.
uint8_t FakeHost::di[256];
int16_t FakeHost::ai[72];
uint8_t FakeHost::dout[256];
uint16_t FakeHost::aout[32];
uint32_t FakeHost::counters[4];
int FakeHost::resetCalls[4];
uint16_t FakeHost::keys;
int FakeHost::leds[3];
std::vector<std::pair<int, uint32_t>> FakeHost::modules;
std::string FakeHost::printed;
// Guards printed and modules, which callbacks append to. The plain arrays, keys and leds are
// accessed without it.
std::mutex FakeHost::lock;
HostCallbackTable FakeHost::table;

namespace {
uint8_t stopRequested()
{
    return 0;
}
void print(const char *t)
{
    std::lock_guard<std::mutex> g(FakeHost::lock);
    FakeHost::printed += t;
}
// A channel outside the array reads as 0, and writeAo ignores one, so a wrong channel number
// cannot touch other memory.
int16_t readAi(int ch)
{
    return ch >= 0 && ch < 72 ? FakeHost::ai[ch] : 0;
}
void writeAo(int ch, uint16_t v)
{
    if (ch >= 0 && ch < 32)
        FakeHost::aout[ch] = v;
}
uint8_t readDi(int ch)
{
    return ch >= 0 && ch < 256 ? FakeHost::di[ch] : 0;
}
uint32_t readCounter(int n)
{
    return n >= 0 && n < 4 ? FakeHost::counters[n] : 0;
}
// Only counts the request; the value in counters stays as the test set it.
void resetCounter(int n)
{
    if (n >= 0 && n < 4)
        FakeHost::resetCalls[n]++;
}
// Returns 0 for a channel out of range too, although nothing is stored.
int writeDo(int ch, uint8_t v)
{
    if (ch >= 0 && ch < 256)
        FakeHost::dout[ch] = v;
    return 0;
}
// LEDs are numbered 1 and 2, so leds[0] is not written here.
void setLed(int led, int on)
{
    if (led >= 1 && led <= 2)
        FakeHost::leds[led] = on;
}
// The notifier is dropped: a test's change to keys is seen only when the firmware calls readKeys.
void setKeyNotifier(void (*)(void))
{
}
uint16_t readKeys()
{
    return FakeHost::keys;
}
int reportModule(int pos, uint32_t id, const void *)
{
    std::lock_guard<std::mutex> g(FakeHost::lock);
    FakeHost::modules.emplace_back(pos, id);
    return 0;
}
} // namespace

void FakeHost::reset()
{
    std::memset(di, 0, sizeof(di));
    std::memset(ai, 0, sizeof(ai));
    std::memset(dout, 0, sizeof(dout));
    std::memset(aout, 0, sizeof(aout));
    std::memset(counters, 0, sizeof(counters));
    std::memset(resetCalls, 0, sizeof(resetCalls));
    keys = 0;
    // -1 marks a LED that has not been set since the reset, which 0 could not tell from one
    // switched off.
    leds[0] = leds[1] = leds[2] = -1;
    std::lock_guard<std::mutex> g(lock);
    modules.clear();
    printed.clear();
    // Cleared before it is filled, so that an entry not assigned below is null and not left from
    // an earlier run.
    std::memset(&table, 0, sizeof(table));
    table.marker = HOST_TABLE_MARKER;
    table.count = HOST_TABLE_COUNT;
    table.stopRequested = stopRequested;
    table.print = print;
    table.readAnalogInput = readAi;
    table.writeAnalogOutput = writeAo;
    table.readDigitalInput = readDi;
    table.readCounter = readCounter;
    table.resetCounter = resetCounter;
    table.writeDigitalOutput = writeDo;
    table.setLed = setLed;
    table.setKeyNotifier = setKeyNotifier;
    table.readKeys = readKeys;
    table.reportExpansionModule = reportModule;
    table.endMarker = HOST_TABLE_MARKER;
}

std::string FakeHost::output()
{
    std::lock_guard<std::mutex> g(lock);
    return printed;
}

void FakeHost::clearOutput()
{
    std::lock_guard<std::mutex> g(lock);
    printed.clear();
}

std::string makeTempDir()
{
    return testfolders::makeTempFolder("kordasim-test");
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The order matters: the table is filled before HostBind receives it, and the image path is set
// before FlashOpenImage. LogInit comes after the open because its log lies in a flash area. The
// returned folder holds the image "sf" and, when a library was named, plc.dll.
std::string startFirmware(const std::string &programLibrary)
{
    FakeHost::reset();
    // The table's address travels as the only argument string; it is not text.
    char *argv[1] = { reinterpret_cast<char *>(&FakeHost::table) };
    HostBind(1, argv);
    std::string dir = makeTempDir();
    FwSetDataFolder(dir.c_str());
    FlashLockInit();
    FlashSetImagePath((dir + "/sf").c_str());
    FlashOpenImage();
    LogInit(FLASH_LOG_AREA);
    if (!programLibrary.empty()) {
        std::string lib = readFile(programLibrary);
        writeFile(dir + "/plc.dll", std::vector<uint8_t>(lib.begin(), lib.end()));
    }
    SyncSystemParametersReset();
    return dir;
}

uint16_t crc16(const std::vector<uint8_t> &bytes)
{
    return Crc16Xmodem(0, bytes.data(), bytes.size());
}

// Low byte first: 0x1234 is appended as 34 12. put32 does the same with four bytes.
static void put16(std::vector<uint8_t> &v, uint16_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

static void put32(std::vector<uint8_t> &v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// The header takes 7 bytes: four zero bytes, one more zero, and the part count in two. Offsets
// count from the start of the part data, not of the image. Parts of 5 and 3 bytes get offsets 0
// and 5; their data begins at byte 7 + 2 * 12 = 31, and the image is 39 bytes long.
std::vector<uint8_t> buildProgramImage(const std::vector<ImagePart> &parts)
{
    std::vector<uint8_t> image;
    put32(image, 0);
    image.push_back(0);
    put16(image, static_cast<uint16_t>(parts.size()));
    uint32_t offset = 0;
    for (const ImagePart &p : parts) {
        image.push_back(0);
        image.push_back(static_cast<uint8_t>(p.tag));
        uint16_t crc = crc16(p.bytes);
        // XOR with a constant other than zero changes any CRC, so the entry is sure not to match
        // its data.
        put16(image, p.badCrc ? static_cast<uint16_t>(crc ^ 0x5A5A) : crc);
        put32(image, static_cast<uint32_t>(p.bytes.size()));
        put32(image, offset);
        offset += static_cast<uint32_t>(p.bytes.size());
    }
    for (const ImagePart &p : parts)
        image.insert(image.end(), p.bytes.begin(), p.bytes.end());
    return image;
}

void stageDownload(const std::vector<uint8_t> &bytes)
{
    // Each sector is erased just before it is written, as flash must be. The last write covers
    // only the remaining bytes, and empty input touches no sector.
    for (size_t pos = 0; pos < bytes.size(); pos += FLASH_SECTOR_SIZE) {
        size_t n = std::min<size_t>(FLASH_SECTOR_SIZE, bytes.size() - pos);
        FlashEraseSector(static_cast<uint32_t>(FLASH_STAGING + pos));
        FlashWrite(bytes.data() + pos, static_cast<uint32_t>(FLASH_STAGING + pos), static_cast<uint32_t>(n));
    }
}

// SaveFileToFlash is given only the type and the length, so the bytes must be in the staging area
// first.
void storeDownload(int fileType, const std::vector<uint8_t> &bytes)
{
    stageDownload(bytes);
    SaveFileToFlash(fileType, static_cast<uint32_t>(bytes.size()));
}

// One part of 5 bytes makes an image of 7 + 12 + 5 = 24 bytes.
void storeMinimalProgram()
{
    storeDownload(FILE_TYPE_PROGRAM, buildProgramImage({ { 'a', { 1, 2, 3, 4, 5 } } }));
}

// These globals live as long as the process, so values left by one test would otherwise reach the
// next.
void resetRunControl()
{
    g_runSwitch = 1;
    g_runState = 255;
    g_runRequest = 255;
    g_loadRequest = 1;
    g_programReady = 0;
    g_stayStopped = 0;
    g_div0Flag = 0;
    g_blinkCounter = 0;
    g_loadSettleMs = 0;
    ClearAllAlarms();
}

} // namespace fwtest
