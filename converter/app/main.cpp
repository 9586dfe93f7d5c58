// pouconv <project file> <output file>
#include "BlockLookup.h"
#include "ConverterReport.h"
#include "GenerateCurrentProgram.h"
#include "PLCControler.h"
#include "PLCGenException.h"
#include "PLCOpenModel.h"
#include "Paths.h"
#include "StdLibrary.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

plcconv::LoadOutcome LoadProjectFile(const std::string &path)
{
    // A folder opens as an empty stream; it is a file that cannot be read.
    if (std::filesystem::is_directory(path))
        throw std::runtime_error("cannot read the project file " + path + ": it is a folder");
    auto [tree, error] = plcopen::LoadProject(path);
    plcconv::LoadOutcome outcome;
    outcome.loaded = !tree.isNull();
    outcome.project = tree;
    if (!outcome.loaded)
        outcome.failure = error ? error->message : std::string();
    else if (error)
        outcome.validation = std::make_pair(error->line, error->message);
    return outcome;
}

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
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return ConverterMain(argc, argv);
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "pouconv: %s\n", e.what());
        return 1;
    }
}
