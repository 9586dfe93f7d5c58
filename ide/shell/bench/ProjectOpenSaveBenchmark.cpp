// Opening and saving a project of 1000 POUs through the application manager.
#include "AppManager.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "foundation/PublicResource.h"
#include "core/ShellPrompts.h"
#include "ShellBenchmarks.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QString makeProject(const QString &folder, int pous)
{
    const QString path = folder + QStringLiteral("/Big/Big.vantrelprj");
    AppManager *app = AppManager::createProject(nullptr, path, QStringLiteral("NOXA-2DE-16124"),
                                                benchPrompts());
    Project *project = app->getProjectManager()->project();
    for (int i = 0; i < pous; ++i) {
        if (i % 2)
            project->addCfcFunctionBlock(QStringLiteral("Fb%1").arg(i));
        else
            project->addCfcProgram(QStringLiteral("Prog%1").arg(i));
    }
    app->saveProject();
    delete app;
    return path;
}

void BM_OpenProject1000Pous(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeProject(dir.path(), 1000);
    for (auto _ : state) {
        AppManager *app = AppManager::loadProject(nullptr, path, benchPrompts());
        bool opened = app != nullptr;
        benchmark::DoNotOptimize(opened);
        delete app;
    }
}
BENCHMARK(BM_OpenProject1000Pous)->Unit(benchmark::kMillisecond);

void BM_SaveProject1000Pous(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeProject(dir.path(), 1000);
    AppManager *app = AppManager::loadProject(nullptr, path, benchPrompts());
    for (auto _ : state)
        benchmark::DoNotOptimize(app->saveProject());
    delete app;
}
BENCHMARK(BM_SaveProject1000Pous)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runShellBenchmarks(argc, argv);
}
