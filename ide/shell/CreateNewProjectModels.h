// Table models of the new-project wizard: the controller models of one series
// and the expansion modules (catalogue and chosen).
#pragma once

#include "foundation/DeviceCatalogue.h"

#include <QAbstractTableModel>

// Read-only table of controllers, one per row in five columns. Its content is replaced as a whole
// when the series changes.
class CreateNewProjectMasterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setDevices(const QList<DeviceModelInfo> &devices);
    // Returns a copy, so the result stays valid after setDevices replaces the list.
    DeviceModelInfo deviceAt(int row) const;
    QString deviceNameAt(int row) const;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<DeviceModelInfo> m_devices;
};

// One class serves both module lists: the catalogue is filled once through setDevices, while the
// chosen list grows and shrinks by single rows. It sets no limit and does not look for duplicates;
// the dialog decides on those.
class CreateNewProjectExtendModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setDevices(const QList<DeviceCatalogueEntry> &devices);
    void appendDevice(const DeviceCatalogueEntry &device);
    // A row outside the list is ignored and leaves the model unchanged.
    void removeDevice(int row);
    // Throws std::out_of_range for a row outside the list.
    DeviceCatalogueEntry deviceAt(int row) const;
    QList<DeviceCatalogueEntry> devices() const { return m_devices; }
    QStringList deviceNames() const;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<DeviceCatalogueEntry> m_devices;
};
