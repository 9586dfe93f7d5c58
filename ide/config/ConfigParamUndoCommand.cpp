/*
 * Both directions send a stored value through ConfigParamModel::replay, which applies it without
 * pushing another step. The command holds a bare row number and model pointer, so both must stay
 * valid while it is on the stack.
 */
#include "ConfigParamUndoCommand.h"

#include "ConfigParamModel.h"

ConfigParamUndoCommand::ConfigParamUndoCommand(ConfigParamModel *model, int row, int column, const QVariant &newValue,
                                               const QVariant &oldValue, QUndoCommand *parent)
    : QUndoCommand(parent), m_newValue(newValue), m_oldValue(oldValue), m_row(row), m_column(column), m_model(model)
{
}

void ConfigParamUndoCommand::undo() { m_model->replay(m_row, m_column, m_oldValue); }

void ConfigParamUndoCommand::redo()
{
    // The edit was applied before the step was pushed.
    if (m_skipFirstRedo) {
        m_skipFirstRedo = false;
        return;
    }
    m_model->replay(m_row, m_column, m_newValue);
}
