/*
 * Runs a simulator host as a child process for tests, queries its controller, and builds programs
 * for it. A reader thread gathers the host's output under a lock, and both ways of ending the host
 * reap the child before joining that thread. An index found in VARIABLES.csv goes into a variable
 * read, whose raw bytes then become a number. The program build runs its tools in sequence, stops
 * at the first that fails, and collects their output in one log.
 */
#include "simsession.h"

#include "IecTypeTables.h"

#include "BuildCommands.h"
#include "hostspawn.h"

#include <algorithm>
#include <modbus.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

bool HeadlessHost::start(const std::string &modelFolder, const std::string &dataFolder, int port)
{
    int fromHost = -1;
    m_pid = hostspawn::startHost(modelFolder, dataFolder, "--headless",
        [port] { setenv("NOXA_SIM_MODBUS_PORT", std::to_string(port).c_str(), 1); }, m_in, fromHost);
    if (fromHost < 0)
        return false;
    // The thread owns the descriptor and drains it until end of file, so the host can't block on a
    // full pipe. The lock covers only the append, so output() never waits for a pending read.
    m_reader = std::thread([this, fd = fromHost] {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0) {
            std::lock_guard<std::mutex> g(m_lock);
            m_output.append(buf, size_t(n));
        }
        close(fd);
    });
    return m_pid > 0;
}

void HeadlessHost::joinReader()
{
    if (m_reader.joinable())
        m_reader.join();
}

int HeadlessHost::stop()
{
    // A pid of -1 means already reaped or never started, which lets the destructor run after
    // stop() or kill9() without closing m_in twice.
    if (m_pid <= 0) {
        joinReader();
        return -1;
    }
    const char quit[] = "quit\n";
    (void)!write(m_in, quit, sizeof quit - 1);
    close(m_in);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Still positive only when all 100 polls of 100 ms found the host running. The blocking
    // waitpid then reaps it, and the status reports SIGKILL.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    // Joined last, because the reader ends only once the host's side of the pipe is closed.
    joinReader();
    return status;
}

void HeadlessHost::kill9()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        close(m_in);
    }
    joinReader();
}

bool HeadlessHost::send(const std::string &line)
{
    const std::string l = line + "\n";
    return m_pid > 0 && write(m_in, l.data(), l.size()) == ssize_t(l.size());
}

std::string HeadlessHost::output()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_output;
}

bool sendFile(OnlineClient &c, uint8_t type, const std::vector<uint8_t> &file)
{
    std::vector<uint8_t> reply;
    // Command 18 announces the file in 13 bytes: type, four zeros, little-endian length, four
    // zeros. An empty file ends there, with no data block.
    std::vector<uint8_t> head = {type, 0, 0, 0, 0};
    const std::vector<uint8_t> len = le32(uint32_t(file.size()));
    head.insert(head.end(), len.begin(), len.end());
    head.insert(head.end(), {0, 0, 0, 0});
    if (!c.command(18, head, reply) || reply.size() != 3 || reply[2] != 0)
        return false;
    for (size_t at = 0; at < file.size(); at += 247) {
        const size_t n = std::min<size_t>(247, file.size() - at);
        // Each block starts with 1 while more follow and 0 on the last, then its length. A file of
        // 500 bytes goes as 247, 247 and 6 with flags 1, 1, 0.
        std::vector<uint8_t> data = {uint8_t(at + n < file.size() ? 1 : 0), uint8_t(n)};
        data.insert(data.end(), file.begin() + long(at), file.begin() + long(at + n));
        if (!c.command(19, data, reply) || reply.size() != 3 || reply[2] != 0)
            return false;
    }
    return true;
}

bool startupLoadEnded(OnlineClient &c)
{
    // Read holding registers, function code 3, of 10800 and 10801.
    const std::vector<uint8_t> adu = {0x7E, 0x01, 0, 0, 0, 6, 1, 3, 10800 >> 8, 10800 & 0xFF, 0, 2};
    std::vector<uint8_t> in;
    // A good answer has 13 bytes: a 7-byte header, the function code, the byte count 4 and two
    // registers, high byte first. An exception reply fails these checks.
    if (!c.sendRaw(adu) || !c.receiveFrame(in, 5000) || in.size() != 13 || in[7] != 3 || in[8] != 4)
        return false;
    const int run = in[9] << 8 | in[10];
    const int alarm = in[11] << 8 | in[12];
    return run == 1 || alarm != 0;
}

bool readVariables(OnlineClient &c, const std::vector<uint32_t> &indices, std::vector<std::vector<uint8_t>> &values)
{
    // The count is a single byte, so one request can carry at most 255 indices.
    std::vector<uint8_t> data = {uint8_t(indices.size())};
    for (uint32_t i : indices) {
        const std::vector<uint8_t> b = le32(i);
        data.insert(data.end(), b.begin(), b.end());
    }
    std::vector<uint8_t> reply;
    if (!c.command(14, data, reply) || reply.size() < 3 || (reply[0] & 0xF8) != 0x80)
        return false;
    values.clear();
    size_t at = 3;
    for (int r = 0; r < reply[2]; ++r) {
        // A record is 9 bytes of head, with the value's size at offset 5, then the value. For a
        // 4-byte value in the first record, the size is at 8, the value at 12 and the next record
        // at 16.
        const uint32_t size = getLe32(reply, at + 5);
        values.emplace_back(reply.begin() + long(at + 9), reply.begin() + long(at + 9 + size));
        at += 9 + size;
    }
    return values.size() == indices.size();
}

int32_t valueAsInt(const std::vector<uint8_t> &value)
{
    // The narrowing casts extend the sign: FE FF gives 0xFFFE and returns -2. An empty value gives
    // 0, and bytes past the fourth are ignored.
    uint32_t v = 0;
    for (size_t i = 0; i < value.size() && i < 4; ++i)
        v |= uint32_t(value[i]) << (8 * i);
    if (value.size() == 1)
        return int8_t(v);
    if (value.size() == 2)
        return int16_t(v);
    return int32_t(v);
}

int debugIndex(const std::string &variablesCsv, const std::string &path, bool suffix)
{
    std::ifstream in(variablesCsv);
    std::string line;
    bool variables = false;
    // The debug table's numbering: instances, arrays and types it does not debug take no index.
    int index = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Every comment line opens or closes the section, so rows count only after one that
        // contains "Variables".
        if (line.rfind("//", 0) == 0) {
            variables = line.find("Variables") != std::string::npos;
            continue;
        }
        std::vector<std::string> f;
        for (size_t from = 0;;) {
            const size_t to = line.find(';', from);
            f.push_back(line.substr(from, to - from));
            if (to == std::string::npos)
                break;
            from = to + 1;
        }
        // Skipped rows leave index unchanged. With an FB row between two debuggable ones, those
        // two get 0 and 1.
        if (!variables || f.size() < 5 || f[1] == "FB" || f[1] == "ARRAY" || !tabwright::isDebugType(f[4]))
            continue;
        const std::string &name = f[2];
        // The size test comes first because the subtraction would wrap for a name shorter than
        // path. With suffix set, the first matching row wins.
        const bool match = suffix ? name.size() >= path.size()
                && name.compare(name.size() - path.size(), path.size(), path) == 0
                                  : name == path;
        if (match)
            return index;
        ++index;
    }
    return -1;
}

namespace {

const std::string A = NOXA_DIST_DIR;

} // namespace

bool haveBuildChain()
{
    for (const char *p : {"/xml2bin/matiec/iec2c", "/xml2bin/pouconv/Tabwright", "/xml2bin/pouconv/dbg/plc_debug.c",
                          "/xml2bin/targetPC/libquelt.a", "/xml2bin/targetPC/init.o", "/xml2bin/targetPC/i386pe.x",
                          "/xml2bin/mingw/bin/gcc"})
        if (access((A + p).c_str(), F_OK) != 0)
            return false;
    return true;
}

namespace {

// Runs one build step with the compiler wrappers first on the path; its exit code.
int step(std::vector<std::string> args, std::string &output)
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
        // execv returns only on failure, and _exit then leaves without running the exit handlers
        // copied from the parent.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held its own write end, the read loop would never see end of file.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    // Drained before waitpid, since a tool that fills the pipe would otherwise block and never
    // exit.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        output.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The simulator build of a Structured Text program into folder B: plc.dll and VARIABLES.csv.
bool buildSimulatorProgram(const std::string &B, const std::string &source, std::string &log)
{
    {
        // The block's end closes and flushes plc.st before iec2c opens it.
        std::ifstream from(source, std::ios::binary);
        std::ofstream to(B + "/plc.st", std::ios::binary);
        to << from.rdbuf();
    }
    if (step({A + "/xml2bin/matiec/iec2c", "-I", A + "/xml2bin/matiec/lib", "-T", B, B + "/plc.st"}, log) != 0)
        return false;
    if (step({A + "/xml2bin/pouconv/Tabwright", B, A + "/xml2bin/pouconv/dbg/"}, log) != 0)
        return false;
    std::vector<std::string> compile = twtest::simulatorLibraryArguments(A, B);
    compile.insert(compile.begin(), A + "/xml2bin/mingw/bin/gcc");
    return step(compile, log) == 0;
}

bool controllerClockTurns(int port, int seconds)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx)
        return false;
    bool turned = modbus_connect(ctx) == 0;
    // Folds hours, minutes and seconds into seconds of the day, so 1:02:03 gives 3723. A failed
    // read gives -1, which never counts as a turn.
    const auto clockSeconds = [ctx] {
        uint16_t t[7] = {};
        return modbus_read_registers(ctx, 10600, 7, t) == 7 ? t[4] * 3600 + t[5] * 60 + t[6] : -1;
    };
    int seen = turned ? clockSeconds() : -1;
    for (int turn = 0; turned && turn < seconds; ++turn) {
        const int before = seen;
        // Tests for a different value, not a larger one, so the step from 86399 to 0 at midnight
        // counts too.
        turned = eventually([&] { return (seen = clockSeconds()) >= 0 && seen != before; });
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return turned;
}
