// The read-only list of the variables of every field table, in the columns of
// the field-table model.
#pragma once

#include <QAbstractItemModel>
#include <QList>

#include "FieldTable.h"

// Derives from QAbstractItemModel directly, so index() and parent() have to be written here even
// though the list is flat.
class FieldRootTableModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    void setVariables(const QList<FieldVariableRecord> &variables);
    // Returns a copy; changing it does not touch the model. Changes go through setVariables(),
    // which also resets the views.
    QList<FieldVariableRecord> variables() const { return m_variables; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The position in this list is the row number of the model.
    QList<FieldVariableRecord> m_variables;
};
