/*
 * Serves the CFC items and the ladder's value boxes from the process control, asked again on each
 * call. The CFC source hands out the monitor and table themselves; the ladder source does the
 * lookups here.
 */
#include "ProjectMonitorValueSource.h"

#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "online/VarCsvToMap.h"

namespace {
const VarCsvToMap *compiledOf(const MainProcessControl &control)
{
    const AppManager *app = control.getAppManager();
    return app ? app->compiledVariables() : nullptr;
}
} // namespace

Montior *ProjectMonitorValueSource::monitor() const { return m_control.getMonitor(); }

const VarCsvToMap *ProjectMonitorValueSource::compiledVariables() const { return compiledOf(m_control); }

int ProjectLadderMonitorSource::debugIndexOf(const QString &upperPath) const
{
    const VarCsvToMap *table = compiledOf(m_control);
    return table ? table->indexOf(upperPath) : -1;
}

LdMonitorSource::Value ProjectLadderMonitorSource::valueAt(int debugIndex) const
{
    Value v;
    const Montior *monitor = m_control.getMonitor();
    // Without a monitor the ladder gets a default-made Value, none of its fields set here.
    if (!monitor)
        return v;
    const MonitorValue m = monitor->valueOf(debugIndex);
    v.noValue = m.missing;
    // status takes the failed flag, so it marks a failure, not a success.
    v.status = m.failed;
    v.text = m.text;
    return v;
}

int ProjectLadderMonitorSource::writeValue(int debugIndex, const QString &value)
{
    Montior *monitor = m_control.getMonitor();
    return monitor ? monitor->writeVariableValue(debugIndex, value) : -1;
}
