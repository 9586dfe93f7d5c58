/*
 * Assembles the standard library from a data folder and derives project names from paths. Library
 * files found in the folder are sorted, read through the caller's reader and stored first; the
 * categories of the function table follow. Indexing comes last, once the category list has stopped
 * growing.
 */
#include "StdLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace plcconv {

std::unique_ptr<StdLibrary> BuildStdLibrary(const std::string &dataFolder, const LibraryReader &readLibrary)
{
    auto lib = std::make_unique<StdLibrary>();
    std::error_code ec;
    fs::directory_iterator it(dataFolder, ec);
    if (ec)
        throw StdLibraryError("cannot list the data folder " + dataFolder + ": " + ec.message());
    for (const auto &entry : it) {
        std::string name = entry.path().filename().string();
        // The size test leaves out a file called just ".xml", which would have an empty library
        // name.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
            lib->StdTC6Libs.emplace_back(name.substr(0, name.size() - 4), entry.path().string());
    }
    // A fixed order keeps categories the same on every machine.
    std::sort(lib->StdTC6Libs.begin(), lib->StdTC6Libs.end());
    lib->StdFuncsCSV = (fs::path(dataFolder) / "iec_std.csv").string();

    if (readLibrary) {
        for (const auto &[name, path] : lib->StdTC6Libs)
            lib->StdBlckLst.push_back({name, readLibrary(path)});
    }
    std::ifstream csv(lib->StdFuncsCSV);
    if (!csv)
        throw StdLibraryError("cannot open " + lib->StdFuncsCSV);
    CsvTable table = csv_file_to_table(csv);
    for (auto &category : get_standard_funtions(table))
        lib->StdBlckLst.push_back(std::move(category));
    lib->StdBlckDct = IndexStdBlocks(lib->StdBlckLst);
    return lib;
}

// Only the last extension goes: "plant.v2.xml" gives "plant.v2". A name whose only dots are
// leading ones, such as ".config", stays whole.
std::string ProjectFileName(const std::string &filepath)
{
    size_t slash = filepath.find_last_of("/\\");
    std::string base = slash == std::string::npos ? filepath : filepath.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || base.find_first_not_of('.') >= dot)
        return base;
    return base.substr(0, dot);
}

} // namespace plcconv
