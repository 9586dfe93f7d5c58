// Runs the simulator host headless on a data folder with a stored program and
// drives it through its standard input, as an outside user of the host would.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kHost = std::string(NOXA_DIST_DIR) + "/simulation/Kordaview";
const std::string kLibrary = std::string(NOXA_DIST_DIR) + "/simulation/noxa1/Kordasim.dll";

uint16_t crc16(const std::vector<uint8_t> &b)
{
    uint16_t crc = 0;
    for (uint8_t x : b) {
        crc ^= static_cast<uint16_t>(x << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

void put32(std::vector<uint8_t> &f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A flash image holding a program image with one device part.
void writeFlash(const std::string &dir, bool badCrc)
{
    std::vector<uint8_t> part = { 9, 8, 7, 6, 5, 4, 3, 2 };
    std::vector<uint8_t> image = { 0, 0, 0, 0, 0, 1, 0 };
    uint16_t crc = crc16(part) ^ (badCrc ? 0x1111 : 0);
    std::vector<uint8_t> entry = { 0, 'a', static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), 8, 0, 0, 0,
                                   0, 0, 0, 0 };
    image.insert(image.end(), entry.begin(), entry.end());
    image.insert(image.end(), part.begin(), part.end());
    std::vector<uint8_t> flash(0x800000, 0xFF);
    std::fill(flash.begin() + 0x400000, flash.begin() + 0x400000 + 92, 0);
    flash[0x400000] = 1;
    put32(flash, 0x400000 + 8, static_cast<uint32_t>(image.size()));
    put32(flash, 0x400000 + 12, 0x1FF000);
    std::copy(image.begin(), image.end(), flash.begin() + 0x401000);
    std::ofstream(dir + "/sf", std::ios::binary).write(reinterpret_cast<const char *>(flash.data()),
                                                        static_cast<std::streamsize>(flash.size()));
}

std::string makeDataFolder(bool withProgram, bool badCrc = false)
{
    char tmpl[] = "/tmp/kordaview-test-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::ifstream in(KORDASIM_TEST_PLC, std::ios::binary);
    std::ofstream(dir + "/plc.dll", std::ios::binary) << in.rdbuf();
    if (withProgram)
        writeFlash(dir, badCrc);
    return dir;
}

class HostProcess
{
public:
    explicit HostProcess(const std::string &dataFolder)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(in[1]);
            close(out[0]);
            execl(kHost.c_str(), kHost.c_str(), "noxa1", kLibrary.c_str(), dataFolder.c_str(), "--headless",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_reader = std::thread([this] { readLoop(); });
    }
    ~HostProcess()
    {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            wait();
        }
        if (m_in >= 0)
            close(m_in);
        if (m_reader.joinable())
            m_reader.join();
        if (m_out >= 0)
            close(m_out);
    }
    void send(const std::string &line)
    {
        std::string l = line + "\n";
        ssize_t n = write(m_in, l.data(), l.size());
        (void)n;
    }
    // Waits until a line containing the text arrived after line index from.
    bool waitFor(const std::string &text, size_t from = 0, int seconds = 20)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cond.wait_for(g, std::chrono::seconds(seconds), [&] { return find(text, from) >= 0; });
    }
    long find(const std::string &text, size_t from = 0) const
    {
        for (size_t i = from; i < m_lines.size(); ++i)
            if (m_lines[i].find(text) != std::string::npos)
                return static_cast<long>(i);
        return -1;
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lines;
    }
    size_t lineCount()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lines.size();
    }
    int wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void signal(int sig) { kill(m_pid, sig); }
    bool running() { return !m_exited && waitpid(m_pid, nullptr, WNOHANG) == 0; }
    std::string transcript()
    {
        std::string all;
        for (const std::string &l : lines())
            all += l + "\n";
        return all;
    }

private:
    void readLoop()
    {
        std::string partial;
        char buf[4096];
        ssize_t n;
        while ((n = read(m_out, buf, sizeof(buf))) > 0) {
            partial.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = partial.find('\n')) != std::string::npos) {
                std::lock_guard<std::mutex> g(m_lock);
                m_lines.push_back(partial.substr(0, nl));
                partial.erase(0, nl + 1);
                m_cond.notify_all();
            }
        }
    }
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    bool m_exited = false;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<std::string> m_lines;
};

// The last value the host showed for an analog output, -1 when none.
long lastAnalogOutput(const std::vector<std::string> &lines, int channel)
{
    long v = -1;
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

TEST(Kordaview, RunsTheProgramAndTrapsADivisionByZero)
{
    std::string dir = makeDataFolder(true);
    HostProcess host(dir);
    ASSERT_TRUE(host.waitFor("From Stop to Run!")) << host.transcript();
    ASSERT_TRUE(host.waitFor("LED 1 1")) << host.transcript();
    host.send("di 0 1");
    host.send("ai 0 50");
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    ASSERT_TRUE(host.waitFor("AO 0 100")) << host.transcript();
    host.send("di 0 0");
    size_t mark = host.lineCount();
    ASSERT_TRUE(host.waitFor("DO 0 0", mark)) << host.transcript();

    mark = host.lineCount();
    host.send("di 1 1");
    ASSERT_TRUE(host.waitFor("INT divide by zero exception occurred.", mark)) << host.transcript();
    ASSERT_TRUE(host.waitFor("From Run to Stop!", mark)) << host.transcript();
    ASSERT_TRUE(host.waitFor("LED 1 0", mark)) << host.transcript();
    EXPECT_TRUE(host.running());
    host.send("quit");
    ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
    EXPECT_EQ(host.wait(), 0);
}

TEST(Kordaview, RetainedValuesSurviveStopAndRestart)
{
    std::string dir = makeDataFolder(true);
    long saved = -1;
    {
        HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 20")) << host.transcript();
        host.send("quit");
        ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
        EXPECT_EQ(host.wait(), 0);
        saved = lastAnalogOutput(host.lines(), 1);
    }
    ASSERT_GE(saved, 20);
    long savedAgain = -1;
    {
        HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
        EXPECT_GT(firstAnalogOutput(host.lines(), 1), saved);
        ASSERT_TRUE(host.waitFor("AO 1 " + std::to_string(saved + 20))) << host.transcript();
        host.signal(SIGTERM); // the host asks the firmware to stop and waits for it
        EXPECT_EQ(host.wait(), 0);
        ASSERT_GE(host.find("HOST firmware ended 0"), 0) << host.transcript();
        savedAgain = lastAnalogOutput(host.lines(), 1);
    }
    {
        HostProcess host(dir);
        ASSERT_TRUE(host.waitFor("AO 1 ")) << host.transcript();
        EXPECT_GT(firstAnalogOutput(host.lines(), 1), savedAgain);
        host.signal(SIGINT);
        EXPECT_EQ(host.wait(), 0);
    }
}

TEST(Kordaview, CorruptProgramImageKeepsTheControllerStopped)
{
    std::string dir = makeDataFolder(true, true);
    HostProcess host(dir);
    ASSERT_TRUE(host.waitFor("Pro flash write failed")) << host.transcript();
    ASSERT_TRUE(host.waitFor("LoadProFileParts failed[1]")) << host.transcript();
    host.send("di 0 1");
    host.send("wait 300");
    host.send("quit");
    ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
    EXPECT_LT(host.find("From Stop to Run!"), 0);
    EXPECT_LT(host.find("DO 0 1"), 0);
    EXPECT_LT(host.find("LED 1 1"), 0);
}

TEST(Kordaview, MissingProgramImageKeepsTheControllerStopped)
{
    std::string dir = makeDataFolder(false);
    HostProcess host(dir);
    ASSERT_TRUE(host.waitFor("LoadProFileParts failed[30]")) << host.transcript();
    host.send("quit");
    ASSERT_TRUE(host.waitFor("HOST firmware ended 0")) << host.transcript();
    EXPECT_LT(host.find("From Stop to Run!"), 0);
    EXPECT_EQ(host.wait(), 0);
}

TEST(Kordaview, BadCommandsAreReported)
{
    std::string dir = makeDataFolder(false);
    HostProcess host(dir);
    host.send("di x");
    host.send("frobnicate");
    ASSERT_TRUE(host.waitFor("ERROR unknown command: frobnicate")) << host.transcript();
    EXPECT_GE(host.find("ERROR bad arguments: di x"), 0);
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}

} // namespace
