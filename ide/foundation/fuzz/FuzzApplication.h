// What the IDE's fuzz targets need before their first input when libFuzzer
// runs them: a GUI application, as the IDE and its tests have one; offscreen
// unless the environment names a platform. Nobody answers a dialog here: a
// modal dialog a reader opens is closed as a user would close it (prompts go
// through QuietPrompts).
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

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
    // Timers fire inside a dialog's own event loop as well.
    auto *dismiss = new QTimer(app);
    QObject::connect(dismiss, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    dismiss->start(10);
}
