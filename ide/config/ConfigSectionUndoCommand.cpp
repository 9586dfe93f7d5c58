/*
 * Replays the old or the new value through the model for undo and redo.
 */
#include "ConfigSectionUndoCommand.h"

#include "ConfigSectionModel.h"

ConfigSectionUndoCommand::ConfigSectionUndoCommand(ConfigSectionModel *model, int row, int column,
                                                   const QVariant &newValue, const QVariant &oldValue)
    : m_newValue(newValue), m_oldValue(oldValue), m_row(row), m_column(column), m_model(model)
{
}

void ConfigSectionUndoCommand::undo() { m_model->replay(m_row, m_column, m_oldValue); }

void ConfigSectionUndoCommand::redo()
{
    // Pushing the command on the stack calls redo() at once, when the edit is already applied, so
    // that first call is skipped.
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    m_model->replay(m_row, m_column, m_newValue);
}
