// pouconv <project file> <output file>
#include "BlockLookup.h"
#include "ConverterReport.h"
#include "GenerateCurrentProgram.h"
#include "HugePages.h"
#include "OutputFiles.h"
#include "PLCControler.h"
#include "PLCGenException.h"
#include "PLCOpenModel.h"
#include "Paths.h"
#include "StdLibrary.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const std::string &text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned low = 0x80, high = 0xBF;
        if (c < 0x80) {
            ++i;
            // Most of a project is ASCII: skip it eight bytes at a time.
            uint64_t word;
            while (i + sizeof word <= text.size()) {
                std::memcpy(&word, text.data() + i, sizeof word);
                if (word & 0x8080808080808080ULL)
                    break;
                i += sizeof word;
            }
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else
            return false;
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if (cc < (k == 1 ? low : 0x80) || cc > (k == 1 ? high : 0xBF))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

plcconv::LoadOutcome LoadProjectFile(const std::string &path)
{
    // A folder opens as an empty stream; it is a file that cannot be read.
    if (std::filesystem::is_directory(path))
        throw std::runtime_error("cannot read the project file " + path + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the project file " + path + ": " + std::strerror(errno));
    // Read in one piece where the size is known: the text is the largest block the converter holds.
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        text.resize(size_t(size));
        in.read(text.data(), size);
        if (in.gcount() != size)
            throw std::runtime_error("cannot read the project file " + path);
    } else {
        in.clear();
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    if (in.bad())
        throw std::runtime_error("cannot read the project file " + path);
    if (!IsUtf8(text))
        throw std::runtime_error("the project file " + path + " is not UTF-8 text");
    auto [tree, error] = plcopen::LoadProjectXML(text);
    plcconv::LoadOutcome outcome;
    outcome.loaded = !tree.isNull();
    outcome.project = tree;
    if (!outcome.loaded)
        outcome.failure = error ? error->message : std::string();
    else if (error)
        outcome.validation = std::make_pair(error->line, error->message);
    return outcome;
}

// Sanitizer builds free everything, so that their leak check sees the whole run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreeAtExit = true;
#else
constexpr bool kFreeAtExit = false;
#endif

int ConverterMain(int argc, char **argv)
{
    // Model and standard library first: a broken data folder ends the run
    // before any project is read.
    plcopen::SetUpModel();
    const auto library = plcconv::BuildStdLibrary(plcconv::DataFolder(), plcconv::ReadModelBlockLibrary);

    if (argc < 3)
        return -1;
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    std::fflush(stdout);
    const std::string output = argv[2];

    plcconv::PLCControler controler(LoadProjectFile, plcgen::GenerateProgramText, &library->StdBlckDct);
    auto report = controler.OpenXMLFile(argv[1]);
    if (auto text = std::get_if<std::string>(&report))
        std::printf("%s\n", text->c_str());
    else if (auto pair = std::get_if<std::pair<int, std::string>>(&report))
        std::printf("%s\n", plcgen::FormatValidationReport(pair->first, pair->second).c_str());

    auto result = controler.GenerateProgram(output);
    auto [code, message] = plcgen::FormatReport(result.errors, result.warnings);
    std::printf("%s\n", message.c_str());
    if (!kFreeAtExit) {
        // Every file is written and closed: the system takes back the project
        // tree, the model and the library at once, far faster than freeing
        // their millions of pieces one by one.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    return code;
}

} // namespace

int main(int argc, char **argv)
{
#if !defined(__SANITIZE_ADDRESS__)
    // Sanitizer builds keep their own allocator.
    pouconv::RequestHugePages(argv);
#endif
    try {
        return ConverterMain(argc, argv);
    } catch (const std::exception &e) {
        // Whatever failed, no earlier program may pass for this run's.
        if (argc >= 3)
            plcconv::RemoveProgramFiles(argv[2]);
        std::fflush(stdout);
        std::fprintf(stderr, "pouconv: %s\n", e.what());
        return 1;
    }
}
