// One tool of a build as a child process: started the way posix_spawn starts it,
// so that an IDE holding a large project does not copy its address map for each
// step (a fork of it, and the faults on every page it writes after, cost tens of
// milliseconds a step); standard output and error go into one pipe, standard
// input reads nothing. Used from one thread.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

class ToolProcess
{
public:
    ToolProcess() = default;
    ToolProcess(const ToolProcess &) = delete;
    ToolProcess &operator=(const ToolProcess &) = delete;
    // A tool still running is killed and waited for.
    ~ToolProcess();

    // environment: the tool's own, or none to inherit the IDE's. False when it does not start.
    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment *environment);
    pid_t pid() const { return m_pid; }

    // Hands what the tool prints to `output` as it comes, until the tool has ended; then
    // whether it ended by itself with exit code 0.
    bool run(const std::function<void(const QByteArray &)> &output);

private:
    bool reap(bool block);

    pid_t m_pid = -1;
    int m_output = -1;
    int m_status = 0;
};
