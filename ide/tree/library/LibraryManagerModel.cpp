/*
 * Answers the table view straight from the link list of the dialog's owner, so nothing is cached
 * and a change to that list must sit between the begin and end calls that the dialog makes on this
 * model. Without an owner the table has no rows, while its two columns and their headings stay.
 */
#include "LibraryManagerModel.h"

#include "ManagerLibraryDialog.h"
#include "UserLibraryLinks.h"

LibraryManagerModel::LibraryManagerModel(ManagerLibraryDialog *dialog, QObject *parent)
    : QAbstractTableModel(parent), m_dialog(dialog)
{
}

int LibraryManagerModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() || !m_dialog->owner() ? 0 : m_dialog->owner()->userLibraryCount();
}

int LibraryManagerModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant LibraryManagerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dialog->owner() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (index.column() == 0)
        return m_dialog->owner()->userLibraryName(index.row());
    if (index.column() == 1)
        return m_dialog->owner()->userLibraryPath(index.row());
    return QVariant();
}

QVariant LibraryManagerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Name");
    if (section == 1)
        return tr("Link");
    return QVariant();
}

Qt::ItemFlags LibraryManagerModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    // The path cell cannot be selected, so the dialog's removal finds its rows through the
    // selected name cells.
    return index.column() == 1 ? base & ~Qt::ItemIsSelectable : base & ~Qt::ItemIsEditable;
}
