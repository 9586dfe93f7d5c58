// Entry of generation: runs the project walk over a loaded project.
#pragma once

#include "ActSeq.h"
#include "PLCControler.h"
#include "ProgramChunk.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plcgen {

using LineSink = std::function<void(const std::string &)>;

// Progress lines go to `log`, the element-order table and the body pass's
// diagnostic lines to `print` (both: standard output when not given).
std::pair<ChunkList, plcconv::ActSeq> GenerateCurrentProgram(plcconv::PLCControler &controler,
    const xmlbinding::Element &project, std::vector<std::string> &errors, std::vector<std::string> &warnings,
    const LineSink &log = {}, const LineSink &print = {});

// The controller's generator: the walk's chunks joined into the program text.
plcconv::GeneratedProgram GenerateProgramText(
    plcconv::PLCControler &controler, std::vector<std::string> &errors, std::vector<std::string> &warnings);

} // namespace plcgen
