#include "ConfigIcons.h"

#include "core/CoreIcons.h"

static void registerConfigIcons() { Q_INIT_RESOURCE(config); }

QIcon configIcon(const QString &path)
{
    static const bool registered = [] {
        registerConfigIcons();
        initCoreIcons(); // the folder, import and output icons are the pages' shared ones
        return true;
    }();
    (void)registered;
    return QIcon(path);
}
