// One value edit of a commissioning table, kept by row and column.
#pragma once

#include <QUndoCommand>
#include <QVariant>

class ConfigParamModel;

class ConfigParamUndoCommand : public QUndoCommand
{
public:
    ConfigParamUndoCommand(ConfigParamModel *model, int row, int column, const QVariant &newValue,
                           const QVariant &oldValue, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    bool m_skipFirstRedo = true;
    QVariant m_newValue;
    QVariant m_oldValue;
    int m_row;
    int m_column;
    ConfigParamModel *m_model;
};
