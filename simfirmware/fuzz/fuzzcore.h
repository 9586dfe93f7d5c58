// The firmware core a fuzz target drives in its own process: started once, with
// 1000 published variables, its data folder removed when the run ends.
#pragma once

#include "publishedvariables.h"
#include "serverthread.h"

#include <filesystem>
#include <string>

struct FuzzCore
{
    std::string folder = startFirmwareCore();
    PublishedVariables variables;
    ~FuzzCore()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

inline FuzzCore &fuzzCore()
{
    static FuzzCore core;
    return core;
}
