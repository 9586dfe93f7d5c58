// Editing a CFC diagram through the view's viewport: drawing a line by clicks,
// dragging by grid steps as one "Move Items" step, the Delete key, EN/ENO and
// random gestures with undo and redo that keep the maps and pins consistent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QKeyEvent>
#include <memory>

#include "core/AddElementInfo.h"
#include "CfcEditorSupport.h"
#include <QAction>
#include "cfc/CfcBreakerCommands.h"
#include "cfc/CfcClipboard.h"
#include "cfc/CfcDeleteCommands.h"
#include "cfc/CfcPasteItemsCommand.h"
#include "CfcTestSupport.h"
#include "cfc/CfcUndoCommands.h"
#include "cfc/CfcVarElement.h"
#include "cfc/DrawConnectLine.h"

using namespace cfctest;

// Each test builds its own Editor, inserts items through undo commands, and then acts either with
// mouse and key events on the viewport or by pushing commands straight onto the scene. The results
// are read from three places that have to agree: the manager's item and line maps, the lines held
// at the items' pins, and the index of the undo stack. The index is noted after the setup, so a
// later difference of one means that a gesture made exactly one step. Objects deleted with
// deleteLater stay alive until their DeferredDelete events are sent, so tests that delete items
// send those events by hand before they check further.
TEST(CfcEditing, LineDrawnByClicksWithTwoCornersIsOneStep)
{
    Editor ed;
    CfcVarElement *in = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 100), QStringLiteral("go"));
    CfcBlockElement *ton = ed.block(QStringLiteral("TON"), QPoint(400, 200), QStringLiteral("T1"));
    ASSERT_TRUE(in && ton);
    // The two inserts have already pushed steps, so the drawing is counted from here and not from
    // zero.
    const int before = ed.stack()->index();
    ed.click(Editor::inPin(in, VarOut));
    ASSERT_TRUE(ed.scene->isConnecting());
    ASSERT_TRUE(ed.scene->rubberLine());
    // Taken from the pin's connect point and not from the clicked point, so the corners lie on a
    // straight run out of the pin.
    const QPoint s = Editor::pinPoint(in, VarOut);
    ed.move(s + QPoint(100, 0));
    ed.click(s + QPoint(100, 0));
    // With s = (x, y) the corners are (x + 100, y) and (x + 100, y + 100): one step to the right,
    // then one down. Clicks away from a pin add a corner and keep the drawing going; the click on
    // a fitting pin ends it.
    ed.click(s + QPoint(100, 100));
    ed.click(Editor::inPin(ton, In0));
    EXPECT_FALSE(ed.scene->isConnecting());
    EXPECT_FALSE(ed.scene->rubberLine());
    // The start, both corners and the end together count as one step; intermediate clicks must not
    // reach the stack.
    EXPECT_EQ(ed.stack()->index(), before + 1);
    ASSERT_EQ(ed.body.manager->lineMap().size(), 1);
    CfcLineElement *l = ed.body.manager->lineMap().first();
    EXPECT_EQ(l->startItem(), in);
    EXPECT_EQ(l->endItem(), ton);
    EXPECT_EQ(l->endPin(), In0);
    EXPECT_EQ(l->bendPoints().size(), 2);
    // The click landed 6 units inside the pin's cell, yet the route has to end on the connect
    // point itself.
    EXPECT_EQ(l->route().end(), Editor::pinPoint(ton, In0));
    ed.expectConsistent();
    // One undo takes the whole line away, not just its last corner.
    ed.stack()->undo();
    EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
}

TEST(CfcEditing, DrawingFromInputToOutputAndEscape)
{
    Editor ed;
    CfcVarElement *in = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 100), QStringLiteral("a"));
    CfcVarElement *out = ed.var(CfcGraphicsObject::OutputVarType, QPoint(400, 100), QStringLiteral("b"));
    CfcVarElement *other = ed.var(CfcGraphicsObject::OutputVarType, QPoint(400, 300), QStringLiteral("c"));
    // Drawing begins at an input here, against the direction of the signal.
    ed.click(Editor::inPin(out, VarIn));
    ASSERT_TRUE(ed.scene->isConnecting());
    // Same side: nothing happens and drawing goes on.
    ed.click(Editor::inPin(other, VarIn));
    EXPECT_TRUE(ed.scene->isConnecting());
    // The view's escape handler is called directly, without a key event. It has to drop the rubber
    // line and leave no line in the map.
    ed.view->handleEscKeyEvent();
    EXPECT_FALSE(ed.scene->isConnecting());
    EXPECT_FALSE(ed.scene->rubberLine());
    EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
    ed.click(Editor::inPin(out, VarIn));
    ed.click(Editor::inPin(in, VarOut));
    ASSERT_EQ(ed.body.manager->lineMap().size(), 1);
    // Although the output variable was clicked first, the finished line starts at the item with
    // the output pin. Code that reads startItem() as the source relies on this.
    EXPECT_EQ(ed.body.manager->lineMap().first()->startItem(), in);
    // A rubber line does not survive an undo of the diagram under it.
    ed.click(Editor::inPin(other, VarIn));
    ASSERT_TRUE(ed.scene->isConnecting());
    // This undo takes back the line drawn above while a second one is still being drawn, so the
    // scene has to leave the connecting state as well.
    ed.stack()->undo();
    EXPECT_FALSE(ed.scene->isConnecting());
    EXPECT_FALSE(ed.scene->rubberLine());
}

TEST(CfcEditing, DragMovesByGridStepsAsOneStep)
{
    Editor ed;
    CfcBlockElement *b = ed.block(QStringLiteral("ADD"), QPoint(200, 200));
    CfcVarElement *v = ed.var(CfcGraphicsObject::OutputVarType, QPoint(500, 200), QStringLiteral("y"));
    // The line ties the dragged block to a variable that stays put, so each move has to shift one
    // end of it and leave the other where it is.
    ed.scene->pushUndoCommand(CfcInsertLineCommand::create(ed.scene, b->localId(), Out0, v->localId(), VarIn, {}));
    // A point in the middle of the block's width and 30 below its top, used throughout to grab the
    // block by its body instead of a pin.
    const QPoint grip = roundedPoint(b->pos()) + QPoint(b->width() / 2, 30);
    const int before = ed.stack()->index();
    ed.click(grip);
    ASSERT_TRUE(b->isSelected());
    // Less than a grid step: nothing moves and no step is made.
    ed.drag(grip, {grip + QPoint(19, 19)});
    EXPECT_EQ(b->pos(), QPointF(200, 200));
    EXPECT_EQ(ed.stack()->index(), before);
    // Only whole grid steps of 20 count: 39 holds one step and the remaining 19 is dropped, so x
    // goes from 200 to 220.
    ed.drag(grip, {grip + QPoint(39, 0)});
    EXPECT_EQ(b->pos(), QPointF(220, 200));
    // The press point is shifted by 20 because the block has moved by that much. The last point is
    // 45 to the left of the press, which holds two whole steps, so x goes from 220 to 180. The 5
    // downwards is less than a step and y stays.
    ed.drag(grip + QPoint(20, 0), {grip + QPoint(0, 3), grip + QPoint(-25, 5)});
    EXPECT_EQ(b->pos(), QPointF(180, 200));
    // The second drag had two mouse moves but adds a single step, so the moves within one drag are
    // gathered until the release.
    EXPECT_EQ(ed.stack()->index(), before + 2);
    // Command texts are counted from zero: the first drag is at before, the second at before + 1.
    EXPECT_EQ(ed.stack()->text(before + 1), QStringLiteral("Move Items"));
    CfcLineElement *l = ed.body.manager->lineMap().first();
    // A line's position is the point of its start pin, so it has to travel with the block.
    EXPECT_EQ(roundedPoint(l->pos()), Editor::pinPoint(b, Out0));
    EXPECT_EQ(l->route().end(), Editor::pinPoint(v, VarIn));
    // Each undo takes back one complete drag: 180 to 220, then 220 to 200, with the line following
    // again.
    ed.stack()->undo();
    EXPECT_EQ(b->pos(), QPointF(220, 200));
    ed.stack()->undo();
    EXPECT_EQ(b->pos(), QPointF(200, 200));
    EXPECT_EQ(roundedPoint(l->pos()), Editor::pinPoint(b, Out0));
    ed.expectConsistent();
}

TEST(CfcEditing, DeleteKeyTakesSelectionWithItsLinesAndBareXDoesNothing)
{
    Editor ed;
    CfcVarElement *in = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 100), QStringLiteral("a"));
    CfcBlockElement *b = ed.block(QStringLiteral("TON"), QPoint(300, 100), QStringLiteral("T1"));
    CfcVarElement *out = ed.var(CfcGraphicsObject::OutputVarType, QPoint(600, 100), QStringLiteral("q"));
    ed.scene->pushUndoCommand(CfcInsertLineCommand::create(ed.scene, in->localId(), VarOut, b->localId(), In0, {}));
    ed.scene->pushUndoCommand(CfcInsertLineCommand::create(ed.scene, b->localId(), Out0, out->localId(), VarIn, {}));
    // The block is looked up by this id after the deletion, because the pointer b must not be used
    // once the deferred deletes have run.
    const int bId = b->localId();
    ed.click(roundedPoint(b->pos()) + QPoint(b->width() / 2, 30));
    ASSERT_TRUE(b->isSelected());
    const int before = ed.stack()->index();
    // The event carries the text "x" and no modifier, so the cut shortcut must not react to it
    // although the block is selected.
    pressKey(ed.view->viewport(), Qt::Key_X);
    EXPECT_EQ(ed.stack()->index(), before);
    pressKey(ed.view->viewport(), Qt::Key_Delete);
    // No event loop runs here, so objects given to deleteLater would linger. Sending the events
    // now makes the checks and the undo below work without them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ed.stack()->index(), before + 1);
    EXPECT_FALSE(ed.body.manager->itemById(bId));
    EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
    // Taking a line out of the map is not enough: the items that remain must have let go of it at
    // their pins too.
    EXPECT_TRUE(in->allLines().isEmpty() && out->allLines().isEmpty());
    ed.expectConsistent();
    ed.stack()->undo();
    ASSERT_TRUE(ed.body.manager->itemById(bId));
    // The single step brings back the block together with both of its lines.
    EXPECT_EQ(ed.body.manager->lineMap().size(), 2);
    ed.expectConsistent();
}

TEST(CfcEditing, EnEnoThroughTheViewIsOneUndoStep)
{
    Editor ed;
    CfcBlockElement *b = ed.block(QStringLiteral("TON"), QPoint(300, 200), QStringLiteral("T1"));
    CfcVarElement *in = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 180), QStringLiteral("a"));
    ed.click(roundedPoint(b->pos()) + QPoint(b->width() / 2, 30));
    ed.view->enableEnEno();
    ASSERT_TRUE(b->hasEnEno());
    // A line on EN gives the second call something to clean up: the pin cannot go while a line
    // still hangs on it.
    ed.scene->pushUndoCommand(CfcInsertLineCommand::create(ed.scene, in->localId(), VarOut, b->localId(), En, {}));
    const int with = ed.stack()->index();
    // The command acts on the selected block, so the selection is made certain before the second
    // call.
    b->setSelected(true);
    // The same call switches EN/ENO off again when the block has them. Removing the line at EN
    // belongs to the same step, hence with + 1 and not with + 2.
    ed.view->enableEnEno();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b->hasEnEno());
    EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
    EXPECT_EQ(ed.stack()->index(), with + 1);
    ed.stack()->undo();
    EXPECT_TRUE(b->hasEnEno());
    // The undo has to restore the pin before the line can be attached to it again; this finds the
    // line back at EN.
    EXPECT_EQ(b->linesAt(En).size(), 1);
    ed.expectConsistent();
}

TEST(CfcEditing, BodyHandsTheCommandsOfItsOwnLiveViewsOnly)
{
    Editor ed;
    // Declared after its body, so the view is destroyed first. The same holds for the foreign view
    // and the other body.
    std::unique_ptr<QGraphicsView> second(ed.body.manager->createView());
    LoadedBody other;
    std::unique_ptr<QGraphicsView> foreign(other.manager->createView());
    QWidget plain;
    EXPECT_EQ(ed.body.manager->cfcCommands(ed.view.get()), static_cast<CfcViewCommands *>(ed.view.get()));
    EXPECT_EQ(ed.body.manager->cfcCommands(second.get()), dynamic_cast<CfcViewCommands *>(second.get()));
    EXPECT_NE(ed.body.manager->cfcCommands(second.get()), nullptr);
    // A view of another body, a widget that is no view at all and a null pointer all have to give
    // null.
    for (const QWidget *w : {static_cast<QWidget *>(foreign.get()), &plain, static_cast<QWidget *>(nullptr)})
        EXPECT_EQ(ed.body.manager->cfcCommands(w), nullptr);
    // The commands reach the one scene of the body from either view.
    CfcBlockElement *b = ed.block(QStringLiteral("TON"), QPoint(300, 200), QStringLiteral("T1"));
    b->setSelected(true);
    ed.body.manager->cfcCommands(second.get())->enableEnEno();
    EXPECT_TRUE(b->hasEnEno());
    // Only the address is kept. After the reset the manager has to answer null for it, which means
    // it must have forgotten the view when that was destroyed.
    const QWidget *gone = second.get();
    second.reset();
    EXPECT_EQ(ed.body.manager->cfcCommands(gone), nullptr);
}

TEST(CfcEditing, RandomGesturesWithUndoKeepMapsAndPinsConsistent)
{
    Editor ed;
    // A fixed seed makes the same sequence of gestures in each run, so a failure can be repeated.
    QRandomGenerator rng(21);
    QList<CfcBlockElement *> blocks;
    for (int i = 0; i < 100; ++i) {
        // Pairs of a variable and a block, ten to a row. For i = 37 the column is 7 and the row 3,
        // so the variable is at (2120, 280) and its block at (2240, 280).
        ed.var(CfcGraphicsObject::InputVarType, QPoint(20 + 300 * (i % 10), 40 + 80 * (i / 10)),
               QStringLiteral("v%1").arg(i));
        ed.block(QStringLiteral("ADD"), QPoint(140 + 300 * (i % 10), 40 + 80 * (i / 10)));
    }
    // Emptying the stack makes the 200 starting items the ground state: the undos below cannot
    // take their insertion back.
    ed.stack()->clear();
    for (int step = 0; step < 10000; ++step) {
        // The ids are read anew in each step, since the step before may have added or removed
        // items. No item pointer is carried from one step to the next.
        const QList<int> ids = ed.body.manager->itemMap().keys();
        const int r = rng.bounded(100);
        // Of 100 draws, 15 ask for an undo and 10 for a redo. When there is nothing to undo, a low
        // draw falls through to the redo, and if that is not possible either, to a new gesture.
        if (r < 15 && ed.stack()->canUndo()) {
            ed.stack()->undo();
        } else if (r < 25 && ed.stack()->canRedo()) {
            ed.stack()->redo();
        } else if (!ids.isEmpty()) {
            // Both items are drawn independently and can be the same one. Items of another class
            // give null and the step is skipped.
            auto *a = dynamic_cast<CfcElementVarAndBlockBase *>(ed.body.manager->itemById(ids[rng.bounded(ids.size())]));
            auto *b = dynamic_cast<CfcElementVarAndBlockBase *>(ed.body.manager->itemById(ids[rng.bounded(ids.size())]));
            if (!a || !b)
                continue;
            QUndoCommand *c = nullptr;
            const QList<CfcLineElement *> lines = ed.body.manager->lineMap().values();
            CfcLineElement *l = lines.isEmpty() ? nullptr : lines[rng.bounded(lines.size())];
            // Of the ten values only 5 has no case of its own and reaches the default, which adds
            // or deletes a pin.
            switch (rng.bounded(10)) {
            case 0:
            case 1: {
                const PinTypeAndInex out = a->elementType() == CfcGraphicsObject::BlockType ? Out0 : VarOut;
                const PinTypeAndInex in = b->elementType() == CfcGraphicsObject::BlockType
                    ? PinTypeAndInex(PinTypeAndInex::InputPin, rng.bounded(2))
                    : VarIn;
                // The route is built for the two pin points with no corners between them.
                c = CfcInsertLineCommand::create(ed.scene, a->localId(), out, b->localId(), in,
                                                 segmentsThrough(Editor::pinPoint(a, out), {}, Editor::pinPoint(b, in)));
                break;
            }
            case 2:
                // Each axis moves by -20, 0 or 20, so a move by nothing is among the cases.
                c = new CfcMoveItemsCommand(ed.scene, {a}, QPoint(20 * (rng.bounded(3) - 1), 20 * (rng.bounded(3) - 1)));
                break;
            case 3:
                // When both draws gave the same item, the list names it twice, and the command has
                // to cope with that.
                c = new DeleteItemsCommand(ed.scene, {a, b});
                break;
            case 4:
                if (a->elementType() == CfcGraphicsObject::BlockType)
                    c = createEnableEnEnoMacro(ed.scene, static_cast<CfcBlockElement *>(a));
                break;
            case 6:
                // Separating is for lines that do not already end in a connector; case 7 takes
                // just those that do and joins them again.
                if (l && l->endItem()->elementType() != CfcGraphicsObject::ConnectorType)
                    c = new CfcSeparateLineCommand(ed.scene, l);
                break;
            case 7:
                if (l && l->endItem()->elementType() == CfcGraphicsObject::ConnectorType)
                    c = CfcJoinBreakerCommand::create(ed.scene, static_cast<CfcBreakOutBlock *>(l->endItem()));
                break;
            case 8:
                // The limit keeps pasting from growing the diagram without end, which would slow
                // down each later step.
                if (ids.size() < 400) {
                    auto *paste = new CfcPasteItemsCommand(ed.scene, CfcClipboard::copyText({a, b}),
                                                           QPoint(rng.bounded(3000), rng.bounded(900)));
                    // The names are chosen before the push, so the pasted blocks have them when
                    // the command is carried out.
                    paste->chooseInstanceNames();
                    c = paste;
                }
                break;
            case 9:
                // A branch from the start of a line to a free block input.
                if (l && !l->segments().isEmpty() && b->elementType() == CfcGraphicsObject::BlockType
                    && !b->hasLines(In0)) {
                    // The command is given no branch position, so the point is first set on the
                    // line: its start, in segment 0.
                    l->setBranchHover(QPoint(0, 0), 0, false);
                    c = new InsertLineWithBranchPointCommand(ed.scene, l, b, In0, {}, false);
                }
                break;
            default:
                if (a->elementType() == CfcGraphicsObject::BlockType)
                    c = rng.bounded(2) ? static_cast<QUndoCommand *>(
                            CfcAddPinCommand::create(ed.scene, static_cast<CfcBlockElement *>(a)))
                                       : CfcDeletePinCommand::create(ed.scene, static_cast<CfcBlockElement *>(a));
                break;
            }
            // The command is still null when the items drawn do not suit the gesture, for example
            // EN/ENO on a variable, so pushing null must be harmless.
            ed.scene->pushUndoCommand(c);
        }
        // Between these flushes deleted objects pile up, so commands run both with such objects
        // still pending and with them gone.
        if (step % 50 == 0)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (step % 500 == 0) {
            ed.expectConsistent();
            // A failed ASSERT inside expectConsistent() leaves only that method. Without this
            // check the loop would go on with a broken diagram.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    ed.expectConsistent();
}

TEST(CfcEditing, ArmedInsertionInsertsOnceOnTheGridAndEscGivesItUp)
{
    QAction variable, constant, block, comment;
    AddElementInfo info(&variable, &constant, &block, &comment);
    AddElementInfo *armed = &info;
    // The host and the armed state are declared before the editor and so outlive it; the manager
    // is given a pointer to the host.
    TestEditorHost host;
    host.armed = armed;
    Editor ed;
    ed.body.manager->setEditorHost(&host);
    armed->setElementType(AddElementInfo::CommentElement);
    ed.scene->updateCursor();
    EXPECT_EQ(ed.view->cursor().shape(), Qt::BitmapCursor);
    const int index = ed.stack()->index();
    // The click at (135, 247) puts the item at (120, 240). Both coordinates go down to a multiple
    // of 20; rounding to the nearest would have made 135 into 140.
    ed.click(QPoint(135, 247));
    EXPECT_EQ(ed.stack()->index(), index + 1);
    // An insertion disarms itself, and the cursor goes back to the arrow with it. The next click
    // on empty space therefore adds nothing.
    EXPECT_EQ(armed->getElementType(), int(AddElementInfo::None));
    EXPECT_EQ(ed.view->cursor().shape(), Qt::ArrowCursor);
    ASSERT_EQ(ed.body.manager->itemMap().size(), 1);
    EXPECT_EQ(roundedPoint(ed.body.manager->itemMap().first()->pos()), QPoint(120, 240));
    ed.click(QPoint(300, 300));
    EXPECT_EQ(ed.stack()->index(), index + 1);

    armed->setElementType(AddElementInfo::ConstantElement);
    // Escape disarms without inserting, so the click after it leaves the stack as it was.
    ed.view->handleEscKeyEvent();
    EXPECT_EQ(armed->getElementType(), int(AddElementInfo::None));
    ed.click(QPoint(300, 300));
    EXPECT_EQ(ed.stack()->index(), index + 1);
    // Armed once more, the same click works. This shows that the one before failed because of
    // Escape and not because of its position.
    armed->setElementType(AddElementInfo::ConstantElement);
    ed.click(QPoint(300, 300));
    ASSERT_EQ(ed.stack()->index(), index + 2);
    EXPECT_EQ(ed.view->zoomFactor(), 100);
}
