// Shared helpers of the firmware tests: a fake host, a fresh flash image and
// program images built in memory.
#pragma once

extern "C" {
#include "confnode.h"
#include "flash.h"
#include "fwlog.h"
#include "host.h"
#include "ioconfig.h"
#include "memarea.h"
#include "osal.h"
#include "plccycle.h"
#include "userprog.h"
}

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace fwtest {

struct FakeHost
{
    static uint8_t di[256];
    static int16_t ai[72];
    static uint8_t dout[256];
    static uint16_t aout[32];
    static uint32_t counters[4];
    static int resetCalls[4];
    static uint16_t keys;
    static int leds[3];
    static std::vector<std::pair<int, uint32_t>> modules;
    static std::string printed;
    static std::mutex lock;
    static HostCallbackTable table;

    static void reset();
    static std::string output();
    static void clearOutput();
};

// A new empty folder below the system's temporary folder.
std::string makeTempDir();
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);

// Binds the fake host and opens a fresh flash image in a new data folder; a
// user program library, when one is named, is copied there as plc.dll.
std::string startFirmware(const std::string &programLibrary = std::string());

struct ImagePart
{
    char tag;
    std::vector<uint8_t> bytes;
    bool badCrc = false;
};
// The download image: header, 12-byte entries, part data.
std::vector<uint8_t> buildProgramImage(const std::vector<ImagePart> &parts);
// Writes bytes to the staging area, as the frames of a download leave them.
void stageDownload(const std::vector<uint8_t> &bytes);
// Stages bytes and stores them as a download of the given file type.
void storeDownload(int fileType, const std::vector<uint8_t> &bytes);
// The stored program image a test program needs ('a' part only).
void storeMinimalProgram();

uint16_t crc16(const std::vector<uint8_t> &bytes);

// Resets the run control to the values of a fresh start.
void resetRunControl();
// Runs cycles until pred is true or about two seconds passed.
template<class Pred>
bool cycleUntil(Pred pred, int maxCycles = 2000)
{
    for (int i = 0; i < maxCycles; ++i) {
        PlcCycleStep();
        if (pred())
            return true;
        osDelay(1);
    }
    return false;
}

} // namespace fwtest
