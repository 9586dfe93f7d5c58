/*
 * Loads the firmware as a shared library and runs its main on a separate thread, with a table of C
 * callbacks that lead back into HostState. load must succeed before start, because start calls the
 * entry that load found; stopAndWait then ends the run and delivers main's result. The callbacks
 * reach the state through one file-level pointer and the table is file-level too, so a process can
 * serve one runner at a time. The HostState must outlive the library's threads.
 */
#include "firmwarerunner.h"

#include "kordasim.h"

#include <cstring>
#include <dlfcn.h>

namespace {

// The callbacks have no context argument, so this pointer is their only way to the state. The
// constructor sets it before start can hand out the table.
HostState *g_state = nullptr;

uint8_t cbStopRequested()
{
    return g_state->stopRequested() ? 1 : 0;
}
void cbPrint(const char *text)
{
    g_state->print(text);
}
int16_t cbReadAnalogInput(int channel)
{
    return g_state->analogInput(channel);
}
void cbWriteAnalogOutput(int channel, uint16_t value)
{
    g_state->writeAnalogOutput(channel, value);
}
uint8_t cbReadDigitalInput(int channel)
{
    return g_state->digitalInput(channel) ? 1 : 0;
}
uint32_t cbReadCounter(int counter)
{
    return g_state->counter(counter);
}
void cbResetCounter(int counter)
{
    g_state->resetCounter(counter);
}
int cbWriteDigitalOutput(int channel, uint8_t value)
{
    g_state->writeDigitalOutput(channel, value);
    return 0;
}
void cbSetLed(int led, int on)
{
    g_state->setLed(led, on);
}
void cbLcdSetPixel(int x, int y, int dark)
{
    g_state->lcdSetPixel(x, y, dark);
}
void cbLcdClear()
{
    g_state->lcdClear();
}
void cbLcdFlush()
{
    g_state->lcdFlush();
}
void cbSetKeyNotifier(void (*notify)(void))
{
    g_state->setKeyNotifier(notify);
}
uint16_t cbReadKeys()
{
    return g_state->keys();
}
int cbReportExpansionModule(int position, uint32_t id, const void *entry)
{
    g_state->reportModule(position, id, entry);
    return 0;
}

HostCallbackTable g_table;

} // namespace

FirmwareRunner::FirmwareRunner(HostState &state)
    : m_state(state)
{
    g_state = &state;
}

FirmwareRunner::~FirmwareRunner()
{
    // Destroying a joinable std::thread terminates the process. After an explicit stopAndWait
    // there is nothing left to join.
    if (m_thread.joinable())
        stopAndWait();
    // The library stays loaded: its helper threads run until the process ends.
}

bool FirmwareRunner::load(const std::string &libraryPath)
{
    std::string path = libraryPath;
    // dlopen looks up a name without a slash in the system's library paths, not in the current
    // folder, so "plc.so" becomes "./plc.so".
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a run; RTLD_LOCAL
    // keeps the library's symbols, main among them, out of later lookups.
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        const char *e = dlerror();
        m_error = std::string("cannot load ") + libraryPath + ": " + (e ? e : "");
        return false;
    }
    void *sym = dlsym(m_library, "main");
    if (sym == nullptr) {
        m_error = "no main in " + libraryPath;
        return false;
    }
    // Copying the bytes avoids a direct cast from an object pointer to a function pointer, which
    // C++ supports only conditionally.
    std::memcpy(&m_main, &sym, sizeof(m_main));
    return true;
}

void FirmwareRunner::start(const std::string &dataFolder)
{
    m_dataFolder = dataFolder;
    // The table is complete before the thread starts, and entries not assigned below stay null.
    std::memset(&g_table, 0, sizeof(g_table));
    g_table.marker = HOST_TABLE_MARKER;
    g_table.count = HOST_TABLE_COUNT;
    g_table.stopRequested = cbStopRequested;
    g_table.print = cbPrint;
    g_table.readAnalogInput = cbReadAnalogInput;
    g_table.writeAnalogOutput = cbWriteAnalogOutput;
    g_table.readDigitalInput = cbReadDigitalInput;
    g_table.readCounter = cbReadCounter;
    g_table.resetCounter = cbResetCounter;
    g_table.writeDigitalOutput = cbWriteDigitalOutput;
    g_table.setLed = cbSetLed;
    g_table.lcdSetPixel = cbLcdSetPixel;
    g_table.lcdClear = cbLcdClear;
    g_table.lcdFlush = cbLcdFlush;
    g_table.setKeyNotifier = cbSetKeyNotifier;
    g_table.readKeys = cbReadKeys;
    g_table.reportExpansionModule = cbReportExpansionModule;
    g_table.endMarker = HOST_TABLE_MARKER;
    m_thread = std::thread([this] {
        // The table's address travels in argv[0], the place of the program name. argv[1] points
        // into the member copy of the folder, which outlives start's own argument.
        char *argv[3] = { reinterpret_cast<char *>(&g_table), m_dataFolder.data(), nullptr };
        m_result = m_main(2, argv);
        m_finished = true;
    });
}

int FirmwareRunner::stopAndWait()
{
    // The request must come before the join, which waits until the firmware's main returns. A
    // second call skips the join and gives the same result.
    m_state.requestStop();
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}
