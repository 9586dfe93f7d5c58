// The undo commands of a variable table. The model carries each operation out
// itself and pushes the command afterwards, so a command's first redo does nothing.
#pragma once

#include <functional>

#include <QList>
#include <QModelIndex>
#include <QUndoCommand>
#include <QVariant>

class VarTableModel;
class Variable;

class VariableUndoCommand : public QUndoCommand
{
public:
    explicit VariableUndoCommand(VarTableModel *model, QUndoCommand *parent = nullptr);
    void redo() final;
    virtual int commandType() const = 0;

protected:
    virtual void replay() = 0;
    // Runs an operation of the model that then records no command of its own.
    void replaying(const std::function<void()> &operation);

    VarTableModel *m_model;

private:
    bool m_firstRedo = true;
};

class VariableEditCellUndoCommand : public VariableUndoCommand
{
public:
    VariableEditCellUndoCommand(VarTableModel *model, const QModelIndex &index, const QVariant &newValue,
        const QVariant &oldValue, QUndoCommand *parent = nullptr);
    void undo() override;
    int commandType() const override { return 0; }

protected:
    void replay() override;

private:
    int m_row;
    int m_column;
    QVariant m_newValue;
    QVariant m_oldValue;
};

class VariableAppendUndoCommand : public VariableUndoCommand
{
public:
    explicit VariableAppendUndoCommand(VarTableModel *model, QUndoCommand *parent = nullptr);
    void undo() override;
    int commandType() const override { return 1; }

protected:
    void replay() override;
};

class VariableDeleteUndoCommand : public VariableUndoCommand
{
public:
    // Holds the deleted record until undo gives it back to the list.
    VariableDeleteUndoCommand(VarTableModel *model, int row, Variable *variable, QUndoCommand *parent = nullptr);
    ~VariableDeleteUndoCommand() override;
    void undo() override;
    int commandType() const override { return 2; }

protected:
    void replay() override;

private:
    int m_row;
    Variable *m_variable;
};

class VariablePasteUndoCommand : public VariableUndoCommand
{
public:
    VariablePasteUndoCommand(VarTableModel *model, const QString &text, QUndoCommand *parent = nullptr);
    void undo() override;
    int commandType() const override { return 3; }

protected:
    void replay() override;

private:
    QString m_text;
};

// Moves rows one at a time, upwards or downwards; the rows stored are those after the move.
class VariableMoveUndoCommand : public VariableUndoCommand
{
public:
    static QList<int> moveUp(VarTableModel *model, QList<int> rows);
    static QList<int> moveDown(VarTableModel *model, QList<int> rows);

protected:
    VariableMoveUndoCommand(VarTableModel *model, const QList<int> &rows, QUndoCommand *parent);
    QList<int> m_rows;
};

class VariableMoveUpUndoCommand : public VariableMoveUndoCommand
{
public:
    VariableMoveUpUndoCommand(VarTableModel *model, const QList<int> &rows, QUndoCommand *parent = nullptr);
    void undo() override;
    int commandType() const override { return 4; }

protected:
    void replay() override;
};

class VariableMoveDownUndoCommand : public VariableMoveUndoCommand
{
public:
    VariableMoveDownUndoCommand(VarTableModel *model, const QList<int> &rows, QUndoCommand *parent = nullptr);
    void undo() override;
    int commandType() const override { return 5; }

protected:
    void replay() override;
};
