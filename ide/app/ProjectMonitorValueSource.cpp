#include "ProjectMonitorValueSource.h"

#include "MainProcessControl.h"

Montior *ProjectMonitorValueSource::monitor() const { return MainProcessControl::getInstance()->getMonitor(); }
