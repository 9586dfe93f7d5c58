// Body pass of one POU as its diagram grows: FBD networks of function calls
// and LD rungs with edge contacts. The cost should grow linearly. Floor, measured
// in the same run: the statements the pass writes, written by plain appends.
#include "FakeBodyHost.h"
#include "benchfloor.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace bodytest;

namespace {

// Each network owns the ten ids from 10 * i + 1 and uses four of them, so no two networks share
// one. For i = 2 the inputs are 21 and 22, the ADD block 23 and the output variable 24, at y =
// 100.
std::string FbdNetworks(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        const int id = 10 * i + 1, y = 50 * i;
        out += InVar(id, "a", y) + InVar(id + 1, "b", y + 20)
            + Block(id + 2, "ADD", {{"IN1", {W(id)}}, {"IN2", {W(id + 1)}}}, {"OUT"}, "", y)
            + OutVar(id + 3, "y", {W(id + 2)}, 200, y);
    }
    return Fbd(out);
}

std::string LdRungs(int n)
{
    std::string out
        = "<leftPowerRail localId=\"1\">" + At(0, 0) + "<connectionPointOut formalParameter=\"\"/></leftPowerRail>";
    for (int i = 0; i < n; ++i) {
        // Id 1 belongs to the power rail, so the rungs start at 2: rung 0 has contact 2 and coil
        // 3, rung 1 has 12 and 13.
        const int id = 10 * i + 2, y = 40 * i;
        out += "<contact localId=\"" + std::to_string(id) + "\" edge=\"rising\">" + At(20, y) + PointIn({W(1)})
            + "<connectionPointOut/><variable>x</variable></contact><coil localId=\"" + std::to_string(id + 1) + "\">"
            + At(300, y) + PointIn({W(id)}) + "<connectionPointOut/><variable>q</variable></coil>";
    }
    return Ld(out);
}

// The plain text of n statements, one per network or rung.
std::string PlainStatements(int n, const std::function<std::string(int)> &statement)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += statement(i);
    return out;
}

// The host and its parsed project are built once, outside the measured work. Each iteration then
// clears the state and the printed text and makes a new generator, so that every iteration
// computes the types and the program from nothing instead of adding to the last result.
void Run(benchmark::State &run, const std::string &body, const std::function<std::string(int)> &statement)
{
    FakeBodyHost host(Project(Pou("main", "program", {"a:INT", "b:INT", "y:INT", "x:BOOL", "q:BOOL"}, body)));
    noxatest::BesideFloor clock;
    for (auto _ : run) {
        clock.work([&] {
            host.state = PouBodyState {};
            host.state.Name = "main";
            host.state.TagName = "P::main";
            host.printed.clear();
            BodyGenerator gen(host);
            gen.ComputeConnectionTypes(host.pou);
            gen.ComputeProgram(host.pou);
            benchmark::DoNotOptimize(host.state.Program.data());
        });
        // The floor runs in the same loop and with the same n as the work, so both are measured
        // under the same conditions.
        clock.floor([&] { benchmark::DoNotOptimize(PlainStatements(int(run.range(0)), statement).size()); });
    }
    clock.report(run);
    run.SetComplexityN(run.range(0));
}

void BM_FbdBody(benchmark::State &run)
{
    Run(run, FbdNetworks(int(run.range(0))), [](int i) {
        // 10 * i + 3 is the id of the ADD block in network i, which the name of its temporary
        // carries.
        const std::string id = std::to_string(10 * i + 3);
        return "_TMP_ADD" + id + "_OUT := ADD(a, b);\ny := _TMP_ADD" + id + "_OUT;\n";
    });
}
void BM_LdBody(benchmark::State &run)
{
    Run(run, LdRungs(int(run.range(0))), [](int i) {
        const std::string id = std::to_string(10 * i + 2);
        return "R_TRIG" + id + "(CLK := x);\nq := R_TRIG" + id + ".Q;\n";
    });
}

// The sizes are 64, 256, 1024 and 4096, and the fit is made against the n that Run sets with
// SetComplexityN.
BENCHMARK(BM_FbdBody)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LdBody)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
