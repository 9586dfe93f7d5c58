/*
 * Answers the structural questions of a table view for the resource tables: row and column counts,
 * headings and cell flags. The row count comes from the subclass through entryCount(), so a
 * subclass must announce its row changes itself.
 */
#include "DisplayResourceTableModel.h"

DisplayResourceTableModel::DisplayResourceTableModel(const QStringList &titles, Qt::ItemFlags extraFlags,
                                                     QObject *parent)
    : QAbstractTableModel(parent), m_titles(titles), m_extraFlags(extraFlags)
{
}

// A valid parent is a cell, and cells have no children in a flat table, so both counts are 0
// there.
int DisplayResourceTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : entryCount(); }

int DisplayResourceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QVariant DisplayResourceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_titles.size() ? QVariant(m_titles.at(section)) : QVariant();
    // Row headings count from 0, the same numbers the entries have in their list.
    return section;
}

Qt::ItemFlags DisplayResourceTableModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable | m_extraFlags;
}
