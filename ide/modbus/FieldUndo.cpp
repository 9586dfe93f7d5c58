#include "FieldUndo.h"

void InsertVarCommand::redo()
{
    const int before = m_table->rowCount();
    m_rowCount = m_table->insertNewVariable();
    m_added = m_rowCount > before;
}

void InsertVarCommand::undo()
{
    if (m_added)
        m_table->removeVariable(m_rowCount - 1);
}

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
