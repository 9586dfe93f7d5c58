// New settings of a special-function block from its "Set Param" dialog, one step.
#pragma once

#include <QMap>
#include <QString>

#include "CfcUndoCommands.h"

class LogoFbElement;

class LogoFbParamsCommand : public CfcUndoCommand
{
public:
    LogoFbParamsCommand(CFCgraphicsScene *scene, LogoFbElement *block, const QMap<QString, QString> &values,
                        QUndoCommand *parent = nullptr);
    int commandType() const override { return 31; }
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    void apply(const QMap<QString, QString> &values);

    int m_id;
    QMap<QString, QString> m_before;
    QMap<QString, QString> m_after;
};
