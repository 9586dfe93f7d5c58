/*
 * Runs the simulator host as a child process and lets a test drive it with lines of text. A reader
 * thread splits the child's output into m_lines, which the test searches or waits on; m_lock
 * guards the list and m_cond wakes the waiters. Lines are only ever appended, so a test can take
 * lineCount before send and pass it to waitFor to leave out older output. Helpers prepare the data
 * folder beforehand and pick analog output values from the lines afterwards.
 */
#include "hostprocess.h"

#include "flashimage.h"
#include "hostspawn.h"
#include "tempfolder.h"
#include "testport.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hosttest {

void copyFile(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
}

std::string makeDataFolder(bool withProgram, bool badCrc, const std::string &plcLibrary)
{
    std::string dir = testfolders::makeTempFolder("kordaview-test");
    if (!plcLibrary.empty())
        copyFile(plcLibrary, dir + "/plc.dll");
    // XOR with a nonzero mask makes the stored CRC differ from that of the eight bytes.
    if (withProgram)
        flashimage::writeFlash(dir, {9, 8, 7, 6, 5, 4, 3, 2}, badCrc ? 0x1111 : 0);
    return dir;
}

HostProcess::HostProcess(
    const std::string &dataFolder, const std::string &mode, const std::string &model, const std::vector<std::string> &extra)
{
    // Qt's runtime folder inside the data folder, or the window makes one in TMPDIR that stays.
    const std::string runtime = dataFolder + "/runtime";
    // a Modbus port of its own, which no other test program is handed, unless the test gave one
    const std::string port = std::to_string(freePort());
    m_pid = hostspawn::startHost(model, dataFolder, mode, [runtime, port] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("NOXA_SIM_MODBUS_PORT", port.c_str(), 0);
    }, m_in, m_out, extra);
    // m_in stays -1 when no pipe could be made, and then there is nothing to read.
    if (m_in < 0)
        return;
    m_reader = std::thread([this] { readLoop(); });
}

HostProcess::~HostProcess()
{
    if (m_pid > 0 && !m_exited) {
        kill(m_pid, SIGKILL);
        wait();
    }
    if (m_in >= 0)
        close(m_in);
    // The reader uses m_out until it ends, so it is joined before that descriptor is closed.
    if (m_reader.joinable())
        m_reader.join();
    if (m_out >= 0)
        close(m_out);
}

void HostProcess::send(const std::string &line)
{
    std::string l = line + "\n";
    ssize_t n = write(m_in, l.data(), l.size());
    (void)n;
}

bool HostProcess::waitFor(const std::string &text, size_t from, int seconds)
{
    std::unique_lock<std::mutex> g(m_lock);
    // The condition is tested before the first sleep too, so a line that has already arrived
    // counts. False means the time ran out.
    return m_cond.wait_for(g, std::chrono::seconds(seconds), [&] { return findLocked(text, from) >= 0; });
}

// The caller must hold m_lock. Taking it here would deadlock, as waitFor calls this with the lock
// held.
long HostProcess::findLocked(const std::string &text, size_t from) const
{
    for (size_t i = from; i < m_lines.size(); ++i)
        if (m_lines[i].find(text) != std::string::npos)
            return static_cast<long>(i);
    return -1;
}

long HostProcess::find(const std::string &text, size_t from)
{
    std::lock_guard<std::mutex> g(m_lock);
    return findLocked(text, from);
}

std::vector<std::string> HostProcess::lines()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_lines;
}

size_t HostProcess::lineCount()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_lines.size();
}

int HostProcess::wait()
{
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_exited = true;
    {
        // Its last lines may still be in the pipe when it has ended; a child
        // of its own that keeps the pipe open is not waited for long.
        std::unique_lock<std::mutex> g(m_lock);
        // Waiting gives up the lock, so the reader can still append. Without a reader nothing
        // would set m_outputEnded, hence the joinable test.
        m_cond.wait_for(g, std::chrono::seconds(10), [this] { return m_outputEnded || !m_reader.joinable(); });
    }
    // A process ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void HostProcess::signal(int sig)
{
    kill(m_pid, sig);
}

bool HostProcess::running()
{
    return !m_exited && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

std::string HostProcess::transcript()
{
    std::string all;
    for (const std::string &l : lines())
        all += l + "\n";
    return all;
}

void HostProcess::readLoop()
{
    std::string partial;
    char buf[4096];
    ssize_t n;
    while ((n = read(m_out, buf, sizeof(buf))) > 0) {
        partial.append(buf, static_cast<size_t>(n));
        size_t nl;
        // A read can end in mid-line: "AO 1 5" followed by "0\n" becomes the one line "AO 1 50".
        // Text without a final newline stays in partial and is not listed.
        while ((nl = partial.find('\n')) != std::string::npos) {
            std::lock_guard<std::mutex> g(m_lock);
            m_lines.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
            m_cond.notify_all();
        }
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_outputEnded = true;
    m_cond.notify_all();
}

long lastAnalogOutput(const std::vector<std::string> &lines, int channel)
{
    long v = -1;
    // The trailing space keeps channels apart: "AO 1 " does not match the start of "AO 10 5".
    std::string prefix = "AO " + std::to_string(channel) + " ";
    for (const std::string &l : lines)
        if (l.rfind(prefix, 0) == 0)
            v = std::stol(l.substr(prefix.size()));
    return v;
}

long firstAnalogOutput(const std::vector<std::string> &lines, int channel)
{
    std::string prefix = "AO " + std::to_string(channel) + " ";
    for (const std::string &l : lines)
        if (l.rfind(prefix, 0) == 0)
            return std::stol(l.substr(prefix.size()));
    return -1;
}

} // namespace hosttest
