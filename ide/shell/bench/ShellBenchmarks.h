// The shell benchmarks' main: a workbench on the program folder around the runs,
// warnings dropped.
#pragma once

#include "foundation/PublicResource.h"
#include "core/tests/ScriptedPrompts.h"
#include "compile/Workbench.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QStandardPaths>

#include <memory>

// What the benchmarked pages and managers ask: warnings dropped, questions cancelled.
inline UserPrompts &benchPrompts()
{
    static ScriptedPrompts prompts;
    return prompts;
}

// The workbench the benchmarked pages and managers are handed, there while the runs go.
inline Workbench *&benchWorkbenchSlot()
{
    static Workbench *workbench = nullptr;
    return workbench;
}
inline Workbench &benchWorkbench() { return *benchWorkbenchSlot(); }

inline int runShellBenchmarks(int argc, char **argv, const QString &applicationName = QString())
{
    std::unique_ptr<PublicResource> resource;
    std::unique_ptr<Workbench> workbench;
    return runOffscreenBenchmarks(argc, argv, [&] {
        QStandardPaths::setTestModeEnabled(true);
        if (!applicationName.isEmpty())
            QApplication::setApplicationName(applicationName);
        resource = std::make_unique<PublicResource>(QStringLiteral(NOXA_DIST_DIR), &benchPrompts());
        workbench = std::make_unique<Workbench>(*resource);
        benchWorkbenchSlot() = workbench.get();
    }, [&] {
        benchWorkbenchSlot() = nullptr;
        resource->shutdownThreads(2000);
        workbench.reset();
        resource.reset();
    });
}
