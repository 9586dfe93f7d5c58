/*
 * Serves the chosen modules as a read-only table of two columns, name and description, and
 * announces each insertion and removal so that an attached view follows.
 */
#include "ExtendSelectTableModel.h"

// A valid parent is a row of this flat table, and rows have no children.
int ExtendSelectTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_entries.size(); }

int ExtendSelectTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant ExtendSelectTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_entries.size())
        return QVariant();
    return index.column() == 0 ? m_entries[index.row()].name : m_entries[index.row()].description;
}

QVariant ExtendSelectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get an empty value, so the rows show no numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? tr("Extend Device name") : tr("Description");
}

void ExtendSelectTableModel::appendEntry(const DeviceCatalogueEntry &entry)
{
    // The new row's index is the old size: with 3 entries, row 3 is announced before the entry is
    // appended.
    beginInsertRows(QModelIndex(), m_entries.size(), m_entries.size());
    m_entries.append(entry);
    endInsertRows();
}

void ExtendSelectTableModel::removeEntry(int row)
{
    // A row outside the list changes nothing (no removal is announced for it).
    if (row < 0 || row >= m_entries.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    endRemoveRows();
}
