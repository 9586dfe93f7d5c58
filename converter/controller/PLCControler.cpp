#include "PLCControler.h"

#include "OutputFiles.h"
#include "StdLibrary.h"
#include "Errors.h"

namespace plcconv {

PLCControler::PLCControler(Loader loader, Generator generator, const StdBlockIndex *library)
    : m_loader(std::move(loader)), m_generator(std::move(generator)), m_library(library)
{
    LastNewIndex = 0;
    Reset();
}

void PLCControler::Reset()
{
    m_hasProject = false;
    m_project = {};
    m_indexed = false;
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
    m_project = outcome.project;
    m_indexed = false;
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
        generated = m_generator(*this, result.errors, result.warnings);
    } catch (const FatalGenerationError &e) {
        result.errors.push_back(e.what());
        if (filepath)
            RemoveProgramFiles(*filepath);
        return result;
    } catch (const xmlbinding::BindingError &e) {
        // A document lacking what the program needs: said where, in its terms.
        result.errors.push_back(e.what());
        if (filepath)
            RemoveProgramFiles(*filepath);
        return result;
    } catch (...) {
        // Any other failure ends the run too: no earlier program may stay.
        if (filepath)
            RemoveProgramFiles(*filepath);
        throw;
    }
    // The text of a large project is megabytes: it is moved, never copied.
    result.program = std::move(generated.text);
    if (!filepath)
        return result;
    // A program with errors is no program: nothing is left for the compiler.
    if (!result.errors.empty()) {
        RemoveProgramFiles(*filepath);
        return result;
    }
    WriteFileReplacing(*filepath, result.program);
    ProgramFilePath = *filepath;
    WriteFileReplacing(TablePath(*filepath), generated.actSeq.text());
    return result;
}

} // namespace plcconv
