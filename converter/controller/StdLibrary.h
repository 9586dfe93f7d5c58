// The library of standard blocks, built once at start-up from the data
// folder: one category per block library file, then the function table.
#pragma once

#include "StdFunctionTable.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plcconv {

// Descriptions of the POUs of one library file, in document order.
using LibraryReader = std::function<std::vector<BlockInfos>(const std::string &path)>;

struct StdLibrary
{
    std::vector<std::pair<std::string, std::string>> StdTC6Libs; // (name, path), by name
    std::string StdFuncsCSV;
    std::vector<BlockCategory> StdBlckLst;
    StdBlockIndex StdBlckDct;
};

// Throws StdLibraryError (or the reader's error) when anything is missing
// or broken; a null reader leaves the library files out.
std::unique_ptr<StdLibrary> BuildStdLibrary(const std::string &dataFolder, const LibraryReader &readLibrary);

// The project name of a file path: its last component without extension.
std::string ProjectFileName(const std::string &filepath);

} // namespace plcconv
