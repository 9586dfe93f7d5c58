// The floor of a build: its steps run as plain processes, one after another, as
// a shell runs them, their output into a file; the wall and processor time of each.
#pragma once

#include "compile/CompileStep.h"

#include <QProcessEnvironment>
#include <QString>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <string>
#include <vector>

struct StepTime
{
    double wall = 0, cpu = 0;
};

inline double monotonicSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs one step with its output appended to `log`; false when it fails.
inline bool runPlainStep(const CompileStep &step, const QString &log, StepTime &time)
{
    std::vector<std::string> args {step.program.toStdString()};
    for (const QString &a : step.arguments)
        args.push_back(a.toStdString());
    std::vector<std::string> env;
    const QProcessEnvironment environment =
        step.environment ? *step.environment : QProcessEnvironment::systemEnvironment();
    for (const QString &e : environment.toStringList())
        env.push_back(e.toStdString());
    std::vector<char *> argv, envp;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string logPath = log.toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const double start = monotonicSeconds();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    time.wall = monotonicSeconds() - start;
    time.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// All steps in order, the first failure ending the run; the sums of their times.
inline bool runPlainSteps(const QList<CompileStep> &steps, const QString &log, StepTime &sum)
{
    sum = StepTime();
    for (const CompileStep &step : steps) {
        StepTime t;
        if (!runPlainStep(step, log, t))
            return false;
        sum.wall += t.wall;
        sum.cpu += t.cpu;
    }
    return true;
}
