// Line editing through the view and the commands: a branch drawn from a pin to
// a line and from a line to a pin, segment drags, separation into a connector
// pair and the join back, and the automatic connection after a drag.
#include <gtest/gtest.h>

#include "cfc/CfcBreakerCommands.h"
#include "cfc/CfcDeleteCommands.h"
#include "CfcEditorSupport.h"

using namespace cfctest;

namespace {
const PinTypeAndInex In1(PinTypeAndInex::InputPin, 1);
const PinTypeAndInex Bp1(PinTypeAndInex::BranchOutputPin1, 0);
const PinTypeAndInex Bp2(PinTypeAndInex::BranchOutputPin2, 0);

// A variable feeding the first input of an ADD block by a routed line.
struct Wired
{
    explicit Wired(Editor &ed, const QPoint &blockAt = QPoint(400, 100))
    {
        in = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 100), QStringLiteral("a"));
        add = ed.block(QStringLiteral("ADD"), blockAt);
        const QPoint s = Editor::pinPoint(in, VarOut);
        const QPoint e = Editor::pinPoint(add, In0);
        // The line is inserted through the undo stack, as an edit would be, so tests must compare
        // stack indices against one read after this setup.
        ed.scene->pushUndoCommand(
            CfcInsertLineCommand::create(ed.scene, in->localId(), VarOut, add->localId(), In0, segmentsThrough(s, {}, e)));
        // The command does not hand the line back, so it is taken from the end of the map. This
        // suits an editor that has no other line yet.
        line = ed.body.manager->lineMap().last();
    }
    CfcVarElement *in;
    CfcBlockElement *add;
    CfcLineElement *line;
};

CfcBranchConnectPoint *onlyBranchPoint(const Editor &ed)
{
    CfcBranchConnectPoint *found = nullptr;
    for (CfcElementWithLocalId *e : ed.body.manager->itemMap()) {
        if (auto *bp = dynamic_cast<CfcBranchConnectPoint *>(e)) {
            // A second branch point is reported as a failure, but the loop goes on. The fatal
            // ASSERT macros cannot be used here because the function returns a value. Without any
            // branch point the result is null.
            EXPECT_FALSE(found);
            found = bp;
        }
    }
    return found;
}

CfcBreakOutBlock *onlyConnector(const Editor &ed)
{
    CfcBreakOutBlock *found = nullptr;
    for (CfcElementWithLocalId *e : ed.body.manager->itemMap()) {
        // Only the connector half is matched; tests reach the other half through partner(). The
        // type check comes first because the static_cast checks nothing.
        if (e->elementType() == CfcGraphicsObject::ConnectorType) {
            EXPECT_FALSE(found);
            found = static_cast<CfcBreakOutBlock *>(e);
        }
    }
    return found;
}
} // namespace

TEST(CfcLineEditing, BranchDrawnFromInputPinToLineIsOneStepAndUndoesExactly)
{
    Editor ed;
    Wired w(ed);
    CfcBlockElement *second = ed.block(QStringLiteral("ADD"), QPoint(400, 300));
    const SegmentList before = w.line->segments();
    const int lineId = w.line->lineId();
    // The position of a line is the start of its route, so this is a grid point 60 units along the
    // first leg.
    const QPoint branchAt = roundedPoint(w.line->pos()) + QPoint(60, 0);
    const int index = ed.stack()->index();

    ed.click(Editor::inPin(second, In0));
    ASSERT_TRUE(ed.scene->isConnecting());
    // The pointer is 2 and 1 units off the grid point, within reach of the hover. The branch must
    // still land exactly on branchAt.
    ed.move(branchAt + QPoint(2, 1));
    ASSERT_TRUE(w.line->hasBranchHover());
    ed.click(branchAt + QPoint(2, 1));
    EXPECT_FALSE(ed.scene->isConnecting());
    // The shortened line, the branch point and two new lines together make a single undo step.
    EXPECT_EQ(ed.stack()->index(), index + 1);

    CfcBranchConnectPoint *bp = onlyBranchPoint(ed);
    ASSERT_TRUE(bp);
    EXPECT_EQ(roundedPoint(bp->pos()), branchAt);
    // The old line object survives as the input of the branch point. Output 1 takes over its
    // former target and output 2 leads to the new one.
    EXPECT_EQ(bp->inputLine(), w.line);
    EXPECT_EQ(w.line->endItem(), bp);
    ASSERT_TRUE(bp->output1Line() && bp->output2Line());
    EXPECT_EQ(bp->output1Line()->endItem(), w.add);
    EXPECT_EQ(bp->output2Line()->endItem(), second);
    // The line was drawn from the pin towards the branch but is stored in signal direction, so its
    // route ends at the pin.
    EXPECT_EQ(bp->output2Line()->route().end(), Editor::pinPoint(second, In0));
    EXPECT_EQ(w.add->linesAt(In0), QList<CfcLineElement *>({bp->output1Line()}));
    ed.expectConsistent();
    // Ids are noted before the undo, since the objects behind bp and its lines may be gone
    // afterwards.
    const int bpId = bp->localId();
    const int out1 = bp->output1Line()->lineId();

    ed.stack()->undo();
    // Objects released with deleteLater wait for an event loop, which does not run here. Sending
    // the deferred deletes by hand clears them before the state is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ed.body.manager->lineMap().size(), 1);
    CfcLineElement *back = ed.body.manager->lineById(lineId);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->segments(), before);
    EXPECT_EQ(back->endItem(), w.add);
    EXPECT_FALSE(ed.body.manager->itemById(bpId));
    ed.expectConsistent();

    ed.stack()->redo();
    // Redo must bring the items back under their old ids, because later commands refer to items by
    // id.
    ASSERT_TRUE(ed.body.manager->itemById(bpId));
    EXPECT_TRUE(ed.body.manager->lineById(out1));
    EXPECT_EQ(ed.body.manager->lineMap().size(), 3);
    ed.expectConsistent();
}

TEST(CfcLineEditing, BranchDrawnFromLineToInputPinAndNotToOutputPin)
{
    Editor ed;
    Wired w(ed);
    CfcBlockElement *second = ed.block(QStringLiteral("ADD"), QPoint(400, 300));
    const QPoint branchAt = roundedPoint(w.line->pos()) + QPoint(80, 0);

    // From an output pin a line is no target: drawing goes on.
    ed.click(Editor::inPin(second, Out0));
    ed.move(branchAt);
    ed.click(branchAt);
    EXPECT_TRUE(ed.scene->isConnecting());
    EXPECT_FALSE(onlyBranchPoint(ed));
    // Ends the pending connection, so that the next click on the line starts a new one instead of
    // trying to finish this one.
    ed.view->handleEscKeyEvent();

    const int index = ed.stack()->index();
    // The hover is offered without a connection in progress too, and the click that follows starts
    // drawing from this point of the line.
    ed.move(branchAt + QPoint(0, 2));
    ASSERT_TRUE(w.line->hasBranchHover());
    ed.click(branchAt + QPoint(0, 2));
    ASSERT_TRUE(ed.scene->isConnecting());
    EXPECT_TRUE(ed.scene->isConnectingFromLine());
    // An output pin ends nothing from a line.
    ed.click(Editor::inPin(second, Out0));
    EXPECT_TRUE(ed.scene->isConnecting());
    ed.click(Editor::inPin(second, In1));
    EXPECT_FALSE(ed.scene->isConnecting());
    // The click on the line has pushed nothing; the whole drawing arrives as one step when the pin
    // is clicked.
    EXPECT_EQ(ed.stack()->index(), index + 1);
    CfcBranchConnectPoint *bp = onlyBranchPoint(ed);
    ASSERT_TRUE(bp && bp->output2Line());
    EXPECT_EQ(roundedPoint(bp->pos()), branchAt);
    EXPECT_EQ(bp->output2Line()->endItem(), second);
    EXPECT_EQ(bp->output2Line()->endPin(), In1);
    ed.expectConsistent();

    // Deleting the new branch joins the two routes back into one line.
    ed.scene->handleDeleteLine(bp->output2Line());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(onlyBranchPoint(ed));
    ASSERT_EQ(ed.body.manager->lineMap().size(), 1);
    EXPECT_EQ(ed.body.manager->lineMap().first()->endItem(), w.add);
    ed.expectConsistent();
}

TEST(CfcLineEditing, SegmentDragMovesByGridStepsAndPushesOnlyWhenMoved)
{
    Editor ed;
    // The block stands lower than the variable, so the route gets a vertical leg that can be
    // dragged sideways.
    Wired w(ed, QPoint(400, 300));
    const SegmentList before = w.line->segments();
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(before[1].direction, int(Segment::Vertical));
    // Halfway down the vertical leg, between two grid points.
    const QPoint grip = roundedPoint(w.line->pos()) + QPoint(before[0].length, 70);
    const int index = ed.stack()->index();

    // 15 units are less than a grid step, so the route stays as it is and no empty step reaches
    // the undo stack.
    ed.drag(grip, {grip + QPoint(15, 0)});
    EXPECT_EQ(ed.stack()->index(), index);
    EXPECT_EQ(w.line->segments(), before);

    ed.drag(grip, {grip + QPoint(15, 0), grip + QPoint(25, 0)});
    ASSERT_EQ(ed.stack()->index(), index + 1);
    // The drag of 25 moves the leg by 20. The first leg grows by 20 and a new last leg of -20
    // leads back to the pin, so the end does not move.
    const SegmentList moved {{Segment::Horizontal, before[0].length + 20}, before[1], {Segment::Horizontal, -20}};
    EXPECT_EQ(w.line->segments(), moved);
    ed.stack()->undo();
    EXPECT_EQ(w.line->segments(), before);
    ed.stack()->redo();
    EXPECT_EQ(w.line->segments(), moved);
}

TEST(CfcLineEditing, SeparatePlacesThePairOnBothPinsAndJoinRoutesBack)
{
    Editor ed;
    CfcBlockElement *a = ed.block(QStringLiteral("ADD"), QPoint(100, 100));
    CfcBlockElement *b = ed.block(QStringLiteral("ADD"), QPoint(100, 100));
    const QPoint p1 = Editor::pinPoint(a, Out0);
    // setPos places the item's origin, so the pin's offset is subtracted. The input then lies
    // exactly 100 right of and 40 below the output.
    b->setPos(QPointF(p1 + QPoint(100, 40) - b->pinConnectPoint(In0)));
    ed.scene->pushUndoCommand(CfcInsertLineCommand::create(ed.scene, a->localId(), Out0, b->localId(), In0, {}));
    CfcLineElement *l = ed.body.manager->lineMap().first();
    // Read before the separation, which uses this number up for the new pair.
    const int nextPair = ed.body.manager->nextPairIndex();

    l->separate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CfcBreakOutBlock *connector = onlyConnector(ed);
    ASSERT_TRUE(connector && connector->partner());
    EXPECT_EQ(connector->myIndex(), nextPair);
    EXPECT_EQ(connector->partner()->myIndex(), nextPair);
    // Each half is placed with its pin right on the block's pin. Both lines therefore have no
    // length and an empty list of legs, yet they must exist to keep the connection.
    EXPECT_EQ(Editor::pinPoint(connector, PinTypeAndInex(PinTypeAndInex::ConnectorPin, 0)), p1);
    EXPECT_EQ(Editor::pinPoint(connector->partner(), PinTypeAndInex(PinTypeAndInex::ConnectorPin, 0)),
              Editor::pinPoint(b, In0));
    ASSERT_TRUE(connector->line() && connector->partner()->line());
    EXPECT_TRUE(connector->line()->segments().isEmpty());
    EXPECT_TRUE(connector->partner()->line()->segments().isEmpty());
    EXPECT_EQ(connector->line()->startItem(), a);
    EXPECT_EQ(connector->partner()->line()->endItem(), b);
    ed.expectConsistent();

    const int pairLines = ed.body.manager->lineMap().size();
    EXPECT_EQ(pairLines, 2);
    const int connectorId = connector->localId();
    ed.scene->pushUndoCommand(CfcJoinBreakerCommand::create(ed.scene, connector));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ed.body.manager->lineMap().size(), 1);
    CfcLineElement *joined = ed.body.manager->lineMap().first();
    // The joined route is computed anew from pin to pin, 40 down and then 100 across, which adds
    // up to the offset set above.
    EXPECT_EQ(joined->segments(), SegmentList({{Segment::Vertical, 40}, {Segment::Horizontal, 100}}));
    EXPECT_EQ(joined->startItem(), a);
    EXPECT_EQ(joined->endItem(), b);
    EXPECT_FALSE(ed.body.manager->itemById(connectorId));
    ed.expectConsistent();

    ed.stack()->undo();
    // The undo is checked through the id, not the old pointer, which may be stale after the join.
    // The pair must also get its former number back.
    auto *again = dynamic_cast<CfcBreakOutBlock *>(ed.body.manager->itemById(connectorId));
    ASSERT_TRUE(again && again->partner());
    EXPECT_EQ(again->myIndex(), nextPair);
    EXPECT_TRUE(again->line() && again->partner()->line());
    ed.expectConsistent();
    ed.stack()->undo();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ed.body.manager->lineMap().size(), 1);
    EXPECT_FALSE(ed.body.manager->itemById(connectorId));
    ed.expectConsistent();
    // The two redos repeat the separation and the join in order, so one line is left again.
    ed.stack()->redo();
    ed.stack()->redo();
    EXPECT_EQ(ed.body.manager->lineMap().size(), 1);
    ed.expectConsistent();
    // Deleting the line into a connector takes the pair and both lines.
    ed.stack()->undo();
    // The undo before this took back the join, so the pair exists again and has to be looked up
    // once more.
    auto *pair = dynamic_cast<CfcBreakOutBlock *>(ed.body.manager->itemById(connectorId));
    ASSERT_TRUE(pair && pair->line());
    ed.scene->handleDeleteLine(pair->line());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
    EXPECT_FALSE(ed.body.manager->itemById(connectorId));
    ed.expectConsistent();
}

TEST(CfcLineEditing, SeparatingABranchThatLeavesDownwardKeepsItsFirstLeg)
{
    Editor ed;
    Wired w(ed);
    CfcBlockElement *second = ed.block(QStringLiteral("ADD"), QPoint(400, 300));
    const QPoint branchAt = roundedPoint(w.line->pos()) + QPoint(60, 0);
    // Sets by hand what a mouse move would set: an offset of 60 along leg 0, not at its end. It
    // must match branchAt, where the drawn route ends.
    w.line->setBranchHover(QPoint(60, 0), 0, false);
    const QPoint target = Editor::pinPoint(second, In0);
    // The route is drawn from the pin, first level to the x of the branch and then up to it.
    // Stored in signal direction it is reversed, so the branch leaves with the vertical leg.
    const SegmentList drawn = segmentsThrough(target, {QPoint(branchAt.x(), target.y())}, branchAt);
    ed.scene->pushUndoCommand(new InsertLineWithBranchPointCommand(ed.scene, w.line, second, In0, drawn, true));
    CfcBranchConnectPoint *bp = onlyBranchPoint(ed);
    ASSERT_TRUE(bp && bp->output2Line());
    ASSERT_EQ(bp->output2Line()->segments().first().direction, int(Segment::Vertical));

    bp->output2Line()->separate();
    CfcBreakOutBlock *connector = onlyConnector(ed);
    ASSERT_TRUE(connector && connector->line());
    // The connector's pin is 10 units below its position, so an item placed 10 below the branch
    // point gives a vertical line of 20. The first leg keeps its direction instead of shrinking to
    // nothing.
    EXPECT_EQ(roundedPoint(connector->pos()), branchAt + QPoint(0, 10));
    EXPECT_EQ(connector->line()->segments(), SegmentList({{Segment::Vertical, 20}}));
    EXPECT_EQ(connector->line()->startItem(), bp);
    ed.expectConsistent();
    ed.stack()->undo();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Undoing the separation leaves the branch point object in place, so bp can still be used
    // here; only its second line is restored.
    EXPECT_TRUE(bp->output2Line() && bp->output2Line()->endItem() == second);
    ed.expectConsistent();
}

TEST(CfcLineEditing, AutoConnectAfterDraggingOneVariableInsideTheMove)
{
    struct Case
    {
        bool on;
        bool twoSelected;
        int lines;
    };
    // The automatic connection needs both the host's setting and a single dragged item: either one
    // missing gives no line.
    for (const Case &c : {Case {true, false, 1}, Case {false, false, 0}, Case {true, true, 0}}) {
        // The host is declared before the editor and so is destroyed after it, which matters
        // because the manager keeps a pointer to it.
        TestEditorHost host;
        host.autoConnect = c.on;
        Editor ed;
        ed.body.manager->setEditorHost(&host);
        CfcVarElement *v = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 100), QStringLiteral("go"));
        const QPoint pin = Editor::pinPoint(v, VarOut);
        CfcBlockElement *b = ed.block(QStringLiteral("ADD"), QPoint(pin.x() + 40, 100));
        // The pins face each other at the same height, 40 units apart, so the drag by 40 below
        // brings them together exactly.
        ASSERT_EQ(Editor::pinPoint(b, In0), pin + QPoint(40, 0));
        CfcVarElement *other = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 400), QStringLiteral("z"));
        // A point inside the variable, away from its pin on the right edge, where a press would
        // start a line instead of a move.
        const QPoint grip = roundedPoint(v->pos()) + QPoint(8, 10);
        ed.click(grip);
        if (c.twoSelected)
            other->setSelected(true);
        const int index = ed.stack()->index();
        ed.drag(grip, {grip + QPoint(40, 0)});
        // One step in all three cases: when a line is made, it belongs to the move.
        EXPECT_EQ(ed.stack()->index(), index + 1);
        EXPECT_EQ(ed.body.manager->lineMap().size(), c.lines);
        if (c.lines) {
            EXPECT_EQ(b->linesAt(In0).size(), 1);
            // A single undo must take away the line and also put the variable back.
            ed.stack()->undo();
            EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
            EXPECT_EQ(roundedPoint(v->pos()), QPoint(40, 100));
        }
        ed.expectConsistent();
    }
}
