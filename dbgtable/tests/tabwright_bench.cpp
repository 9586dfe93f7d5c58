// Generation time over the size of the variable list. Floor, measured in the same
// run: the same list read line by line, split at its separators and one table line
// written per variable.
#include "Tabwright.h"
#include "TestSupport.h"
#include "benchfloor.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

void writeList(const twtest::ScratchDir &dir, int count)
{
    std::ostringstream csv;
    csv << "// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN;\n// Variables\n";
    const char *types[] = {"INT", "BOOL", "REAL", "TIME", "STRING", "TON"};
    for (int i = 0; i < count; ++i) {
        const char *type = types[i % 6];
        const char *kind = i % 6 == 5 ? "FB" : (i % 3 == 0 ? "VAR" : "OUT");
        csv << i << ';' << kind << ";CONFIG0.RES0.INSTANCE0.V" << i << ";CONFIG0.RES0.INSTANCE0.V" << i << ';' << type
            << ";;" << (i % 7 == 0 ? 1 : 0) << '\n';
    }
    twtest::writeFile(dir.file("VARIABLES.csv"), csv.str());
    twtest::writeFile(dir.file("plc_debug.c"),
        "%(programs_declarations)s\n%(extern_variables_declarations)s\n"
        "%(variable_decl_array)s\n%(retain_vardsc_index_array)s\n");
}

// The plainest table: each variable line's fields split, one declaration and one table line written.
size_t plainTables(const std::string &listPath)
{
    std::ifstream in(listPath);
    std::string line, declarations, table;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '/')
            continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string f; std::getline(split, f, ';');)
            fields.push_back(f);
        if (fields.size() < 5)
            continue;
        declarations += "extern " + fields[4] + " " + fields[2] + ";\n";
        table += "    {&(" + fields[2] + "), " + fields[4] + "_ENUM},\n";
    }
    return declarations.size() + table.size();
}

void BM_GenerateTables(benchmark::State &state)
{
    twtest::ScratchDir dir;
    writeList(dir, static_cast<int>(state.range(0)));
    noxatest::BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            std::ostringstream out, err;
            tabwright::Tabwright generator(dir.path(), dir.path(), out, err);
            benchmark::DoNotOptimize(generator.Generate_plc_debugger());
        });
        clock.floor([&] { benchmark::DoNotOptimize(plainTables(dir.file("VARIABLES.csv"))); });
    }
    clock.report(state);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GenerateTables)->RangeMultiplier(4)->Range(1000, 64000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
