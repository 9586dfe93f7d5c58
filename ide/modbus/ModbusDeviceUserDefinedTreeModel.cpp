/*
 * Presents the register tree of a device whose structure is fixed, leaving the variable binding in
 * column 4 as the one editable cell. Block rows and register rows share the seven columns, so
 * data, flags and setData first ask which kind of row an index is. Colours are decided here, while
 * the cell contents come from the shared cellData. An edit goes through setBindingCell and, once
 * accepted, is reported with its old value through acceptEdit.
 */
#include "ModbusDeviceUserDefinedTreeModel.h"

#include "ModbusItems.h"

#include <QColor>
#include <QCoreApplication>

ModbusDeviceUserDefinedTreeModel::ModbusDeviceUserDefinedTreeModel(ModbusRootItem *root, ModbusConfigServices *services,
                                                                   QObject *parent)
    : ModbusTreeModel(root, services, parent)
{
}

int ModbusDeviceUserDefinedTreeModel::columnCount(const QModelIndex &) const { return 7; }

QVariant ModbusDeviceUserDefinedTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The part before the bar titles block rows, the part after it register rows. The texts are
    // only marked here; the lookup on each call lets a language change take effect.
    static const char *const headers[] = {QT_TRANSLATE_NOOP("ModbusDeviceUserDefinedTreeModel", "Func Code\n\t| Register Name"),
                                          QT_TRANSLATE_NOOP("ModbusDeviceUserDefinedTreeModel", "Start address\n\t| Address"),
                                          QT_TRANSLATE_NOOP("ModbusDeviceUserDefinedTreeModel", "Modbus address\n\t|Modbus address"),
                                          QT_TRANSLATE_NOOP("ModbusDeviceUserDefinedTreeModel", "Polling Time\n\t| Data Type"),
                                          QT_TRANSLATE_NOOP("ModbusDeviceUserDefinedTreeModel", "Time out\n\t| Label"),
                                          QT_TRANSLATE_NOOP("ModbusDeviceUserDefinedTreeModel", "Wait before send\n\t| Data Block"),
                                          QT_TRANSLATE_NOOP("ModbusDeviceUserDefinedTreeModel", "\n\t| Description")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7)
        return {};
    return QCoreApplication::translate("ModbusDeviceUserDefinedTreeModel", headers[section]);
}

QVariant ModbusDeviceUserDefinedTreeModel::data(const QModelIndex &index, int role) const
{
    const bool isBlock = blockOf(index) != nullptr;
    ModbusRegsiterItem *reg = registerOf(index);
    // Past this point a row that is not a block has a register, so reg may be used without a
    // further check.
    if (!isBlock && !reg)
        return {};
    const int column = index.column();
    if (role == Qt::BackgroundRole) {
        if (isBlock)
            return QColor(154, 212, 255);
        if (column != 4)
            return {};
        // Red marks a binding whose variable is flagged invalid.
        return reg->isInvalidVar() ? QColor(Qt::red) : QColor(255, 243, 221);
    }
    if (role == Qt::ForegroundRole)
        return isBlock || column != 4 ? QVariant(QColor(Qt::darkGray)) : QVariant();
    return cellData(index, role, true);
}

Qt::ItemFlags ModbusDeviceUserDefinedTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = QAbstractItemModel::flags(index);
    return registerOf(index) && index.column() == 4 ? base | Qt::ItemIsEditable : base;
}

bool ModbusDeviceUserDefinedTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ModbusRegsiterItem *reg = registerOf(index);
    if (role != Qt::EditRole || !reg)
        return false;
    const int column = index.column();
    // The old value must be read before the cell is written. The tree orders its columns
    // differently from the item: the label is column 4 here but column 2 in the item, hence the
    // conversion.
    const QVariant old = reg->editData(registerItemColumn(column, true));
    if (!setBindingCell(reg, column, value))
        return false;
    acceptEdit(index, value, old);
    return true;
}

void ModbusDeviceUserDefinedTreeModel::markBindingInvalid(const QString &label, bool *changed)
{
    // The reset happens even if nothing matches. The flag behind changed is set to true on a match
    // but never cleared, so the caller has to initialise it.
    beginResetModel();
    if (m_root) {
        for (ModbusRegsiterItem *reg : m_root->registers()) {
            if (reg->label() == label) {
                reg->setInvalidVar(true);
                if (changed)
                    *changed = true;
            }
        }
    }
    endResetModel();
}
