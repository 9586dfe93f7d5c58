// A program run as a plain child process, the way a shell runs it: the floor
// of the benchmarks that time tools. Header only, without Qt.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

extern char **environ;

namespace noxatest {

struct ChildRun
{
    bool ok = false; // started, and exited with status 0
    double wall = 0, cpu = 0; // seconds; processor time is user and system
    double peakMegabytes = 0;
    int status = -1; // as wait4 gave it: how a child that did not end well ended
};

namespace detail {

// Spawns and reaps the child; `report` (not -1) becomes its descriptor 3.
inline ChildRun spawnAndWait(
    const std::vector<std::string> &args, const std::vector<std::string> *env, const std::string &output, int report)
{
    ChildRun run;
    if (args.empty())
        return run;
    std::vector<char *> argv, envp;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    if (env) {
        for (const std::string &e : *env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 1, output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (report != -1)
        posix_spawn_file_actions_adddup2(&actions, report, 3);
    timespec start {}, end {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return run;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    clock_gettime(CLOCK_MONOTONIC, &end);
    run.wall = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    run.status = status;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace detail

// Runs args[0] (a path) with the arguments after it, in `env` ("NAME=value";
// none: this process's environment), its output and errors appended to the
// file `output` (empty: thrown away). The times are of a child that ran to its end.
// Its peak memory is the kernel's count, which includes this process's peak (the
// address space the child was started from): see runChildOwnPeak.
inline ChildRun runChild(
    const std::vector<std::string> &args, const std::vector<std::string> *env = nullptr, const std::string &output = {})
{
    return detail::spawnAndWait(args, env, output, -1);
}

// As runChild, the program started through `launcher` (a peakrun program, which
// forks it from its own small address space and writes the program's peak and
// processor time to descriptor 3): the peak is the program's own. The wall time
// includes the launcher's fork, about a millisecond.
inline ChildRun runChildOwnPeak(
    const std::string &launcher, const std::vector<std::string> &args, const std::vector<std::string> *env = nullptr)
{
    int fds[2];
    if (args.empty() || pipe2(fds, O_CLOEXEC) != 0)
        return {};
    std::vector<std::string> launched {launcher};
    launched.insert(launched.end(), args.begin(), args.end());
    ChildRun run = detail::spawnAndWait(launched, env, {}, fds[1]);
    close(fds[1]);
    char text[128] = {};
    const ssize_t got = read(fds[0], text, sizeof text - 1);
    close(fds[0]);
    long kilobytes = 0;
    double user = 0, system = 0;
    if (!run.ok || got <= 0 || std::sscanf(text, "%ld %lf %lf", &kilobytes, &user, &system) != 3) {
        run.ok = false;
        return run;
    }
    run.cpu = user + system;
    run.peakMegabytes = double(kilobytes) / 1024.0;
    return run;
}

} // namespace noxatest
