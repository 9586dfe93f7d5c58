// Builds a saved project's plc.xml for the simulator with the program folder's
// tools (pouconv, iec2c, Tabwright, gcc), as the build pipeline does.
#pragma once

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace simbuild {

const std::string A = NOXA_DIST_DIR;

// One build step with the compiler wrappers first on the path; its exit code.
inline int step(std::vector<std::string> args, std::string &output)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        const char *path = std::getenv("PATH");
        setenv("PATH", (A + "/xml2bin/mingw/bin:" + (path ? path : "")).c_str(), 1);
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        output.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The simulator build of the project's plc.xml into folder B: plc.dll and VARIABLES.csv.
inline bool buildForSimulator(const std::string &plcXml, const std::string &B, std::string &log)
{
    const std::string T = A + "/xml2bin/mingw/bin", L = A + "/xml2bin/matiec/lib/C";
    if (step({A + "/xml2bin/pouconv/pouconv", plcXml, B + "/plc.st"}, log) != 0)
        return false;
    if (step({A + "/xml2bin/matiec/iec2c", "-I", A + "/xml2bin/matiec/lib", "-T", B, B + "/plc.st"}, log) != 0)
        return false;
    if (step({A + "/xml2bin/pouconv/Tabwright", B, A + "/xml2bin/pouconv/dbg/"}, log) != 0)
        return false;
    for (const char *unit : {"Res0", "plc_debugger"}) {
        if (step({T + "/gcc", "-I" + L, "-I" + B, "-fPIC", "-O2", "-w", "-c", "-o", B + "/" + unit + ".o",
                  B + "/" + unit + ".c"},
                 log)
            != 0)
            return false;
    }
    return step({T + "/gcc", "-L" + L, "-s", "-static-libgcc", "-O2",
                 "-Wl,-gc-sections,-T" + A + "/xml2bin/targetPC/i386pe.x", B + "/Res0.o", B + "/plc_debugger.o",
                 "-L" + A + "/xml2bin/targetPC", A + "/xml2bin/targetPC/init.o", "-lquelt", "-o" + B + "/plc.dll",
                 "-shared", "-lm"},
                log)
           == 0;
}

} // namespace simbuild
