/*
 * Registers the compiled-in core resources, on the first call only.
 */
#include "CoreIcons.h"

#include <QtGlobal>

static void initCoreResources() { Q_INIT_RESOURCE(core); }

void initCoreIcons()
{
    static const bool done = (initCoreResources(), true);
    Q_UNUSED(done);
}
