/*
 * Replays and reverts changes to a FieldTable. QUndoStack::push calls redo at once, so commands
 * for changes already made swallow that first call through m_skipFirstRedo, while insert, paste
 * and delete do their work in it. Rows are kept as plain numbers, which hold only because the
 * stack runs its commands in strict order.
 */
#include "FieldUndo.h"

// Build this after the edit is made: the row's present address becomes the one that redo brings
// back.
EditCellDataCommand::EditCellDataCommand(FieldTable *table, int row, int column, const QVariant &newValue,
                                         const QVariant &oldValue, const QString &addressBefore)
    : FieldUndoCommand(table), m_newValue(newValue), m_oldValue(oldValue), m_row(row), m_column(column),
      m_addressBefore(addressBefore), m_addressAfter(table->variableAt(row).address)
{
}

// The type goes first, since changing it can allocate an address, which the second call then
// replaces.
void EditCellDataCommand::apply(const QVariant &value, const QString &address)
{
    // Columns 1 and 2 are the data type and the register type; column 4 the IEC address.
    if (m_table->setCellData(m_row, m_column, value) && (m_column == 1 || m_column == 2))
        m_table->setCellData(m_row, 4, address);
}

void EditCellDataCommand::redo()
{
    if (m_skipFirstRedo)
        m_skipFirstRedo = false;
    else
        apply(m_newValue, m_addressAfter);
}

void EditCellDataCommand::undo() { apply(m_oldValue, m_addressBefore); }

void InsertVarCommand::redo()
{
    const int before = m_table->rowCount();
    // With 3 rows a successful insert gives 4 and undo removes row 3; an unchanged count makes
    // undo do nothing.
    m_rowCount = m_table->insertNewVariable();
    m_added = m_rowCount > before;
}

void InsertVarCommand::undo()
{
    if (m_added)
        m_table->removeVariable(m_rowCount - 1);
}

// Copies the record, so the row must still exist here.
RowRecordCommand::RowRecordCommand(FieldTable *table, int row, bool skipFirstRedo)
    : FieldUndoCommand(table), m_row(row), m_record(table->variableAt(row)), m_skipFirstRedo(skipFirstRedo)
{
}

void RowRecordCommand::removeRow() { m_table->removeVariable(m_row); }

void RowRecordCommand::restoreRow() { m_table->restoreVariable(m_row, m_record); }

void PasteVarCommand::redo() { m_row = m_table->insertFromLine(m_line, -1); }

void PasteVarCommand::undo() { m_table->removeVariable(m_row); }

void DragVarCommand::redo()
{
    if (m_skipFirstRedo)
        m_skipFirstRedo = false;
    else
        removeRow();
}

void DropVarCommand::redo()
{
    if (m_skipFirstRedo)
        m_skipFirstRedo = false;
    else
        restoreRow();
}

void RecalcAddressCommand::redo()
{
    if (m_skipFirstRedo)
        m_skipFirstRedo = false;
    else
        m_table->restoreAddresses(m_after);
}
