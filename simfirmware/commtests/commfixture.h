#pragma once
// Shared set-up of the communication tests: a flash image in a folder of its
// own, the log, the soft timers, and a Modbus server served on its own thread.

#include "serverthread.h"

#include <chrono>
#include <string>
#include <thread>

// The folder of this test process (holds "sf").
const std::string &testDataFolder();

// Whether f() holds within the limit, asked again every few milliseconds.
template<typename F>
bool eventually(F f, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}
