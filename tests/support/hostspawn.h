// Starts the simulator host as a child process with its standard input,
// output and error piped. Header only: the Tabwright chain tests use it too.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace hostspawn {

// Runs Kordaview with Kordasim.dll of noxa1 on the data folder; inChild runs in
// the child before the host starts (environment). Returns what fork returned,
// -1 also when no pipe could be made; toHost and fromHost get the parent's ends.
inline pid_t startHost(const std::string &model, const std::string &dataFolder, const std::string &mode,
    const std::function<void()> &inChild, int &toHost, int &fromHost, const std::vector<std::string> &extra = {})
{
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        return -1;
    const std::string host = std::string(NOXA_DIST_DIR) + "/simulation/Kordaview";
    const std::string lib = std::string(NOXA_DIST_DIR) + "/simulation/noxa1/Kordasim.dll";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(in[1]);
        ::close(out[0]);
        if (inChild)
            inChild();
        std::vector<const char *> argv = {host.c_str(), model.c_str(), lib.c_str(), dataFolder.c_str(), mode.c_str()};
        for (const std::string &e : extra)
            argv.push_back(e.c_str());
        argv.push_back(nullptr);
        ::execv(host.c_str(), const_cast<char *const *>(argv.data()));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toHost = in[1];
    fromHost = out[0];
    return pid;
}

} // namespace hostspawn
