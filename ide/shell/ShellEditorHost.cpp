/*
 * Forwards the editors' requests to the page's edit actions and to the control, looking them up at
 * each call, so that a change of project is followed without telling the host.
 */
#include "ShellEditorHost.h"

#include "AppManager.h"
#include "MainProcessControl.h"
#include "ProgrammingMainWindow.h"

#include <QAction>

AddElementInfo *ShellEditorHost::armedInsertion() const { return m_page.editActions()->getAddElementInfo(); }

void ShellEditorHost::setPinActionsEnabled(int which, bool enabled)
{
    m_page.editActions()->setPinActionsEnabled(which, enabled);
}

void ShellEditorHost::updateZoomLabel() { m_page.editActions()->updateZoomLabel(); }

QCursor ShellEditorHost::connectionCursor() const { return m_page.editActions()->connectionCursor(); }

// The order is the same at each call: EN/ENO, increase, decrease.
QList<QAction *> ShellEditorHost::blockPinActions() const
{
    const ProgrammingEditActions *actions = m_page.editActions();
    return {actions->enEnoAction(), actions->increasePinsAction(), actions->decreasePinsAction()};
}

bool ShellEditorHost::isAutoConnectChecked() const { return m_page.editActions()->autoConnectAction()->isChecked(); }

QStringList ShellEditorHost::globalVariableNames() const { return m_control.getGlobalVariables().keys(); }

VariableAssistant *ShellEditorHost::variableAssistant() const
{
    // The control may have no project: the assistant is then null, and callers must expect that.
    AppManager *project = m_control.getAppManager();
    return project ? project->variableAssistant() : nullptr;
}
