// Deleting many items at once: the selection, a block or variable with all of
// its lines, a connector pair with its lines, and the merging of moved routes.
#pragma once

#include "CfcLineCommands.h"

class CfcBreakOutBlock;
class CfcConnectorPairEnd;

class CfcDeleteBreakerSimpleCommand : public CfcUndoCommand
{
public:
    // A connector, or a continuation for its pair; an unpaired end alone.
    CfcDeleteBreakerSimpleCommand(CFCgraphicsScene *scene, CfcConnectorPairEnd *end, QUndoCommand *parent = nullptr);
    int commandType() const override { return 28; }
    void redo() override;
    void undo() override;

private:
    int m_pairIndex;
    QPoint m_connectorPos;
    int m_connectorId = -1;
    QPoint m_continuationPos;
    int m_continuationId = -1;
    QList<CfcDeleteLineCommand *> m_children;
};

class DeleteVarOrBlockCommand : public CfcUndoCommand
{
public:
    DeleteVarOrBlockCommand(CFCgraphicsScene *scene, CfcElementVarAndBlockBase *element,
                            QUndoCommand *parent = nullptr);
    int commandType() const override { return 18; }
    void redo() override;
    void undo() override;

private:
    int m_id;
    QList<CfcDeleteLineCommand *> m_lineDeletes;
    CfcUndoCommand *m_elementDelete;
};

class DeleteItemsCommand : public CfcUndoCommand
{
public:
    DeleteItemsCommand(CFCgraphicsScene *scene, const QList<QGraphicsItem *> &items, QUndoCommand *parent = nullptr);
    int commandType() const override { return 19; }
    void redo() override;
    void undo() override;

private:
    QList<int> m_ids;
    QList<CfcUndoCommand *> m_children;
};

class CfcMergeLineCommand : public CfcUndoCommand
{
public:
    CfcMergeLineCommand(CFCgraphicsScene *scene, int lineId, QUndoCommand *parent = nullptr);
    int commandType() const override { return 21; }
    void redo() override;
    void undo() override;

private:
    int m_lineId;
    SegmentList m_segments;
};

class CfcMergeLinesCommand : public CfcUndoCommand
{
public:
    CfcMergeLinesCommand(CFCgraphicsScene *scene, const QList<int> &lineIds, QUndoCommand *parent = nullptr);
    int commandType() const override { return 22; }
};
