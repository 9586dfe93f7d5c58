// The PLC cycle: what one cycle costs besides the user code, and how evenly a
// 1 ms and a 10 ms task are started when the PLC task runs as it does in the host,
// beside a plain loop on absolute deadlines.
#include "fwtestsupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

using namespace fwtest;

namespace {

void emptyBody()
{
}

std::vector<PlcTaskEntry> g_tasks;
std::vector<DebugVarDescriptor> g_vars;
std::vector<uint32_t> g_retain;
std::vector<int32_t> g_values;

// Publishes a program of the benchmark's own and brings the controller to RUN.
void startProgram(std::vector<PlcTaskEntry> tasks, int retained)
{
    static bool firmware = false;
    if (!firmware)
        startFirmware();
    firmware = true;
    resetRunControl();
    g_loadRequest = 0;
    PlcTaskStart();
    g_loadRequest = 0;
    g_tasks = std::move(tasks);
    g_values.assign(static_cast<size_t>(retained), 7);
    g_vars.clear();
    g_retain.clear();
    for (int i = 0; i < retained; ++i) {
        g_vars.push_back({ &g_values[static_cast<size_t>(i)], 4 });
        g_retain.push_back(static_cast<uint32_t>(i));
    }
    ProgramTablesLock();
    g_taskTable = g_tasks.data();
    g_taskCount = static_cast<uint32_t>(g_tasks.size());
    g_varTable = g_vars.data();
    g_varCount = static_cast<uint32_t>(g_vars.size());
    g_retainList = g_retain.data();
    g_retainCount = static_cast<uint32_t>(g_retain.size());
    ProgramTablesUnlock();
    g_programReady = 1;
    g_runRequest = 1;
    PlcCycleStep();
}

PlcTaskEntry cyclic(uint32_t interval, PlcTaskBody body)
{
    PlcTaskEntry t {};
    t.trigger.intervalMs = interval;
    t.body = body;
    t.shortest = 0xFFFFFFFFu;
    return t;
}

// One cycle with empty task bodies: IO scan, due test, guard, statistics,
// outputs, retain packing, register sync and indicators.
void BM_CycleOverhead(benchmark::State &state)
{
    std::vector<PlcTaskEntry> tasks;
    for (int i = 0; i < state.range(0); ++i)
        tasks.push_back(cyclic(0, emptyBody));
    startProgram(tasks, static_cast<int>(state.range(1)));
    for (auto _ : state)
        PlcCycleStep();
    state.counters["tasks"] = static_cast<double>(state.range(0));
    state.counters["retainedDINT"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_CycleOverhead)->Args({ 1, 0 })->Args({ 8, 0 })->Args({ 32, 0 })->Args({ 1, 1000 });

// The guard around one call of user code alone.
void BM_GuardedCall(benchmark::State &state)
{
    for (auto _ : state)
        CallUserCodeGuarded(emptyBody);
}
BENCHMARK(BM_GuardedCall);

uint64_t nowMicros()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

std::vector<uint64_t> g_starts1, g_starts10;
void body1()
{
    g_starts1.push_back(nowMicros());
}
void body10()
{
    g_starts10.push_back(nowMicros());
}

void report(benchmark::State &state, const char *name, const std::vector<uint64_t> &starts, double nominalUs)
{
    if (starts.size() < 3)
        return;
    double sum = 0, sumSq = 0, worst = 0;
    size_t n = starts.size() - 1;
    for (size_t i = 1; i < starts.size(); ++i) {
        double period = static_cast<double>(starts[i] - starts[i - 1]);
        double dev = period - nominalUs;
        sum += period;
        sumSq += dev * dev;
        worst = std::max(worst, std::fabs(dev));
    }
    std::string p(name);
    state.counters[p + "_period_us"] = sum / static_cast<double>(n);
    state.counters[p + "_jitter_rms_us"] = std::sqrt(sumSq / static_cast<double>(n));
    state.counters[p + "_jitter_max_us"] = worst;
}

// The PLC task's own loop (a cycle, then a 1 ms sleep) for two seconds with a
// 1 ms and a 10 ms task; the counters give the period and its deviation.
void BM_TaskJitter(benchmark::State &state)
{
    for (auto _ : state) {
        g_starts1.clear();
        g_starts10.clear();
        g_starts1.reserve(4000);
        g_starts10.reserve(400);
        startProgram({ cyclic(1, body1), cyclic(10, body10) }, 0);
        uint64_t end = nowMicros() + 2000000u;
        while (nowMicros() < end) {
            PlcCycleStep();
            osDelay(1);
        }
    }
    report(state, "task1ms", g_starts1, 1000.0);
    report(state, "task10ms", g_starts10, 10000.0);
}
BENCHMARK(BM_TaskJitter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: a plain loop on absolute 1 ms deadlines for the same two seconds.
void BM_PlainDeadlineLoop(benchmark::State &state)
{
    for (auto _ : state) {
        g_starts1.clear();
        g_starts1.reserve(4000);
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        uint64_t end = nowMicros() + 2000000u;
        while (nowMicros() < end) {
            body1();
            next.tv_nsec += 1000000L;
            if (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }
    report(state, "plain1ms", g_starts1, 1000.0);
}
BENCHMARK(BM_PlainDeadlineLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
