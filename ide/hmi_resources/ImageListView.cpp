/*
 * Lets the user undo, redo, append and delete in an image list table. Both the keys and the menu
 * act on the ImageListModel set through setImageListModel(); with another model, or none, they do
 * nothing of their own.
 */
#include "ImageListView.h"

#include "ImageListModel.h"
#include "foundation/UserPrompts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

void ImageListView::setImageListModel(ImageListModel *model) { setModel(model); }

void ImageListView::keyPressEvent(QKeyEvent *event)
{
    if (auto *model = qobject_cast<ImageListModel *>(this->model())) {
        // key() leaves out modifiers, so Y works with or without Ctrl. The event still goes on to
        // the table below.
        if (event->key() == Qt::Key_Y)
            model->undoStack()->redo();
        else if (event->key() == Qt::Key_Z)
            model->undoStack()->undo();
    }
    QTableView::keyPressEvent(event);
}

QMenu *ImageListView::createContextMenu(const QPoint &pos)
{
    auto *model = qobject_cast<ImageListModel *>(this->model());
    if (!model)
        return nullptr;
    // The caller owns the menu and has to delete it.
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Append")), &QAction::triggered, model, &ImageListModel::appendImage);
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const int row = index.row();
        // The row is kept by value from the moment the menu opens; "Delete" is offered only over
        // an entry.
        connect(menu->addAction(tr("Delete")), &QAction::triggered, model, [model, row] { model->deleteImage(row); });
    }
    return menu;
}

void ImageListView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->pos());
    if (!menu)
        return;
    handedPrompts(m_prompts, "The image list").menu(menu, event->globalPos());
    delete menu;
}
