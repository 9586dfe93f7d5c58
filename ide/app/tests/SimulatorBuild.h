// Builds a saved project's plc.xml for the simulator with the program folder's
// tools (pouconv, iec2c, Tabwright, gcc), as the build pipeline does.
#pragma once

#include "ChainSupport.h"

#include <string>

namespace simbuild {

const std::string A = NOXA_DIST_DIR;

// The simulator build of the project's plc.xml into folder B: plc.dll and VARIABLES.csv.
inline void buildForSimulator(const std::string &plcXml, const std::string &B)
{
    ASSERT_NO_FATAL_FAILURE(
        twtest::expectStep(twtest::runStep(A + "/xml2bin/pouconv/pouconv", {plcXml, B + "/plc.st"}), "pouconv"));
    ASSERT_NO_FATAL_FAILURE(twtest::generateFromSource(A, B, B + "/plc.st"));
    ASSERT_NO_FATAL_FAILURE(twtest::buildSimulatorLibrary(A, B));
}

} // namespace simbuild
