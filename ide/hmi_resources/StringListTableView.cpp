/*
 * Swallows key presses and offers a context menu that works on the model's rows. createContextMenu
 * builds the menu and leaves it to the caller to delete, as contextMenuEvent does after running
 * it.
 */
#include "StringListTableView.h"

#include "StringListTableModel.h"
#include "foundation/UserPrompts.h"

#include <QContextMenuEvent>
#include <QMenu>

// Accepting the event keeps it from the parent widget, so Escape pressed in the table does not
// close a dialog around it.
void StringListTableView::keyPressEvent(QKeyEvent *event) { event->accept(); }

QMenu *StringListTableView::createContextMenu(const QPoint &pos)
{
    auto *model = qobject_cast<StringListTableModel *>(this->model());
    if (!model || !model->isEditable())
        return nullptr;
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Append")), &QAction::triggered, model, &StringListTableModel::appendStr);
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const int row = index.row();
        // The row is fixed when the menu is built; deleteStrItem checks its range again when the
        // action fires.
        connect(menu->addAction(tr("Delete")), &QAction::triggered, model, [model, row] { model->deleteStrItem(row); });
    }
    return menu;
}

void StringListTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->pos());
    if (!menu)
        return;
    handedPrompts(m_prompts, "The string list table").menu(menu, viewport()->mapToGlobal(event->pos()));
    delete menu;
}
