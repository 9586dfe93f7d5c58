// The shell benchmarks' main: the program folder's shared resources around the
// runs, warnings dropped.
#pragma once

#include "foundation/PublicResource.h"
#include "core/DialogPrompts.h"
#include "core/ShellPrompts.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QStandardPaths>

// What the benchmarked managers ask answers as the warning handler below does.
inline UserPrompts &benchPrompts() { return DialogPrompts::programDialogs(); }

inline int runShellBenchmarks(int argc, char **argv, const QString &applicationName = QString())
{
    PublicResource *resource = nullptr;
    return runOffscreenBenchmarks(argc, argv, [&] {
        QStandardPaths::setTestModeEnabled(true);
        if (!applicationName.isEmpty())
            QApplication::setApplicationName(applicationName);
        setWarningHandler([](const QString &, const QString &) {});
        PublicResource::setWarningPresenter([](const QString &, const QString &) {});
        resource = new PublicResource(QStringLiteral(NOXA_DIST_DIR));
        setShellResource(resource);
    }, [&] {
        resource->shutdownThreads(2000);
        setShellResource(nullptr);
        delete resource;
    });
}
