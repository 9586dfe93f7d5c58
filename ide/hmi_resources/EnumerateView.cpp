/*
 * Turns keys and a context menu into calls on the enumeration's table model, which does the
 * editing and records it for undo. Both ways first check that the view's model is an
 * EnumerateModel; with another model or none, keys get the normal table handling and no menu
 * appears. The view changes no entries itself.
 */
#include "EnumerateView.h"

#include "EnumerateModel.h"
#include "foundation/UserPrompts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

void EnumerateView::setEnumModel(EnumerateModel *model) { setModel(model); }

void EnumerateView::keyPressEvent(QKeyEvent *event)
{
    auto *model = qobject_cast<EnumerateModel *>(this->model());
    if (!model) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Without a current cell the row is -1, which copying and deleting ignore.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_C: model->copyEnumValue(row); break;
    case Qt::Key_V: model->pasteFromClipboard(); break;
    case Qt::Key_Z: model->undoStack()->undo(); break;
    case Qt::Key_Y: model->undoStack()->redo(); break;
    case Qt::Key_Delete: model->deleteEnumValue(row); break;
    // Does nothing, but the key is still accepted below and so does not reach the table's own key
    // handling.
    case Qt::Key_X: break;
    // Returns before the accept below, leaving it to the base class whether the event is accepted.
    default: QTableView::keyPressEvent(event); return;
    }
    event->accept();
}

// The menu has no parent, so the caller must delete it. The position is in viewport coordinates,
// as indexAt() expects; off the rows, the menu offers just Append and Paste.
QMenu *EnumerateView::createContextMenu(const QPoint &pos)
{
    auto *model = qobject_cast<EnumerateModel *>(this->model());
    if (!model)
        return nullptr;
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Append")), &QAction::triggered, model, &EnumerateModel::appendEnumValue);
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        // The row is captured when the menu is built, so the action applies to the row that was
        // clicked even if the current cell is another.
        const int row = index.row();
        connect(menu->addAction(tr("Delete")), &QAction::triggered, model, [model, row] { model->deleteEnumValue(row); });
        connect(menu->addAction(tr("Copy")), &QAction::triggered, model, [model, row] { model->copyEnumValue(row); });
    }
    connect(menu->addAction(tr("Paste")), &QAction::triggered, model, &EnumerateModel::pasteFromClipboard);
    return menu;
}

void EnumerateView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->pos());
    if (!menu)
        return;
    handedPrompts(m_prompts, "The enumeration table").menu(menu, viewport()->mapToGlobal(event->pos()));
    // The menu must have finished by now, since deleting it also deletes its actions.
    delete menu;
}
