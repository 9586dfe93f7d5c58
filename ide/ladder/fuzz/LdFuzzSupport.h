// What the ladder fuzz targets need before their first input: a GUI
// application for text measuring, and a save's messages kept quiet.
#pragma once

#include <QGuiApplication>

#include "LdManager.h"

inline void ensureLadderFuzzApplication()
{
    if (qApp)
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    LdManager::setMessageSink([](const QString &) {});
}
