// The converter program on generated project files of about 6, 12, 24 and 96 MB,
// beside its floor: xmllint reading the same file and validating it against
// the same schema (--noout --schema), in the same run, seven rounds a row.
// Wall time of the child process; its processor time (user and system) is
// the counter "cpu_s", its peak memory "peak_MB" (the program's own, through
// peakrun: this process's peak is not in it). The converter's rounds also
// run xmllint: "floor_s" and "floor_peak_MB" are its figures, "x_floor" the
// converter's time over it, the median of the rounds' ratios.
// BM_PouconvSameAllocator runs both with the same allocator settings, huge
// pages for both or for neither; "x_floor_cpu" is the processor time over
// xmllint's (steadier than wall time on a busy machine), "x_floor_peak" the
// peak memory over xmllint's.
#include "GeneratedProject.h"
#include "childrun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kPouconv = std::string(NOXA_DIST_DIR) + "/xml2bin/pouconv/pouconv";
const std::string kSchema = std::string(NOXA_DIST_DIR) + "/xml2bin/pouconv/plcopen/tc6_xml_v201.xsd";

// The project files, written once per size into a folder removed at exit.
class ProjectFiles
{
public:
    ~ProjectFiles()
    {
        std::error_code ec;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ec);
    }

    const fs::path &folder()
    {
        if (m_folder.empty()) {
            std::string pattern = (fs::temp_directory_path() / "pouconv_bench_XXXXXX").string();
            if (mkdtemp(pattern.data()))
                m_folder = pattern;
        }
        return m_folder;
    }

    // A project of about `megabytes` MB; its size in bytes is stored in `bytes`.
    std::string project(int megabytes, double &bytes)
    {
        auto it = m_files.find(megabytes);
        if (it == m_files.end()) {
            const double perBlock = double(benchprojects::GeneratedProject(100).size()) / 100.0;
            const std::string text = benchprojects::GeneratedProject(int(megabytes * 1e6 / perBlock));
            const fs::path path = folder() / ("project" + std::to_string(megabytes) + ".xml");
            std::ofstream(path, std::ios::binary) << text;
            it = m_files.emplace(megabytes, std::make_pair(path.string(), double(text.size()))).first;
        }
        bytes = it->second.second;
        return it->second.first;
    }

private:
    fs::path m_folder;
    std::map<int, std::pair<std::string, double>> m_files;
};

ProjectFiles &Files()
{
    static ProjectFiles files;
    return files;
}

using noxatest::ChildRun;

// The environment of this process with GLIBC_TUNABLES set to `tunables`
// (unchanged when it is empty).
std::vector<std::string> Environment(const std::string &tunables)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (tunables.empty() || std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0)
            env.emplace_back(*e);
    if (!tunables.empty())
        env.push_back("GLIBC_TUNABLES=" + tunables);
    return env;
}

// Runs the program with its output thrown away; wall time, processor time and
// the program's own peak memory. `tunables` sets the allocator's settings of the child.
ChildRun Run(const std::vector<std::string> &command, const std::string &tunables = "")
{
    const std::vector<std::string> env = Environment(tunables);
    return noxatest::runChildOwnPeak(NOXA_PEAKRUN, command, &env);
}

// The rounds of one row. A run now and then takes twice its time on a busy
// machine (another process, a huge page not at hand), so the figures are
// medians of the rounds, not means.
struct Totals
{
    std::vector<double> seconds, cpu;
    double peak = 0;
    void add(const ChildRun &run)
    {
        seconds.push_back(run.wall);
        cpu.push_back(run.cpu);
        peak = std::max(peak, run.peakMegabytes);
    }
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of the rounds' ratios: each round ran both programs under the same load.
double MedianRatio(const std::vector<double> &own, const std::vector<double> &floor)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < own.size() && i < floor.size(); ++i)
        if (floor[i] > 0)
            ratios.push_back(own[i] / floor[i]);
    return Median(ratios);
}

void Report(benchmark::State &state, const Totals &totals, double bytes)
{
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["peak_MB"] = totals.peak;
    state.counters["cpu_s"] = Median(totals.cpu);
}

std::vector<std::string> XmllintCommand(const std::string &project)
{
    return {"/usr/bin/xmllint", "--noout", "--schema", kSchema, project};
}

void BM_Pouconv(benchmark::State &state)
{
    double bytes = 0;
    const std::string project = Files().project(int(state.range(0)), bytes);
    const std::string output = (Files().folder() / "plc.st").string();
    // Each round also runs the floor on the same file, so that the ratio
    // compares runs made under the same load.
    Totals own, floor;
    for (auto _ : state) {
        const ChildRun run = Run({kPouconv, project, output});
        const ChildRun lint = Run(XmllintCommand(project));
        if (!run.ok || !lint.ok) {
            state.SkipWithError(!run.ok ? "pouconv failed" : "xmllint failed");
            return;
        }
        state.SetIterationTime(run.wall);
        own.add(run);
        floor.add(lint);
    }
    Report(state, own, bytes);
    state.counters["floor_s"] = Median(floor.seconds);
    state.counters["floor_peak_MB"] = floor.peak;
    state.counters["x_floor"] = MedianRatio(own.seconds, floor.seconds);
#if defined(NOXA_SANITIZED)
    state.SetLabel("sanitizer build: not a speed figure");
#endif
}

// Like for like: both programs with the same allocator settings, huge pages
// given to both (1) or to neither (0). The converter's own heap follows the
// same setting as glibc's allocator.
void BM_PouconvSameAllocator(benchmark::State &state)
{
    double bytes = 0;
    const std::string project = Files().project(int(state.range(0)), bytes);
    const std::string output = (Files().folder() / "plc.st").string();
    const std::string tunables = "glibc.malloc.hugetlb=" + std::to_string(state.range(1));
    Totals own, floor;
    for (auto _ : state) {
        const ChildRun run = Run({kPouconv, project, output}, tunables);
        const ChildRun lint = Run(XmllintCommand(project), tunables);
        if (!run.ok || !lint.ok) {
            state.SkipWithError(!run.ok ? "pouconv failed" : "xmllint failed");
            return;
        }
        state.SetIterationTime(run.wall);
        own.add(run);
        floor.add(lint);
    }
    Report(state, own, bytes);
    state.counters["floor_s"] = Median(floor.seconds);
    state.counters["floor_peak_MB"] = floor.peak;
    state.counters["x_floor"] = MedianRatio(own.seconds, floor.seconds);
    state.counters["x_floor_cpu"] = MedianRatio(own.cpu, floor.cpu);
    state.counters["x_floor_peak"] = floor.peak > 0 ? own.peak / floor.peak : 0;
}

// Floor: reading and validating the same file against the same schema.
void BM_PouconvFloorXmllint(benchmark::State &state)
{
    double bytes = 0;
    const std::string project = Files().project(int(state.range(0)), bytes);
    Totals floor;
    for (auto _ : state) {
        const ChildRun run = Run(XmllintCommand(project));
        if (!run.ok) {
            state.SkipWithError("xmllint failed");
            return;
        }
        state.SetIterationTime(run.wall);
        floor.add(run);
    }
    Report(state, floor, bytes);
}

} // namespace

BENCHMARK(BM_Pouconv)
    ->Arg(6)
    ->Arg(12)
    ->Arg(24)
    ->Arg(96)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_PouconvSameAllocator)
    ->ArgsProduct({{6, 12, 24, 96}, {0, 1}})
    ->ArgNames({"MB", "hugetlb"})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PouconvFloorXmllint)
    ->Arg(6)
    ->Arg(12)
    ->Arg(24)
    ->Arg(96)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
