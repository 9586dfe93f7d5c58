// The cell editors of a variable table, one kind per column.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include "variables/VariableTableManager.h"

class UserPrompts;
class VarTableModel;

class VarTableModelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The editors' dialogs and warnings go through the prompts.
    VarTableModelDelegate(const QList<VarColumn> &columns, VarTableModel *model, UserPrompts &prompts,
                          QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QStringList typeNames(int kind);

protected:
    // The array dialog is a window of its own: leaving it for its warning box must not close it.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    VarColumn columnAt(const QModelIndex &index) const;
    int kind() const;
    // Those of the model's list.
    const VariableNameEnvironment *names() const;

    QList<VarColumn> m_columns;
    QPointer<VarTableModel> m_model;
    UserPrompts &m_prompts;
};
