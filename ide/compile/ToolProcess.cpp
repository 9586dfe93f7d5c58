#include "ToolProcess.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
// How often a tool whose output some child of its own still holds open is looked at.
constexpr int endLookMs = 100;

std::vector<char *> pointers(std::vector<std::string> &texts)
{
    std::vector<char *> out;
    out.reserve(texts.size() + 1);
    for (std::string &t : texts)
        out.push_back(&t[0]);
    out.push_back(nullptr);
    return out;
}
} // namespace

ToolProcess::~ToolProcess()
{
    if (m_output >= 0)
        ::close(m_output);
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        reap(true);
    }
}

bool ToolProcess::start(const QString &program, const QStringList &arguments, const QProcessEnvironment *environment)
{
    std::vector<std::string> args {program.toLocal8Bit().toStdString()};
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit().toStdString());
    std::vector<std::string> env;
    if (environment) {
        for (const QString &e : environment->toStringList())
            env.push_back(e.toLocal8Bit().toStdString());
    }
    std::vector<char *> argv = pointers(args);
    std::vector<char *> envp = pointers(env);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    // The tool starts with no signal blocked and a broken pipe ending it, whatever the IDE does with them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // A bare name is looked for along the IDE's PATH.
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(),
                                     environment ? envp.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        return false;
    }
    m_pid = pid;
    m_output = pipeEnds[0];
    return true;
}

bool ToolProcess::reap(bool block)
{
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0)
        return false;
    // Gone, or not ours to wait for: either way there is nothing left to wait for.
    m_status = done == m_pid ? status : -1;
    m_pid = -1;
    return true;
}

bool ToolProcess::run(const std::function<void(const QByteArray &)> &output)
{
    if (m_pid <= 0)
        return false;
    QByteArray buffer(65536, Qt::Uninitialized);
    bool ended = false;
    while (m_output >= 0) {
        pollfd wait {m_output, POLLIN, 0};
        const int ready = ::poll(&wait, 1, ended ? 0 : endLookMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0) {
            const ssize_t n = ::read(m_output, buffer.data(), size_t(buffer.size()));
            if (n > 0) {
                output(QByteArray(buffer.constData(), int(n)));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
        } else if (!ended) {
            // Nothing to read: a tool that ended while a child of its own keeps the pipe open
            // has its last output read, then the pipe is let go.
            ended = reap(false);
            continue;
        }
        // The end of the output, or a read that failed.
        ::close(m_output);
        m_output = -1;
    }
    if (m_pid > 0)
        reap(true);
    return m_status != -1 && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
}
