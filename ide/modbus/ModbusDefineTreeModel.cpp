/*
 * Shows blocks and their registers in one table of six columns, where a column means one thing for
 * a block and another for a register. Each method first finds out which kind of row the index
 * belongs to; cell values and edits then go through the helpers of ModbusTreeModel.
 */
#include "ModbusDefineTreeModel.h"

#include "ModbusItems.h"
#include "foundation/SharedTables.h"

#include <QColor>

ModbusDefineTreeModel::ModbusDefineTreeModel(ModbusRootItem *root, QObject *parent)
    : ModbusTreeModel(root, nullptr, parent)
{
}

int ModbusDefineTreeModel::columnCount(const QModelIndex &) const { return 6; }

QVariant ModbusDefineTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Each header names the block's value on the first line and the register's on the second;
    // column 5 has a block value alone.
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
        // Grey marks the cells that flags() leaves read-only: columns 0 and 2 of a block, 1 and 2
        // of a register. Change both places together.
        const bool grey = isBlock ? (column == 0 || column == 2) : (column == 1 || column == 2);
        return grey ? QVariant(QColor(Qt::darkGray)) : QVariant();
    }
    return cellData(index, role, false);
}

Qt::ItemFlags ModbusDefineTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int column = index.column();
    // A register has no value in column 5, so the cell cannot even be selected.
    if (registerOf(index) && column == 5)
        return Qt::NoItemFlags;
    // Column 3 is editable for bit registers too; ModbusDefineDelegate is what gives them no
    // editor.
    const bool editable = blockOf(index) ? (column == 1 || column == 3 || column == 4 || column == 5)
                                         : (column == 0 || column == 3 || column == 4);
    const Qt::ItemFlags base = QAbstractItemModel::flags(index);
    return editable ? base | Qt::ItemIsEditable : base;
}

bool ModbusDefineTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return setRegisterTreeData(index, value, role, false, 4, nullptr);
}
