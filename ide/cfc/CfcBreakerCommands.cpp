/*
 * Undoable steps that cut a line into a connector pair and join such a pair back into one line.
 * Separating runs a chain of child commands: delete the line, insert the pair, then draw one line
 * into the connector and one out of the continuation. Joining prepares its child commands in the
 * constructor, while the old lines still exist to be read. Items are remembered by local id, so
 * the ids must stay the same over undo and redo.
 */
#include "CfcBreakerCommands.h"

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcBranchConnectPoint.h"

namespace {
// Serves for both ends of a pair, which ignore the pin argument because each has a single line.
const PinTypeAndInex PairPin(PinTypeAndInex::ConnectorPin, 0);

QPoint pinScenePoint(const CfcElementWithPins *e, const PinTypeAndInex &pin)
{
    return roundedPoint(e->sceneTransform().map(QPointF(e->pinConnectPoint(pin))));
}
} // namespace

// ---------------------------------------------------------------- pair insert

CfcInsertBreakerCommand::CfcInsertBreakerCommand(CFCgraphicsScene *scene, const QPoint &connectorPos,
                                                 const QPoint &continuationPos, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_connectorPos(connectorPos), m_continuationPos(continuationPos)
{ }

void CfcInsertBreakerCommand::redo()
{
    // Ids and pair index are drawn once and reused by later redos, so other commands on the stack
    // that hold these ids still find their items. Undo does not give the index back to the
    // manager's counter.
    if (m_firstRedo) {
        m_firstRedo = false;
        m_connectorId = drawLocalId();
        m_continuationId = drawLocalId();
        m_pairIndex = manager()->nextPairIndex()++;
    }
    addConnectorPair(m_pairIndex, m_connectorId, m_connectorPos, m_continuationId, m_continuationPos);
}

void CfcInsertBreakerCommand::undo()
{
    removeElement(m_continuationId);
    removeElement(m_connectorId);
}

// ---------------------------------------------------------------- separate

CfcSeparateLineCommand::CfcSeparateLineCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_lineId(line->lineId())
{ }

void CfcSeparateLineCommand::redo()
{
    // The children hang on this command as their parent, which deletes them, but they run from
    // m_children so that their order is controlled here.
    if (!m_firstRedo) {
        for (QUndoCommand *c : qAsConst(m_children))
            c->redo();
        return;
    }
    m_firstRedo = false;
    CfcLineElement *l = line(m_lineId);
    // With the line gone or an end open no child is made, and undo then has nothing to do.
    if (!l || !l->startItem() || !l->endItem())
        return;
    // Everything needed from the line is copied now, because it must not be touched after the
    // delete command has run.
    CfcElementWithPins *start = l->startItem();
    CfcElementWithPins *end = l->endItem();
    const PinTypeAndInex startPin = l->startPin();
    const PinTypeAndInex endPin = l->endPin();
    // A line that leaves a branch point vertically keeps its first leg.
    int leaves = 0;
    const SegmentList segments = l->segments();
    // The result is the sign of the first leg: 1 for down, -1 for up, 0 when there is no vertical
    // leg to keep.
    if (start->elementType() == CfcGraphicsObject::BranchPointType && !segments.isEmpty()
        && segments.first().direction == Segment::Vertical)
        leaves = segments.first().length > 0 ? 1 : (segments.first().length < 0 ? -1 : 0);
    const QPoint p1 = pinScenePoint(start, startPin);
    const QPoint p2 = pinScenePoint(end, endPin);
    const int startId = start->localId();
    const int endId = end->localId();

    auto *deleteLine = new DeleteLineSimpleCommand(m_scene, l, this);
    m_children.append(deleteLine);
    deleteLine->redo();
    // The connector's pin lies 10 below its position. With no leg, -10 puts the pin on p1; 10 puts
    // it 20 below p1 and -30 puts it 20 above, which matches the leg of leaves * 20 added further
    // down.
    const QPoint connectorPos = p1 + QPoint(0, leaves < 0 ? -30 : (leaves > 0 ? 10 : -10));
    // The continuation's pin is at (60, 10), so this position puts it exactly on p2 and the
    // outgoing line needs no segments.
    auto *pair = new CfcInsertBreakerCommand(m_scene, connectorPos, p2 - QPoint(60, 10), this);
    m_children.append(pair);
    // Must run before the pair's ids are read, as they are -1 until its first redo.
    pair->redo();
    SegmentList toConnector;
    if (leaves != 0)
        toConnector.append({Segment::Vertical, leaves * 20});
    auto *in = new CfcInsertLineCommand(m_scene, startId, startPin, pair->connectorId(), PairPin, toConnector, this);
    auto *out = new CfcInsertLineCommand(m_scene, pair->continuationId(), PairPin, endId, endPin, {}, this);
    m_children << in << out;
    in->redo();
    out->redo();
}

void CfcSeparateLineCommand::undo()
{
    // Last step first, so each child finds the scene as it left it.
    for (int i = m_children.size() - 1; i >= 0; --i)
        m_children[i]->undo();
}

// ---------------------------------------------------------------- join

CfcJoinBreakerCommand::CfcJoinBreakerCommand(CFCgraphicsScene *scene, CfcBreakOutBlock *connector,
                                             QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_connectorId(connector->localId()),
      m_connectorPos(roundedPoint(connector->pos())), m_continuationId(connector->partner()->localId()),
      m_continuationPos(roundedPoint(connector->partner()->pos())), m_pairIndex(connector->myIndex())
{
    // Pointers are followed unchecked here; create() makes sure of the partner, both lines and
    // their outer ends.
    CfcLineElement *in = connector->line();
    CfcLineElement *out = connector->partner()->line();
    m_deleteIn = new DeleteLineSimpleCommand(scene, in, this);
    m_deleteOut = new DeleteLineSimpleCommand(scene, out, this);
    const QPoint p1 = pinScenePoint(in->startItem(), in->startPin());
    const QPoint p2 = pinScenePoint(out->endItem(), out->endPin());
    // The joined line takes a fresh route, vertical then horizontal, and leaves out legs of length
    // zero. From (100, 50) to (300, 90) it gets a vertical 40 and a horizontal 200.
    SegmentList segments;
    if (p2.y() != p1.y())
        segments.append({Segment::Vertical, p2.y() - p1.y()});
    if (p2.x() != p1.x())
        segments.append({Segment::Horizontal, p2.x() - p1.x()});
    m_insert = new CfcInsertLineCommand(scene, in->startItem()->localId(), in->startPin(), out->endItem()->localId(),
                                        out->endPin(), segments, this);
}

CfcJoinBreakerCommand *CfcJoinBreakerCommand::create(CFCgraphicsScene *scene, CfcBreakOutBlock *connector,
                                                     QUndoCommand *parent)
{
    if (!connector || !connector->partner() || !connector->line() || !connector->partner()->line())
        return nullptr;
    if (!connector->line()->startItem() || !connector->partner()->line()->endItem())
        return nullptr;
    return new CfcJoinBreakerCommand(scene, connector, parent);
}

void CfcJoinBreakerCommand::redo()
{
    // The old lines go first, which frees the outer pins that the new line takes at the end.
    m_deleteIn->redo();
    m_deleteOut->redo();
    removeElement(m_continuationId);
    removeElement(m_connectorId);
    m_insert->redo();
}

void CfcJoinBreakerCommand::undo()
{
    // Exact reverse of redo: the pair must be back under its old ids before the lines that ended
    // on it return.
    m_insert->undo();
    addConnectorPair(m_pairIndex, m_connectorId, m_connectorPos, m_continuationId, m_continuationPos);
    m_deleteOut->undo();
    m_deleteIn->undo();
}
