// Connector pairs made from a line and joined back into one: the pair insert,
// the separation of a line and the join.
#pragma once

#include "CfcLineCommands.h"

class CfcBreakOutBlock;

class CfcInsertBreakerCommand : public CfcUndoCommand
{
public:
    CfcInsertBreakerCommand(CFCgraphicsScene *scene, const QPoint &connectorPos, const QPoint &continuationPos,
                            QUndoCommand *parent = nullptr);
    int commandType() const override { return 27; }
    void redo() override;
    void undo() override;
    int connectorId() const { return m_connectorId; }
    int continuationId() const { return m_continuationId; }
    int pairIndex() const { return m_pairIndex; }

private:
    int m_connectorId = -1;
    QPoint m_connectorPos;
    int m_continuationId = -1;
    QPoint m_continuationPos;
    int m_pairIndex = -1;
};

// A line replaced by a connector at its start pin and a continuation at its end pin.
class CfcSeparateLineCommand : public CfcUndoCommand
{
public:
    CfcSeparateLineCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent = nullptr);
    int commandType() const override { return 26; }
    void redo() override;
    void undo() override;

private:
    int m_lineId;
    QList<QUndoCommand *> m_children;
};

// The pair and its two lines replaced by one line from the connector's source
// to the continuation's destination.
class CfcJoinBreakerCommand : public CfcUndoCommand
{
public:
    CfcJoinBreakerCommand(CFCgraphicsScene *scene, CfcBreakOutBlock *connector, QUndoCommand *parent = nullptr);
    // Null unless the connector has a partner and both ends hold their line.
    static CfcJoinBreakerCommand *create(CFCgraphicsScene *scene, CfcBreakOutBlock *connector,
                                         QUndoCommand *parent = nullptr);
    int commandType() const override { return 29; }
    void redo() override;
    void undo() override;

private:
    int m_connectorId;
    QPoint m_connectorPos;
    int m_continuationId;
    QPoint m_continuationPos;
    int m_pairIndex;
    DeleteLineSimpleCommand *m_deleteIn;
    DeleteLineSimpleCommand *m_deleteOut;
    CfcInsertLineCommand *m_insert;
};
