// Kordaview <model simulator folder> <Kordasim library> <data folder>
//           [--headless | --window] [--script <file>] [--beside <x>,<y>,<w>,<h>]
//           [--keep-clear <x>,<y>,<w>,<h>] [--spare <x>,<y>,<w>,<h>]... [--at <x>,<y>]
//           [--above <window id>] [--no-lcd]
// With --headless, or with neither a display nor a platform named for Qt
// (QT_QPA_PLATFORM: offscreen), IO and key changes come from standard input (and
// the script file) and outputs and firmware lines go to standard output.
#include "commandscript.h"
#include "firmwarerunner.h"
#include "hoststate.h"
#include "kordasim.h"
#include "simwindow.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_signalled = 0;
std::atomic<bool> g_quit { false };
std::mutex g_outLock;

void onSignal(int)
{
    g_signalled = 1;
}

std::string slashes(std::string s)
{
    for (char &c : s)
        if (c == '\\')
            c = '/';
    return s;
}

void emitLine(const std::string &line)
{
    std::lock_guard<std::mutex> g(g_outLock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void runCommands(HostState *state, std::istream *in)
{
    CommandScript script(*state);
    std::string line;
    while (!g_quit && std::getline(*in, line)) {
        CommandScript::Result r = script.execute(line);
        if (r == CommandScript::Error)
            emitLine("ERROR " + script.error());
        else if (r == CommandScript::Quit)
            g_quit = true;
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> positional;
    bool headless = false;
    bool window = false;
    bool noLcd = false;
    std::string scriptPath;
    SimWindow::Placement placement;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless")
            headless = true;
        else if (a == "--window")
            window = true;
        else if (a == "--script" && i + 1 < argc)
            scriptPath = argv[++i];
        else if (a == "--beside" && i + 1 < argc)
            placement.beside = argv[++i];
        else if (a == "--keep-clear" && i + 1 < argc)
            placement.keepClear = argv[++i];
        else if (a == "--spare" && i + 1 < argc)
            placement.spared.push_back(argv[++i]);
        else if (a == "--at" && i + 1 < argc)
            placement.at = argv[++i];
        else if (a == "--above" && i + 1 < argc)
            placement.above = argv[++i];
        else if (a == "--no-lcd")
            noLcd = true;
        else
            positional.push_back(slashes(a));
    }
    if (positional.size() < 3) {
        std::fprintf(stderr, "usage: Kordaview <model folder> <Kordasim library> <data folder> [--headless | --window] "
                             "[--script <file>] [--beside x,y,w,h] [--keep-clear x,y,w,h] [--spare x,y,w,h]... "
                             "[--at x,y] [--above <window id>] [--no-lcd]\n");
        return 1;
    }
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr && *value;
    };
    if (!window && !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM"))
        headless = true;

    // Heap objects that live until _exit: firmware helper threads may still call in.
    auto *state = new HostState;
    state->emit = emitLine;
    // A model without an LCD has no display and no keys on its front.
    state->setHasLcd(!noLcd);
    auto *runner = new FirmwareRunner(*state);
    if (!runner->load(positional[1])) {
        std::fprintf(stderr, "Kordaview: %s\n", runner->error().c_str());
        // No firmware thread was started: nothing can still call in.
        delete runner;
        delete state;
        return 1;
    }

    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    emitLine("HOST model " + positional[0] + " data " + positional[2]);
    state->setLocalIo(HostState::seriesDefault(positional[0]));
    runner->start(positional[2]);

    int rc = 0;
    if (!headless) {
        // the window also takes commands, so that it can be driven like the headless host;
        // clicks wait for the window's first look at them
        state->setWindowOpen(true);
        std::thread(runCommands, state, &std::cin).detach();
        rc = SimWindow::run(argc, argv, *state, [runner] { return runner->finished(); },
                            [] { return g_signalled != 0 || g_quit; }, placement);
    } else {
        if (!scriptPath.empty()) {
            auto *file = new std::ifstream(scriptPath);
            if (!*file) {
                emitLine("ERROR cannot open script " + scriptPath);
            } else {
                std::thread(runCommands, state, file).detach();
            }
        }
        std::thread(runCommands, state, &std::cin).detach();
        while (!g_signalled && !g_quit && !runner->finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int fw = runner->stopAndWait();
    emitLine("HOST firmware ended " + std::to_string(fw));
    if (fw == KORDASIM_FAILED_NO_SERVER) {
        // The firmware has said why; another simulator may be answering on its port.
        emitLine("ERROR the simulated controller cannot serve Modbus TCP: Kordaview ends");
        rc = 3;
    } else if (fw != 0) {
        emitLine("ERROR the simulated controller ended with " + std::to_string(fw));
        rc = 3;
    }
    std::fflush(stdout);
    _exit(rc);
}
