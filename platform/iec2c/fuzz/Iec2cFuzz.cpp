// Fuzz target of iec2c: any bytes as the program's Structured Text, compiled in
// memory (lexer, parser, checks, code generation) against the standard blocks.
#include "Compiler.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {
const std::vector<std::pair<std::string, std::string>> &standardLibrary()
{
    static const std::vector<std::pair<std::string, std::string>> library = [] {
        std::ifstream in(std::string(NOXA_SOURCE_DIR) + "/platform/runtime/iec/lib/standard_fbs.st", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::vector<std::pair<std::string, std::string>>{{"/lib/standard_fbs.st", text}};
    }();
    return library;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    iec2c::TextOutput out;
    iec2c::compileText("/b/plc.st", text, standardLibrary(), out);
    return 0;
}
