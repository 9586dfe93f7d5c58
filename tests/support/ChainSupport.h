// Build steps shared by the chain tests: the simulator's gcc on the generated C.
#pragma once

#include "BuildCommands.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twtest {

inline void expectStep(const StepResult &r, const std::string &what)
{
    ASSERT_EQ(r.exitCode, 0) << what << "\n" << r.output;
}

// Puts the Structured Text file source into the build folder as plc.st, compiles
// it with iec2c of the program folder dist and runs Tabwright on the result.
inline StepResult generateFromSource(const std::string &dist, const std::string &build, const std::string &source)
{
    writeFile(build + "/plc.st", readFile(source));
    expectStep(
        runStep(dist + "/xml2bin/matiec/iec2c", {"-I", dist + "/xml2bin/matiec/lib", "-T", build, build + "/plc.st"}),
        "iec2c");
    StepResult tw = runStep(dist + "/xml2bin/pouconv/Tabwright", {build, dist + "/xml2bin/pouconv/dbg/"});
    expectStep(tw, "Tabwright");
    return tw;
}

// Compiles Res0.c and plc_debugger.c of the build folder with the simulator's
// gcc of the program folder dist into plc.dll there, in one run as the IDE's
// build does.
inline void buildSimulatorLibrary(
    const std::string &dist, const std::string &build, const std::vector<std::string> &warnings = {"-w"})
{
    const std::string T = dist + "/xml2bin/mingw/bin";
    expectStep(runStep(T + "/gcc", simulatorLibraryArguments(dist, build, warnings), T), "compile and link plc.dll");
}

// The same with the program folder's arm-none-eabi-gcc into plc.elf, linked
// with the linker script `script`.
inline void buildDeviceImage(const std::string &dist, const std::string &build, const std::string &script)
{
    const std::string G = dist + "/xml2bin/gcc/bin";
    expectStep(runStep(G + "/arm-none-eabi-gcc", deviceImageArguments(dist, build, script), G),
        "compile and link plc.elf");
}

} // namespace twtest
