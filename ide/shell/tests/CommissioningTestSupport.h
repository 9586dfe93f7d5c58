// What the link and commissioning tests share: waiting with the IDE's events
// running (its link answers on the GUI thread) and finding parameters by name.
#pragma once

#include "CommissioningCategoryNode.h"
#include "ConfigParamComponent.h"
#include "ConfigParamModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>

inline bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline ConfigParamComponent *componentNamed(ConfigParamComponent *from, const QString &name)
{
    if (from->node()->name == name)
        return from;
    for (ConfigParamComponent *c : from->children())
        if (ConfigParamComponent *found = componentNamed(c, name))
            return found;
    return nullptr;
}

inline int rowNamed(ConfigParamModel *model, const QString &name)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, ConfigParamModel::NameColumn).data().toString() == name)
            return r;
    return -1;
}
