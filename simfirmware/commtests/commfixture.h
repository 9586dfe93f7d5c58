#pragma once
// Shared set-up of the communication tests: a flash image in a folder of its
// own, the log, the soft timers, and a Modbus server served on its own thread.

#include "serverthread.h"

#include <string>

// The folder of this test process (holds "sf").
const std::string &testDataFolder();
