// Cost of the text steps over generated projects of growing size: POU
// layout, positional ordering of diagram elements and the element table. Floor,
// measured in the same run: the same elements sorted by std::stable_sort and the
// same lines appended to one string.
#include "ActSeq.h"
#include "ConfigurationText.h"
#include "PouTextAssembly.h"
#include "benchfloor.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace plcgen;

namespace {

// Stands in as the value callback of AssemblePouText: it hands back the text unchanged and ignores
// its second argument, so no formatting of values is timed.
std::string Value(const std::string &v, const std::string &) { return v; }

// `pous` POUs, each with 20 variables and `elements` diagram elements.
void BM_ProjectText(benchmark::State &state)
{
    const int pous = static_cast<int>(state.range(0));
    // The element count is fixed, so the amount of work grows with the number of POUs alone, which
    // is what the linear fit relies on.
    const int elements = 100;
    noxatest::BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            plcconv::ActSeq seq;
            size_t size = 0;
            for (int p = 0; p < pous; ++p) {
                std::vector<std::pair<ElementPosition, int>> items;
                items.reserve(elements);
                // The factors scatter the positions so that the sort has real work: elements 13
                // and 14 get first values 481 and 518 % 500 = 18. The same input is rebuilt in
                // each pass.
                for (int e = 0; e < elements; ++e)
                    items.push_back({{double((e * 37) % 500), double((e * 53) % 900)}, e});
                StableSortThreeWay(items, [](const auto &a, const auto &b) { return SortInstances(a.first, b.first); });
                PouTextParts parts {
                    "pou" + std::to_string(p), "FUNCTION_BLOCK", "P::pou" + std::to_string(p), std::nullopt, {}, {}};
                InterfaceSection section {"VAR", std::nullopt, false, {}};
                for (int v = 0; v < 20; ++v)
                    section.variables.push_back({"INT", "v" + std::to_string(v), std::nullopt, std::string("0")});
                parts.interface.push_back(section);
                // The ids are stored after sorting, so the element table receives them in the same
                // order as the program text.
                auto &ids = seq[parts.name];
                for (const auto &item : items) {
                    ids.push_back(item.second);
                    // The code line carries the POU's tag and the element id as its location,
                    // while the comment line after it carries an empty one.
                    parts.program.push_back({"  v1 := v2;", {parts.tagName, int64_t(item.second)}});
                    parts.program.push_back({"(*FBD id[" + std::to_string(item.second) + "]*)\n", {}});
                }
                std::vector<std::string> errors, warnings;
                // Adding up the text sizes makes the result depend on each POU's output, and
                // DoNotOptimize then keeps the compiler from dropping the work.
                size += ChunksToText(AssemblePouText(parts, Value, errors, warnings)).size();
            }
            size += seq.text().size();
            benchmark::DoNotOptimize(size);
        });
        clock.floor([&] {
            std::string text;
            for (int p = 0; p < pous; ++p) {
                std::vector<std::pair<std::pair<double, double>, int>> items;
                items.reserve(elements);
                for (int e = 0; e < elements; ++e)
                    items.push_back({{double((e * 53) % 900), double((e * 37) % 500)}, e});
                std::stable_sort(items.begin(), items.end());
                const std::string name = "pou" + std::to_string(p);
                text += "FUNCTION_BLOCK " + name + "\n  VAR\n";
                for (int v = 0; v < 20; ++v)
                    text += "    v" + std::to_string(v) + " : INT := 0;\n";
                text += "  END_VAR\n";
                for (const auto &item : items)
                    text += "  v1 := v2;\n(*FBD id[" + std::to_string(item.second) + "]*)\n";
                text += "END_FUNCTION_BLOCK\n\n";
            }
            benchmark::DoNotOptimize(text.size());
        });
    }
    clock.report(state);
    // Gives the POU count as N for the complexity fit requested at registration.
    state.SetComplexityN(pous);
}

} // namespace

// RangeMultiplier has to come before Range, which reads it. Range adds both ends and the powers of
// 2 between them, so the sizes are 100, 128, 256, 512 and 800.
BENCHMARK(BM_ProjectText)->RangeMultiplier(2)->Range(100, 800)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
