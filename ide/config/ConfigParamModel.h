// The commissioning table of one category: a row per parameter below it, eight columns,
// the value editable for writable parameters. An edit becomes the parameter's set value as
// one step of the table's undo stack and, online with auto refresh, is written and read
// back; the values follow the address cache.
#pragma once

#include "ModbusAddessMonitor.h"

#include <QAbstractTableModel>
#include <QUndoStack>

class ConfigParamComponent;
struct CommissioningCategoryNode;

class ConfigParamModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { AddressColumn, NameColumn, ValueColumn, UnitColumn, DefaultColumn, MinColumn, MaxColumn,
                  DescriptionColumn, ColumnCount };
    static constexpr int OptionsRole = Qt::UserRole + 1;

    ConfigParamModel(CommissioningCategoryNode *node, ConfigParamComponent *component, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void refreshFromCache(const AddressCache &cache, QHash<int, int> &seenCounts);
    void undo() { m_undoStack.undo(); }
    void redo() { m_undoStack.redo(); }
    void pushEdit(const QModelIndex &index, const QVariant &newValue, const QVariant &oldValue);
    // A value of an undo step: applied (and, online, written) without being recorded again.
    bool replay(int row, int column, const QVariant &value);

    QUndoStack *undoStack() { return &m_undoStack; }
    int editingRow() const { return m_editingRow; }
    void setEditingRow(int row) { m_editingRow = row; }
    CommissioningCategoryNode *node() const { return m_node; }

signals:
    // A value typed into the table was not taken: the parameter's name and why.
    void valueRefused(const QString &name, const QString &reason);

private:
    CommissioningCategoryNode *m_node;
    ConfigParamComponent *m_component;
    int m_editingRow = -1;
    bool m_undoInProgress = false;
    QUndoStack m_undoStack;
};
