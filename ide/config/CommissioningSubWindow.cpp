/*
 * Takes the editor out of the closing window, resets the area and unloads the table before the
 * base class handles the close.
 */
#include "CommissioningSubWindow.h"

#include "CommissioningEditor.h"
#include "CommissioningMdiArea.h"

#include <QCloseEvent>

void CommissioningSubWindow::closeEvent(QCloseEvent *event)
{
    // The editor outlives the sub-window.
    auto *editor = qobject_cast<CommissioningEditor *>(widget());
    // A window deleted on close would destroy its child widget too.
    if (widget())
        setWidget(nullptr);
    if (auto *area = qobject_cast<CommissioningMdiArea *>(mdiArea()))
        area->forgetSubWindow();
    if (editor && editor->model())
        editor->setModel(nullptr);
    QMdiSubWindow::closeEvent(event);
}
