/*
 * Filters the view's selection by the model's drag flag and hands the rest to the prompts as one
 * drag; without a model, a selection model or data nothing happens.
 */
#include "ItemViewDrag.h"

#include "UserPrompts.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QItemSelectionModel>
#include <QMimeData>

void dragSelection(UserPrompts &prompts, QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model || !view->selectionModel())
        return;
    QModelIndexList dragged;
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes()) {
        if (model->flags(index) & Qt::ItemIsDragEnabled)
            dragged << index;
    }
    QMimeData *data = dragged.isEmpty() ? nullptr : model->mimeData(dragged);
    if (!data)
        return;
    auto *drag = new QDrag(view);
    // The drag takes ownership of the data here.
    drag->setMimeData(data);
    prompts.drag(drag, Qt::CopyAction, Qt::CopyAction);
}
