// The table of the library manager: one row per link of the dialog's owner, with
// the columns Name and Link; it keeps no rows of its own.
#pragma once

#include <QAbstractTableModel>

class ManagerLibraryDialog;

class LibraryManagerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    LibraryManagerModel(ManagerLibraryDialog *dialog, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The dialog changes the owner's list inside these.
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

private:
    ManagerLibraryDialog *m_dialog;
};
