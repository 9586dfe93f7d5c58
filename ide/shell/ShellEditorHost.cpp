#include "ShellEditorHost.h"

#include "MainProcessControl.h"
#include "ProgrammingMainWindow.h"

AddElementInfo *ShellEditorHost::armedInsertion() const
{
    ProgrammingMainWindow *page = ProgrammingMainWindow::instance();
    return page ? page->getAddElementInfo() : nullptr;
}

void ShellEditorHost::setPinActionsEnabled(int which, bool enabled)
{
    if (ProgrammingMainWindow *page = ProgrammingMainWindow::instance())
        page->setPinActionsEnabled(which, enabled);
}

void ShellEditorHost::updateZoomLabel()
{
    if (ProgrammingMainWindow *page = ProgrammingMainWindow::instance())
        page->updateZoomLabel();
}

QCursor ShellEditorHost::connectionCursor() const
{
    const ProgrammingMainWindow *page = ProgrammingMainWindow::instance();
    return page ? page->connectionCursor() : QCursor(Qt::CrossCursor);
}

QList<QAction *> ShellEditorHost::blockPinActions() const
{
    const ProgrammingMainWindow *page = ProgrammingMainWindow::instance();
    if (!page)
        return {};
    return {page->enEnoAction(), page->increasePinsAction(), page->decreasePinsAction()};
}

bool ShellEditorHost::isAutoConnectChecked() const { return MainProcessControl::getInstance()->isAutoConnectChecked(); }

QStringList ShellEditorHost::globalVariableNames() const
{
    return MainProcessControl::getInstance()->getGlobalVariables().keys();
}
