// The undo commands of the register trees. They keep rows, columns and values,
// never item pointers, and rebuild the indexes when they run; their first redo
// does nothing because the model has made the change itself.
#pragma once

#include <QModelIndex>
#include <QUndoCommand>
#include <QVariant>

class ModbusTreeModel;

class ModbusRegisterUndoCommand : public QUndoCommand
{
public:
    explicit ModbusRegisterUndoCommand(ModbusTreeModel *model) : m_model(model) { }
    void redo() override;
    virtual int commandType() const = 0;

protected:
    // Runs once the first redo, which the stack calls on push, has passed.
    virtual void redoAgain() = 0;
    QModelIndex blockIndex() const;
    QModelIndex itemIndex() const;
    // Removals and moves exist only in the definition and generic models.
    bool structural() const;
    // A removal or move replayed on a structural model without recording a new step.
    void replayRemoval();
    void replayMove(const QModelIndex &index, bool up);

    ModbusTreeModel *m_model;
    bool m_firstRedo = true;
    int m_row = -1, m_column = 0;
    int m_blockRow = -1, m_blockColumn = 0;
};

class ModbusEditCellUndoCommand : public ModbusRegisterUndoCommand
{
public:
    ModbusEditCellUndoCommand(ModbusTreeModel *model, const QModelIndex &index, const QVariant &newValue,
                              const QVariant &oldValue);
    int commandType() const override { return 1; }
    void undo() override;

protected:
    void redoAgain() override;

private:
    int m_itemKind;
    QVariant m_newValue, m_oldValue;
};

class AddFuncCodeUndoCommand : public ModbusRegisterUndoCommand
{
public:
    AddFuncCodeUndoCommand(ModbusTreeModel *model, int code, const QModelIndex &index);
    int commandType() const override { return 2; }
    void undo() override;

protected:
    void redoAgain() override;

private:
    int m_code;
};

class DeleteFuncCodeUndoCommand : public ModbusRegisterUndoCommand
{
public:
    DeleteFuncCodeUndoCommand(ModbusTreeModel *model, const QModelIndex &index, const QString &text);
    int commandType() const override { return 3; }
    void undo() override;

protected:
    void redoAgain() override;

private:
    QString m_text;
};

class AddRegsiterUndoCommand : public ModbusRegisterUndoCommand
{
public:
    AddRegsiterUndoCommand(ModbusTreeModel *model, const QModelIndex &blockIndex, const QModelIndex &registerIndex);
    int commandType() const override { return 4; }
    void undo() override;

protected:
    void redoAgain() override;
};

class DeleteRegsiterUndoCommand : public ModbusRegisterUndoCommand
{
public:
    DeleteRegsiterUndoCommand(ModbusTreeModel *model, const QString &text, const QModelIndex &blockIndex,
                              const QModelIndex &registerIndex);
    int commandType() const override { return 5; }
    void undo() override;

protected:
    void redoAgain() override;

private:
    QString m_text;
};

class MoveUpUndoCommand : public ModbusRegisterUndoCommand
{
public:
    MoveUpUndoCommand(ModbusTreeModel *model, const QModelIndex &index);
    int commandType() const override { return 6; }
    void undo() override;

protected:
    void redoAgain() override;
    // The item now at row + offset, under the block for a register.
    QModelIndex indexAt(int offset) const;
};

class MoveDownUndoCommand : public MoveUpUndoCommand
{
public:
    MoveDownUndoCommand(ModbusTreeModel *model, const QModelIndex &index) : MoveUpUndoCommand(model, index) { }
    int commandType() const override { return 7; }
    void undo() override;

protected:
    void redoAgain() override;
};

class ImportUndoCommand : public ModbusRegisterUndoCommand
{
public:
    ImportUndoCommand(ModbusTreeModel *model, const QString &text, int count);
    int commandType() const override { return 8; }
    void undo() override;

protected:
    void redoAgain() override;

private:
    QString m_text;
    int m_count;
};
