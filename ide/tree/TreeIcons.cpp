#include "TreeIcons.h"

#include "core/CoreIcons.h"

#include <QtGlobal>

static void initTreeResources() { Q_INIT_RESOURCE(tree); }

void initTreeIcons()
{
    // The folder, import and output icons are the pages' shared ones.
    static const bool done = (initTreeResources(), initCoreIcons(), true);
    Q_UNUSED(done);
}
