/*
 * Presents the parameters of one category node as table rows and turns edits of the value column
 * into set values. An edit enters through setData, which changes the parameter, records an undo
 * step and, during online editing, writes and reads it back. Undo and redo come in through replay
 * and take the same path without being recorded. Device reads arrive through refreshFromCache,
 * which stores them, drops the set value and passes over the row being edited. The values live in
 * the node's parameters, so the model keeps no copy.
 */
#include "ConfigParamModel.h"

#include "CommissioningCategoryNode.h"
#include "ConfigParam.h"
#include "ConfigParamComponent.h"
#include "ConfigParamUndoCommand.h"

#include <QBrush>
#include <QSet>

// The node has to outlive the model, as it is used without a check. The component may be null;
// edits then reach only the parameter.
ConfigParamModel::ConfigParamModel(CommissioningCategoryNode *node, ConfigParamComponent *component, QObject *parent)
    : QAbstractTableModel(parent), m_node(node), m_component(component)
{
}

int ConfigParamModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_node->rowCount();
}

// ColumnCount closes the enumeration and so equals the number of columns; a new column has to go
// before it.
int ConfigParamModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ConfigParamModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case AddressColumn: return tr("Address");
    case NameColumn: return tr("Name");
    case ValueColumn: return tr("Value");
    case UnitColumn: return tr("Um");
    case DefaultColumn: return tr("Default");
    case MinColumn: return tr("Min");
    case MaxColumn: return tr("Max");
    case DescriptionColumn: return tr("Description");
    default: return QVariant();
    }
}

QVariant ConfigParamModel::data(const QModelIndex &index, int role) const
{
    const ConfigParam *p = index.isValid() ? m_node->parameterAt(index.row()) : nullptr;
    if (!p)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case AddressColumn: return p->addressText();
        case NameColumn: return p->name();
        // A valid set value wins over the device value, and the same test colours the cell red.
        // Both roles give one text, so an editor starts with what the cell shows.
        case ValueColumn: return p->setValue().isValid() ? p->setValueText() : p->deviceValueText();
        case UnitColumn: return p->unit();
        case DefaultColumn: return p->configValue().isValid() ? p->configValueText() : p->defaultValueText();
        case MinColumn: return p->minText();
        case MaxColumn: return p->maxText();
        case DescriptionColumn: return p->description();
        default: return QVariant();
        }
    }
    if (role == Qt::ForegroundRole) {
        if (index.column() == ValueColumn && p->setValue().isValid())
            return QBrush(Qt::red);
        if (index.column() == NameColumn && !p->writable())
            return QBrush(Qt::darkGray);
        return QVariant();
    }
    if (role == OptionsRole && index.column() == ValueColumn && p->displayType() == ConfigParam::Enum) {
        QList<QPair<int, QString>> options;
        for (const auto &o : p->valueOptions())
            options.append({int(o.first), o.second});
        return QVariant::fromValue(options);
    }
    return QVariant();
}

Qt::ItemFlags ConfigParamModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const ConfigParam *p = index.isValid() ? m_node->parameterAt(index.row()) : nullptr;
    if (p && index.column() == ValueColumn && p->writable())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ConfigParamModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The replay mark belongs to this one call, whatever it returns.
    const bool replaying = m_undoInProgress;
    m_undoInProgress = false;
    ConfigParam *p = index.isValid() ? m_node->parameterAt(index.row()) : nullptr;
    if (!p || index.column() != ValueColumn)
        return false;
    const QString text = value.toString();
    // Has to be read before setSetValue replaces it: when 5 becomes 8, the step keeps 8 as new and
    // 5 as old, and undo replays the 5.
    const QString old = p->setValueText();
    if (text == old)
        return false;
    // A text the parameter refuses is no edit: no step, nothing written.
    if (!p->setSetValue(text)) {
        if (!replaying)
            emit valueRefused(p->name(), p->refusal(text));
        return false;
    }
    if (role == Qt::EditRole && !replaying)
        pushEdit(index, text, old);
    if (m_component && m_component->isOnlineEditing()) {
        m_component->writeParameter(p);
        m_component->readParameter(p);
    }
    emit dataChanged(index, index);
    return true;
}

bool ConfigParamModel::replay(int row, int column, const QVariant &value)
{
    // setData copies this mark and clears it first, so a replay that ends early cannot silence the
    // recording of the next edit.
    m_undoInProgress = true;
    return setData(index(row, column), value, Qt::EditRole);
}

void ConfigParamModel::pushEdit(const QModelIndex &index, const QVariant &newValue, const QVariant &oldValue)
{
    // push calls the command's redo at once, which the command ignores the first time. The stack
    // owns the command from here on.
    m_undoStack.push(new ConfigParamUndoCommand(this, index.row(), index.column(), newValue, oldValue));
}

// seenCounts carries the last used completion count of each key from one refresh to the next. With
// 2 stored for a key and 3 in the cache, the first row of that key stores 3 and marks the key
// fresh, so later rows sharing it pass too; the next refresh still finding 3 changes nothing.
void ConfigParamModel::refreshFromCache(const AddressCache &cache, QHash<int, int> &seenCounts)
{
    const int rows = m_node->rowCount();
    // Rows sharing a key all take the read that is new to this refresh.
    QSet<int> fresh;
    for (int row = 0; row < rows; ++row) {
        if (row == m_editingRow)
            continue;
        ConfigParam *p = m_node->allParameters.at(row);
        const int key = p->monitorKey();
        const auto it = cache.constFind(key);
        if (it == cache.constEnd() || !it->success)
            continue;
        if (!fresh.contains(key)) {
            auto seen = seenCounts.find(key);
            if (seen != seenCounts.end() && seen.value() == it->completions)
                continue;
            seenCounts.insert(key, it->completions);
            fresh.insert(key);
        }
        const QByteArray &bytes = it->data;
        switch (p->dataType()) {
        case ConfigParam::String: {
            const int zero = bytes.indexOf('\0');
            p->setDeviceValue(zero < 0 ? bytes : bytes.left(zero));
            break;
        }
        case ConfigParam::UINT32:
        case ConfigParam::INT32:
            p->setDeviceValue(ConfigParam::fromBytes(p->dataType(), bytes));
            break;
        default: {
            // Low byte first, a missing byte counting as 0: the bytes 0x34 0x12 give 0x1234, or
            // 4660. Without quint8 a byte from 0x80 up could turn negative and spoil the upper
            // bits.
            const int low = bytes.size() > 0 ? quint8(bytes.at(0)) : 0;
            const int high = bytes.size() > 1 ? quint8(bytes.at(1)) : 0;
            p->setDeviceValue(low | (high << 8));
            break;
        }
        }
        // With the set value gone the cell shows the device value again and loses its red; the
        // undo stack is not touched.
        p->setSetValueDirect(QVariant());
        const QModelIndex cell = index(row, ValueColumn);
        emit dataChanged(cell, cell);
    }
}
