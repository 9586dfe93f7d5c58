/*
 * Shows and edits the entries of one enumeration as a table and records each user edit for undo.
 * The entries themselves stay in the enumeration component; the model checks input, announces row
 * and cell changes to the views and keeps the undo stack. An edit is carried out first and its
 * command pushed afterwards, so the command's first redo, which the push triggers, must do
 * nothing. Later undo and redo calls go through the exact methods, which neither check values nor
 * push commands, as that would disturb the stack being replayed.
 */
#include "EnumerateModel.h"

#include "DisplayEnumComponent.h"
#include "DisplayResourceHost.h"
#include "foundation/UserPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>

EnumerateModel::EnumerateModel(DisplayEnumComponent *enumeration, QObject *parent)
    : DisplayResourceTableModel({QStringLiteral("Value"), QStringLiteral("Description")}, Qt::ItemIsDragEnabled, parent),
      m_enumeration(enumeration)
{
}

int EnumerateModel::entryCount() const { return m_enumeration->entries().size(); }

QVariant EnumerateModel::data(const QModelIndex &index, int role) const
{
    // Display and edit roles get the same value, so an editor opens with what the cell shows.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (index.column() == 0)
        return m_enumeration->valueAt(index.row());
    if (index.column() == 1)
        return m_enumeration->descriptionAt(index.row());
    return QVariant();
}

// Accepts digits alone: "12" passes, while "-3", "1.5" and an empty text do not.
bool EnumerateModel::isNumeric(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(text).hasMatch();
}

bool EnumerateModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    if (row >= rowCount())
        return false;
    QVariant old;
    if (index.column() == 0) {
        const QString text = value.toString();
        if (!isNumeric(text)) {
            m_enumeration->host()->userPrompts().warning(nullptr, QStringLiteral("Warning"),
                                                         QStringLiteral("The Value must be pure numeric characters."));
            return false;
        }
        bool ok = false;
        const int number = text.toInt(&ok);
        // Digits alone may still be too large: "2147483648" passes isNumeric() but does not fit an
        // int, so toInt() fails and the value is refused here.
        if (!ok || m_enumeration->isDuplicateValue(number, row)) {
            m_enumeration->host()->userPrompts().warning(
                nullptr, QStringLiteral("Warning"),
                QStringLiteral("The Value entered already exists,or the input format is incorrect."));
            return false;
        }
        // The old value must be read before it is overwritten, since the undo command needs both.
        old = m_enumeration->valueAt(row);
        m_enumeration->setValueAt(row, number);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        m_undoStack.push(new EnumEditCellUndoCommand(this, row, 0, number, old));
        return true;
    }
    if (index.column() == 1) {
        old = m_enumeration->descriptionAt(row);
        m_enumeration->setDescriptionAt(row, value.toString());
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        m_undoStack.push(new EnumEditCellUndoCommand(this, row, 1, value.toString(), old));
        return true;
    }
    return false;
}

QStringList EnumerateModel::rowTexts(int row) const
{
    return {QString::number(m_enumeration->valueAt(row)), m_enumeration->descriptionAt(row)};
}

// Row 5 with the text "Run" might read "5,Run": value and description joined by a comma. The line
// is stored under the table's own format, which pasteFromClipboard() looks for, and as plain text
// for other programs. The clipboard takes ownership of the mime data.
void EnumerateModel::copyEnumValue(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QString line = rowTexts(row).join(QLatin1Char(','));
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("DisplayEnumCopy"), line.toLatin1());
    mime->setText(line);
    QApplication::clipboard()->setMimeData(mime);
}

void EnumerateModel::insertExact(int row, const EnumValueItem &entry)
{
    // A row past the end is moved to the end: with 3 entries, row 9 becomes 3.
    const int at = qBound(0, row, rowCount());
    beginInsertRows(QModelIndex(), at, at);
    // Inserts a placeholder and then sets both fields, so the entry ends up with exactly the given
    // value and description.
    m_enumeration->insertEntry(0, QString(), at);
    m_enumeration->setValueAt(at, entry.value);
    m_enumeration->setDescriptionAt(at, entry.description);
    endInsertRows();
}

void EnumerateModel::removeExact(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Views must hear of the removal before the entry goes, and the row must exist, hence the
    // check above.
    beginRemoveRows(QModelIndex(), row, row);
    m_enumeration->removeEntry(row);
    endRemoveRows();
}

void EnumerateModel::setExact(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= rowCount())
        return;
    // Column 0 is the value; any other column is taken as the description.
    if (column == 0)
        m_enumeration->setValueAt(row, value.toInt());
    else
        m_enumeration->setDescriptionAt(row, value.toString());
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
}

void EnumerateModel::appendEnumValue()
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_enumeration->appendEntry();
    endInsertRows();
    // The entry is read back from the list because the enumeration fills it in; a redo then
    // restores that same entry and not a newly made one.
    m_undoStack.push(new EnumAppendUndoCommand(this, row, m_enumeration->entries().at(row)));
}

void EnumerateModel::deleteEnumValue(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // A copy is taken before the removal, as undo has to put the entry back.
    const EnumValueItem entry = m_enumeration->entries().at(row);
    removeExact(row);
    m_undoStack.push(new EnumDeleteUndoCommand(this, row, entry));
}

void EnumerateModel::pasteFromClipboard()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // Plain text is not accepted, even if it looks like a copied line; the table's own format must
    // be there.
    if (!mime || !mime->hasFormat(QStringLiteral("DisplayEnumCopy")))
        return;
    QByteArray bytes = mime->data(QStringLiteral("DisplayEnumCopy"));
    // Anything from the first zero byte on is cut off, so it does not end up in the description.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_enumeration->pasteEntry(QString::fromLatin1(bytes));
    endInsertRows();
    // Stores the entry as the enumeration took it in, so redo does not depend on what the
    // clipboard holds by then.
    m_undoStack.push(new EnumPasteUndoCommand(this, row, m_enumeration->entries().at(row)));
}

EnumAppendUndoCommand::EnumAppendUndoCommand(EnumerateModel *model, int row, const EnumValueItem &entry)
    : EnumerativesUndoCommand(model), m_row(row), m_entry(entry)
{
}

void EnumAppendUndoCommand::redo()
{
    // The row is already in the table when the command is pushed, so the first redo is skipped.
    // After an undo has removed row 3, the next redo inserts the stored entry at row 3 again.
    if (!takeFirstRedo())
        m_model->insertExact(m_row, m_entry);
}

void EnumAppendUndoCommand::undo() { m_model->removeExact(m_row); }

EnumDeleteUndoCommand::EnumDeleteUndoCommand(EnumerateModel *model, int row, const EnumValueItem &entry)
    : EnumerativesUndoCommand(model), m_row(row), m_entry(entry)
{
}

void EnumDeleteUndoCommand::redo()
{
    // deleteEnumValue() has removed the row before the push; removing again here would take the
    // entry that moved up into its place.
    if (!takeFirstRedo())
        m_model->removeExact(m_row);
}

void EnumDeleteUndoCommand::undo() { m_model->insertExact(m_row, m_entry); }

EnumPasteUndoCommand::EnumPasteUndoCommand(EnumerateModel *model, int row, const EnumValueItem &entry)
    : EnumerativesUndoCommand(model), m_row(row), m_entry(entry)
{
}

void EnumPasteUndoCommand::redo()
{
    // Skipped the first time because pasteFromClipboard() has inserted the row already.
    if (!takeFirstRedo())
        m_model->insertExact(m_row, m_entry);
}

void EnumPasteUndoCommand::undo() { m_model->removeExact(m_row); }
