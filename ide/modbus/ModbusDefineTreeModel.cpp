#include "ModbusDefineTreeModel.h"

#include "ModbusItems.h"
#include "SharedTables.h"

#include <QColor>

ModbusDefineTreeModel::ModbusDefineTreeModel(ModbusRootItem *root, QObject *parent)
    : ModbusTreeModel(root, nullptr, parent)
{
}

int ModbusDefineTreeModel::columnCount(const QModelIndex &) const { return 6; }

QVariant ModbusDefineTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headers[] = {"Func Code\n\t| Register Name", "Start address\n\t| Address",
                                          "Modbus address\n\t|Modbus address", "Polling Time\n\t| Data type",
                                          "Time out\n\t| Description", "Wait before send\n\t"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 6)
        return {};
    return QString::fromLatin1(headers[section]);
}

QVariant ModbusDefineTreeModel::data(const QModelIndex &index, int role) const
{
    const bool isBlock = blockOf(index) != nullptr;
    if (!isBlock && !registerOf(index))
        return {};
    const int column = index.column();
    if (role == Qt::BackgroundRole)
        return isBlock ? QColor(154, 212, 255) : QColor(255, 243, 221);
    if (role == Qt::ForegroundRole) {
        const bool grey = isBlock ? (column == 0 || column == 2) : (column == 1 || column == 2);
        return grey ? QVariant(QColor(Qt::darkGray)) : QVariant();
    }
    return itemData(index, role, false);
}

Qt::ItemFlags ModbusDefineTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int column = index.column();
    if (registerOf(index) && column == 5)
        return Qt::NoItemFlags;
    const bool editable = blockOf(index) ? (column == 1 || column == 3 || column == 4 || column == 5)
                                         : (column == 0 || column == 3 || column == 4);
    const Qt::ItemFlags base = QAbstractItemModel::flags(index);
    return editable ? base | Qt::ItemIsEditable : base;
}

bool ModbusDefineTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    const int column = index.column();
    if (ModbusFunctionCodeItem *block = blockOf(index)) {
        const QVariant old = block->editData(column);
        if (!setBlockValue(block, column, value))
            return false;
        acceptEdit(index, value, old);
        return true;
    }
    ModbusRegsiterItem *reg = registerOf(index);
    if (!reg)
        return false;
    const int itemColumn = registerItemColumn(column, false);
    const QVariant old = itemColumn >= 0 ? reg->editData(itemColumn) : QVariant();
    switch (column) {
    case 0:
    case 4:
        if (value.toString().isEmpty())
            return false;
        column == 0 ? reg->setName(value.toString()) : reg->setDescription(value.toString());
        break;
    case 3: {
        bool ok = false;
        const int type = value.toInt(&ok);
        if (reg->isBitRegister() || !ok || !registerTypeIndexes.contains(type) || !reg->setDataType(type))
            return false;
        // Every block change shows its addresses at once.
        refreshBlock(reg->block());
        break;
    }
    default:
        return false;
    }
    acceptEdit(index, value, old);
    return true;
}
