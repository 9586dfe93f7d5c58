/*
 * Deletes diagram items together with their attached lines, and merges line segments after routes
 * have moved, all as undo commands. The selection command turns items into local ids and makes one
 * child command per id, which in turn removes the lines before the item. Line deletions are
 * created during the first redo, because each one changes what the next finds; later redos replay
 * the same children. Undo works backwards, so that items exist again before their lines return.
 * Between steps items are looked up by id, not held by pointer.
 */
#include "CfcDeleteCommands.h"

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcBranchConnectPoint.h"
#include "CfcVarElement.h"
#include "CommentElement.h"

// ---------------------------------------------------------------- connector pair

CfcDeleteBreakerSimpleCommand::CfcDeleteBreakerSimpleCommand(CFCgraphicsScene *scene, CfcConnectorPairEnd *end,
                                                             QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_pairIndex(end->myIndex())
{
    // Whichever end is passed in, both halves are stored under fixed roles, so redo and undo need
    // not know which one was picked. A half that does not exist keeps the id -1.
    CfcConnectorPairEnd *connector = nullptr;
    CfcConnectorPairEnd *continuation = nullptr;
    if (end->elementType() == CfcGraphicsObject::ConnectorType) {
        connector = end;
        continuation = static_cast<CfcBreakOutBlock *>(end)->partner();
    } else {
        continuation = end;
        connector = static_cast<CfcBreakInBlock *>(end)->partner();
    }
    // Positions and ids are captured now, while both ends are still in the scene; undo has no
    // other source for them.
    if (connector) {
        m_connectorPos = roundedPoint(connector->pos());
        m_connectorId = connector->localId();
    }
    if (continuation) {
        m_continuationPos = roundedPoint(continuation->pos());
        m_continuationId = continuation->localId();
    }
}

void CfcDeleteBreakerSimpleCommand::redo()
{
    // The children have this command as parent, which owns them. This override does not call the
    // base redo, so each child runs only through the explicit calls here.
    if (m_firstRedo) {
        m_firstRedo = false;
        for (int id : {m_connectorId, m_continuationId}) {
            // A failed lookup stays null through the cast, so a missing half is passed over.
            auto *end = dynamic_cast<CfcConnectorPairEnd *>(element(id));
            if (end && end->line()) {
                auto *c = new CfcDeleteLineCommand(m_scene, end->line(), this);
                m_children.append(c);
                c->redo();
            }
        }
    } else {
        for (CfcDeleteLineCommand *c : qAsConst(m_children))
            c->redo();
    }
    // The ends go only after their lines, which still refer to them while being deleted.
    if (m_connectorId >= 0)
        removeElement(m_connectorId);
    if (m_continuationId >= 0)
        removeElement(m_continuationId);
}

void CfcDeleteBreakerSimpleCommand::undo()
{
    // An unpaired connector (from a file) comes back unpaired.
    addConnectorPair(m_pairIndex, m_connectorId, m_connectorPos, m_continuationId, m_continuationPos);
    // Last deleted, first restored; both ends are back by now for the lines to join.
    for (int i = m_children.size() - 1; i >= 0; --i)
        m_children[i]->undo();
}

// ---------------------------------------------------------------- one element with its lines

DeleteVarOrBlockCommand::DeleteVarOrBlockCommand(CFCgraphicsScene *scene, CfcElementVarAndBlockBase *element,
                                                 QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(element->localId())
{
    // Only prepared here, while the element still exists; redo runs it after the lines are gone.
    if (element->elementType() == CfcGraphicsObject::BlockType)
        m_elementDelete = new CfcDeleteBlockSimpleCommand(scene, static_cast<CfcBlockElement *>(element), this);
    else
        m_elementDelete = new CfcDeleteVarSimpleCommand(scene, static_cast<CfcVarElement *>(element), this);
}

void DeleteVarOrBlockCommand::redo()
{
    auto *e = dynamic_cast<CfcElementVarAndBlockBase *>(element(m_id));
    if (m_firstRedo) {
        m_firstRedo = false;
        // Every line at every pin; bounded, so a line that would not detach cannot loop.
        if (e) {
            // The list is read afresh in each pass since a deletion can shorten it by more than
            // one. With three lines, if the first deletion takes two of them, the second takes the
            // last and the third pass finds an empty list and stops.
            const int bound = e->allLines().size();
            for (int pass = 0; pass < bound; ++pass) {
                const QList<CfcLineElement *> lines = e->allLines();
                if (lines.isEmpty())
                    break;
                auto *c = new CfcDeleteLineCommand(m_scene, lines.first(), this);
                m_lineDeletes.append(c);
                c->redo();
            }
        }
    } else {
        for (CfcDeleteLineCommand *c : qAsConst(m_lineDeletes))
            c->redo();
    }
    m_elementDelete->redo();
}

void DeleteVarOrBlockCommand::undo()
{
    // The element must return before its lines can be attached to its pins again.
    m_elementDelete->undo();
    for (int i = m_lineDeletes.size() - 1; i >= 0; --i)
        m_lineDeletes[i]->undo();
}

// ---------------------------------------------------------------- the selection

DeleteItemsCommand::DeleteItemsCommand(CFCgraphicsScene *scene, const QList<QGraphicsItem *> &items,
                                       QUndoCommand *parent)
    : CfcUndoCommand(scene, parent)
{
    // Keeps the order of first appearance and drops repeats, since a pair can be reached from
    // either half and from a line as well.
    auto add = [this](int id) {
        if (!m_ids.contains(id))
            m_ids.append(id);
    };
    for (QGraphicsItem *gi : items) {
        auto *item = dynamic_cast<CfcElementWithLocalId *>(gi);
        if (!item)
            continue;
        switch (item->elementType()) {
        case CfcGraphicsObject::ContinuationType:
            // The pair by its connector; an unpaired continuation by itself.
            if (CfcBreakOutBlock *partner = static_cast<CfcBreakInBlock *>(item)->partner())
                add(partner->localId());
            else
                add(item->localId());
            break;
        case CfcGraphicsObject::ConnectorType:
            add(item->localId());
            break;
        // A selected line or branch point adds no id of its own.
        case CfcGraphicsObject::BranchPointType:
        case CfcGraphicsObject::LineType:
            break;
        default:
            add(item->localId());
            break;
        }
        // Connector pairs on the lines of a variable or block are deleted with it. Block 5 with a
        // line to connector 9 gives the ids 5, 9, and selecting 9 as well adds nothing.
        if (isVarOrBlock(item)) {
            const QList<CfcLineElement *> lines = static_cast<CfcElementVarAndBlockBase *>(item)->allLines();
            for (CfcLineElement *l : lines) {
                if (l->startItem() && l->startItem()->elementType() == CfcGraphicsObject::ContinuationType) {
                    CfcBreakOutBlock *partner = static_cast<CfcBreakInBlock *>(l->startItem())->partner();
                    add(partner ? partner->localId() : l->startItem()->localId());
                }
            }
            for (CfcLineElement *l : lines) {
                if (l->endItem() && l->endItem()->elementType() == CfcGraphicsObject::ConnectorType)
                    add(l->endItem()->localId());
            }
        }
    }
}

void DeleteItemsCommand::redo()
{
    if (!m_firstRedo) {
        for (CfcUndoCommand *c : qAsConst(m_children))
            c->redo();
        return;
    }
    m_firstRedo = false;
    // An earlier child may already have removed a later item, so each id is resolved just before
    // use and skipped if nothing is found.
    for (int id : qAsConst(m_ids)) {
        CfcElementWithLocalId *e = element(id);
        if (!e)
            continue;
        CfcUndoCommand *c = nullptr;
        if (e->elementType() == CfcGraphicsObject::CommentType)
            c = new CfcDeleteCommentCommand(m_scene, static_cast<CommentElement *>(e), this);
        else if (e->elementType() == CfcGraphicsObject::ConnectorType
                 || e->elementType() == CfcGraphicsObject::ContinuationType)
            c = new CfcDeleteBreakerSimpleCommand(m_scene, static_cast<CfcConnectorPairEnd *>(e), this);
        else if (isVarOrBlock(e))
            c = new DeleteVarOrBlockCommand(m_scene, static_cast<CfcElementVarAndBlockBase *>(e), this);
        if (c) {
            m_children.append(c);
            c->redo();
        }
    }
}

void DeleteItemsCommand::undo()
{
    for (int i = m_children.size() - 1; i >= 0; --i)
        m_children[i]->undo();
}

// ---------------------------------------------------------------- merging moved routes

CfcMergeLineCommand::CfcMergeLineCommand(CFCgraphicsScene *scene, int lineId, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_lineId(lineId)
{ }

void CfcMergeLineCommand::redo()
{
    CfcLineElement *l = line(m_lineId);
    if (!l)
        return;
    if (m_firstRedo) {
        // Saved at the first redo and not in the constructor, so that undo returns to the route as
        // it stood just before merging.
        m_segments = l->segments();
        m_firstRedo = false;
    }
    l->normalize();
}

void CfcMergeLineCommand::undo()
{
    if (CfcLineElement *l = line(m_lineId))
        l->setSegments(m_segments);
}

// The children are reached only through their parent link, which also owns them; this class adds
// no redo or undo, leaving their execution to the base class.
CfcMergeLinesCommand::CfcMergeLinesCommand(CFCgraphicsScene *scene, const QList<int> &lineIds, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent)
{
    for (int id : lineIds)
        new CfcMergeLineCommand(scene, id, this);
}
