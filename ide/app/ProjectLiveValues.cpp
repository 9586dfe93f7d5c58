/*
 * Asks the control for the app manager and the monitor anew on each call, so nothing of an earlier
 * project is held here.
 */
#include "ProjectLiveValues.h"

#include "online/Montior.h"
#include "online/VarCsvToMap.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"

int ProjectLiveValues::debugIndex(const QString &upperPath) const
{
    const AppManager *app = m_control.getAppManager();
    return app ? app->compiledVariables()->indexOf(upperPath) : -1;
}

MonitorValue ProjectLiveValues::value(int debugIndex) const
{
    if (const Montior *monitor = m_control.getMonitor())
        return monitor->valueOf(debugIndex);
    MonitorValue none;
    none.missing = true;
    return none;
}

int ProjectLiveValues::writeValue(int debugIndex, const QString &text, QString *refusal)
{
    Montior *monitor = m_control.getMonitor();
    // Only the case without a monitor is worded here; otherwise the monitor gets the caller's
    // refusal pointer, which may be null.
    if (!monitor && refusal)
        *refusal = QStringLiteral("no project is open");
    return monitor ? monitor->writeVariableValue(debugIndex, text, refusal) : -1;
}
