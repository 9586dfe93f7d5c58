// What a benchmark without Qt prints beside its figure: its floor, the same work done by
// the plainest means, timed in the same run, and the ratio of the two.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <time.h>

namespace noxatest {

class BesideFloor
{
public:
    template <class Work> void work(Work &&w) { time(run_, w); }
    template <class Work> void floor(Work &&w) { time(floor_, w); }
    // Counters per iteration, wall and processor time of this thread: run_ms, floor_ms and
    // x_floor (run over floor), cpu_ms, floor_cpu_ms and x_floor_cpu, the steadier on a busy machine.
    void report(benchmark::State &state) const
    {
        const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["run_ms"] = double(run_.wall) / n / 1e6;
        state.counters["floor_ms"] = double(floor_.wall) / n / 1e6;
        state.counters["x_floor"] = double(run_.wall) / double(std::max<long long>(1, floor_.wall));
        state.counters["cpu_ms"] = double(run_.cpu) / n / 1e6;
        state.counters["floor_cpu_ms"] = double(floor_.cpu) / n / 1e6;
        state.counters["x_floor_cpu"] = double(run_.cpu) / double(std::max<long long>(1, floor_.cpu));
    }

private:
    struct Sum
    {
        long long wall = 0;
        long long cpu = 0;
    };
    static long long threadCpuNs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
    }
    template <class Work> static void time(Sum &sum, Work &w)
    {
        const long long cpu = threadCpuNs();
        const auto start = std::chrono::steady_clock::now();
        w();
        sum.wall += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        sum.cpu += threadCpuNs() - cpu;
    }

    Sum run_;
    Sum floor_;
};

} // namespace noxatest
