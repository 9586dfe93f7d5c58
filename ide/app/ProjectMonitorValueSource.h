// The live values of the CFC items from the open project's monitor.
#pragma once

#include "MonitorImpl.h"

class ProjectMonitorValueSource : public OnlineValueSource
{
protected:
    Montior *monitor() const override;
};
