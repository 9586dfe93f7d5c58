#include "TreeIcons.h"

#include <QtGlobal>

static void initTreeResources() { Q_INIT_RESOURCE(tree); }

void initTreeIcons()
{
    static const bool done = (initTreeResources(), true);
    Q_UNUSED(done);
}
