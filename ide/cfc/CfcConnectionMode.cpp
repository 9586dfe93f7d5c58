/*
 * Runs the drawing of a connection by mouse, from a pin or from an existing line. A begin call
 * stores the start and puts a rubber line into the scene, follow moves its end, and handleClick
 * either fixes a corner or completes the connection. Completion pushes an undo command built from
 * the rubber line's segments and ends the mode through cancel. m_fromLine tells which of the two
 * stored starts is in force.
 */
#include "CfcConnectionMode.h"

#include <QGraphicsView>

#include "CFCgraphicsScene.h"
#include "CfcBranchConnectPoint.h"
#include "CfcLineCommands.h"
#include "CfcLineElement.h"
#include "CfcUndoCommands.h"
#include "DrawConnectLine.h"

CfcConnectionMode::CfcConnectionMode(CFCgraphicsScene *scene) : m_scene(scene) { }

CfcConnectionMode::~CfcConnectionMode()
{
    delete m_rubberLine;
    m_rubberLine = nullptr;
}

void CfcConnectionMode::setConnecting(bool on)
{
    m_connecting = on;
    // Rubber band selection is switched off meanwhile, so that a press does not start a selection
    // frame; it comes back when the mode ends.
    if (!m_scene->views().isEmpty())
        m_scene->views().first()->setDragMode(on ? QGraphicsView::NoDrag : QGraphicsView::RubberBandDrag);
}

void CfcConnectionMode::beginFromPin(CfcElementWithPins *item, const PinTypeAndInex &pin)
{
    // Starting again while a connection is open replaces the old rubber line instead of leaving it
    // in the scene.
    dropRubberLine();
    m_fromLine = false;
    setConnecting(true);
    m_startItem = item;
    m_startPin = pin;
    const QPoint start = roundedPoint(item->sceneTransform().map(QPointF(item->pinConnectPoint(pin))));
    m_rubberLine = new DrawConnectLine;
    m_rubberLine->reset(start);
    m_scene->addItem(m_rubberLine);
}

void CfcConnectionMode::beginFromLine(CfcLineElement *line, const QPoint &scenePoint)
{
    dropRubberLine();
    m_startLine = line;
    m_startItem = nullptr;
    m_startPin.clear();
    m_fromLine = true;
    setConnecting(true);
    m_rubberLine = new DrawConnectLine;
    m_rubberLine->reset(scenePoint);
    m_scene->addItem(m_rubberLine);
}

void CfcConnectionMode::dropRubberLine()
{
    if (!m_rubberLine)
        return;
    // removeItem hands the item back to the caller, so it has to be deleted here.
    m_scene->removeItem(m_rubberLine);
    delete m_rubberLine;
    m_rubberLine = nullptr;
}

void CfcConnectionMode::cancel()
{
    // Does nothing when idle, so a stray call does not touch the view's drag mode.
    if (!m_connecting && !m_rubberLine && !m_startItem && !m_startLine)
        return;
    setConnecting(false);
    m_fromLine = false;
    m_startItem = nullptr;
    m_startLine = nullptr;
    m_startPin.clear();
    dropRubberLine();
}

void CfcConnectionMode::follow(const QPoint &point)
{
    if (m_rubberLine)
        m_rubberLine->moveTo(point);
}

bool CfcConnectionMode::handleClick(const QPoint &point)
{
    // False tells the caller that the click was not used here; every other path returns true, even
    // when no connection results.
    if (!m_connecting)
        return false;
    // Without its start the connection cannot be completed, so the click just ends the mode.
    if (!m_rubberLine || (m_fromLine ? !m_startLine : !m_startItem)) {
        cancel();
        return true;
    }
    CfcElementWithPins *target = nullptr;
    CfcLineElement *lineTarget = nullptr;
    PinTypeAndInex pin;
    // Goes from the topmost item down and stops at the first usable target. Lines without branch
    // hover and items without a suitable pin are passed over, so something beneath them can still
    // be hit.
    for (QGraphicsItem *item :
         m_scene->items(QPointF(point), Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (item == m_rubberLine)
            continue;
        if (auto *l = dynamic_cast<CfcLineElement *>(item)) {
            if (l->hasBranchHover()) {
                lineTarget = l;
                break;
            }
            continue;
        }
        auto *e = dynamic_cast<CfcElementWithPins *>(item);
        if (!e)
            continue;
        const PinTypeAndInex p = e->pinAt(roundedPoint(e->mapFromScene(QPointF(point))));
        if (isVarOrBlock(e)) {
            // A pin that already has lines is no target; a further connection is drawn from or to
            // the line instead.
            if (!p.isNull() && !static_cast<CfcElementVarAndBlockBase *>(e)->hasLines(p)) {
                target = e;
                pin = p;
                break;
            }
        } else if (e->elementType() == CfcGraphicsObject::BranchPointType) {
            auto *bp = static_cast<CfcBranchConnectPoint *>(e);
            // A branch point is a target only when both outputs are connected and its input is
            // missing, which lets a cut-off branch be fed again.
            if (!bp->inputLine() && bp->output1Line() && bp->output2Line()) {
                target = e;
                pin = PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0);
                break;
            }
        }
    }
    if (lineTarget) {
        // A branch starts from a line only towards an input.
        if (m_fromLine || !m_startPin.isInputSide())
            return true;
        // Snaps the end to the marked point on the line, not to the mouse position.
        finishRubberLine(lineTarget->mapToScene(QPointF(lineTarget->branchHoverPoint())));
        // The segments are read before cancel, which deletes the rubber line. The last argument is
        // true when drawing went from a pin to the line and false for the other direction.
        m_scene->pushUndoCommand(new InsertLineWithBranchPointCommand(m_scene, lineTarget, m_startItem, m_startPin,
                                                                      m_rubberLine->segments(), true));
        cancel();
        return true;
    }
    if (!target) {
        // A click on no target sets a corner there and drawing goes on.
        m_rubberLine->moveTo(point);
        m_rubberLine->fixCorner();
        return true;
    }
    if (m_fromLine) {
        if (!pin.isInputSide() || !target->isPinFree(pin))
            return true;
        finishRubberLine(target->sceneTransform().map(QPointF(target->pinConnectPoint(pin))));
        m_scene->pushUndoCommand(new InsertLineWithBranchPointCommand(m_scene, m_startLine, target, pin,
                                                                      m_rubberLine->segments(), false));
        cancel();
        return true;
    }
    // One end must be an input and the other an output, in either order; two inputs or two outputs
    // are refused and the mode stays active.
    const bool sides = (m_startPin.isInputSide() && pin.isOutputSide())
        || (m_startPin.isOutputSide() && pin.isInputSide());
    if (!sides || !target->isPinFree(pin))
        return true;
    finishRubberLine(target->sceneTransform().map(QPointF(target->pinConnectPoint(pin))));
    // Start and segments are copied because cancel clears them, and it runs first so that the mode
    // is already over when the command is pushed.
    const SegmentList segments = m_rubberLine->segments();
    const int startId = m_startItem->localId();
    const PinTypeAndInex startPin = m_startPin;
    cancel();
    m_scene->pushUndoCommand(CfcInsertLineCommand::create(m_scene, startId, startPin, target->localId(), pin, segments));
    return true;
}

void CfcConnectionMode::finishRubberLine(const QPointF &end)
{
    // The last leg has to be fixed as well before the segments are read as the finished route.
    m_rubberLine->moveTo(roundedPoint(end));
    m_rubberLine->fixCorner();
}
