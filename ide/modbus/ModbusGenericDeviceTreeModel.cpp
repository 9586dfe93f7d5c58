/*
 * Presents the register tree of a device whose blocks and registers can themselves be edited. Each
 * query first sorts the index into block row or register row, since the same column means
 * different things in the two. Colours, tooltips and edit flags are settled here and other roles
 * fall through to the shared cellData. Edits go to setRegisterTreeData, with a callback that
 * writes binding cells through setBindingCell.
 */
#include "ModbusGenericDeviceTreeModel.h"

#include "ModbusItems.h"
#include "foundation/SharedTables.h"

#include <QColor>

ModbusGenericDeviceTreeModel::ModbusGenericDeviceTreeModel(ModbusRootItem *root, ModbusConfigServices *services,
                                                           QObject *parent)
    : ModbusTreeModel(root, services, parent)
{
}

int ModbusGenericDeviceTreeModel::columnCount(const QModelIndex &) const { return 7; }

QVariant ModbusGenericDeviceTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headers[] = {"Func Code\n\t| Register Name", "Start address\n\t| Address",
                                          "Modbus address\n\t| Modbus address", "Polling Time\n\t| Data Type",
                                          "Time out\n\t| Label", "Wait before send\n\t| Data Block",
                                          "\n\t| Description"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7)
        return {};
    return QString::fromLatin1(headers[section]);
}

QVariant ModbusGenericDeviceTreeModel::data(const QModelIndex &index, int role) const
{
    const bool isBlock = blockOf(index) != nullptr;
    ModbusRegsiterItem *reg = registerOf(index);
    if (!isBlock && !reg)
        return {};
    const int column = index.column();
    if (role == Qt::BackgroundRole) {
        if (isBlock)
            return QColor(154, 212, 255);
        // Red appears only in the label column of a register flagged invalid; its other cells keep
        // the normal colour.
        return column == 4 && reg->isInvalidVar() ? QColor(Qt::red) : QColor(255, 243, 221);
    }
    if (role == Qt::ForegroundRole) {
        // These grey columns are exactly the ones that flags leaves read-only: 0 and 2 for a
        // block, 1, 2 and 5 for a register. Keep the two lists in step.
        const bool grey = isBlock ? (column == 0 || column == 2) : (column == 1 || column == 2 || column == 5);
        return grey ? QVariant(QColor(Qt::darkGray)) : QVariant();
    }
    if (role == Qt::ToolTipRole)
        return reg && column == 4 ? QVariant(QStringLiteral("Assign variable")) : QVariant();
    return cellData(index, role, true);
}

Qt::ItemFlags ModbusGenericDeviceTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int column = index.column();
    // Register columns 1, 2 and 5 hold the two addresses and the data block, which are not typed
    // in directly.
    const bool editable = blockOf(index) ? (column == 1 || column >= 3)
                                         : (column == 0 || column == 3 || column == 4 || column == 6);
    const Qt::ItemFlags base = QAbstractItemModel::flags(index);
    return editable ? base | Qt::ItemIsEditable : base;
}

bool ModbusGenericDeviceTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return setRegisterTreeData(index, value, role, true, 6, [this](ModbusRegsiterItem *reg, int column, const QVariant &v) {
        return setBindingCell(reg, column, v);
    });
}

void ModbusGenericDeviceTreeModel::markBindingInvalid(const QString &label, const QString &dataBlock, bool *changed)
{
    beginResetModel();
    if (m_root) {
        for (ModbusRegsiterItem *reg : m_root->registers()) {
            // Label and data block must both match, so a variable of the same name at another
            // address is left alone. The search ends at the first hit, and changed is never set
            // back to false.
            if (reg->label() == label && reg->dataBlock() == dataBlock) {
                reg->setInvalidVar(true);
                if (changed)
                    *changed = true;
                break;
            }
        }
    }
    endResetModel();
}
