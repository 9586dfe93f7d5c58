#pragma once
// Shared set-up of the communication tests: a flash image in a folder of its
// own, the log, the soft timers, and a Modbus server served on its own thread.

#include "eventually.h"
#include "serverthread.h"

#include <chrono>
#include <string>
#include <thread>

// The folder of this test process (holds "sf").
const std::string &testDataFolder();

// Whether f() holds within the limit, asked again every few milliseconds.
