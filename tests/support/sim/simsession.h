#pragma once
// A headless simulator host on a data folder with its output collected, and the
// online commands the tests send it: file downloads and variable reads.

#include "eventually.h"
#include "onlineclient.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class HeadlessHost
{
public:
    HeadlessHost() = default;
    ~HeadlessHost() { stop(); }
    HeadlessHost(const HeadlessHost &) = delete;
    HeadlessHost &operator=(const HeadlessHost &) = delete;

    // Kordaview --headless with the model folder, serving Modbus TCP on port.
    bool start(const std::string &modelFolder, const std::string &dataFolder, int port);
    // Asks the host to quit, kills it after 10 s; its wait status, -1 when none ran.
    int stop();
    // Ends the host at once, as a crash or a kill from outside would.
    void kill9();
    std::string output();
    // One command line to the host's standard input (press, lcd, ...).
    bool send(const std::string &line);

private:
    void joinReader();

    pid_t m_pid = -1;
    int m_in = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::string m_output;
};

// Downloads a file of the type through commands 18 and 19.
bool sendFile(OnlineClient &c, uint8_t type, const std::vector<uint8_t> &file);
// The debug index of the variable of a VARIABLES.csv whose path is `path`, or
// ends in it when `suffix` is set, counted as the IDE counts them (without the
// lines of instances and arrays themselves); -1 when none is.
int debugIndex(const std::string &variablesCsv, const std::string &path, bool suffix = false);
// Whether the program folder holds the build's chain (iec2c, Tabwright, the runtime, gcc).
bool haveBuildChain();
// The simulator build of a Structured Text program into folder B: plc.dll and VARIABLES.csv.
bool buildSimulatorProgram(const std::string &B, const std::string &source, std::string &log);
// Values of the requested debug indices, in request order (command 14).
bool readVariables(OnlineClient &c, const std::vector<uint32_t> &indices, std::vector<std::vector<uint8_t>> &values);
// A value of such a read as a signed number of its own size (1, 2 or 4 bytes, little-endian).
int32_t valueAsInt(const std::vector<uint8_t> &value);

// Whether the start-up load of the controller has ended: the run status
// (holding register 10800) is run or the newest alarm (10801) is set, as
// the load of an empty flash raises alarm 30.
bool startupLoadEnded(OnlineClient &c);

// Waits until the controller's own clock (holding registers 10600 to 10606 of
// the Modbus server on port) has turned over the given number of seconds: an
// event that many cycles of any task come before.
bool controllerClockTurns(int port, int seconds);

