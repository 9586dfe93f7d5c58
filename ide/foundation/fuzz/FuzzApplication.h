// What the IDE's fuzz targets need before their first input when libFuzzer
// runs them: a GUI application, as the IDE and its tests have one; offscreen
// unless the environment names a platform. Nobody answers a dialog here, so
// password files get a fixed password and any other modal dialog a reader
// opens is dismissed as a user would close it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "foundation/EncryptedFile.h"

inline void ensureFuzzApplication()
{
    // The tests may have made a QGuiApplication: qApp would downcast it.
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto *app = new QApplication(argc, argv);
    setPasswordPrompt([](bool *accepted) {
        *accepted = true;
        return QStringLiteral("fuzz");
    });
    setProtectedFileWarning([](const QString &, const QString &) {});
    // Timers fire inside a dialog's own event loop as well.
    auto *dismiss = new QTimer(app);
    QObject::connect(dismiss, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    dismiss->start(10);
}
