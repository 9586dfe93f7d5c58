// What the ladder fuzz targets need before their first input: the application,
// and a save's messages kept quiet.
#pragma once

#include "LdManager.h"
#include "foundation/fuzz/FuzzApplication.h"

inline void ensureLadderFuzzApplication()
{
    ensureFuzzApplication();
    LdManager::setMessageSink([](const QString &) {});
}
