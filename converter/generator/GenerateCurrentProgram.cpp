/*
 * Runs one ProgramGenerator over a loaded project and returns its result together with the action
 * sequence, either as chunks or as one text. For the text, the generator is given a string to fill
 * during the walk, and the chunks it still holds at the end are appended. The generator lives only
 * for the call, so the results are moved out of it.
 */
#include "GenerateCurrentProgram.h"

#include "ProgramGenerator.h"

#include <cstdio>

namespace plcgen {

static void StandardOutputLine(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

std::pair<ChunkList, plcconv::ActSeq> GenerateCurrentProgram(plcconv::PLCControler &controler,
    const xmlbinding::Element &project, std::vector<std::string> &errors, std::vector<std::string> &warnings,
    const LineSink &log, const LineSink &print)
{
    ProgramGenerator generator(controler, project, errors, warnings, print ? print : LineSink(StandardOutputLine));
    generator.GenerateProgram(log ? log : LineSink(StandardOutputLine));
    auto [program, actSeq] = generator.GetGeneratedProgram();
    return {std::move(program), std::move(actSeq)};
}

plcconv::GeneratedProgram GenerateProgramText(
    plcconv::PLCControler &controler, std::vector<std::string> &errors, std::vector<std::string> &warnings)
{
    // Only the text is written: the generator keeps no chunks of done POUs.
    ProgramGenerator generator(controler, controler.GetProject(), errors, warnings, LineSink(StandardOutputLine));
    std::string text;
    generator.KeepTextOnly(&text);
    generator.GenerateProgram(LineSink(StandardOutputLine));
    auto [rest, actSeq] = generator.GetGeneratedProgram();
    // The remaining chunks go behind the text the walk has already written, so this has to follow
    // GenerateProgram.
    text += ChunksToText(rest);
    return {std::move(text), std::move(actSeq)};
}

} // namespace plcgen
