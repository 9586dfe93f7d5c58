// Fuzz target of Tabwright's reader: any bytes as VARIABLES.csv, read and, when
// it reads, turned into the debug table's C text.
#include "Tabwright.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
// One scratch folder for the whole run, removed at its end.
struct Scratch
{
    std::string path;
    Scratch()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tabwright-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        path = tmpl;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::string &scratch()
{
    static const Scratch folder;
    return folder.path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string dir = scratch();
    {
        std::ofstream out(dir + "/VARIABLES.csv", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    std::ostringstream out, err;
    tabwright::Tabwright t(dir, std::string(NOXA_SOURCE_DIR) + "/platform/runtime/dbg", out, err);
    if (!t.GetIECProgramsAndVariables())
        return 0;
    try {
        t.Generate_plc_debugger();
    } catch (const tabwright::GenerationError &) {
    }
    return 0;
}
