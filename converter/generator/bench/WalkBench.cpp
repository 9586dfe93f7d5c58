// Cost of converting generated projects of growing size: n function blocks
// with FBD bodies (60 elements each), one program that calls them all from
// its ST body, n/10 data types and a configuration. The walk alone, loading
// plus walk, and one body of growing size.
#include "GeneratedProject.h"
#include "WalkSupport.h"

#include <benchmark/benchmark.h>

#include <string>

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

// One function block whose body alone grows: 4 elements per group.
void BM_LargeBody(benchmark::State &state)
{
    const int groups = static_cast<int>(state.range(0));
    Library();
    const auto project = plcopen::LoadProjectXML(GeneratedProject(1, groups)).first;
    for (auto _ : state)
        benchmark::DoNotOptimize(Convert(project));
    state.SetComplexityN(groups);
    state.counters["elements"] = groups * 4.0;
}

} // namespace

BENCHMARK(BM_LargeBody)->RangeMultiplier(2)->Range(250, 4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Walk)->RangeMultiplier(2)->Range(50, 800)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadAndWalk)->RangeMultiplier(2)->Range(50, 800)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
