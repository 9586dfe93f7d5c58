// A program written in Structured Text goes through the build's chain (iec2c,
// Tabwright, gcc with the simulator's runtime) and runs in the headless host.
#include "hostprocess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const std::string A = NOXA_DIST_DIR;

struct Step
{
    int exitCode = -1;
    std::string output;
};

Step run(const std::string &program, std::vector<std::string> args, const std::string &pathPrefix = "")
{
    Step result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (pathPrefix.empty() || std::strncmp(*e, "PATH=", 5) != 0)
            env.emplace_back(*e);
    if (!pathPrefix.empty()) {
        const char *old = std::getenv("PATH");
        env.push_back("PATH=" + pathPrefix + ":" + (old ? old : ""));
    }
    std::vector<char *> envp, argv;
    for (std::string &s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    args.insert(args.begin(), program);
    for (std::string &s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        result.output = "cannot start " + program;
        return result;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.output.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool haveChain()
{
    for (const char *p : { "/xml2bin/matiec/iec2c", "/xml2bin/pouconv/Tabwright", "/xml2bin/pouconv/dbg/plc_debug.c",
                           "/xml2bin/targetPC/libquelt.a", "/xml2bin/targetPC/init.o", "/xml2bin/targetPC/i386pe.x" })
        if (access((A + p).c_str(), F_OK) != 0)
            return false;
    return true;
}

// The simulator build's steps, with its command lines.
void buildProgram(const std::string &B)
{
    const std::string T = A + "/xml2bin/mingw/bin";
    const std::string L = A + "/xml2bin/matiec/lib/C";
    hosttest::copyFile(std::string(NOXA_TEST_DATA_DIR) + "/kordaview/plc.st", B + "/plc.st");
    Step s = run(A + "/xml2bin/matiec/iec2c", { "-I", A + "/xml2bin/matiec/lib", "-T", B, B + "/plc.st" });
    ASSERT_EQ(s.exitCode, 0) << "iec2c\n" << s.output;
    s = run(A + "/xml2bin/pouconv/Tabwright", { B, A + "/xml2bin/pouconv/dbg/" });
    ASSERT_EQ(s.exitCode, 0) << "Tabwright\n" << s.output;
    for (const char *unit : { "Res0", "plc_debugger" }) {
        s = run(T + "/gcc", { "-I" + L, "-I" + B, "-fPIC", "-O2", "-w", "-c", "-o", B + "/" + unit + ".o",
                              B + "/" + unit + ".c" },
                T);
        ASSERT_EQ(s.exitCode, 0) << unit << "\n" << s.output;
    }
    s = run(T + "/gcc", { "-L" + L, "-s", "-static-libgcc", "-O2", "-Wl,-gc-sections,-T" + A + "/xml2bin/targetPC/i386pe.x",
                          B + "/Res0.o", B + "/plc_debugger.o", "-L" + A + "/xml2bin/targetPC",
                          A + "/xml2bin/targetPC/init.o", "-lquelt", "-o" + B + "/plc.dll", "-shared", "-lm" },
            T);
    ASSERT_EQ(s.exitCode, 0) << "link\n" << s.output;
}

TEST(KordaviewChain, CompiledProgramRunsItsTasksMovesIoAndKeepsRetainedValues)
{
    // The build makes the chain a dependency of this test: its absence is a fault, not a skip.
    ASSERT_TRUE(haveChain()) << "the build chain is not in the program folder";
    std::string dir = hosttest::makeDataFolder(true, false, "");
    ASSERT_NO_FATAL_FAILURE(buildProgram(dir));

    long saved = -1;
    {
        hosttest::HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("From Stop to Run!")) << host.transcript();
        host.send("di 0 1");
        host.send("ai 0 21");
        ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
        ASSERT_TRUE(host.waitFor("AO 0 42")) << host.transcript();
        ASSERT_TRUE(host.waitFor("AO 1 100")) << host.transcript();
        // the 100 ms task ran, and far less often than the 10 ms one
        long slow = hosttest::lastAnalogOutput(host.lines(), 2);
        EXPECT_GE(slow, 1);
        EXPECT_LE(slow * 5, 100 + 5);
        host.send("quit");
        ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
        EXPECT_EQ(host.wait(), 0);
        saved = hosttest::lastAnalogOutput(host.lines(), 1);
    }
    {
        hosttest::HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
        EXPECT_GT(hosttest::firstAnalogOutput(host.lines(), 1), saved);
        size_t mark = host.lineCount();
        host.send("di 1 1"); // divides by zero: reported by the program, stops the controller
        ASSERT_TRUE(host.waitFor("From Run to Stop!", mark)) << host.transcript();
        ASSERT_TRUE(host.waitFor("LED 1 0", mark)) << host.transcript();
        EXPECT_TRUE(host.running());
        host.signal(SIGTERM);
        EXPECT_EQ(host.wait(), 0);
    }
}

} // namespace
