// The shell benchmarks' main: the program folder's shared resources around the
// runs, warnings dropped.
#pragma once

#include "foundation/PublicResource.h"
#include "core/tests/ScriptedPrompts.h"
#include "core/ShellPrompts.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QStandardPaths>

// What the benchmarked pages and managers ask: warnings dropped, questions cancelled.
inline UserPrompts &benchPrompts()
{
    static ScriptedPrompts prompts;
    return prompts;
}

inline int runShellBenchmarks(int argc, char **argv, const QString &applicationName = QString())
{
    PublicResource *resource = nullptr;
    return runOffscreenBenchmarks(argc, argv, [&] {
        QStandardPaths::setTestModeEnabled(true);
        if (!applicationName.isEmpty())
            QApplication::setApplicationName(applicationName);
        resource = new PublicResource(QStringLiteral(NOXA_DIST_DIR), &benchPrompts());
        setShellResource(resource);
    }, [&] {
        resource->shutdownThreads(2000);
        setShellResource(nullptr);
        delete resource;
    });
}
