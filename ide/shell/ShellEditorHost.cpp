#include "ShellEditorHost.h"

#include "AppManager.h"
#include "MainProcessControl.h"
#include "ProgrammingMainWindow.h"

#include <QAction>

AddElementInfo *ShellEditorHost::armedInsertion() const { return m_page.getAddElementInfo(); }

void ShellEditorHost::setPinActionsEnabled(int which, bool enabled) { m_page.setPinActionsEnabled(which, enabled); }

void ShellEditorHost::updateZoomLabel() { m_page.updateZoomLabel(); }

QCursor ShellEditorHost::connectionCursor() const { return m_page.connectionCursor(); }

QList<QAction *> ShellEditorHost::blockPinActions() const
{
    return {m_page.enEnoAction(), m_page.increasePinsAction(), m_page.decreasePinsAction()};
}

bool ShellEditorHost::isAutoConnectChecked() const { return m_page.autoConnectAction()->isChecked(); }

QStringList ShellEditorHost::globalVariableNames() const { return m_control.getGlobalVariables().keys(); }

VariableAssistant *ShellEditorHost::variableAssistant() const
{
    AppManager *project = m_control.getAppManager();
    return project ? project->variableAssistant() : nullptr;
}
