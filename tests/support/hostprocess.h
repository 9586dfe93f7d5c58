// Runs the simulator host headless as a child process and talks to it
// through its standard input and output.
#pragma once

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace hosttest {

// A new data folder; with a stored program image (one device part, whose CRC
// is wrong when badCrc) and a copy of plcLibrary as plc.dll unless it is empty.
std::string makeDataFolder(bool withProgram, bool badCrc, const std::string &plcLibrary);
void copyFile(const std::string &from, const std::string &to);

class HostProcess
{
public:
    explicit HostProcess(const std::string &dataFolder, const std::string &mode = "--headless",
        const std::string &model = "noxa1", const std::vector<std::string> &extra = {});
    ~HostProcess();
    void send(const std::string &line);
    // Waits until a line containing the text arrived from line index from on.
    bool waitFor(const std::string &text, size_t from = 0, int seconds = 20);
    long find(const std::string &text, size_t from = 0);
    std::vector<std::string> lines();
    size_t lineCount();
    // Waits for the process to end and for what it printed to be read.
    int wait();
    void signal(int sig);
    bool running();
    std::string transcript();

private:
    long findLocked(const std::string &text, size_t from) const;
    void readLoop();
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    bool m_exited = false;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<std::string> m_lines;
    bool m_outputEnded = false; // the reader met the end of the output
};

// The last (first) value the host showed for an analog output, -1 when none.
long lastAnalogOutput(const std::vector<std::string> &lines, int channel);
long firstAnalogOutput(const std::vector<std::string> &lines, int channel);

} // namespace hosttest
