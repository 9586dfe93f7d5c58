// Editors of a string list's table: plain text for the string, a line edit
// with a visibility chooser for the variable.
#pragma once

#include <QStyledItemDelegate>

class DisplayStringListComponent;

class StringListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit StringListItemDelegate(DisplayStringListComponent *list);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The visibility chooser of a row, run from the editor's "..." button.
    void chooseVisibility(QWidget *editor, int row) const;

private:
    DisplayStringListComponent *m_list;
};
