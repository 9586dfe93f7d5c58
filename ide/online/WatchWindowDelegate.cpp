/*
 * Keeps the model's editingRow in step with the editor of the value column, column 1. The row is
 * set when the editor is created and goes back to -1 when the text is committed or the editor is
 * destroyed; the rest is left to QStyledItemDelegate.
 */
#include "WatchWindowDelegate.h"

#include "WatchWindowModel.h"

WatchWindowDelegate::WatchWindowDelegate() : QStyledItemDelegate(nullptr) { }

void WatchWindowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget *WatchWindowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    if (index.column() == 1 && watchModel)
        watchModel->editingRow = index.row();
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void WatchWindowDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // An edit that is cancelled never reaches setModelData, so the mark has to be cleared here as
    // well.
    QStyledItemDelegate::destroyEditor(editor, index);
    if (index.column() == 1 && watchModel)
        watchModel->editingRow = -1;
}

void WatchWindowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
}

void WatchWindowDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QStyledItemDelegate::setModelData(editor, model, index);
    if (index.column() == 1 && watchModel)
        watchModel->editingRow = -1;
}

void WatchWindowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

void WatchWindowDelegate::setWatchModel(WatchWindowModel *model)
{
    // The old model would otherwise keep its mark, as later editor calls reach the new model
    // alone.
    if (watchModel)
        watchModel->editingRow = -1;
    watchModel = model;
}
