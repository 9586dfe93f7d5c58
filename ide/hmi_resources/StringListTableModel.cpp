/*
 * Shows one string list as a table without holding a copy: reads and writes go straight to the
 * component. Appending and deleting rows is announced to the views here, whereas code that changes
 * the component directly has to wrap the change in beginReset and endReset.
 */
#include "StringListTableModel.h"

#include "DisplayStringListComponent.h"

StringListTableModel::StringListTableModel(DisplayStringListComponent *list) : m_list(list) { }

int StringListTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list->entries().size();
}

int StringListTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant StringListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (index.column() == 0)
        return m_list->stringAt(index.row());
    if (index.column() == 1)
        return m_list->variableAt(index.row());
    return QVariant();
}

bool StringListTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The list decides whether it takes the value. On a refusal no dataChanged goes out and the
    // caller gets false.
    bool ok = false;
    if (index.column() == 0)
        ok = m_list->setStringAt(index.row(), value.toString());
    else if (index.column() == 1)
        ok = m_list->setVariableAt(index.row(), value.toString());
    else
        return false;
    if (ok)
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return ok;
}

QVariant StringListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section == 0)
            return QStringLiteral("String");
        if (section == 1)
            return QStringLiteral("Visiable");
        return QVariant();
    }
    // Row headers show the row number counted from 0, the same number deleteStrItem takes.
    return section;
}

Qt::ItemFlags StringListTableModel::flags(const QModelIndex &index) const
{
    // The base flags do not include editing, so cells are read-only until setEditable(true).
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

void StringListTableModel::appendStr()
{
    // The count before the append is the new row's number: with two entries, row 2. Views must
    // hear of it before the list grows.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_list->appendEntry();
    endInsertRows();
}

void StringListTableModel::deleteStrItem(int row)
{
    // Checked first, because beginRemoveRows must not be given a row that does not exist.
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_list->removeEntryAt(row);
    endRemoveRows();
}
