// Cost of converting generated projects of growing size: n function blocks
// with FBD bodies (60 elements each), one program that calls them all from
// its ST body, n/10 data types and a configuration. The walk alone, loading
// plus walk, and one body of growing size. Floor of the first two, measured in
// the same run: the same document's libxml2 tree walked, one line of text
// written per element with its attributes (and, for loading plus walk, the
// text parsed by libxml2 first).
#include "GeneratedProject.h"
#include "WalkSupport.h"
#include "benchfloor.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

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

void PlainWalk(const xmlNode *node, std::string &out)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        out += reinterpret_cast<const char *>(node->name);
        for (const xmlAttr *a = node->properties; a; a = a->next) {
            out += ' ';
            out += reinterpret_cast<const char *>(a->name);
            out += ":=";
            if (a->children && a->children->content)
                out += reinterpret_cast<const char *>(a->children->content);
        }
        out += ";\n";
        PlainWalk(node->children, out);
    }
}

xmlDocPtr PlainParse(const std::string &xml)
{
    return xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
}

size_t PlainText(xmlDocPtr doc)
{
    std::string out;
    PlainWalk(xmlDocGetRootElement(doc), out);
    return out.size();
}

// The walk of an already read project beside the plain walk of the same tree.
void WalkBeside(benchmark::State &state, const std::string &xml)
{
    const auto project = plcopen::LoadProjectXML(xml).first;
    xmlDocPtr plain = PlainParse(xml);
    noxatest::BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] { benchmark::DoNotOptimize(Convert(project)); });
        clock.floor([&] { benchmark::DoNotOptimize(PlainText(plain)); });
    }
    xmlFreeDoc(plain);
    clock.report(state);
}

void BM_Walk(benchmark::State &state)
{
    const int blocks = static_cast<int>(state.range(0));
    Library();
    WalkBeside(state, GeneratedProject(blocks));
    state.SetComplexityN(blocks);
    state.counters["elements"] = blocks * 60.0;
}

void BM_LoadAndWalk(benchmark::State &state)
{
    const int blocks = static_cast<int>(state.range(0));
    Library();
    const std::string xml = GeneratedProject(blocks);
    noxatest::BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] { benchmark::DoNotOptimize(Convert(plcopen::LoadProjectXML(xml).first)); });
        clock.floor([&] {
            xmlDocPtr plain = PlainParse(xml);
            benchmark::DoNotOptimize(PlainText(plain));
            xmlFreeDoc(plain);
        });
    }
    clock.report(state);
    state.SetComplexityN(blocks);
    state.counters["elements"] = blocks * 60.0;
}

// One function block whose body alone grows: 4 elements per group. Its floor,
// measured in the same rounds, is the walk of about as many elements in bodies
// of 60 (blocks of 15 groups), whose cost per element does not grow with the
// size: "x_floor_per_element" (processor time per element over the floor's)
// stays flat across the sizes when the walk of one body is linear.
void BM_LargeBody(benchmark::State &state)
{
    const int groups = static_cast<int>(state.range(0));
    Library();
    const auto project = plcopen::LoadProjectXML(GeneratedProject(1, groups)).first;
    const auto floorProject = plcopen::LoadProjectXML(GeneratedProject(groups / 15, 15)).first;
    noxatest::BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] { benchmark::DoNotOptimize(Convert(project)); });
        clock.floor([&] { benchmark::DoNotOptimize(Convert(floorProject)); });
    }
    clock.report(state);
    const double elements = groups * 4.0;
    const double floorElements = (groups / 15) * 60.0;
    state.SetComplexityN(groups);
    state.counters["elements"] = elements;
    state.counters["cpu_us_per_element"] = state.counters["cpu_ms"] * 1e3 / elements;
    state.counters["floor_cpu_us_per_element"] = state.counters["floor_cpu_ms"] * 1e3 / floorElements;
    state.counters["x_floor_per_element"] = state.counters["x_floor_cpu"] * floorElements / elements;
}

} // namespace

BENCHMARK(BM_LargeBody)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Walk)->RangeMultiplier(2)->Range(50, 800)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadAndWalk)->RangeMultiplier(2)->Range(50, 800)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
