// Loading and saving the program part of a large project, each beside its floor
// measured in the same run: the same text parsed into a plain DOM document and every
// element visited (loading), the plain document written out as text (saving).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "variables/LocalVarTableManager.h"
#include "project/PlcDocumentFile.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "variables/Variable.h"
#include "project/plc_pou.h"
#include "foundation/bench/BenchFloor.h"

namespace {
// Even indexes become LD programs and odd ones CFC function blocks, so 100 POUs are 50 of each.
QByteArray largeProject(int pous, int variables)
{
    PouInterfaceStore store;
    // Declared after the store, so it is destroyed first: the project keeps using the store it was
    // given.
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    for (int i = 0; i < pous; ++i) {
        PlcPou *pou = (i % 2) ? project->addCfcFunctionBlock(QStringLiteral("Block%1").arg(i))
                              : project->addLdProgram(QStringLiteral("Program%1").arg(i));
        for (int v = 0; v < variables; ++v)
            pou->addVariable(QStringLiteral("v%1").arg(v), QStringLiteral("INT"));
    }
    // The added variables live in the variable tables until a save writes them into the DOM, and
    // serialize() sees only the DOM.
    project->save();
    return PlcDocumentFile::serialize(project->document());
}

void BM_LoadProject(benchmark::State &state)
{
    // Built once outside the loop, so generating the text is no part of the measured work.
    const QByteArray text = largeProject(int(state.range(0)), 10);
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            // Every pass starts with an empty store and document. They and the project also die
            // inside the lambda, so their teardown belongs to the work.
            PouInterfaceStore store;
            QDomDocument doc;
            PlcDocumentFile::parse(text, &doc, nullptr);
            std::unique_ptr<Project> project(Project::load(doc, nullptr, &store));
            benchmark::DoNotOptimize(project->pouList().size());
        });
        clock.floor([&] {
            QDomDocument doc;
            benchmark::DoNotOptimize(parseAndVisitXml(text, &doc));
        });
    }
    clock.report(state);
}

void BM_SaveProject(benchmark::State &state)
{
    const QByteArray text = largeProject(int(state.range(0)), 10);
    PouInterfaceStore store;
    QDomDocument doc;
    PlcDocumentFile::parse(text, &doc, nullptr);
    // Loaded once: each pass saves the same unchanged project again.
    std::unique_ptr<Project> project(Project::load(doc, nullptr, &store));
    // A document of its own, which project->save() does not touch.
    QDomDocument plain;
    plain.setContent(text);
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            project->save();
            benchmark::DoNotOptimize(PlcDocumentFile::serialize(project->document()).size());
        });
        clock.floor([&] { benchmark::DoNotOptimize(plain.toByteArray(2).size()); });
    }
    clock.report(state);
}
} // namespace

// The argument arrives as state.range(0), the number of POUs. With ten variables each, 1000 means
// 10000 added declarations.
BENCHMARK(BM_LoadProject)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
