// Opening and saving projects through the application manager, each beside its
// floor measured in the same run: the same plc.xml parsed into a plain DOM document
// and every element visited (opening), the document written out to a file (saving).
#include "shell/AppManager.h"
#include "project/Project.h"
#include "project/plc_pou.h"
#include "variables/LocalVarTableManager.h"
#include "tree/ProjectManager.h"
#include "foundation/PublicResource.h"
#include "ShellBenchmarks.h"
#include "foundation/bench/BenchFloor.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Creates a project on disk and returns the path of its project file. The POUs alternate between
// programs and function blocks: Prog0, Fb1, Prog2 and so on, so 1000 give 500 of each. With
// variables above 0 one more program, "Wide", holds them all.
QString makeProject(const QString &folder, int pous, int variables)
{
    const QString path = folder + QStringLiteral("/Big/Big.vantrelprj");
    AppManager *app = AppManager::createProject(benchWorkbench(), nullptr, path, QStringLiteral("NOXA-2DE-16124"),
                                                benchPrompts());
    Project *project = app->getProjectManager()->project();
    for (int i = 0; i < pous; ++i) {
        if (i % 2)
            project->addCfcFunctionBlock(QStringLiteral("Fb%1").arg(i));
        else
            project->addCfcProgram(QStringLiteral("Prog%1").arg(i));
    }
    if (variables > 0) {
        PlcPou *pou = project->addCfcProgram(QStringLiteral("Wide"));
        static const QStringList types = {QStringLiteral("BOOL"), QStringLiteral("INT"), QStringLiteral("REAL")};
        // The types repeat in turn: v0 is BOOL, v1 INT, v2 REAL and v3 BOOL again.
        for (int i = 0; i < variables; ++i)
            pou->addVariable(QStringLiteral("v%1").arg(i), types.at(i % types.size()));
    }
    // Saved and then deleted, so that callers start from the files alone and not from an instance
    // still in memory.
    app->saveProject();
    delete app;
    return path;
}

// Returns the bytes of the plc.xml that lies in the same folder as the project file, for the floor
// to parse.
QByteArray plcXml(const QString &projectPath)
{
    QFile file(QFileInfo(projectPath).absolutePath() + QStringLiteral("/plc.xml"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Opens the project and parses its plc.xml in turn within each iteration, so both figures come
// from the same run and conditions. The bytes are read once beforehand, which leaves file reading
// out of the floor.
void openBeside(benchmark::State &state, int pous, int variables)
{
    QTemporaryDir dir;
    const QString path = makeProject(dir.path(), pous, variables);
    const QByteArray bytes = plcXml(path);
    BesideFloor clock;
    for (auto _ : state) {
        AppManager *app = nullptr;
        clock.work([&] { app = AppManager::loadProject(benchWorkbench(), nullptr, path, benchPrompts()); });
        // For a project of POUs only, a loaded instance is enough. With variables, "Wide" has to
        // hold the full number, so a partial load does not pass as a fast one.
        if (!app || (variables > 0 && app->getProjectManager()->project()->findPou(QStringLiteral("Wide"))
                                              ->variableTableManager()->variablesRef().size() != variables))
            state.SkipWithError("project not opened whole");
        // Deleted between the two clocked parts, so closing the project counts for neither.
        delete app;
        clock.floor([&] {
            QDomDocument doc;
            benchmark::DoNotOptimize(parseAndVisitXml(bytes, &doc));
        });
    }
    clock.report(state, variables);
}

// Saves one opened project again and again without editing it between the saves, and beside each
// save writes the same document out as text.
void saveBeside(benchmark::State &state, int pous, int variables)
{
    QTemporaryDir dir;
    const QString path = makeProject(dir.path(), pous, variables);
    QDomDocument doc;
    // Parsed once before the loop, so the floor pays for turning the document into text and
    // writing it, not for reading it.
    doc.setContent(plcXml(path));
    // Lies beside the project's "Big" folder and not in it, so the floor does not touch the
    // project's own files.
    const QString floorPath = dir.path() + QStringLiteral("/floor.xml");
    AppManager *app = AppManager::loadProject(benchWorkbench(), nullptr, path, benchPrompts());
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            if (!app->saveProject())
                state.SkipWithError("save failed");
        });
        clock.floor([&] {
            QFile out(floorPath);
            out.open(QIODevice::WriteOnly);
            out.write(doc.toByteArray(2));
        });
    }
    // The project is deleted here, before the temporary folder that holds its files goes at the
    // end of the function.
    delete app;
    clock.report(state, variables);
}

// Passing 0 variables leaves out the program "Wide", so only the number of POUs matters.
void BM_OpenProject1000Pous(benchmark::State &state) { openBeside(state, 1000, 0); }
BENCHMARK(BM_OpenProject1000Pous)->Unit(benchmark::kMillisecond);

void BM_SaveProject1000Pous(benchmark::State &state) { saveBeside(state, 1000, 0); }
BENCHMARK(BM_SaveProject1000Pous)->Unit(benchmark::kMillisecond);

// One program of many variables: the open and the save grow with the variables as their floors do.
void BM_OpenProgramOfVariables(benchmark::State &state) { openBeside(state, 0, int(state.range(0))); }
// Each argument arrives as state.range(0). The step from 10000 to 20000 doubles the variables, so
// time that grows in proportion about doubles too.
BENCHMARK(BM_OpenProgramOfVariables)->Arg(2500)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SaveProgramOfVariables(benchmark::State &state) { saveBeside(state, 0, int(state.range(0))); }
BENCHMARK(BM_SaveProgramOfVariables)->Arg(2500)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runShellBenchmarks(argc, argv);
}
