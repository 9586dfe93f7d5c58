#include "ConfigIcons.h"

#include "TreeIcons.h"

static void registerConfigIcons() { Q_INIT_RESOURCE(config); }

QIcon configIcon(const QString &path)
{
    static const bool registered = [] {
        registerConfigIcons();
        initTreeIcons(); // the export and import icons are the programming tree's
        return true;
    }();
    (void)registered;
    return QIcon(path);
}
