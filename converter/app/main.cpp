// pouconv <project file> <output file>
#include "BlockLookup.h"
#include "ConverterReport.h"
#include "GenerateCurrentProgram.h"
#include "ModelHeap.h"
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
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF),
// checked piece by piece as a file is read.
class Utf8Check
{
public:
    // False at the first byte that cannot stand where it stands.
    bool feed(const char *data, size_t size)
    {
        size_t i = 0;
        while (i < size) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (m_pending) {
                if (c < m_low || c > m_high)
                    return false;
                m_low = 0x80;
                m_high = 0xBF;
                --m_pending;
                ++i;
                continue;
            }
            ++i;
            if (c < 0x80) {
                // Most of a project is ASCII: skip it eight bytes at a time.
                uint64_t word;
                while (i + sizeof word <= size) {
                    std::memcpy(&word, data + i, sizeof word);
                    if (word & 0x8080808080808080ULL)
                        break;
                    i += sizeof word;
                }
            } else if (c >= 0xC2 && c <= 0xDF) {
                m_pending = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_pending = 2;
                m_low = c == 0xE0 ? 0xA0 : 0x80;
                m_high = c == 0xED ? 0x9F : 0xBF;
            } else if (c >= 0xF0 && c <= 0xF4) {
                m_pending = 3;
                m_low = c == 0xF0 ? 0x90 : 0x80;
                m_high = c == 0xF4 ? 0x8F : 0xBF;
            } else {
                return false;
            }
        }
        return true;
    }
    // Whether the text read so far ends between characters.
    bool complete() const { return m_pending == 0; }

private:
    int m_pending = 0; // continuation bytes still to come
    unsigned m_low = 0x80, m_high = 0xBF; // the range of the next one
};

plcconv::LoadOutcome LoadProjectFile(const std::string &path)
{
    // A folder opens as an empty stream; it is a file that cannot be read.
    if (std::filesystem::is_directory(path))
        throw std::runtime_error("cannot read the project file " + path + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the project file " + path + ": " + std::strerror(errno));
    Utf8Check utf8;
    bool valid = true;
    std::error_code ec;
    // A file is checked as it is read, then parsed from the file: the text
    // of a large project is never held. What can be read once only (a pipe)
    // is held.
    const bool regular = std::filesystem::is_regular_file(path, ec);
    std::string text;
    // Small: each page of it is cleared by the system at its first touch.
    std::vector<char> piece(size_t(1) << 16);
    while (in && valid) {
        in.read(piece.data(), std::streamsize(piece.size()));
        const auto got = size_t(in.gcount());
        valid = utf8.feed(piece.data(), got);
        if (!regular)
            text.append(piece.data(), got);
    }
    if (in.bad())
        throw std::runtime_error("cannot read the project file " + path);
    if (!valid || !utf8.complete())
        throw std::runtime_error("the project file " + path + " is not UTF-8 text");
    in.close();
    auto [tree, error] = regular ? plcopen::LoadProject(path) : plcopen::LoadProjectXML(text);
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
#if defined(NOXA_SANITIZED)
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

#if !defined(NOXA_SANITIZED)
// The program's C++ blocks come from the converter's heap once it is
// installed; blocks made before that are the system's, which the heap knows.
// Sanitizer builds keep their own allocator.
void *operator new(size_t size)
{
    void *block = pouconv::AllocateObject(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}
void *operator new[](size_t size) { return operator new(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept { return pouconv::AllocateObject(size); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return pouconv::AllocateObject(size); }
void operator delete(void *block) noexcept { pouconv::ReleaseObject(block); }
void operator delete[](void *block) noexcept { pouconv::ReleaseObject(block); }
void operator delete(void *block, size_t) noexcept { pouconv::ReleaseObject(block); }
void operator delete[](void *block, size_t) noexcept { pouconv::ReleaseObject(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { pouconv::ReleaseObject(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { pouconv::ReleaseObject(block); }
#endif

int main(int argc, char **argv)
{
#if !defined(NOXA_SANITIZED)
    pouconv::InstallModelHeap();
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
