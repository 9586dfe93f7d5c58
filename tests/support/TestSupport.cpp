/*
 * Gives tests temporary folders, whole-file reads and writes, and child processes whose output and
 * exit code they can check. A ScratchDir owns its folder from construction to destruction, when
 * removeTree walks it with the help of listDir. runStep builds the child's environment and
 * arguments, starts it with its output on a pipe, reads that pipe to its end and only then reaps
 * the child.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace twtest {

namespace {

// lstat does not follow links, so a link to a folder is unlinked and its target is left alone.
// rmdir takes only empty folders, so the entries go first. A path that does not exist is skipped.
void removeTree(const std::string &path)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string &name : listDir(path))
            removeTree(path + "/" + name);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

} // namespace

ScratchDir::ScratchDir()
{
    // Below TMPDIR when it is set, where the test run checks that nothing is left.
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/noxa_test_XXXXXX";
    // When the constructor throws, the destructor does not run, so removeTree never sees an unset
    // dir.
    const char *made = ::mkdtemp(tmpl.data());
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    dir = made;
}

ScratchDir::~ScratchDir() { removeTree(dir); }

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// True for folders as well; a link whose target is missing counts as absent.
bool fileExists(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

// Any value other than zero becomes 1: {1, 0, 5} gives "101".
std::string bits(const std::vector<long long> &trace)
{
    std::string s;
    for (long long v : trace)
        s += v ? '1' : '0';
    return s;
}

// Names come in the order readdir yields them, unsorted. A folder that cannot be opened looks like
// an empty one.
std::vector<std::string> listDir(const std::string &path)
{
    std::vector<std::string> names;
    DIR *d = ::opendir(path.c_str());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        // Copied at once, because the next readdir may overwrite the entry.
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    return names;
}

// exitCode stays -1 when the pipe or the start fails, and is also -1 when a signal ended the
// child; after a failed start, output holds the reason.
StepResult runStep(const std::string &program, const std::vector<std::string> &args, const std::string &pathPrefix)
{
    StepResult result;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return result;

    std::vector<std::string> envStore;
    for (char **e = environ; *e; ++e) {
        // The inherited PATH is left out so that the child finds only the one added below. Prefix
        // "/d/bin" and PATH "/usr/bin" give "PATH=/d/bin:/usr/bin".
        if (!pathPrefix.empty() && std::strncmp(*e, "PATH=", 5) == 0)
            continue;
        envStore.emplace_back(*e);
    }
    if (!pathPrefix.empty()) {
        const char *old = std::getenv("PATH");
        envStore.push_back("PATH=" + pathPrefix + ":" + (old ? old : ""));
    }
    // Pointers are taken only once envStore is complete, since a growing vector moves its strings.
    // The same holds for argStore and argv.
    std::vector<char *> envp;
    for (std::string &s : envStore)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStore;
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : argStore)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they were added. Descriptors 1 and 2 share
    // one pipe, which merges both streams in the order written.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // A tool that asks for input gets end of file instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawn takes program as a path and does not search PATH. It returns the error number,
    // hence strerror(rc) and not errno.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        result.output = "cannot start " + program + ": " + std::strerror(rc);
        return result;
    }
    char buffer[4096];
    // End of file comes only when the write end is closed everywhere, so this process has closed
    // its own copy first. Reading before waitpid keeps a child with much output from blocking on a
    // full pipe.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace twtest
