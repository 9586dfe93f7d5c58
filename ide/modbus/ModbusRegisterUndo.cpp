/*
 * Replays edits, additions, removals, moves and imports on a register tree when the user steps
 * through the undo stack. Commands store positions and look the item up again at run time, which
 * works because the stack brings the tree back to the same shape before a command runs. A negative
 * block row means the stored row is a top-level block; otherwise it is a register inside that
 * block. Replays use the model's own methods, with recording suppressed where those would push a
 * new step.
 */
#include "ModbusRegisterUndo.h"

#include "ModbusItems.h"
#include "ModbusTreeModel.h"

namespace {
// Row and column of an index and, for a register, of its block.
void storeIndex(const QModelIndex &index, int &row, int &column, int &blockRow, int &blockColumn)
{
    row = index.row();
    column = index.column();
    // For a block the last two outputs stay untouched, so the caller's initial -1 survives and
    // marks the item as top level.
    if (ModbusTreeModel::registerOf(index)) {
        blockRow = index.parent().row();
        blockColumn = index.parent().column();
    }
}
} // namespace

void ModbusRegisterUndoCommand::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    redoAgain();
}

QModelIndex ModbusRegisterUndoCommand::blockIndex() const
{
    return m_blockRow < 0 ? QModelIndex() : m_model->index(m_blockRow, m_blockColumn);
}

// Keeps the stored column, so a cell edit finds its exact cell: block row 2, row 0 and column 3
// give the fourth cell of the first register in the third block.
QModelIndex ModbusRegisterUndoCommand::itemIndex() const
{
    if (m_blockRow < 0)
        return m_model->index(m_row, m_column);
    return m_model->index(m_row, m_column, blockIndex());
}

bool ModbusRegisterUndoCommand::structural() const
{
    return m_model->modelType() == ModbusTreeModel::DefineModel || m_model->modelType() == ModbusTreeModel::GenericModel;
}

void ModbusRegisterUndoCommand::replayRemoval()
{
    if (!structural())
        return;
    // removeItem uses up the flag only when it gets as far as recording. It returns earlier for a
    // block's last register, for example, and without the reset below the flag would then swallow
    // the record of the user's next change.
    m_model->setSuppressNextRecord(true);
    m_model->removeItem(itemIndex());
    m_model->setSuppressNextRecord(false);
}

void ModbusRegisterUndoCommand::replayMove(const QModelIndex &index, bool up)
{
    if (!structural())
        return;
    m_model->setSuppressNextRecord(true);
    up ? m_model->moveUp(index) : m_model->moveDown(index);
    m_model->setSuppressNextRecord(false);
}

// ---- cell edit ----

ModbusEditCellUndoCommand::ModbusEditCellUndoCommand(ModbusTreeModel *model, const QModelIndex &index,
                                                     const QVariant &newValue, const QVariant &oldValue)
    : ModbusRegisterUndoCommand(model), m_newValue(newValue), m_oldValue(oldValue)
{
    storeIndex(index, m_row, m_column, m_blockRow, m_blockColumn);
    m_itemKind = m_blockRow < 0 ? ModbusItem::FunctionCodeItem : ModbusItem::RegisterItem;
}

void ModbusEditCellUndoCommand::undo() { m_model->setDataSilently(itemIndex(), m_oldValue); }

void ModbusEditCellUndoCommand::redoAgain() { m_model->setDataSilently(itemIndex(), m_newValue); }

// ---- blocks ----

AddFuncCodeUndoCommand::AddFuncCodeUndoCommand(ModbusTreeModel *model, int code, const QModelIndex &index)
    : ModbusRegisterUndoCommand(model), m_code(code)
{
    m_row = index.row();
    m_column = index.column();
}

void AddFuncCodeUndoCommand::undo() { replayRemoval(); }

// addFunctionCode appends and records nothing. Later steps have been undone by now, so the block
// lands on the row that undo will look for.
void AddFuncCodeUndoCommand::redoAgain() { m_model->addFunctionCode(m_code); }

DeleteFuncCodeUndoCommand::DeleteFuncCodeUndoCommand(ModbusTreeModel *model, const QModelIndex &index,
                                                     const QString &text)
    : ModbusRegisterUndoCommand(model), m_text(text)
{
    m_row = index.row();
    m_column = index.column();
}

// The insertion from XML pushes no command, so no suppression is needed here.
void DeleteFuncCodeUndoCommand::undo() { m_model->insertFunctionCodeFromXml(m_row, m_text); }

void DeleteFuncCodeUndoCommand::redoAgain() { replayRemoval(); }

// ---- registers ----

AddRegsiterUndoCommand::AddRegsiterUndoCommand(ModbusTreeModel *model, const QModelIndex &blockIndex,
                                               const QModelIndex &registerIndex)
    : ModbusRegisterUndoCommand(model)
{
    m_blockRow = blockIndex.row();
    m_blockColumn = blockIndex.column();
    m_row = registerIndex.row();
    m_column = registerIndex.column();
}

void AddRegsiterUndoCommand::undo() { replayRemoval(); }

void AddRegsiterUndoCommand::redoAgain() { m_model->addRegister(blockIndex()); }

DeleteRegsiterUndoCommand::DeleteRegsiterUndoCommand(ModbusTreeModel *model, const QString &text,
                                                     const QModelIndex &blockIndex, const QModelIndex &registerIndex)
    : ModbusRegisterUndoCommand(model), m_text(text)
{
    m_blockRow = blockIndex.row();
    m_blockColumn = blockIndex.column();
    m_row = registerIndex.row();
    m_column = registerIndex.column();
}

void DeleteRegsiterUndoCommand::undo() { m_model->insertRegisterFromXml(m_text, blockIndex(), m_row); }

void DeleteRegsiterUndoCommand::redoAgain() { replayRemoval(); }

// ---- moves ----

MoveUpUndoCommand::MoveUpUndoCommand(ModbusTreeModel *model, const QModelIndex &index) : ModbusRegisterUndoCommand(model)
{
    // The model records a move before making it, so m_row is the row the item had beforehand. The
    // offsets in undo and redoAgain depend on that order.
    storeIndex(index, m_row, m_column, m_blockRow, m_blockColumn);
}

QModelIndex MoveUpUndoCommand::indexAt(int offset) const
{
    if (m_blockRow < 0)
        return m_model->index(m_row + offset, m_column);
    return m_model->index(m_row + offset, m_column, blockIndex());
}

// An item moved from row 3 to row 2 is found at m_row - 1 = 2, and moving it down returns it to 3.
void MoveUpUndoCommand::undo() { replayMove(indexAt(-1), false); }

void MoveUpUndoCommand::redoAgain() { replayMove(indexAt(0), true); }

// An item moved down from row 3 now sits at 4, so it is fetched there and moved up.
void MoveDownUndoCommand::undo() { replayMove(indexAt(1), true); }

void MoveDownUndoCommand::redoAgain() { replayMove(indexAt(0), false); }

// ---- import ----

ImportUndoCommand::ImportUndoCommand(ModbusTreeModel *model, const QString &text, int count)
    : ModbusRegisterUndoCommand(model), m_text(text), m_count(count)
{
}

void ImportUndoCommand::undo()
{
    if (!structural() || m_count < 1 || m_count > m_model->rowCount())
        return;
    // Import appends its blocks, so they are the last m_count rows. With five blocks and a count
    // of 2, row 4 goes first and then row 3, as rowCount is read anew in each pass. The flag is
    // also raised in each pass because removeItem consumes it.
    for (int i = 0; i < m_count; ++i) {
        m_model->setSuppressNextRecord(true);
        m_model->removeItem(m_model->index(m_model->rowCount() - 1, 0));
        m_model->setSuppressNextRecord(false);
    }
}

void ImportUndoCommand::redoAgain() { m_model->importRegisters(m_text); }
