/*
 * Each command keeps what it needs to reverse and repeat one change of the table, and carries it
 * out by calling the model again. The base class swallows the first redo and offers a marker under
 * which the model's ordinary editing calls can be reused. Commands address rows by number, which
 * holds because the undo stack runs them in strict order: when one runs, the table is back in the
 * state the command left or found.
 */
#include "VariableUndoCommands.h"

#include <algorithm>

#include "VarTableModel.h"
#include "variables/Variable.h"

VariableUndoCommand::VariableUndoCommand(VarTableModel *model, QUndoCommand *parent)
    : QUndoCommand(parent), m_model(model)
{ }

void VariableUndoCommand::redo()
{
    // QUndoStack::push calls redo at once; without this skip the change would be made twice.
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    replay();
}

void VariableUndoCommand::replaying(const std::function<void()> &operation)
{
    // The marker lasts this one call, whether the operation consumed it or not.
    m_model->setReplaying(true);
    operation();
    m_model->setReplaying(false);
}

// Row and column are stored as numbers because a QModelIndex may not outlive later row insertions
// and removals.
VariableEditCellUndoCommand::VariableEditCellUndoCommand(VarTableModel *model, const QModelIndex &index,
    const QVariant &newValue, const QVariant &oldValue, QUndoCommand *parent)
    : VariableUndoCommand(model, parent), m_row(index.row()), m_column(index.column()), m_newValue(newValue),
      m_oldValue(oldValue)
{ }

void VariableEditCellUndoCommand::undo()
{
    replaying([this] { m_model->setData(m_model->index(m_row, m_column), m_oldValue, Qt::EditRole); });
}

void VariableEditCellUndoCommand::replay()
{
    replaying([this] { m_model->setData(m_model->index(m_row, m_column), m_newValue, Qt::EditRole); });
}

VariableAppendUndoCommand::VariableAppendUndoCommand(VarTableModel *model, QUndoCommand *parent)
    : VariableUndoCommand(model, parent)
{ }

void VariableAppendUndoCommand::undo()
{
    // Later commands have been undone before this one, so the appended row is the last one again.
    replaying([this] { m_model->deleteVar(m_model->rowCount() - 1); });
}

void VariableAppendUndoCommand::replay()
{
    replaying([this] { m_model->appendVar(); });
}

VariableDeleteUndoCommand::VariableDeleteUndoCommand(
    VarTableModel *model, int row, Variable *variable, QUndoCommand *parent)
    : VariableUndoCommand(model, parent), m_row(row), m_variable(variable)
{ }

// The pointer is null while the list has the record, so this frees it just when the command still
// holds it.
VariableDeleteUndoCommand::~VariableDeleteUndoCommand() { delete m_variable; }

void VariableDeleteUndoCommand::undo()
{
    // The record belongs to the list again; a pointer kept here would let the destructor free it
    // while in use.
    m_model->putRow(m_variable, m_row);
    m_variable = nullptr;
}

void VariableDeleteUndoCommand::replay() { m_variable = m_model->takeRow(m_row); }

VariablePasteUndoCommand::VariablePasteUndoCommand(VarTableModel *model, const QString &text, QUndoCommand *parent)
    : VariableUndoCommand(model, parent), m_text(text)
{ }

void VariablePasteUndoCommand::undo()
{
    replaying([this] { m_model->deleteVar(m_model->rowCount() - 1); });
}

void VariablePasteUndoCommand::replay() { m_model->pasteFromText(m_text); }

VariableMoveUndoCommand::VariableMoveUndoCommand(VarTableModel *model, const QList<int> &rows, QUndoCommand *parent)
    : VariableUndoCommand(model, parent), m_rows(rows)
{ }

QList<int> VariableMoveUndoCommand::moveUp(VarTableModel *model, QList<int> rows)
{
    // Ascending order keeps neighbours together: rows 2 and 3 become 1 and 2. Starting with row 3
    // would swap the two selected rows with each other first.
    std::sort(rows.begin(), rows.end());
    QList<int> moved;
    for (int row : rows) {
        // The top row cannot rise and is left out of the result: rows 0 and 1 give one move and
        // the result 0, so the undo reverses just that move.
        if (row < 1)
            continue;
        model->moveUpRows(row);
        moved << row - 1;
    }
    return moved;
}

QList<int> VariableMoveUndoCommand::moveDown(VarTableModel *model, QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    const int n = model->rowCount();
    QList<int> moved;
    // The mirror of moveUp, from the bottom: with five rows, 2 and 3 become 4 and 3. The
    // descending result is harmless, as the next call sorts its copy.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it >= n - 1)
            continue;
        model->moveDownRows(*it);
        moved << *it + 1;
    }
    return moved;
}

VariableMoveUpUndoCommand::VariableMoveUpUndoCommand(
    VarTableModel *model, const QList<int> &rows, QUndoCommand *parent)
    : VariableMoveUndoCommand(model, rows, parent)
{ }

// Storing the returned rows lets the following redo start from where the rows are now.
void VariableMoveUpUndoCommand::undo() { m_rows = moveDown(m_model, m_rows); }

void VariableMoveUpUndoCommand::replay() { m_rows = moveUp(m_model, m_rows); }

VariableMoveDownUndoCommand::VariableMoveDownUndoCommand(
    VarTableModel *model, const QList<int> &rows, QUndoCommand *parent)
    : VariableMoveUndoCommand(model, rows, parent)
{ }

void VariableMoveDownUndoCommand::undo() { m_rows = moveUp(m_model, m_rows); }

void VariableMoveDownUndoCommand::replay() { m_rows = moveDown(m_model, m_rows); }
