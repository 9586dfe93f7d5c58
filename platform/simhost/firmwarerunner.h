// Loads Kordasim, fills its callback table and runs its main on a thread.
#pragma once

#include "hoststate.h"

#include <string>
#include <thread>

class FirmwareRunner
{
public:
    explicit FirmwareRunner(HostState &state);
    ~FirmwareRunner();

    // Loads the library; false with error() set when it or its main is missing.
    bool load(const std::string &libraryPath);
    void start(const std::string &dataFolder);
    bool finished() const { return m_finished.load(); }
    // Asks the firmware to stop and waits until its main returned.
    int stopAndWait();
    const std::string &error() const { return m_error; }

private:
    HostState &m_state;
    void *m_library = nullptr;
    int (*m_main)(int, char **) = nullptr;
    std::string m_error;
    std::string m_dataFolder;
    std::thread m_thread;
    std::atomic<bool> m_finished { false };
    int m_result = 0;
};
