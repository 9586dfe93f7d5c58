// Task timing of the simulated controller as a user sees it: Kordaview runs a
// program with a 1 ms and a 10 ms task for several seconds; beside it, in the
// same run, plain C loops on absolute deadlines give the floor.
#include "flashimage.h"
#include "hostspawn.h"
#include "onlineclient.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The program's four counters (runs of each task, late 1 ms periods, worst period).
bool readCounters(OnlineClient &c, int32_t out[4])
{
    // The request is a count byte and then that many variable indices, 32 bits each,
    // little-endian: 0 to 3, in the order of the timing program's variable table.
    std::vector<uint8_t> data = {4};
    for (uint32_t i = 0; i < 4; ++i) {
        const auto b = le32(i);
        data.insert(data.end(), b.begin(), b.end());
    }
    std::vector<uint8_t> reply;
    // reply[2] is the number of records answered; a partial answer counts as failure and leaves
    // out untouched.
    if (!c.command(14, data, reply) || reply.size() < 3 || reply[2] != 4)
        return false;
    // Records start after three bytes and take 13 each with the value in the last four, so the
    // values lie at bytes 12, 25, 38 and 51.
    size_t at = 3;
    for (int i = 0; i < 4; ++i) {
        out[i] = int32_t(getLe32(reply, at + 9));
        at += 13;
    }
    return true;
}

// The thread starts in the constructor. runs and late are not atomic, so they may be read only
// after finish() has joined it; finish() must also come before destruction, since destroying a
// joinable std::thread terminates the process.
struct PlainLoop
{
    uint32_t periodMs;
    std::atomic<bool> stop{false};
    long runs = 0, late = 0;
    std::thread thread;

    explicit PlainLoop(uint32_t ms) : periodMs(ms)
    {
        thread = std::thread([this] {
            timespec next;
            clock_gettime(CLOCK_MONOTONIC, &next);
            timespec last = next;
            while (!stop) {
                // Counted from the previous deadline, not from the wake-up, so one late run does
                // not shift those after it.
                next.tv_nsec += long(periodMs) * 1000000L;
                // clock_nanosleep rejects a tv_nsec of a full second or more: 995000000 + 10000000
                // becomes 5000000 in the next second.
                while (next.tv_nsec >= 1000000000L) {
                    next.tv_nsec -= 1000000000L;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                // The nanosecond difference may be negative across a second: from 1.9995 s to
                // 2.0005 s gives 1000000 - 999000 = 1000 us.
                const long us = (now.tv_sec - last.tv_sec) * 1000000L + (now.tv_nsec - last.tv_nsec) / 1000L;
                if (us > 2000L * long(periodMs))
                    ++late;
                last = now;
                ++runs;
            }
        });
    }
    void finish()
    {
        stop = true;
        thread.join();
    }
};

void BM_HostTaskRates(benchmark::State &state)
{
    char tmpl[] = "/tmp/kordaview-timing-XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    std::system(("cp '" KORDASIM_TIMING_PROGRAM "' '" + folder + "/plc.dll'").c_str());
    flashimage::writeFlash(folder, {1, 2, 3, 4});
    const int port = freePort();
    int toHost = -1, fromHost = -1;
    const pid_t pid = hostspawn::startHost("noxa1", folder, "--headless",
        [port] { setenv("NOXA_SIM_MODBUS_PORT", std::to_string(port).c_str(), 1); }, toHost, fromHost);
    // The host's output is not needed; a drain keeps its pipe from filling.
    std::thread drain([fd = fromHost] {
        char buf[4096];
        while (read(fd, buf, sizeof buf) > 0) {
        }
    });
    OnlineClient c;
    int32_t a[4] = {}, b[4] = {};
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    bool ready = false;
    while (!ready && Clock::now() < deadline) {
        // An open connection is reused on each retry. a[0] > 0 shows that the 1 ms task has run,
        // not merely that the server answers.
        ready = (c.isOpen() || c.connectTo(port)) && readCounters(c, a) && a[0] > 0;
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready) {
        state.SkipWithError("the program did not start");
    } else {
        const double seconds = double(state.range(0));
        for (auto _ : state) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            PlainLoop plain1(1), plain10(10);
            readCounters(c, a);
            const auto t0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            readCounters(c, b);
            // The rates use the measured time, which includes the sleep's overshoot and the second
            // read.
            const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
            plain1.finish();
            plain10.finish();
            const double runs1 = b[0] - a[0], runs10 = b[1] - a[1], late1 = b[2] - a[2];
            state.counters["task1ms_per_s"] = runs1 / dt;
            state.counters["task10ms_per_s"] = runs10 / dt;
            // 4900 runs in 5 s are 980 per second, 0.98 of the intended 1000.
            state.counters["task1ms_rate_of_intended"] = runs1 / dt / 1000.0;
            state.counters["task10ms_rate_of_intended"] = runs10 / dt / 100.0;
            state.counters["task1ms_late_pct"] = runs1 > 0 ? 100.0 * late1 / runs1 : 0;
            // A maximum since the program started, so it has no difference to take and may stem
            // from before the window.
            state.counters["task1ms_worst_us"] = b[3];
            state.counters["plain1ms_per_s"] = double(plain1.runs) / dt;
            state.counters["plain10ms_per_s"] = double(plain10.runs) / dt;
            state.counters["plain1ms_late_pct"] = plain1.runs > 0 ? 100.0 * double(plain1.late) / double(plain1.runs) : 0;
        }
    }
    c.close();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(toHost);
    // The drain ends when read() meets the end of the pipe, so it is joined after the host has
    // exited and before its descriptor is closed.
    drain.join();
    close(fromHost);
    std::system(("rm -rf '" + folder + "'").c_str());
}
// The argument is the window in seconds. Real time is used because the benchmark thread mostly
// sleeps.
BENCHMARK(BM_HostTaskRates)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
