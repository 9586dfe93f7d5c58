#include "ProjectMonitorValueSource.h"

#include "shell/MainProcessControl.h"
#include "online/VarCsvToMap.h"

Montior *ProjectMonitorValueSource::monitor() const { return MainProcessControl::getInstance()->getMonitor(); }

int ProjectLadderMonitorSource::debugIndexOf(const QString &upperPath) const
{
    const auto &byName = VarCsvToMap::instance()->varsByName;
    const auto it = byName.constFind(upperPath);
    return it == byName.constEnd() ? -1 : it.value().index;
}

LdMonitorSource::Value ProjectLadderMonitorSource::valueAt(int debugIndex) const
{
    Value v;
    const Montior *monitor = MainProcessControl::getInstance()->getMonitor();
    if (!monitor)
        return v;
    const MonitorValue m = monitor->valueOf(debugIndex);
    v.noValue = m.missing;
    v.status = m.failed;
    v.text = m.text;
    return v;
}

int ProjectLadderMonitorSource::writeValue(int debugIndex, const QString &value)
{
    Montior *monitor = MainProcessControl::getInstance()->getMonitor();
    return monitor ? monitor->writeVariableValue(debugIndex, value) : -1;
}
