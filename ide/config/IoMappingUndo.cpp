/*
 * Writes one cell's new or old value back through the mapping when the table's undo stack steps
 * forward or back.
 */
#include "IoMappingUndo.h"

#include "IoMapping.h"

IoMappingEditCellDataCommand::IoMappingEditCellDataCommand(IoMapping *mapping, const QVariant &newValue,
                                                           const QVariant &oldValue, int row, int column)
    : IoMappingUndoCommand(mapping), m_newValue(newValue), m_oldValue(oldValue), m_row(row), m_column(column)
{
}

void IoMappingEditCellDataCommand::redo()
{
    // QUndoStack::push calls redo at once; that first call is swallowed, so the cell must already
    // hold the new value when the command is pushed.
    if (m_skipFirstRedo) {
        m_skipFirstRedo = false;
        return;
    }
    m_mapping->replayCellValue(m_row, m_column, m_newValue);
}

void IoMappingEditCellDataCommand::undo() { m_mapping->replayCellValue(m_row, m_column, m_oldValue); }
