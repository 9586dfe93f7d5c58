// Build steps shared by the chain tests: the simulator's gcc on the generated C.
#pragma once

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
    const std::string L = dist + "/xml2bin/matiec/lib/C";
    const std::string pc = dist + "/xml2bin/targetPC";
    std::vector<std::string> args = {"-I" + L, "-I" + build, "-fPIC", "-O2"};
    args.insert(args.end(), warnings.begin(), warnings.end());
    args.insert(args.end(), {"-pipe", "-include", build + "/Res0.c", build + "/plc_debugger.c", "-s", "-nostdlib",
                                "-fno-use-linker-plugin", "-Wl,-gc-sections,-T" + pc + "/i386pe.x", "-L" + pc,
                                pc + "/init.o", "-lquelt", "-lgcc", "-Wl,--no-as-needed", "-lm", "-lc",
                                "-o" + build + "/plc.dll", "-shared"});
    expectStep(runStep(T + "/gcc", args, T), "compile and link plc.dll");
}

// Compiles Res0.c and plc_debugger.c of the build folder with the program
// folder's arm-none-eabi-gcc into plc.elf there, linked with the linker
// script `script`, in one run as the IDE's device build does.
inline void buildDeviceImage(const std::string &dist, const std::string &build, const std::string &script)
{
    const std::string G = dist + "/xml2bin/gcc/bin";
    const std::string L = dist + "/xml2bin/matiec/lib/C";
    expectStep(runStep(G + "/arm-none-eabi-gcc",
                   {"-I" + L, "-I" + build, "-std=gnu11", "-mcpu=cortex-m4", "-mthumb", "-mfpu=fpv4-sp-d16",
                       "-mfloat-abi=hard", "-ffunction-sections", "-fdata-sections", "-O2", "-w", "-pipe", "-include",
                       build + "/Res0.c", build + "/plc_debugger.c", "-L" + L, "-nostartfiles", "-lc",
                       "-static-libgcc", "-static", "-s", "-Wl,-gc-sections,-T" + dist + "/xml2bin/target/" + script,
                       "-o" + build + "/plc.elf", "-L" + dist + "/xml2bin/target", "-lquelt", "-lm"},
                   G),
        "compile and link plc.elf");
}

} // namespace twtest
