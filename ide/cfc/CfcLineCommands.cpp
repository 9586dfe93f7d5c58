#include "CfcLineCommands.h"

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcBranchConnectPoint.h"

void detachLineFrom(CfcElementWithPins *element, const PinTypeAndInex &pin, CfcLineElement *line)
{
    if (element && line)
        element->detachLine(pin, line);
}

namespace {
// The element shows the pin: a block's removed input or hidden EN takes no line.
bool hasPin(const CfcElementWithPins *e, const PinTypeAndInex &pin)
{
    if (isVarOrBlock(e))
        return !static_cast<const CfcElementVarAndBlockBase *>(e)->pinRect(pin).isNull();
    if (e->elementType() == CfcGraphicsObject::BranchPointType)
        return pin.isBranchPin();
    return pin.kind == PinTypeAndInex::ConnectorPin;
}

int idOf(const CfcElementWithPins *e) { return e ? e->localId() : -1; }

// The line's end handed over to another line at the same element and pin.
void handOverEnd(CfcLineElement *from, CfcLineElement *to)
{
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
    if (!a || !b || !hasPin(a, pinA) || !hasPin(b, pinB) || !a->isPinFree(pinA) || !b->isPinFree(pinB))
        return nullptr;
    if (pinA.isOutputSide() && pinB.isInputSide())
        return new CfcInsertLineCommand(scene, idA, pinA, idB, pinB, segments, parent);
    if (pinA.isInputSide() && pinB.isOutputSide())
        return new CfcInsertLineCommand(scene, idB, pinB, idA, pinA, reverseSegments(segments), parent);
    return nullptr;
}

void CfcInsertLineCommand::redo()
{
    CfcElementWithPins *start = pinElement(m_startId);
    CfcElementWithPins *end = pinElement(m_endId);
    if (!start || !end)
        return;
    if (m_firstRedo) {
        m_lineId = manager()->nextLineNumber()++;
        m_firstRedo = false;
    }
    auto *l = new CfcLineElement(start, m_startPin, end, m_endPin, m_segments, m_lineId);
    start->attachLine(m_startPin, l);
    end->attachLine(m_endPin, l);
    m_scene->addLine(l, m_lineId);
    start->update();
    end->update();
}

void CfcInsertLineCommand::undo()
{
    CfcLineElement *l = line(m_lineId);
    if (!l)
        return;
    CfcElementWithPins *start = pinElement(m_startId);
    CfcElementWithPins *end = pinElement(m_endId);
    detachLineFrom(start, m_startPin, l);
    detachLineFrom(end, m_endPin, l);
    if (start)
        start->update();
    if (end)
        end->update();
    removeLine(m_lineId);
}

// ---------------------------------------------------------------- delete

DeleteLineSimpleCommand::DeleteLineSimpleCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_lineId(line->lineId()), m_segments(line->segments()),
      m_startId(idOf(line->startItem())), m_startPin(line->startPin()), m_endId(idOf(line->endItem())),
      m_endPin(line->endPin())
{ }

void DeleteLineSimpleCommand::redo()
{
    CfcLineElement *l = line(m_lineId);
    if (!l)
        return;
    // Every occurrence at both ends, so that no pin keeps a deleted line.
    detachLineFrom(l->startItem(), l->startPin(), l);
    detachLineFrom(l->endItem(), l->endPin(), l);
    if (l->startItem())
        l->startItem()->update();
    if (l->endItem())
        l->endItem()->update();
    removeLine(m_lineId);
}

void DeleteLineSimpleCommand::undo()
{
    CfcElementWithPins *start = pinElement(m_startId);
    CfcElementWithPins *end = pinElement(m_endId);
    if (!start || !end)
        return;
    auto *l = new CfcLineElement(start, m_startPin, end, m_endPin, m_segments, m_lineId);
    start->attachLine(m_startPin, l);
    end->attachLine(m_endPin, l);
    m_scene->addLine(l, m_lineId);
    start->update();
    end->update();
}

CfcDeleteLineCommand::CfcDeleteLineCommand(CFCgraphicsScene *scene, CfcLineElement *line, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent)
{
    CfcElementWithPins *start = line->startItem();
    if (start && start->elementType() == CfcGraphicsObject::BranchPointType) {
        auto *bp = static_cast<CfcBranchConnectPoint *>(start);
        if (!bp->inputLine()) {
            if (bp->output1Line())
                new DeleteLineSimpleCommand(scene, bp->output1Line(), this);
            if (bp->output2Line() && bp->output2Line() != bp->output1Line())
                new DeleteLineSimpleCommand(scene, bp->output2Line(), this);
            new CfcDeleteBranchPointSimpleCommand(scene, bp, this);
            return;
        }
        const int keptKind = line->startPin().kind != PinTypeAndInex::BranchOutputPin1
            ? PinTypeAndInex::BranchOutputPin1
            : PinTypeAndInex::BranchOutputPin2;
        new DeleteLineSimpleCommand(scene, line, this);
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
    if (!bp || !in || !kept)
        return;
    bp->detachLine(PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0), in);
    bp->detachLine(PinTypeAndInex(m_keptKind, 0), kept);
    in->appendRoute(kept->route());
    handOverEnd(kept, in);
    in->setEnd(kept->endItem(), kept->endPin());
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
    CfcElementWithPins *end = in->endItem();
    const PinTypeAndInex endPin = in->endPin();
    auto *kept = new CfcLineElement(bp, PinTypeAndInex(m_keptKind, 0), end, endPin, m_keptSegments, m_keptLineId);
    handOverEnd(in, kept);
    bp->attachLine(PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0), in);
    bp->attachLine(PinTypeAndInex(m_keptKind, 0), kept);
    in->setEnd(bp, PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0));
    in->setRoute(m_position, m_inSegments);
    m_scene->addLine(kept, m_keptLineId);
}
