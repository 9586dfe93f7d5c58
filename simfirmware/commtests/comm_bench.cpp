// Speed of the firmware's Modbus server against a plain libmodbus server, and
// of reading variables by debug index through the online service.
extern "C" {
#include "confnode.h"
#include "flash.h"
#include "online.h"
#include "osal.h"
#include "onlineframe.h"
#include "progiface.h"
#include "userprog.h"
}

#include "flashimage.h"
#include "onlineclient.h"
#include "publishedvariables.h"
#include "serverthread.h"
#include "stallingclient.h"
#include "testslave.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The firmware core of the run, its data folder removed when the run ends.
struct Core
{
    std::string folder = startFirmwareCore();
    ~Core()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const std::string &core()
{
    static const Core c;
    return c.folder;
}

double processSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Pace
{
    double wall = 0; // seconds for all requests
    double cpu = 0;  // processor seconds of the process (clients and server) meanwhile
    long failures = 0;
};

// n clients, each on a connection of its own, read 10 holding registers
// `each` times as fast as the server answers.
Pace readHoldingWith(int port, int clients, int each)
{
    std::vector<modbus_t *> contexts;
    for (int i = 0; i < clients; ++i) {
        modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
        if (modbus_connect(ctx) != 0) {
            modbus_free(ctx);
            ctx = nullptr;
        }
        contexts.push_back(ctx);
    }
    std::atomic<long> failures{0};
    using Clock = std::chrono::steady_clock;
    const double cpu0 = processSeconds();
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (modbus_t *ctx : contexts)
        threads.emplace_back([&, ctx] {
            uint16_t regs[10];
            for (int k = 0; k < each; ++k)
                if (ctx == nullptr || modbus_read_registers(ctx, 1000, 10, regs) != 10)
                    ++failures;
        });
    for (auto &t : threads)
        t.join();
    Pace p;
    p.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    p.cpu = processSeconds() - cpu0;
    p.failures = failures;
    for (modbus_t *ctx : contexts) {
        if (ctx != nullptr) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    return p;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One client (argument 1) or eight (8) reading as fast as they can from the
// firmware's server and, alternately in the same run, from a plain libmodbus
// server on its own thread: the firmware's throughput against the plain one's,
// by the wall clock and by the processor time of the whole process (the same
// clients in both), medians of five rounds; floor 0.9.
void BM_ServerAgainstPlainLibmodbus(benchmark::State &state)
{
    core();
    const int clients = int(state.range(0));
    const int each = 16000 / clients;
    std::vector<double> wall, cpu;
    long failures = 0;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            Pace fw, plain;
            {
                ServerThread server;
                fw = readHoldingWith(server.port(), clients, each);
            }
            {
                TestSlave slave(2000);
                plain = readHoldingWith(slave.port(), clients, each);
            }
            failures += fw.failures + plain.failures;
            wall.push_back(fw.wall > 0 ? plain.wall / fw.wall : 0);
            cpu.push_back(fw.cpu > 0 ? plain.cpu / fw.cpu : 0);
        }
    }
    state.counters["wall_ratio"] = median(wall);
    state.counters["cpu_ratio"] = median(cpu);
    state.counters["floor"] = 0.9;
    state.counters["failures"] = double(failures);
    if (failures > 0)
        state.SkipWithError("requests failed");
}
BENCHMARK(BM_ServerAgainstPlainLibmodbus)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

std::vector<uint8_t> readRequest(uint32_t first, uint8_t seq, uint32_t count = 20)
{
    std::vector<uint8_t> r = {seq, 14, uint8_t(count)};
    for (uint32_t i = first; i < first + count; ++i) {
        const auto b = le32(i);
        r.insert(r.end(), b.begin(), b.end());
    }
    return r;
}

// The dispatcher alone: requests of 20 indices (19 records fit a reply).
void BM_Read1000VariablesDispatch(benchmark::State &state)
{
    core();
    PublishedVariables vars;
    uint8_t reply[ONLINE_FRAME_MAX];
    for (auto _ : state) {
        for (uint32_t first = 0; first < 1000; first += 20) {
            const auto r = readRequest(first, uint8_t(first / 20 % 8));
            benchmark::DoNotOptimize(OnlineServiceDispatch(r.data(), uint32_t(r.size()), reply, sizeof reply));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_Read1000VariablesDispatch);

// Over TCP, as the IDE reads them through function code 101.
void BM_Read1000VariablesOverTcp(benchmark::State &state)
{
    core();
    PublishedVariables vars;
    ServerThread server;
    OnlineClient client;
    if (!client.connectTo(server.port())) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<uint8_t> reply;
    for (auto _ : state) {
        // As the IDE batches: the indices a reply did not answer go into the next request.
        uint32_t next = 0;
        while (next < 1000) {
            const uint32_t count = 1000 - next < 20 ? 1000 - next : 20;
            if (!client.exchange(readRequest(next, client.sequence++ & 7, count), reply) || reply.size() < 3
                || reply[2] == 0) {
                state.SkipWithError("read failed");
                return;
            }
            next += reply[2];
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_Read1000VariablesOverTcp)->UseRealTime()->Unit(benchmark::kMillisecond);

// The largest program image (0x1FF000 bytes) downloaded in frames of 247 bytes
// through the firmware's server, against the same number of plain function
// code 3 round trips of about the same size on the same server, in the same run.
void BM_DownloadLargestProgram(benchmark::State &state)
{
    core();
    ServerThread server;
    OnlineClient client;
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", server.port());
    if (!client.connectTo(server.port()) || modbus_connect(ctx) != 0) {
        state.SkipWithError("no connection");
        modbus_free(ctx);
        return;
    }
    const size_t total = FLASH_PROGRAM_LIMIT;
    std::vector<uint8_t> archive(total - 7 - 24 - 64);
    for (size_t i = 0; i < archive.size(); ++i)
        archive[i] = uint8_t(i * 131 + (i >> 11));
    const auto image = flashimage::programImage({{'a', std::vector<uint8_t>(64, 1)}, {'f', archive}});
    const size_t frames = (image.size() + 246) / 247;
    using Clock = std::chrono::steady_clock;
    double download = 0, plain = 0, downloadCpu = 0, plainCpu = 0;
    for (auto _ : state) {
        const double c0 = processSeconds();
        const auto t0 = Clock::now();
        std::vector<uint8_t> reply;
        std::vector<uint8_t> head = {1, 0, 0, 0, 0};
        const auto len = le32(uint32_t(image.size()));
        head.insert(head.end(), len.begin(), len.end());
        head.insert(head.end(), {0, 0, 0, 0});
        if (!client.command(18, head, reply) || reply.at(2) != 0) {
            state.SkipWithError("header refused");
            break;
        }
        for (size_t at = 0; at < image.size(); at += 247) {
            const size_t n = std::min<size_t>(247, image.size() - at);
            std::vector<uint8_t> data = {uint8_t(at + n < image.size() ? 1 : 0), uint8_t(n)};
            data.insert(data.end(), image.begin() + long(at), image.begin() + long(at + n));
            if (!client.command(19, data, reply) || reply.at(2) != 0) {
                state.SkipWithError("frame refused");
                return;
            }
        }
        const auto t1 = Clock::now();
        const double c1 = processSeconds();
        uint16_t regs[125];
        for (size_t i = 0; i < frames + 1; ++i) {
            if (modbus_read_registers(ctx, 1000, 125, regs) != 125) {
                state.SkipWithError("read failed");
                return;
            }
        }
        const auto t2 = Clock::now();
        const double c2 = processSeconds();
        download += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        downloadCpu += c1 - c0;
        plainCpu += c2 - c1;
    }
    const double n = double(state.iterations());
    state.counters["download_s"] = download / n;
    state.counters["plain_fc3_s"] = plain / n;
    state.counters["ratio"] = plain > 0 ? download / plain : 0;
    state.counters["cpu_ratio"] = plainCpu > 0 ? downloadCpu / plainCpu : 0;
    state.counters["ceiling"] = 1.3;
    state.counters["frames"] = double(frames);
    modbus_close(ctx);
    modbus_free(ctx);
}
BENCHMARK(BM_DownloadLargestProgram)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Runs of a 1 ms loop (osDelay(1) after each run, as the PLC task) for as long
// as running holds; withLock takes the register lock in each run as the PLC
// cycle does.
void millisecondLoop(const std::atomic<bool> &running, std::atomic<long> &runs, bool withLock)
{
    while (running) {
        if (withLock) {
            SysRegLock();
            SysRegUnlock();
        }
        ++runs;
        osDelay(1);
    }
}

struct SevenResult
{
    long answers = 0;
    long failures = 0;
    long taskRuns = 0;
    long bareRuns = 0;
};

// Seven clients reading at full speed for the given time on a fresh server,
// beside an optional stalling client, with the 1 ms loops running meanwhile.
SevenResult runSeven(std::chrono::milliseconds span, int stalling)
{
    ServerThread server;
    std::atomic<int> answers{0};
    std::unique_ptr<StallingClient> stalled;
    if (stalling > 0) {
        stalled = std::make_unique<StallingClient>(server.port(), stalling == 2 ? &answers : nullptr);
        stalled->start();
    }
    std::vector<modbus_t *> seven;
    for (int i = 0; i < 7; ++i) {
        modbus_t *ctx = modbus_new_tcp("127.0.0.1", server.port());
        modbus_set_response_timeout(ctx, 2, 0);
        if (modbus_connect(ctx) != 0) {
            modbus_free(ctx);
            ctx = nullptr;
        }
        seven.push_back(ctx);
    }
    std::atomic<bool> running{true};
    std::atomic<long> taskRuns{0}, bareRuns{0}, failures{0};
    std::thread task(millisecondLoop, std::cref(running), std::ref(taskRuns), true);
    std::thread bare(millisecondLoop, std::cref(running), std::ref(bareRuns), false);
    std::vector<std::thread> threads;
    for (modbus_t *ctx : seven)
        threads.emplace_back([&, ctx] {
            uint16_t regs[10];
            while (running) {
                if (ctx != nullptr && modbus_read_registers(ctx, 1000, 10, regs) == 10)
                    ++answers;
                else
                    ++failures;
            }
        });
    std::this_thread::sleep_for(span);
    running = false;
    for (auto &t : threads)
        t.join();
    task.join();
    bare.join();
    for (modbus_t *ctx : seven) {
        if (ctx != nullptr) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    SevenResult r;
    r.answers = answers;
    r.failures = failures;
    r.taskRuns = taskRuns;
    r.bareRuns = bareRuns;
    return r;
}

// Seven clients at full speed beside a client that never reads its replies
// (argument 1) or pipelines and reads a byte per answer the seven get (2):
// their throughput against the seven alone, floor 0.9; the 1 ms loop that
// takes the register lock against a bare 1 ms loop beside it, floor 0.97.
// Rounds of both kinds alternate (alone first, then beside first), and the
// figure is the median of the rounds' ratios: one long window of each, one
// after the other, measured how the machine's load moved between them
// (0.85x to 1.26x from run to run on a busy machine, and an error).
// A figure below its floor is shown with it, in the label.
void BM_SevenClientsBesideAStalledOne(benchmark::State &state)
{
    core();
    const auto span = std::chrono::milliseconds(500);
    const int rounds = 8;
    std::vector<double> clientRatios;
    double task = 0, bare = 0, failures = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            SevenResult a, b;
            if (round % 2 == 0) {
                a = runSeven(span, 0);
                b = runSeven(span, int(state.range(0)));
            } else {
                b = runSeven(span, int(state.range(0)));
                a = runSeven(span, 0);
            }
            if (a.answers > 0)
                clientRatios.push_back(double(b.answers) / double(a.answers));
            task += double(b.taskRuns);
            bare += double(b.bareRuns);
            failures += double(a.failures + b.failures);
        }
    }
    const double clients = median(clientRatios);
    const auto [lowest, highest] = std::minmax_element(clientRatios.begin(), clientRatios.end());
    const double taskRatio = bare > 0 ? task / bare : 0;
    state.counters["clients_ratio"] = clients;
    state.counters["clients_ratio_min"] = clientRatios.empty() ? 0 : *lowest;
    state.counters["clients_ratio_max"] = clientRatios.empty() ? 0 : *highest;
    state.counters["clients_floor"] = 0.9;
    state.counters["task_ratio"] = taskRatio;
    state.counters["task_floor"] = 0.97;
    state.counters["task_runs_per_s"]
        = task / double(state.iterations()) / (rounds * std::chrono::duration<double>(span).count());
    state.counters["failures"] = failures;
    std::string below;
    if (clients < 0.9)
        below += " the seven below 0.9 of their throughput alone;";
    if (taskRatio < 0.97)
        below += " the 1 ms task below 0.97 of the bare loop;";
    if (!below.empty())
        state.SetLabel("BELOW THE FLOOR:" + below);
}
BENCHMARK(BM_SevenClientsBesideAStalledOne)->Arg(1)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

// The runner of the communication benchmarks.
BENCHMARK_MAIN();
