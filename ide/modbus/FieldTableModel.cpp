/*
 * Presents the rows of a FieldTable to Qt views as a flat grid and turns cell edits into checked,
 * undoable changes. The rows stay in the table: reads copy a record out, and setData edits such a
 * copy and stores it only when all checks have passed. Inserts and removals are handed to the
 * table, which announces them back through the model's begin and end calls. An undo command
 * re-enters setData with m_applyingCommand set, which silences the bound-variable question and
 * keeps the change from being recorded twice. A dragged variable travels as a binary name and
 * address, a copied one as a text line.
 */
#include "FieldTableModel.h"

#include "FieldUndo.h"
#include "ModbusConfigServices.h"
#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "variables/NewVariableName.h"

#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>

const char *const FieldTableModel::DragMimeType = "FieldVariableDrag";
const char *const FieldTableModel::LineMimeType = "FieldVarTable";

namespace {
// The order is shared with the list in columnHeader, and the eight entries must match ColumnCount.
// AddressColumn and ModbusColumn must stay neighbours, because refreshAddresses announces them as
// one range.
enum Column { NameColumn, TypeColumn, AreaColumn, InitColumn, AddressColumn, ModbusColumn, RetainColumn, DescriptionColumn };

const QString boundTitle = QStringLiteral("warning");

bool hasRegisterForm(int dataType)
{
    return dataType == VAR_TYPE_BOOL || registerTypeIndexes.contains(dataType);
}
} // namespace

// The pointer is not owned: the table holds this model in a unique_ptr, so the model must not be
// used once the table is gone.
FieldTableModel::FieldTableModel(FieldTable *table) : m_table(table) { }

QString FieldTableModel::columnHeader(int column)
{
    static const QStringList headers = {QStringLiteral("Name"),         QStringLiteral("Data Type"),
                                        QStringLiteral("Register Type"), QStringLiteral("Init Value"),
                                        QStringLiteral("Address"),      QStringLiteral("Modbus Address"),
                                        QStringLiteral("Retain"),       QStringLiteral("Description")};
    // A column outside the list gives an empty string instead of an assertion.
    return headers.value(column);
}

bool FieldTableModel::dragVariable(const QMimeData *data, QString *name, QString *address)
{
    if (!data || !data->hasFormat(QLatin1String(DragMimeType)))
        return false;
    const QByteArray bytes = data->data(QLatin1String(DragMimeType));
    QDataStream stream(bytes);
    QString n, a;
    stream >> n >> a;
    // Data cut short sets the stream status, and trailing bytes leave it short of its end; both
    // are refused, and name and address keep their old values.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return false;
    *name = n;
    *address = a;
    return true;
}

bool FieldTableModel::pastedLine(const QMimeData *data, QString *line)
{
    if (!data || !data->hasFormat(QLatin1String(LineMimeType)))
        return false;
    *line = QString::fromUtf8(data->data(QLatin1String(LineMimeType)));
    // The format may be present with no bytes in it; then line is overwritten with an empty string
    // and the result is false.
    return !line->isEmpty();
}

// For an input variable Speed whose type name is INT, with the description rpm, the text is
// "input: Speed (INT) - rpm"; without a description it ends at the bracket.
QString FieldTableModel::registerTypeText(const FieldVariableRecord &record)
{
    QString text = record.isInput ? QStringLiteral("input: ") : QStringLiteral("holding: ");
    text += record.name + QStringLiteral(" (") + varTypeNameOf(record.dataType) + QLatin1Char(')');
    if (!record.description.isEmpty())
        text += QStringLiteral(" - ") + record.description;
    return text;
}

QModelIndex FieldTableModel::index(int row, int column, const QModelIndex &parent) const
{
    // Indexes carry their row only: a record pointer would dangle after a removal.
    if (parent.isValid() || row < 0 || row >= m_table->rowCount() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex FieldTableModel::parent(const QModelIndex &) const { return QModelIndex(); }

int FieldTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_table->rowCount(); }

int FieldTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FieldTableModel::data(const QModelIndex &index, int role) const
{
    // A view may still hold an index from before a removal, so the row is checked against the
    // current count; a stale index reads as an empty value.
    if (!index.isValid() || index.row() >= m_table->rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const FieldVariableRecord r = m_table->variableAt(index.row());
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case NameColumn:
        return r.name;
    case TypeColumn:
        // The edit role gives the raw type number, and the area below gives its bool. setData
        // takes the same forms, so an old value read here can be fed back by an undo.
        return display ? QVariant(varTypeNameOf(r.dataType)) : QVariant(r.dataType);
    case AreaColumn:
        return display ? QVariant(r.isInput ? QStringLiteral("Input") : QStringLiteral("Holding")) : QVariant(r.isInput);
    case InitColumn:
        return r.defaultValue;
    case AddressColumn:
        return r.address;
    case ModbusColumn:
        return r.modbusAddress;
    case RetainColumn:
        return r.retain;
    case DescriptionColumn:
        return r.description;
    default:
        return QVariant();
    }
}

QVariant FieldTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ColumnCount ? QVariant(columnHeader(section)) : QVariant();
    // Vertical headers show the zero-based row, the same number the model's methods take.
    return section;
}

QStringList FieldTableModel::mimeTypes() const { return QStringList(QLatin1String(DragMimeType)); }

QMimeData *FieldTableModel::mimeData(const QModelIndexList &indexes) const
{
    // Exactly one cell must be selected: several cells, even of one row, give no data, and the
    // view then starts no drag.
    if (indexes.size() != 1 || !indexes.first().isValid() || indexes.first().row() >= m_table->rowCount())
        return nullptr;
    const FieldVariableRecord r = m_table->variableAt(indexes.first().row());
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Name first, then address: dragVariable reads them back in this order and accepts nothing
    // after them.
    stream << r.name << r.address;
    auto *data = new QMimeData;
    data->setData(QLatin1String(DragMimeType), bytes);
    return data;
}

Qt::ItemFlags FieldTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = QAbstractItemModel::flags(index);
    // The base flags hold no drag flag, so the two address columns cannot start a drag, even while
    // address editing is enabled.
    if (index.column() == AddressColumn || index.column() == ModbusColumn)
        return m_table->editAddressEnabled() ? base | Qt::ItemIsEditable : base & ~Qt::ItemIsEditable;
    return base | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

bool FieldTableModel::checkNewName(const QString &name) const
{
    ModbusConfigServices *services = m_table->owner();
    // A table without an owner is checked against empty lists of block and global names.
    const QString refusal = newVariableNameRefusal(name, services ? services->blockNames() : QStringList(),
                                                   services ? services->globalVariableNames() : QStringList());
    if (!refusal.isEmpty())
        handedPrompts(m_table->prompts(), "The field table").warning(nullptr, QStringLiteral("warning!"), refusal);
    return refusal.isEmpty();
}

// Callers pass the name and address the row has before the change, since that pair is what the
// bindings are looked up by.
bool FieldTableModel::confirmBoundChange(const QString &name, const QString &address)
{
    if (!m_table->isVariableBound(name, address))
        return true;
    // An undo or redo replays a change already agreed to: it flags as the answer Yes does.
    if (!m_applyingCommand
        && handedPrompts(m_table->prompts(), "The field table")
                .question(nullptr, boundTitle,
                    QStringLiteral("This variable has already bound to Resigter.Are you sure you want to modify it?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return false;
    m_table->renameBoundVariable(address, name);
    return true;
}

bool FieldTableModel::setRegisterType(FieldVariableRecord &record, int row, int dataType, bool isInput)
{
    // A type without register form, or a full area, would leave addresses of another area behind.
    if (!hasRegisterForm(dataType))
        return false;
    // The work is done on a copy, so a refusal or a full area leaves the caller's record as it
    // was.
    FieldVariableRecord changed = record;
    changed.dataType = dataType;
    changed.isInput = isInput;
    if (!confirmBoundChange(record.name, record.address))
        return false;
    // The row itself is skipped, so the place it holds now does not count as taken by another
    // variable.
    if (!m_table->allocateAddress(changed, {row}, 0))
        return false;
    record = changed;
    return true;
}

bool FieldTableModel::setAddress(FieldVariableRecord &record, int row, const QString &text, bool isModbus)
{
    if (!confirmBoundChange(record.name, record.address))
        return false;
    FieldVariableRecord changed = record;
    if (m_table->applyAddress(changed, text, isModbus, row)) {
        record = changed;
        return true;
    }
    // An undo whose address has been taken meanwhile gets the first free one instead.
    if (m_applyingCommand && m_table->allocateAddress(changed, {row}, 0)) {
        record = changed;
        return true;
    }
    // A replay that finds no place fails silently; only a user's own entry brings up the warning.
    if (!m_applyingCommand)
        handedPrompts(m_table->prompts(), "The field table")
            .warning(nullptr, QStringLiteral("warning!"),
                QStringLiteral("The value you entered is incorrect or the format is invalid!"));
    return false;
}

bool FieldTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_table->rowCount())
        return false;
    const int row = index.row();
    // Read in the edit role before anything changes, as this is the value the undo command will
    // put back.
    const QVariant old = data(index, Qt::EditRole);
    FieldVariableRecord record = m_table->variableAt(row);
    switch (index.column()) {
    case NameColumn: {
        const QString name = value.toString();
        // The order matters: an unchanged name stops without any prompt, and a refused name stops
        // before the bound question, so neither flags a register.
        if (name == record.name || !checkNewName(name) || !confirmBoundChange(record.name, record.address))
            return false;
        record.name = name;
        break;
    }
    case TypeColumn:
        if (!setRegisterType(record, row, value.toInt(), record.isInput))
            return false;
        break;
    case AreaColumn:
        if (!setRegisterType(record, row, record.dataType, value.toBool()))
            return false;
        break;
    case InitColumn: {
        // Empty clears the value (and lets the undo of a first value do so).
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        if (!value.toString().isEmpty() && (!ok || !std::isfinite(number)))
            return false;
        record.defaultValue = value.toString();
        break;
    }
    case AddressColumn:
    case ModbusColumn:
        if (!setAddress(record, row, value.toString(), index.column() == ModbusColumn))
            return false;
        break;
    case RetainColumn:
        record.retain = value.toBool();
        break;
    case DescriptionColumn:
        record.description = value.toString();
        break;
    default:
        return false;
    }
    // Must be read before setRecord: a type or area edit allocates a new address, and old holds
    // only the edited cell's value, not the address it displaced.
    const QString addressBefore = m_table->variableAt(row).address;
    m_table->setRecord(row, record);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // The flag covers one edit: a successful replay clears it here, so the next edit is recorded
    // again.
    if (m_applyingCommand)
        m_applyingCommand = false;
    else
        m_table->pushCellEdit(index, value, old, addressBefore);
    const int column = index.column();
    // These edits change address cells other than the one announced above, so without the refresh
    // views would keep showing the old addresses.
    if (column == TypeColumn || column == AreaColumn || column == AddressColumn || column == ModbusColumn)
        refreshAddresses();
    return true;
}

bool FieldTableModel::mayRemove(int row) const
{
    const FieldVariableRecord r = m_table->variableAt(row);
    // The question appears only for a bound variable, with No as the default button; an unbound
    // row passes at once.
    return !m_table->isVariableBound(r.name, r.address)
        || handedPrompts(m_table->prompts(), "The field table")
               .question(nullptr, boundTitle,
                   QStringLiteral("This variable has already bound to Resigter.Are you sure delete it?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool FieldTableModel::removeVariable(int row, bool force)
{
    // The range is tested first, so mayRemove never sees a row outside the table; force skips the
    // question, not the range test.
    if (row < 0 || row >= m_table->rowCount() || (!force && !mayRemove(row)))
        return false;
    // The table flags the registers bound to the variable, as the answer Yes asks for.
    m_table->removeVariable(row);
    return true;
}

void FieldTableModel::appendVariable(const FieldVariableRecord &record) { m_table->appendVariable(record); }

int FieldTableModel::insertVariable() { return m_table->insertNewVariable(); }

void FieldTableModel::insertLineAt(const QString &line, int row)
{
    // A row that is negative or past the end puts the variable last.
    if (!line.isEmpty())
        m_table->insertFromLine(line, row);
}

int FieldTableModel::appendFromLine(const QString &line)
{
    m_table->insertFromLine(line, -1);
    // The result is the row count afterwards, not the position insertFromLine returns.
    return m_table->rowCount();
}

int FieldTableModel::insertVariableWithUndo() { return m_table->insertVariableWithUndo(); }

void FieldTableModel::deleteRow(int row)
{
    if (row < 0 || row >= m_table->rowCount())
        return;
    // Asked once here: the command itself never asks, so its undo and redo stay in step.
    if (!mayRemove(row))
        return;
    m_table->deleteRowWithUndo(row);
}

void FieldTableModel::pasteFromClipboard()
{
    QString line;
    // Only the model's own line format is accepted; plain text copied elsewhere is ignored.
    if (pastedLine(QGuiApplication::clipboard()->mimeData(), &line))
        m_table->pasteLineWithUndo(line);
}

void FieldTableModel::pushRecalcCommand(const QMap<int, QString> &oldMap, const QMap<int, QString> &newMap)
{
    // The stack takes ownership of the command and calls its redo during the push.
    m_table->undoStack()->push(new RecalcAddressCommand(m_table, oldMap, newMap));
}

// Commands pushed until endMacro become one undo step, so each call needs its matching endMacro.
void FieldTableModel::beginMacro(const QString &text) { m_table->undoStack()->beginMacro(text); }

void FieldTableModel::endMacro() { m_table->undoStack()->endMacro(); }

void FieldTableModel::copyRow(int row) const
{
    const QString line = m_table->rowText(row);
    auto *data = new QMimeData;
    data->setData(QLatin1String(LineMimeType), line.toUtf8());
    // The same line is also offered as plain text for other programs; the clipboard takes
    // ownership of data.
    data->setText(line);
    QGuiApplication::clipboard()->setMimeData(data);
}

void FieldTableModel::refreshAddresses()
{
    // With no rows the last row would be -1 and both indexes invalid, so nothing is emitted.
    if (m_table->rowCount() > 0)
        emit dataChanged(index(0, AddressColumn), index(m_table->rowCount() - 1, ModbusColumn),
                         {Qt::DisplayRole, Qt::EditRole});
}
