// The undo commands of a field table: each change made from the table's page,
// its view or a move between tables is one command on the table's own stack.
// Removals never ask: they flag the registers bound to the variable as the
// answer Yes does. A restored row gets back its whole record at its addresses
// when they are still free, else addresses allocated afresh.
#pragma once

#include <QMap>
#include <QUndoCommand>
#include <QVariant>

#include "FieldTable.h"

class FieldUndoCommand : public QUndoCommand
{
public:
    explicit FieldUndoCommand(FieldTable *table) : m_table(table) { }
    virtual int commandType() const = 0;

protected:
    FieldTable *m_table;
};

// A cell edit made through the model. A change of data type or register type also
// brings back the addresses the variable had (when still free), not a fresh allocation.
class EditCellDataCommand : public FieldUndoCommand
{
public:
    EditCellDataCommand(FieldTable *table, int row, int column, const QVariant &newValue, const QVariant &oldValue,
                        const QString &addressBefore);
    int commandType() const override { return 1; }
    void redo() override;
    void undo() override;

private:
    void apply(const QVariant &value, const QString &address);
    QVariant m_newValue, m_oldValue;
    int m_row, m_column;
    QString m_addressBefore, m_addressAfter;
    bool m_skipFirstRedo = true;
};

class InsertVarCommand : public FieldUndoCommand
{
public:
    using FieldUndoCommand::FieldUndoCommand;
    int commandType() const override { return 2; }
    void redo() override;
    void undo() override;

private:
    int m_rowCount = 0;
    bool m_added = false;
};

// Delete, drag (the source of a move) and drop (its target) keep the row and its record.
class RowRecordCommand : public FieldUndoCommand
{
public:
    RowRecordCommand(FieldTable *table, int row, bool skipFirstRedo);

protected:
    void removeRow();
    void restoreRow();
    int m_row;
    FieldVariableRecord m_record;
    bool m_skipFirstRedo;
};

class DeleteVarCommand : public RowRecordCommand
{
public:
    DeleteVarCommand(FieldTable *table, int row) : RowRecordCommand(table, row, false) { }
    int commandType() const override { return 3; }
    void redo() override { removeRow(); }
    void undo() override { restoreRow(); }
};

class PasteVarCommand : public FieldUndoCommand
{
public:
    PasteVarCommand(FieldTable *table, const QString &line) : FieldUndoCommand(table), m_line(line) { }
    int commandType() const override { return 4; }
    void redo() override;
    void undo() override;
    int row() const { return m_row; }

private:
    QString m_line;
    int m_row = -1;
};

class DragVarCommand : public RowRecordCommand
{
public:
    DragVarCommand(FieldTable *table, int row) : RowRecordCommand(table, row, true) { }
    int commandType() const override { return 5; }
    void redo() override;
    void undo() override { restoreRow(); }
};

class DropVarCommand : public RowRecordCommand
{
public:
    DropVarCommand(FieldTable *table, int row) : RowRecordCommand(table, row, true) { }
    int commandType() const override { return 6; }
    void redo() override;
    void undo() override { removeRow(); }
};

class RecalcAddressCommand : public FieldUndoCommand
{
public:
    RecalcAddressCommand(FieldTable *table, const QMap<int, QString> &before, const QMap<int, QString> &after)
        : FieldUndoCommand(table), m_before(before), m_after(after)
    {
    }
    int commandType() const override { return 7; }
    void redo() override;
    void undo() override { m_table->restoreAddresses(m_before); }

private:
    QMap<int, QString> m_before, m_after;
    bool m_skipFirstRedo = true;
};
