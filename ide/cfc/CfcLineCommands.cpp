/*
 * Carries out the undoable edits of a diagram's lines: inserting, deleting, splitting at a branch
 * point, joining again and dragging a segment. The commands keep ids, pins and segment lists
 * instead of pointers and look the objects up when they run, because undoing a removal creates new
 * objects under the old ids. A line's record of its end and the pin's record of its line are
 * separate, so moving an end changes both. The compound commands work through children created in
 * their constructors; QUndoCommand runs these in that order for redo and in reverse for undo.
 */
#include "CfcLineCommands.h"

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcBranchConnectPoint.h"

void detachLineFrom(CfcElementWithPins *element, const PinTypeAndInex &pin, CfcLineElement *line)
{
    // A null element or line is accepted, so an open end needs no test by the caller.
    if (element && line)
        element->detachLine(pin, line);
}

namespace {
// The element shows the pin: a block's removed input or hidden EN takes no line.
bool hasPin(const CfcElementWithPins *e, const PinTypeAndInex &pin)
{
    // An empty rectangle is how a variable or block reports a pin it does not show.
    if (isVarOrBlock(e))
        return !static_cast<const CfcElementVarAndBlockBase *>(e)->pinRect(pin).isNull();
    if (e->elementType() == CfcGraphicsObject::BranchPointType)
        return pin.isBranchPin();
    // Everything that is neither a variable, a block nor a branch point takes a line at its
    // connector pin only.
    return pin.kind == PinTypeAndInex::ConnectorPin;
}

// An open end is recorded as -1.
int idOf(const CfcElementWithPins *e) { return e ? e->localId() : -1; }

// The line's end handed over to another line at the same element and pin.
void handOverEnd(CfcLineElement *from, CfcLineElement *to)
{
    // Only the pin's side changes here. The old line still names the element as its end
    // afterwards, so the callers must correct both lines with setEnd, and must do so after this
    // call, which reads the end from the old line.
    CfcElementWithPins *end = from->endItem();
    if (!end)
        return;
    detachLineFrom(end, from->endPin(), from);
    end->attachLine(from->endPin(), to);
}
} // namespace

// ---------------------------------------------------------------- insert

CfcInsertLineCommand::CfcInsertLineCommand(CFCgraphicsScene *scene, int startId, const PinTypeAndInex &startPin,
                                           int endId, const PinTypeAndInex &endPin, const SegmentList &segments,
                                           QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_startId(startId), m_startPin(startPin), m_endId(endId), m_endPin(endPin),
      m_segments(segments)
{
    setText(QStringLiteral("insert line"));
}

CfcInsertLineCommand *CfcInsertLineCommand::create(CFCgraphicsScene *scene, int idA, const PinTypeAndInex &pinA,
                                                   int idB, const PinTypeAndInex &pinB,
                                                   const SegmentList &segments, QUndoCommand *parent)
{
    auto *a = dynamic_cast<CfcElementWithPins *>(scene->elementById(idA));
    auto *b = dynamic_cast<CfcElementWithPins *>(scene->elementById(idB));
    // The null tests come first because hasPin dereferences the element.
    if (!a || !b || !hasPin(a, pinA) || !hasPin(b, pinB) || !a->isPinFree(pinA) || !b->isPinFree(pinB))
        return nullptr;
    if (pinA.isOutputSide() && pinB.isInputSide())
        return new CfcInsertLineCommand(scene, idA, pinA, idB, pinB, segments, parent);
    // Start is kept as the output side whichever way the user drew, so the ids, the pins and the
    // route are all swapped together.
    if (pinA.isInputSide() && pinB.isOutputSide())
        return new CfcInsertLineCommand(scene, idB, pinB, idA, pinA, reverseSegments(segments), parent);
    return nullptr;
}

void CfcInsertLineCommand::redo()
{
    // The ends are tested here and not in the constructor: as a child of
    // InsertLineWithBranchPointCommand, this command is built before its branch point exists.
    if (!pinElement(m_startId) || !pinElement(m_endId))
        return;
    // The line number is drawn once and reused by every later redo, so commands further up the
    // stack that stored this id find the line again.
    if (m_firstRedo) {
        m_lineId = manager()->nextLineNumber()++;
        m_firstRedo = false;
    }
    buildLine(m_startId, m_startPin, m_endId, m_endPin, m_segments, m_lineId);
}

void CfcInsertLineCommand::undo() { unlinkLine(m_lineId); }

// ---------------------------------------------------------------- delete

DeleteLineSimpleCommand::DeleteLineSimpleCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_lineId(line->lineId()), m_segments(line->segments()),
      m_startId(idOf(line->startItem())), m_startPin(line->startPin()), m_endId(idOf(line->endItem())),
      m_endPin(line->endPin())
{ }

void DeleteLineSimpleCommand::redo() { unlinkLine(m_lineId); }

// The line comes back as a new object with its old id, so other commands that refer to it by id
// still work.
void DeleteLineSimpleCommand::undo()
{
    buildLine(m_startId, m_startPin, m_endId, m_endPin, m_segments, m_lineId);
}

CfcDeleteLineCommand::CfcDeleteLineCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent)
{
    // All children are built before any of them runs, so each records the diagram as it was before
    // the deletion. A line that merely ends at a branch point falls through to the plain case at
    // the bottom and leaves that point without an input.
    CfcElementWithPins *start = line->startItem();
    if (start && start->elementType() == CfcGraphicsObject::BranchPointType) {
        auto *bp = static_cast<CfcBranchConnectPoint *>(start);
        // With no input there is nothing to join the remaining branch to, so both outputs go. The
        // point is deleted last so that undo, running backwards, restores it before the lines that
        // attach to it.
        if (!bp->inputLine()) {
            if (bp->output1Line())
                new DeleteLineSimpleCommand(scene, bp->output1Line(), this);
            // The comparison keeps one line held at both outputs from being deleted twice.
            if (bp->output2Line() && bp->output2Line() != bp->output1Line())
                new DeleteLineSimpleCommand(scene, bp->output2Line(), this);
            new CfcDeleteBranchPointSimpleCommand(scene, bp, this);
            return;
        }
        // The kept output is the one the deleted line does not use: deleting the line at output 1
        // keeps output 2, and the other way round.
        const int keptKind = line->startPin().kind != PinTypeAndInex::BranchOutputPin1
            ? PinTypeAndInex::BranchOutputPin1
            : PinTypeAndInex::BranchOutputPin2;
        new DeleteLineSimpleCommand(scene, line, this);
        // The join reads both the input and the kept line in its constructor, so it is built only
        // when the two exist.
        if (keptKind == PinTypeAndInex::BranchOutputPin1 ? bp->output1Line() : bp->output2Line())
            new DeleteBranchPointOnLineCommand(scene, bp, keptKind, this);
        else {
            // A branch point with one branch only (from a file): its feed goes too.
            new DeleteLineSimpleCommand(scene, bp->inputLine(), this);
            new CfcDeleteBranchPointSimpleCommand(scene, bp, this);
        }
        return;
    }
    new DeleteLineSimpleCommand(scene, line, this);
}

// ---------------------------------------------------------------- branch point on a line

DeleteBranchPointOnLineCommand::DeleteBranchPointOnLineCommand(CFCgraphicsScene *scene, CfcBranchConnectPoint *point,
                                                               int keptKind, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(point->localId()), m_position(roundedPoint(point->pos())),
      m_inLineId(point->inputLine()->lineId()), m_inSegments(point->inputLine()->segments()), m_keptKind(keptKind)
{
    // The point must have an input line and a line at the kept output; neither is tested here.
    // Both routes are stored as they are before the join, since the joined route no longer shows
    // where one ended and the other began.
    CfcLineElement *kept =
        keptKind == PinTypeAndInex::BranchOutputPin1 ? point->output1Line() : point->output2Line();
    m_keptLineId = kept->lineId();
    m_keptSegments = kept->segments();
}

void DeleteBranchPointOnLineCommand::redo()
{
    auto *bp = dynamic_cast<CfcBranchConnectPoint *>(element(m_id));
    CfcLineElement *in = line(m_inLineId);
    CfcLineElement *kept = line(m_keptLineId);
    // Nothing is changed unless all three objects are found, so a join is never half done.
    if (!bp || !in || !kept)
        return;
    bp->detachLine(PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0), in);
    bp->detachLine(PinTypeAndInex(m_keptKind, 0), kept);
    // The input line survives and takes over the other's route and end. An input of 40 to the
    // right and a kept line of 20 to the right become one segment of 60.
    in->appendRoute(kept->route());
    handOverEnd(kept, in);
    in->setEnd(kept->endItem(), kept->endPin());
    // The kept line lets go of the end before it is removed, because the end now belongs to the
    // input line.
    kept->setEnd(nullptr, kept->endPin());
    removeLine(m_keptLineId);
    removeElement(m_id);
}

void DeleteBranchPointOnLineCommand::undo()
{
    CfcLineElement *in = line(m_inLineId);
    if (!in)
        return;
    auto *bp = new CfcBranchConnectPoint;
    addElement(bp, m_id, m_position);
    // The far end is read while the joined line still holds it; setEnd below replaces it with the
    // branch point.
    CfcElementWithPins *end = in->endItem();
    const PinTypeAndInex endPin = in->endPin();
    // The constructor takes its start from the branch point's position and pin, so the point has
    // to be in place by now.
    auto *kept = new CfcLineElement(bp, PinTypeAndInex(m_keptKind, 0), end, endPin, m_keptSegments, m_keptLineId);
    handOverEnd(in, kept);
    bp->attachLine(PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0), in);
    bp->attachLine(PinTypeAndInex(m_keptKind, 0), kept);
    in->setEnd(bp, PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0));
    // Cuts the input line back to the branch point with the segments it had before the join.
    in->setRoute(m_position, m_inSegments);
    m_scene->addLine(kept, m_keptLineId);
}

// ---------------------------------------------------------------- automatic connection

CfcInsertLineCommand *CfcInsertLineCommand::createAutoConnect(CFCgraphicsScene *scene, int elementId,
                                                              QUndoCommand *parent)
{
    auto *var = dynamic_cast<CfcElementVarAndBlockBase *>(scene->elementById(elementId));
    if (!var)
        return nullptr;
    const int type = var->elementType();
    if (type != CfcGraphicsObject::InputVarType && type != CfcGraphicsObject::OutputVarType)
        return nullptr;
    // An input variable feeds others and so connects by its output pin, an output variable by its
    // input pin.
    const bool input = type == CfcGraphicsObject::InputVarType;
    const PinTypeAndInex own(input ? PinTypeAndInex::VarOutputPin : PinTypeAndInex::VarInputPin, 0);
    // A variable that already has a line is left alone, so moving it about adds no second one.
    if (var->hasLines(own))
        return nullptr;
    const QPoint p = roundedPoint(var->pos()) + var->pinConnectPoint(own);
    // The probe lies just outside the pin, to the right of an input variable and to the left of an
    // output variable. For a pin at (100, 50) that is (101, 50) or (98, 50).
    const QPoint probe = p + QPoint(input ? 1 : -2, 0);
    // The topmost other element there: the variable's own outline may reach the probe.
    CfcElementVarAndBlockBase *other = nullptr;
    for (QGraphicsItem *gi : scene->items(QPointF(probe), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        auto *e = dynamic_cast<CfcGraphicsObject *>(gi);
        // Lines are passed over, as one may lie across the pin being looked for.
        if (!e || e == var || e->elementType() == CfcGraphicsObject::LineType)
            continue;
        if (isVarOrBlock(e))
            other = static_cast<CfcElementVarAndBlockBase *>(e);
        // The search ends at the first other element even if it is no variable or block, so a pin
        // covered by something else is not connected.
        break;
    }
    if (!other)
        return nullptr;
    const PinTypeAndInex pin = other->pinAt(roundedPoint(other->mapFromScene(QPointF(probe))));
    if (pin.isNull() || other->hasLines(pin) || !other->isPinFree(pin))
        return nullptr;
    // The route is empty because the pins touch. The two cases differ in which element becomes the
    // start, which is the output side.
    if (input && pin.isInputSide())
        return new CfcInsertLineCommand(scene, elementId, own, other->localId(), pin, {}, parent);
    if (!input && pin.isOutputSide())
        return new CfcInsertLineCommand(scene, other->localId(), pin, elementId, own, {}, parent);
    return nullptr;
}

// ---------------------------------------------------------------- branch on a line

CreateBranchPointOnLineCommand::CreateBranchPointOnLineCommand(CFCgraphicsScene *scene, CfcLineElement *line,
                                                               QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_lineId(line->lineId()), m_hitPoint(line->branchHoverPoint()),
      m_segment(line->branchHoverSegment()), m_atEnd(line->branchHoverAtEnd()), m_segments(line->segments()),
      m_newLineId(manager()->nextLineNumber()++), m_pointId(manager()->nextLocalId()++)
{ }

void CreateBranchPointOnLineCommand::redo()
{
    CfcLineElement *first = line(m_lineId);
    if (!first)
        return;
    CfcElementWithPins *end = first->endItem();
    const PinTypeAndInex endPin = first->endPin();
    if (!end)
        return;
    auto *bp = new CfcBranchConnectPoint;
    // The recorded point is relative to the line's start: a line at (100, 50) hit at (40, 0) gets
    // its branch point at (140, 50). The point is added before the second line is built, which
    // reads its position.
    addElement(bp, m_pointId, roundedPoint(first->pos()) + m_hitPoint);
    // Shortens the existing line to the hit point and returns what lay beyond it as the route of
    // the new line.
    const SegmentList rest = first->splitAt(m_hitPoint, m_segment, m_atEnd);
    const PinTypeAndInex in(PinTypeAndInex::BranchInputPin, 0);
    const PinTypeAndInex out1(PinTypeAndInex::BranchOutputPin1, 0);
    auto *second = new CfcLineElement(bp, out1, end, endPin, rest, m_newLineId);
    // Must precede setEnd below, since it finds the far end through the first line.
    handOverEnd(first, second);
    bp->attachLine(in, first);
    bp->attachLine(out1, second);
    first->setEnd(bp, in);
    m_scene->addLine(second, m_newLineId);
    end->update();
}

void CreateBranchPointOnLineCommand::undo()
{
    CfcLineElement *first = line(m_lineId);
    CfcLineElement *second = line(m_newLineId);
    // Without the second line the far end is unknown, so the split stays as it is.
    if (!first || !second || !second->endItem())
        return;
    CfcElementWithPins *end = second->endItem();
    const PinTypeAndInex endPin = second->endPin();
    end->detachLine(endPin, second);
    first->setEnd(end, endPin);
    end->attachLine(endPin, first);
    // The end point is computed from the pin's present place, while the segments are the ones
    // stored before the split.
    first->setRoute(roundedPoint(end->pos()) + end->pinConnectPoint(endPin), m_segments);
    second->setEnd(nullptr, endPin);
    removeLine(m_newLineId);
    removeElement(m_pointId);
    end->update();
}

InsertLineWithBranchPointCommand::InsertLineWithBranchPointCommand(CFCgraphicsScene *scene, CfcLineElement *line,
                                                                   CfcElementWithPins *element,
                                                                   const PinTypeAndInex &pin,
                                                                   const SegmentList &segments, bool drawnFromPin,
                                                                   QUndoCommand *parent)
    : CfcUndoCommand(scene, parent)
{
    // The split draws its ids in its constructor, not in redo, so the id of the future branch
    // point can be passed to the next child.
    auto *split = new CreateBranchPointOnLineCommand(scene, line, this);
    // The insert command is constructed directly because create() would look for the branch point,
    // which does not exist yet. Output 1 goes to the remainder of the split line, leaving output
    // 2. The line has to start at the branch point, so a route drawn from the pin is reversed.
    new CfcInsertLineCommand(scene, split->pointId(), PinTypeAndInex(PinTypeAndInex::BranchOutputPin2, 0),
                             element->localId(), pin, drawnFromPin ? reverseSegments(segments) : segments, this);
}

// ---------------------------------------------------------------- segment drag

CfcAdjustLineCommand::CfcAdjustLineCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_lineId(line->lineId()), m_oldSegments(line->segments()),
      m_newSegments(m_oldSegments)
{ }

void CfcAdjustLineCommand::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    // Only the segments are replaced, not the end points, so the old and the new list must lead
    // from the same start to the same end.
    if (CfcLineElement *l = line(m_lineId))
        l->setSegments(m_newSegments);
}

void CfcAdjustLineCommand::undo()
{
    if (CfcLineElement *l = line(m_lineId))
        l->setSegments(m_oldSegments);
}
