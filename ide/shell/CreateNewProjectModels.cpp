/*
 * Holds the rows behind the wizard's tables as plain lists and turns them into cells for the
 * views. Every change of a list is wrapped in the matching begin and end calls, which attached
 * views need to keep their rows and selection in step. Reading a device by a bad row differs
 * between the two models: the controller model returns a default entry, the module model throws.
 */
#include "CreateNewProjectModels.h"

#include <stdexcept>

void CreateNewProjectMasterModel::setDevices(const QList<DeviceModelInfo> &devices)
{
    beginResetModel();
    m_devices = devices;
    endResetModel();
}

DeviceModelInfo CreateNewProjectMasterModel::deviceAt(int row) const
{
    return row >= 0 && row < m_devices.size() ? m_devices.at(row) : DeviceModelInfo();
}

// A row outside the list, such as -1 for nothing selected, goes through the default entry instead
// of failing.
QString CreateNewProjectMasterModel::deviceNameAt(int row) const { return deviceAt(row).norvaltName; }

int CreateNewProjectMasterModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows; the table stays flat.
    return parent.isValid() ? 0 : m_devices.size();
}

int CreateNewProjectMasterModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant CreateNewProjectMasterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_devices.size())
        return {};
    // Alignment is answered before the filter below, which drops the roles other than display.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const DeviceModelInfo &d = m_devices.at(index.row());
    // The column order must match the titles in headerData, and their number the 5 in columnCount.
    switch (index.column()) {
    case 0: return d.norvaltName;
    case 1: return d.inputPower;
    case 2: return d.ioSupport;
    case 3: return d.display;
    case 4: return d.commInterfaces;
    }
    return {};
}

QVariant CreateNewProjectMasterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *names[] = {"Reference", "Power supply", "Io support", "Contains LCD", "Communication interface"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
        return QString::fromLatin1(names[section]);
    return {};
}

void CreateNewProjectExtendModel::setDevices(const QList<DeviceCatalogueEntry> &devices)
{
    beginResetModel();
    m_devices = devices;
    endResetModel();
}

void CreateNewProjectExtendModel::appendDevice(const DeviceCatalogueEntry &device)
{
    // First and last row are inclusive and name the position after insertion: with 3 devices both
    // are 3.
    beginInsertRows(QModelIndex(), m_devices.size(), m_devices.size());
    m_devices.append(device);
    endInsertRows();
}

void CreateNewProjectExtendModel::removeDevice(int row)
{
    // Rejected before beginRemoveRows, which must not be called for a row that does not exist.
    if (row < 0 || row >= m_devices.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_devices.removeAt(row);
    endRemoveRows();
}

DeviceCatalogueEntry CreateNewProjectExtendModel::deviceAt(int row) const
{
    // Callers check the row against rowCount first, as addExtension does.
    if (row < 0 || row >= m_devices.size())
        throw std::out_of_range("Select index of range.");
    return m_devices.at(row);
}

// Names keep row order, so an index in this list is also a row number for deviceAt.
QStringList CreateNewProjectExtendModel::deviceNames() const
{
    QStringList names;
    for (const DeviceCatalogueEntry &d : m_devices)
        names << d.name;
    return names;
}

int CreateNewProjectExtendModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_devices.size();
}

int CreateNewProjectExtendModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant CreateNewProjectExtendModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_devices.size() || role != Qt::DisplayRole)
        return {};
    const DeviceCatalogueEntry &d = m_devices.at(index.row());
    // Any column but the first reads as the description, which suffices for the two columns.
    return index.column() == 0 ? d.name : d.description;
}

QVariant CreateNewProjectExtendModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Reference") : QStringLiteral("Description");
    return {};
}
