// The whole compiler run: library folder and source in, C sources and the
// variable list out.
#pragma once

#include <string>
#include <vector>

namespace iec2c {

struct CompileRequest
{
    std::string libraryDir; // holds the ST library (*.st); may be empty
    std::string outputDir;
    std::string source; // path of the ST file
};

struct CompileResult
{
    bool ok = false;
    std::vector<std::string> messages; // error and warning lines
};

CompileResult compile(const CompileRequest &request);

// the same on texts, for tests: files are written only when outputDir is not empty
struct TextOutput
{
    std::string header, source, variables;
};
CompileResult compileText(const std::string &sourceName, const std::string &text,
    const std::vector<std::pair<std::string, std::string>> &libraries, TextOutput &out);

int runCommandLine(int argc, char **argv);

} // namespace iec2c
