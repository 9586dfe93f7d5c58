// Cell editors of the register trees: the data-type combo box and, in the
// Label column, the field-variable chooser that binds a register.
#pragma once

#include <QStyledItemDelegate>

class ModbusTreeModel;

// The data-type combo box of register rows.
class ModbusDefineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ModbusDefineDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) { }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The label chooser of column 4; shared by the generic and user-defined trees.
class VariableSelectDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit VariableSelectDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The chooser of a register cell, or none; its choice is written when it closes.
    QWidget *createChooser(QWidget *parent, const QModelIndex &index) const;
    void writeChoice(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const;
    // The frame and the "..." of an unbound register; inset: one pixel in from the right as well.
    static void paintLabelCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, bool inset);
};

// The generic device's tree: data types (code 6 only the one-word types), labels by chooser.
class ModbusGenericDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ModbusGenericDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    VariableSelectDelegate m_chooser;
};
