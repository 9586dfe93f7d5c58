// One value edit of a parameter section, kept by row and column.
#pragma once

#include <QUndoCommand>
#include <QVariant>

class ConfigSectionModel;

class ConfigSectionUndoCommand : public QUndoCommand
{
public:
    ConfigSectionUndoCommand(ConfigSectionModel *model, int row, int column, const QVariant &newValue,
                             const QVariant &oldValue);
    void undo() override;
    void redo() override;

private:
    bool m_firstRedo = true;
    QVariant m_newValue;
    QVariant m_oldValue;
    int m_row;
    int m_column;
    ConfigSectionModel *m_model;
};
