// The compiler runs of the IDE's two builds, as the test programs run them
// with the tools of a program folder: one gcc run compiles Res0.c and
// plc_debugger.c of a build folder as one unit and links the program.
#pragma once

#include <string>
#include <vector>

namespace twtest {

// The simulator's gcc (dist + "/xml2bin/mingw/bin/gcc") on `build`, into
// build + "/plc.dll"; `warnings` in place of the IDE's "-w".
inline std::vector<std::string> simulatorLibraryArguments(
    const std::string &dist, const std::string &build, const std::vector<std::string> &warnings = {"-w"})
{
    const std::string L = dist + "/xml2bin/matiec/lib/C";
    const std::string pc = dist + "/xml2bin/targetPC";
    std::vector<std::string> args = {"-I" + L, "-I" + build, "-fPIC", "-O2"};
    args.insert(args.end(), warnings.begin(), warnings.end());
    args.insert(args.end(), {"-pipe", "-include", build + "/Res0.c", build + "/plc_debugger.c", "-s", "-nostdlib",
                                "-fno-use-linker-plugin", "-Wl,-gc-sections,-T" + pc + "/i386pe.x", "-L" + pc,
                                pc + "/init.o", "-lquelt", "-lgcc", "-Wl,--no-as-needed", "-lm", "-lc",
                                "-o" + build + "/plc.dll", "-shared"});
    return args;
}

// The device's arm-none-eabi-gcc (dist + "/xml2bin/gcc/bin") on `build`, into
// build + "/plc.elf", linked with the linker script `script`.
inline std::vector<std::string> deviceImageArguments(
    const std::string &dist, const std::string &build, const std::string &script)
{
    const std::string L = dist + "/xml2bin/matiec/lib/C";
    return {"-I" + L, "-I" + build, "-std=gnu11", "-mcpu=cortex-m4", "-mthumb", "-mfpu=fpv4-sp-d16",
        "-mfloat-abi=hard", "-ffunction-sections", "-fdata-sections", "-O2", "-w", "-pipe", "-include",
        build + "/Res0.c", build + "/plc_debugger.c", "-L" + L, "-nostartfiles", "-lc", "-static-libgcc", "-static",
        "-s", "-Wl,-gc-sections,-T" + dist + "/xml2bin/target/" + script, "-o" + build + "/plc.elf",
        "-L" + dist + "/xml2bin/target", "-lquelt", "-lm"};
}

} // namespace twtest
