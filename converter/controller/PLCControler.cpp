#include "PLCControler.h"

#include "OutputFiles.h"
#include "StdLibrary.h"

namespace plcconv {

PLCControler::PLCControler(Loader loader, Generator generator)
    : m_loader(std::move(loader)), m_generator(std::move(generator))
{
    LastNewIndex = 0;
    Reset();
}

void PLCControler::Reset()
{
    m_hasProject = false;
    FilePath.clear();
    FileName.clear();
    ProgramFilePath.reset();
}

void PLCControler::SetFilePath(const std::string &filepath)
{
    FilePath = filepath;
    if (filepath.empty())
        FileName = "Unnamed" + std::to_string(++LastNewIndex);
    else
        FileName = ProjectFileName(filepath);
}

LoadReport PLCControler::OpenXMLFile(const std::string &filepath)
{
    LoadOutcome outcome = m_loader(filepath);
    m_hasProject = outcome.loaded;
    if (!outcome.loaded)
        return "Project file syntax error:\n\n" + outcome.failure;
    SetFilePath(filepath);
    if (outcome.validation)
        return *outcome.validation;
    return std::monostate {};
}

GenerationResult PLCControler::GenerateProgram(const std::optional<std::string> &filepath)
{
    GenerationResult result;
    if (!m_hasProject) {
        result.errors.push_back("No project opened");
        if (filepath)
            RemoveProgramFiles(*filepath);
        return result;
    }
    GeneratedProgram generated;
    try {
        generated = m_generator(result.errors, result.warnings);
    } catch (const FatalGenerationError &e) {
        result.errors.push_back(e.what());
        if (filepath)
            RemoveProgramFiles(*filepath);
        return result;
    }
    result.program = generated.text;
    if (!filepath)
        return result;
    WriteFileReplacing(*filepath, generated.text);
    ProgramFilePath = *filepath;
    WriteFileReplacing(TablePath(*filepath), generated.actSeq.text());
    return result;
}

} // namespace plcconv
