// Cost of converting generated projects of growing size: n function blocks
// with FBD bodies (60 elements each), one program that calls them all from
// its ST body, n/10 data types and a configuration. The walk alone, loading
// plus walk, and one body of growing size beside its floor.
#include "GeneratedProject.h"
#include "WalkSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

using benchprojects::GeneratedProject;
using walktest::Library;

size_t Convert(const xmlbinding::Element &project)
{
    const auto controler = walktest::ControlerOf(project);
    std::vector<std::string> errors, warnings;
    auto quiet = [](const std::string &) {};
    auto [chunks, table] = plcgen::GenerateCurrentProgram(*controler, project, errors, warnings, quiet, quiet);
    return plcgen::ChunksToText(chunks).size() + table.text().size() + errors.size();
}

void BM_Walk(benchmark::State &state)
{
    const int blocks = static_cast<int>(state.range(0));
    Library();
    const auto project = plcopen::LoadProjectXML(GeneratedProject(blocks)).first;
    for (auto _ : state)
        benchmark::DoNotOptimize(Convert(project));
    state.SetComplexityN(blocks);
    state.counters["elements"] = blocks * 60.0;
}

void BM_LoadAndWalk(benchmark::State &state)
{
    const int blocks = static_cast<int>(state.range(0));
    Library();
    const std::string xml = GeneratedProject(blocks);
    for (auto _ : state)
        benchmark::DoNotOptimize(Convert(plcopen::LoadProjectXML(xml).first));
    state.SetComplexityN(blocks);
    state.counters["elements"] = blocks * 60.0;
}

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One function block whose body alone grows: 4 elements per group. Its floor,
// measured in the same rounds, is the walk of as many elements in bodies of 60
// (many blocks of 15 groups), whose cost per element does not grow with the
// size: "x_floor" (processor time over the floor's) stays flat across the
// sizes when the walk of one body is linear.
void BM_LargeBody(benchmark::State &state)
{
    const int groups = static_cast<int>(state.range(0));
    Library();
    const auto project = plcopen::LoadProjectXML(GeneratedProject(1, groups)).first;
    const auto floorProject = plcopen::LoadProjectXML(GeneratedProject(groups / 15, 15)).first;
    std::vector<double> own, floor;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        benchmark::DoNotOptimize(Convert(project));
        own.push_back(ThreadSeconds() - start);
        state.PauseTiming();
        const double floorStart = ThreadSeconds();
        benchmark::DoNotOptimize(Convert(floorProject));
        floor.push_back(ThreadSeconds() - floorStart);
        state.ResumeTiming();
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < own.size(); ++i)
        ratios.push_back(own[i] / floor[i]);
    state.SetComplexityN(groups);
    state.counters["elements"] = groups * 4.0;
    state.counters["cpu_us_per_element"] = Median(own) * 1e6 / (groups * 4.0);
    state.counters["floor_us_per_element"] = Median(floor) * 1e6 / ((groups / 15) * 60.0);
    state.counters["x_floor"] = Median(ratios) * (groups / 15) * 60.0 / (groups * 4.0);
}

} // namespace

BENCHMARK(BM_LargeBody)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Walk)->RangeMultiplier(2)->Range(50, 800)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadAndWalk)->RangeMultiplier(2)->Range(50, 800)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
