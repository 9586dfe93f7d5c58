// The converter's controller: holds the loaded project, answers the
// generators' type and block questions, runs the generator and writes the
// program and its element-order table.
#pragma once

#include "ActSeq.h"
#include "BlockLookup.h"
#include "DataTypeInfos.h"
#include "Element.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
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
    xmlbinding::Element project;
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
    using Generator = std::function<GeneratedProgram(
        PLCControler &controler, std::vector<std::string> &errors, std::vector<std::string> &warnings)>;

    // library: the standard blocks (none: only the project's POUs are blocks).
    PLCControler(Loader loader, Generator generator, const StdBlockIndex *library = nullptr);

    void Reset();
    bool HasOpenedProject() const { return m_hasProject; }
    const xmlbinding::Element &GetProject() const { return m_project; }
    const std::string &GetFilePath() const { return FilePath; }
    const std::string &GetFileName() const { return FileName; }
    void SetFilePath(const std::string &filepath);

    LoadReport OpenXMLFile(const std::string &filepath);
    // Writes both files (each through a temporary file) unless the run ends
    // without a project or with a fatal error; then the files of an earlier
    // run are removed so that no stale program is compiled.
    GenerationResult GenerateProgram(const std::optional<std::string> &filepath = std::nullopt);

    // Global instances of configuration nodes (name, type, initial value):
    // the converter has none.
    std::vector<std::tuple<std::string, std::string, std::string>> GetConfNodeGlobalInstances() const { return {}; }
    std::vector<xmlbinding::Element> GetConfigurationExtraVariables() const;

    // Data-type queries. Names compare exactly; a name two data types share
    // is not found.
    xmlbinding::Element GetDataType(const std::string &typeName) const;
    static std::optional<std::string> GetDataTypeBaseType(const xmlbinding::Element &dataType);
    std::optional<std::string> GetBaseType(const std::string &typeName) const;
    static std::vector<std::string> GetBaseTypes();
    bool IsOfType(const std::string &typeName, const std::optional<std::string> &reference) const;
    static bool IsEndType(const std::optional<std::string> &typeName);
    bool IsNumType(const std::string &typeName) const;
    bool IsEnumeratedType(const std::string &typeName) const;
    bool IsSubrangeType(const std::string &typeName, const std::optional<std::string> &exclude = std::nullopt) const;
    bool IsLocatableType(const std::string &typeName) const;
    bool IsLocatableDataType(const xmlbinding::Element &dataType) const;
    std::optional<DataTypeInfos> GetDataTypeInfos(const std::string &tagName) const;

    // Block lookup: standard library first (overloads chosen by input
    // types), then the project's POUs.
    std::optional<BlockInfos> GetBlockType(
        const std::string &typeName, const BlockInputs &inputs = BlockInputs::whatever()) const;
    // The project POU of that name when exactly one has it.
    xmlbinding::Element GetPou(const std::string &name) const;

    std::string FilePath;
    std::string FileName;
    std::optional<std::string> ProgramFilePath;
    int LastNewIndex = 0;

private:
    std::optional<BlockInfos> lookUpBlockType(const std::string &typeName, const BlockInputs &inputs) const;
    void indexProject() const;

    Loader m_loader;
    Generator m_generator;
    const StdBlockIndex *m_library = nullptr;
    bool m_hasProject = false;
    xmlbinding::Element m_project;

    // The project does not change while a program is generated, so lookups
    // by name use an index built at first use after each load.
    mutable bool m_indexed = false;
    mutable std::map<std::string, std::vector<xmlbinding::Element>> m_dataTypes;
    mutable std::map<std::string, std::vector<xmlbinding::Element>> m_pous;
    mutable std::map<std::string, BlockInfos> m_pouBlocks;
    // Block lookups by name and inputs: a body asks for the same few again and again.
    mutable std::map<std::string, std::optional<BlockInfos>> m_blockTypes;
};

// The description of a POU element as a block (from its getblockInfos).
BlockInfos ModelBlockInfos(const xmlbinding::Element &pou);
// The POUs of a block library file as the standard library holds them
// (CU and CD rising). Throws std::runtime_error for an unreadable file.
std::vector<BlockInfos> ReadModelBlockLibrary(const std::string &path);

} // namespace plcconv
