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
    auto [chunks, actSeq] = GenerateCurrentProgram(controler, controler.GetProject(), errors, warnings);
    return {ChunksToText(chunks), std::move(actSeq)};
}

} // namespace plcgen
