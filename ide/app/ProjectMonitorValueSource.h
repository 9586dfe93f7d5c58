// The live values the editors show, from the open project's monitor.
#pragma once

// The scene's header needs its item types complete.
#include "ladder/LdNetItems.h"
#include "ladder/LdSideItem.h"
#include "ladder/LdGraphicsScene.h"
#include "cfc/MonitorImpl.h"

// For the CFC items.
class ProjectMonitorValueSource : public OnlineValueSource
{
protected:
    Montior *monitor() const override;
};

// For the ladder's value boxes: the compiled-variable table and the project's monitor.
class ProjectLadderMonitorSource : public LdMonitorSource
{
public:
    int debugIndexOf(const QString &upperPath) const override;
    Value valueAt(int debugIndex) const override;
    int writeValue(int debugIndex, const QString &value) override;
};
