// The undo steps of the IO mapping table: one cell edit, kept by row and column so that
// it outlives the model indexes of a reset.
#pragma once

#include <QUndoCommand>
#include <QVariant>

class IoMapping;

class IoMappingUndoCommand : public QUndoCommand
{
public:
    explicit IoMappingUndoCommand(IoMapping *mapping, QUndoCommand *parent = nullptr)
        : QUndoCommand(parent), m_mapping(mapping)
    { }
    virtual int commandType() const = 0;

protected:
    IoMapping *m_mapping;
};

class IoMappingEditCellDataCommand : public IoMappingUndoCommand
{
public:
    IoMappingEditCellDataCommand(IoMapping *mapping, const QVariant &newValue, const QVariant &oldValue,
                                 int row, int column);
    int commandType() const override { return 1; }
    void redo() override;
    void undo() override;

private:
    QVariant m_newValue;
    QVariant m_oldValue;
    bool m_skipFirstRedo = true;
    int m_row;
    int m_column;
};
