// The converter's controller: holds the loaded project, runs the generator
// and writes the program and its element-order table.
#pragma once

#include "ActSeq.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace plcconv {

// Base of the generator's fatal error, the only failure the controller catches.
class FatalGenerationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What loading a project file gave: no project (with the failure text), or
// a project with an optional validation error (line, message).
struct LoadOutcome
{
    bool loaded = false;
    std::string failure;
    std::optional<std::pair<int, std::string>> validation;
};

// None, the syntax-error text, or the validation pair.
using LoadReport = std::variant<std::monostate, std::string, std::pair<int, std::string>>;

struct GeneratedProgram
{
    std::string text;
    ActSeq actSeq;
};

struct GenerationResult
{
    std::string program;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

class PLCControler
{
public:
    using Loader = std::function<LoadOutcome(const std::string &filepath)>;
    using Generator
        = std::function<GeneratedProgram(std::vector<std::string> &errors, std::vector<std::string> &warnings)>;

    PLCControler(Loader loader, Generator generator);

    void Reset();
    bool HasOpenedProject() const { return m_hasProject; }
    const std::string &GetFilePath() const { return FilePath; }
    const std::string &GetFileName() const { return FileName; }
    void SetFilePath(const std::string &filepath);

    LoadReport OpenXMLFile(const std::string &filepath);
    // Writes both files (each through a temporary file) unless the run ends
    // without a project or with a fatal error; then the files of an earlier
    // run are removed so that no stale program is compiled.
    GenerationResult GenerateProgram(const std::optional<std::string> &filepath = std::nullopt);

    std::string FilePath;
    std::string FileName;
    std::optional<std::string> ProgramFilePath;
    int LastNewIndex = 0;

private:
    Loader m_loader;
    Generator m_generator;
    bool m_hasProject = false;
};

} // namespace plcconv
