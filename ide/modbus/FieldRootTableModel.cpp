/*
 * Shows a flat copy of field variables to Qt views: setVariables() swaps the whole list, and
 * data() turns a record's fields into columns. Column count and header texts come from
 * FieldTableModel, so the cases in data() must follow that model's column order. The list is a
 * snapshot, so a later change to a table shows only after setVariables() runs again.
 */
#include "FieldRootTableModel.h"

#include "FieldTableModel.h"
#include "foundation/SharedTables.h"

void FieldRootTableModel::setVariables(const QList<FieldVariableRecord> &variables)
{
    // The reset makes views drop indexes into the old list, which may have been longer.
    beginResetModel();
    m_variables = variables;
    endResetModel();
}

QModelIndex FieldRootTableModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent yields no index.
    if (parent.isValid() || row < 0 || row >= m_variables.size() || column < 0 || column >= FieldTableModel::ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex FieldRootTableModel::parent(const QModelIndex &) const { return QModelIndex(); }

int FieldRootTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_variables.size(); }

int FieldRootTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FieldTableModel::ColumnCount;
}

QVariant FieldRootTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_variables.size())
        return QVariant();
    const FieldVariableRecord &r = m_variables[index.row()];
    switch (index.column()) {
    case 0:
        return r.name;
    case 1:
        return varTypeNameOf(r.dataType);
    case 2:
        return r.isInput ? QStringLiteral("Input") : QStringLiteral("Holding");
    case 3:
        return r.defaultValue;
    case 4:
        return r.address;
    case 5:
        return r.modbusAddress;
    case 6:
        return r.retain;
    case 7:
        return r.description;
    default:
        return QVariant();
    }
}

QVariant FieldRootTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= FieldTableModel::ColumnCount)
        return QVariant();
    return FieldTableModel::columnHeader(section);
}

Qt::ItemFlags FieldRootTableModel::flags(const QModelIndex &index) const
{
    // Clears the edit flag whatever the base class returns, since this model implements no
    // setData().
    return QAbstractItemModel::flags(index) & ~Qt::ItemIsEditable;
}
