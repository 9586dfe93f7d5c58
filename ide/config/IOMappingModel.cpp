/*
 * Presents the channel records of an IoMapping as an editable table and turns accepted edits into
 * undo steps. A view asks flags what may be edited, reads through data and writes through setData,
 * which passes the value to setVariable, setOption or setNumber; these check it, store it in the
 * record and call recordEdit. Undo and redo come back through replay, which raises m_replaying so
 * that the same setters skip their checks and record nothing. The records belong to the mapping,
 * so rows are checked against its current list.
 */
#include "IOMappingModel.h"

#include "IoChannelKinds.h"
#include "IoMapping.h"
#include "IoMappingServices.h"
#include "IoMappingUndo.h"
#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "variables/NewVariableName.h"

#include <QBrush>
#include <QRegularExpression>

IoMappingServices::~IoMappingServices() = default;

namespace {
// A PT100 input, for example, has its range fixed by the sensor table. data greys the range cells
// by this test and flags locks them by it, so look and behaviour stay in step.
bool rangeEditable(const IoMappingRecord &r)
{
    return r.kind == IO_AO || (r.kind == IO_AI && isPlainAnalogRange(r.currentOption));
}

void warn(const IoMapping *mapping, const QString &text)
{
    IoMappingServices *services = mapping->services();
    handedPrompts(services ? services->prompts() : nullptr, "The IO mapping table")
        .warning(nullptr, QStringLiteral("warning!"), text);
}

// Text that is no number gives 0. The wrap comes before setNumber tests its limits, so 70000 is
// judged as 4464.
qint16 shortOf(const QVariant &value)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    return ok ? qint16(v) : 0; // taken as a signed 16-bit number, wrapping
}
} // namespace

IOMappingModel::IOMappingModel(IoMapping *mapping) : m_mapping(mapping) { }

int IOMappingModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children, which keeps the table flat.
    return parent.isValid() ? 0 : m_mapping->records().size();
}

int IOMappingModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant IOMappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn: return tr("Name");
    case VariableColumn: return tr("Variable");
    case TypeColumn: return tr("Type");
    case OptionColumn: return tr("Option");
    case DefaultColumn: return tr("Default Value");
    case MinColumn: return tr("Min Value");
    case MaxColumn: return tr("Max Value");
    case AddressColumn: return tr("Address");
    case ModbusAddressColumn: return tr("Modbus Address");
    case DescriptionColumn: return tr("Description");
    default: return QVariant();
    }
}

QVariant IOMappingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_mapping->records().size())
        return QVariant();
    const IoMappingRecord &r = m_mapping->records().at(index.row());
    const int column = index.column();
    if (role == Qt::BackgroundRole) {
        bool grey = false;
        if (column == OptionColumn)
            grey = r.currentOption.isEmpty() || r.options.isEmpty();
        else if (column == DefaultColumn)
            grey = !hasDefaultValue(r.kind);
        else if (column == MinColumn || column == MaxColumn)
            grey = !rangeEditable(r);
        return grey ? QVariant(QBrush(Qt::darkGray)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (column) {
    case NameColumn: return r.name;
    case VariableColumn: return r.variable;
    case TypeColumn: return r.type;
    // The edit role returns the whole list of choices, not the current one, while setData takes
    // back a single string.
    case OptionColumn: return role == Qt::EditRole ? QVariant(r.options) : QVariant(r.currentOption);
    case DefaultColumn: return hasDefaultValue(r.kind) ? QVariant(int(r.defaultValue)) : QVariant();
    case MinColumn: return int(r.minValue);
    case MaxColumn: return r.maxValue;
    case AddressColumn: return r.address;
    case ModbusAddressColumn: return r.modbusAddressText;
    case DescriptionColumn: return r.description;
    default: return QVariant();
    }
}

Qt::ItemFlags IOMappingModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || index.row() >= m_mapping->records().size())
        return f;
    const IoMappingRecord &r = m_mapping->records().at(index.row());
    bool editable = false;
    switch (index.column()) {
    case VariableColumn: editable = true; break;
    // The DI(FDI) and DO(FDO) channels have no editable range, but their option picks the mode
    // byte in the node data.
    case OptionColumn: editable = hasValueRange(r.kind) || r.kind == IO_DI_FDI || r.kind == IO_DO_FDO; break;
    case DefaultColumn: editable = hasDefaultValue(r.kind); break;
    case MinColumn:
    case MaxColumn: editable = rangeEditable(r); break;
    default: break;
    }
    return editable ? f | Qt::ItemIsEditable : f;
}

bool IOMappingModel::checkVariableName(const QString &name) const
{
    IoMappingServices *services = m_mapping->services();
    const QString refusal = newVariableNameRefusal(name, services ? services->blockNames() : QStringList(),
                                                   services ? services->globalVariableNames() : QStringList());
    if (!refusal.isEmpty())
        warn(m_mapping, refusal);
    return refusal.isEmpty();
}

// Neither the role nor the cell's flags are looked at. setOption depends on this when it writes
// the range of a sensor channel, whose range cells flags keeps locked.
bool IOMappingModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid() || index.row() >= m_mapping->records().size())
        return false;
    IoMappingRecord &r = m_mapping->records()[index.row()];
    switch (index.column()) {
    case VariableColumn: return setVariable(r, index.row(), value.toString());
    case OptionColumn: return setOption(r, index.row(), value.toString());
    case DefaultColumn:
    case MinColumn:
    case MaxColumn: return setNumber(r, index.row(), index.column(), value);
    default: return false;
    }
}

bool IOMappingModel::setVariable(const IoMappingRecord &r, int row, const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    // The user's answer comes back from the rename calls through these shared variables, so an
    // answer left by an earlier rename must be cleared first.
    renameSyncChoice = 1;
    renameSyncStarted = false;
    const QString name = QString(text).remove(blanks);
    // A replayed value was accepted when it was typed.
    if (!m_replaying && !checkVariableName(name))
        return false;
    // A copy, because r points into a list that may change while the rename asks its questions; r
    // is not read after the services are called.
    const QString recorded = r.variable;
    if (name == recorded)
        return false;
    QString old = recorded;
    // For a blank variable the references to rename are those to the default variable. The undo
    // step still gets the recorded text, so undoing brings the blank back.
    if (QString(old).remove(blanks).isEmpty())
        old = r.defaultVariable;
    IoMappingServices *services = m_mapping->services();
    if (services) {
        services->renameProgramReferences(old, name);
        if (renameSyncChoice == 0) {
            // The references renamed before the cancel get their old name back, unasked.
            renameSyncChoice = 2;
            services->renameProgramReferences(name, old);
            renameSyncChoice = 0;
            return false;
        }
        // Answer 4 leaves the display references alone. This call passes the new name first, the
        // other way round from renameProgramReferences.
        if (renameSyncChoice != 4)
            services->renameDisplayReferences(name, old);
    }
    if (row >= m_mapping->records().size())
        return false; // the rename's questions let the list change
    m_mapping->records()[row].variable = name;
    recordEdit(row, VariableColumn, name, recorded);
    return true;
}

// Choosing an option also resets the range, so one choice is a macro of several recorded edits
// that undo as one step.
bool IOMappingModel::setOption(IoMappingRecord &r, int row, const QString &text)
{
    const QString old = r.currentOption;
    r.currentOption = text;
    if (m_replaying)
        return true;
    qint64 lower = 0, upper = 1000;
    // The sensor range goes first because a PT100 input is still of kind AI, whose own range of 0
    // to 1000 would be wrong for it.
    if (const auto sensor = sensorRange(text)) {
        lower = sensor->first;
        upper = sensor->second;
    } else if (const auto range = kindRange(r.kind)) {
        lower = range->first;
        upper = quint32(range->second);
    }
    m_mapping->beginMacro(QStringLiteral("setIoMappingOption"));
    recordEdit(row, OptionColumn, text, old);
    // The range is never empty between the two edits: a minimum above the old maximum waits for the new one.
    const bool maximumFirst = lower > r.maxValue;
    if (maximumFirst)
        setData(index(row, MaxColumn), upper, Qt::EditRole);
    setData(index(row, MinColumn), lower, Qt::EditRole);
    if (!maximumFirst)
        setData(index(row, MaxColumn), upper, Qt::EditRole);
    m_mapping->endMacro();
    // These cells changed through an edit in another column, so views have to be told.
    emit dataChanged(index(row, MinColumn), index(row, MaxColumn));
    return true;
}

bool IOMappingModel::setNumber(IoMappingRecord &r, int row, int column, const QVariant &value)
{
    const qint16 v = shortOf(value);
    const bool sensor = sensorRange(r.currentOption).has_value();
    if (column == DefaultColumn) {
        // On a channel with the range 0 to 1000, a default of 1500 is refused and the record stays
        // as it was.
        if (!m_replaying && (v < r.minValue || v > r.maxValue))
            return false;
        const qint16 old = r.defaultValue;
        r.defaultValue = v;
        // The new value is recorded as text and the old one as a number; shortOf reads both alike
        // when they are replayed.
        recordEdit(row, column, QString::number(v), int(old));
        return true;
    }
    if (column == MinColumn) {
        // INT channels without a sensor range stop at 32000 either way, so 32500 is refused
        // although it fits 16 bits.
        if (!m_replaying && r.type == QLatin1String("INT") && !sensor && (v < -32000 || v > 32000))
            return false;
        // A minimum above the maximum leaves no value the channel could take.
        if (!m_replaying && v > r.maxValue)
            return false;
        const qint16 old = r.minValue;
        r.minValue = v;
        recordEdit(row, column, int(v), int(old));
        return true;
    }
    if (!m_replaying && r.type == QLatin1String("INT") && r.kind != IO_FDI_COUNTER && !sensor
        && (v > 32000 || v < r.minValue))
        return false;
    // A counter's maximum is unsigned and wider than the minimum's 16 bits.
    if (!m_replaying && r.kind != IO_FDI_COUNTER && v < r.minValue)
        return false;
    const qint64 old = r.maxValue;
    // A replay restores the stored maximum whole (a counter's reaches 4294967295).
    r.maxValue = m_replaying ? value.toLongLong() : qint64(v);
    recordEdit(row, column, r.maxValue, old);
    return true;
}

// Call this after the value is stored, since QUndoStack::push runs the command's redo at once.
// While replaying it must not push, because the stack is then in the middle of its own undo or
// redo.
void IOMappingModel::recordEdit(int row, int column, const QVariant &newValue, const QVariant &oldValue)
{
    if (m_replaying)
        return;
    m_mapping->undoStack()->push(new IoMappingEditCellDataCommand(m_mapping, newValue, oldValue, row, column));
}

// Going through setData lets undo and redo share the storing code of normal edits. The cell is
// announced as changed even if the setter returned false.
bool IOMappingModel::replay(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_mapping->records().size())
        return false;
    m_replaying = true;
    const bool ok = setData(index(row, column), value, Qt::EditRole);
    m_replaying = false; // cleared on every return, a refused replay too
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
    return ok;
}
