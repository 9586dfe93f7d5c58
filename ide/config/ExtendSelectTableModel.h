// The chosen modules of the module dialog: name and description per row.
#pragma once

#include "foundation/DeviceCatalogue.h"

#include <QAbstractTableModel>

// The rows change only through appendEntry and removeEntry, which tell the views.
class ExtendSelectTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Checks neither duplicates nor a maximum; the dialog keeps the limit.
    void appendEntry(const DeviceCatalogueEntry &entry);
    void removeEntry(int row);
    // Returns a copy, which later changes to the model do not reach.
    QList<DeviceCatalogueEntry> entries() const { return m_entries; }

private:
    QList<DeviceCatalogueEntry> m_entries;
};
