// Editors of the IO mapping table: the variable with a completer over the globals, the
// option as a combo box of the channel's options.
#pragma once

#include <QStyledItemDelegate>

class IOMappingDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
