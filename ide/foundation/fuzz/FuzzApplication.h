// What the IDE's fuzz targets need before their first input when libFuzzer
// runs them: a GUI application, as the IDE and its tests have one; offscreen
// unless the environment names a platform. Nobody answers here: a reader asks
// through the prompts it is handed (QuietPrompts), which dismiss every question.
#pragma once

#include <QApplication>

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
    new QApplication(argc, argv);
}
