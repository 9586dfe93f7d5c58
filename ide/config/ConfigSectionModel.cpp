/*
 * Presents one section's parameters to a table view, a row per parameter, and takes edits back.
 * Views read through data(); an accepted edit goes through setData() into the section and is
 * recorded on the undo stack. Undo steps come back through replay(), which raises m_inUndo so that
 * setData() applies the value without recording it again. The section is used by pointer and must
 * be alive whenever the model is asked.
 */
#include "ConfigSectionModel.h"

#include "ConfigParam.h"
#include "ConfigSectionUndoCommand.h"
#include "NormalConfigManager.h"

#include <QBrush>

ConfigSectionModel::ConfigSectionModel(ConfigSection *section, QObject *parent)
    : QAbstractTableModel(parent), m_section(section)
{
}

int ConfigSectionModel::rowCount(const QModelIndex &) const { return m_section->params().size(); }

int ConfigSectionModel::columnCount(const QModelIndex &) const { return ColumnCount; }

QVariant ConfigSectionModel::headerData(int section, Qt::Orientation orientation, int role) const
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

QVariant ConfigSectionModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || index.row() >= m_section->params().size())
        return QVariant();
    const ConfigParam *p = m_section->params().at(index.row());
    const bool isString = p->dataType() == ConfigParam::String;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case AddressColumn: return p->addressText();
        case NameColumn: return p->name();
        case ValueColumn: {
            // A null parameter shows as empty. Quotes are added for display only, so the editor
            // gets the bare text: abc is shown as "abc" and edited as abc.
            const QString v = p->isNull() ? QString() : p->configValueText();
            if (isString && role == Qt::DisplayRole && !v.isEmpty())
                return QLatin1Char('"') + v + QLatin1Char('"');
            return v;
        }
        case UnitColumn: return p->unit();
        case DefaultColumn:
            return isString ? QLatin1Char('"') + p->defaultValueText() + QLatin1Char('"') : p->defaultValueText();
        case MinColumn: return p->minText();
        case MaxColumn: return p->maxText();
        case DescriptionColumn: return p->description();
        default: return QVariant();
        }
    }
    if (role == Qt::ForegroundRole && index.column() == ValueColumn) {
        // Blue marks a value that differs from its default; a null parameter is not compared.
        if (!p->isNull() && p->configValue() != p->defaultValue())
            return QBrush(Qt::blue);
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

Qt::ItemFlags ConfigSectionModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ValueColumn && !m_section->editByPic())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ConfigSectionModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    // The flag is taken and lowered before the checks, so a replay that fails cannot leave the
    // next user edit unrecorded.
    const bool replaying = m_inUndo;
    m_inUndo = false; // cleared on every return
    if (index.row() < 0 || index.row() >= m_section->params().size())
        return false;
    const ConfigParam *p = m_section->params().at(index.row());
    // Read before the write below replaces it; a null parameter counts as empty text, so entering
    // nothing there is no change and makes no undo step.
    const QString old = p->isNull() ? QString() : p->configValueText();
    if (index.column() != ValueColumn)
        return false;
    if (value.toString() == old)
        return false;
    if (!m_section->setParamValueAt(index.row(), value))
        return false;
    // Pushing from a replay would alter the stack in the middle of its own undo() or redo().
    if (!replaying)
        m_undoStack.push(new ConfigSectionUndoCommand(this, index.row(), index.column(), value, old));
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool ConfigSectionModel::replay(int row, int column, const QVariant &value)
{
    m_inUndo = true;
    return setData(index(row, column), value, Qt::EditRole);
}
