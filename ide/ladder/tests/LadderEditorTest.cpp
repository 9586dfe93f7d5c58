// The ladder editor through its widgets, offscreen: the scene and its items,
// edits by clicks, toolbar slots, drops and typed texts, one undo step each,
// the clipboard, deletion, navigation and the online display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDialog>
#include <QDrag>
#include <QGraphicsSceneHoverEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

#include "ladder/ContactPinElement.h"
#include "LadderTestSupport.h"
#include "ladder/InputLdPin.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/ContactSelectCombo.h"
#include "project/LiveValueSource.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdNetwork.h"
#include "online/WatchItem.h"
#include "online/WatchWindowManager.h"
#include "online/WatchWindowView.h"
#include "online/WatchWindowWidget.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdFcFBElementBase.h"
#include "ladder/LdParallelElement.h"
#include "ladder/LdRungQueries.h"
#include "ladder/OutputLdPin.h"
#include "core/tests/ScriptedPrompts.h"

#include "LadderEditorSupport.h"

using namespace ldtest;


// Tests open an Editor, send it mouse, key and drop events or call its slots, and compare the
// network model, the scene's items and the undo stack. Since an edit may replace elements and
// items, they are usually looked up again through basic() and item() instead of being kept. For
// the online tests a FakeMonitor is the body's value source: its table turns an upper-case path
// into an index, its values turn the index into a text, and refreshMonitorView brings that to the
// value boxes and the power display. Monitoring has to be on before such a refresh.
TEST(LadderEditor, ViewShowsTheBodyWithAHeaderPerNetwork)
{
    Editor e;
    EXPECT_EQ(e.scene()->ldView(), e.view.get());
    ASSERT_EQ(e.scene()->headers().size(), 1);
    LdNetElement *h = e.scene()->headers().first();
    EXPECT_EQ(h->network(), e.net());
    EXPECT_EQ(h->titleItem()->toPlainText(), QStringLiteral("....."));
    EXPECT_EQ(h->commentItem()->toPlainText(), QStringLiteral("comment"));
    EXPECT_TRUE(e.item(e.net()->leftRail()));
    EXPECT_TRUE(e.item(firstEmpty(e.net())));
    EXPECT_EQ(e.steps(), 1);
    e.manager->appendNewNetwork();
    EXPECT_EQ(e.scene()->headers().size(), 2);
    EXPECT_GT(e.scene()->headers().at(1)->y(), h->y());
    e.manager->undo();
    EXPECT_EQ(e.scene()->headers().size(), 1);
}

TEST(LadderEditor, BuildsExample9WithOneUndoStepPerEdit)
{
    Editor e;
    // A new editor's stack already holds one step, so the edits are counted as a difference.
    const int before = e.steps();
    buildExample9(e);
    if (HasFatalFailure())
        return;
    // drop, coil, branch, contact, connect, closed contact, four texts
    EXPECT_EQ(e.steps() - before, 10);
    // Called for its effect: it saves the body, which writes the ST text that storedText reads
    // from the document.
    e.lddBytes();
    EXPECT_EQ(e.storedText(), QStringLiteral("(*LD network[1]*)\n") + Example9) << e.storedText().toStdString() << e.net()->toXmlText().toStdString();
    // Undo all, redo all: the same text again.
    const QString built = e.lddBytes();
    for (int i = 0; i < 10; ++i)
        e.manager->undo();
    for (int i = 0; i < 10; ++i)
        e.manager->redo();
    // Compares the ladder XML, not the ST text, so redo must bring back the elements with their
    // attributes and not just equal logic.
    EXPECT_EQ(e.lddBytes(), built);
}

TEST(LadderEditor, TitleEditingCommitsSimplifiedTextAsOneUndoStep)
{
    Editor e;
    LdNetElement *h = e.scene()->headers().first();
    LdNetworkTileElement *title = h->titleItem();
    e.click(title);
    EXPECT_TRUE(title->isEditing());
    // The dots stand for an empty title and are not its text, so they vanish once editing begins.
    EXPECT_EQ(title->toPlainText(), QString());
    // Outer blanks are cut and inner runs shrink to one, which leaves \"Motor latch\".
    QTest::keyClicks(e.view->viewport(), QStringLiteral("  Motor   latch "));
    QTest::keyClick(e.view->viewport(), Qt::Key_Return);
    EXPECT_FALSE(title->isEditing());
    EXPECT_EQ(e.net()->title(), QStringLiteral("Motor latch"));
    // One step from the new body and one for the whole title, however many keys were typed.
    EXPECT_EQ(e.steps(), 2);
    e.manager->undo();
    EXPECT_EQ(e.net()->title(), QString());
    EXPECT_EQ(title->toPlainText(), QStringLiteral("....."));
    e.manager->redo();
    EXPECT_EQ(title->toPlainText(), QStringLiteral("Motor latch"));
    // Focus in and out with the same text: no step.
    e.click(title);
    // Return on an unchanged title still ends the editing, but must not leave a step that undoes
    // nothing.
    QTest::keyClick(e.view->viewport(), Qt::Key_Return);
    EXPECT_EQ(e.steps(), 2);
}

TEST(LadderEditor, TitleOfDotsIsRealText)
{
    Editor e;
    LdNetworkTileElement *title = e.scene()->headers().first()->titleItem();
    e.click(title);
    QTest::keyClicks(e.view->viewport(), QStringLiteral("....."));
    // The keypad's Enter commits just as Return does in the test before.
    QTest::keyClick(e.view->viewport(), Qt::Key_Enter);
    EXPECT_EQ(e.net()->title(), QStringLiteral("....."));
    EXPECT_EQ(title->defaultTextColor(), QColor(Qt::black));
}

TEST(LadderEditor, CommentKeepsLinesAndEscapeCommits)
{
    Editor e;
    LdNetworkCommentElement *comment = e.scene()->headers().first()->commentItem();
    const int h0 = e.scene()->headers().first()->height();
    e.click(comment);
    // A comment is stored as typed: the double blank stays, and Return starts a new line instead
    // of committing, which is why Escape commits here.
    QTest::keyClicks(e.view->viewport(), QStringLiteral("a  b"));
    QTest::keyClick(e.view->viewport(), Qt::Key_Return);
    QTest::keyClicks(e.view->viewport(), QStringLiteral("c"));
    QTest::keyClick(e.view->viewport(), Qt::Key_Escape);
    EXPECT_EQ(e.net()->comment(), QStringLiteral("a  b\nc"));
    // The second line makes the comment taller, and the header has to grow with it.
    EXPECT_GT(e.scene()->headers().first()->height(), h0);
    EXPECT_EQ(e.steps(), 2);
    e.manager->undo();
    EXPECT_EQ(comment->toPlainText(), QStringLiteral("comment"));
}

TEST(LadderEditor, CollapseBoxHidesTheCanvasAndDeselects)
{
    Editor e;
    LdNetElement *h = e.scene()->headers().first();
    e.clickElement(firstEmpty(e.net()));
    EXPECT_TRUE(e.item(firstEmpty(e.net()))->isSelected());
    // The point is in the header's own coordinates and lies on its collapse box.
    QTest::mouseClick(e.view->viewport(), Qt::LeftButton, Qt::NoModifier, e.at(h, QPointF(10, 10)));
    EXPECT_TRUE(h->isCollapsed());
    // What is left is the title bar alone, the same 22 that the zoomed height test adds up from.
    EXPECT_EQ(h->height(), 22);
    EXPECT_FALSE(h->canvas()->isVisible());
    // A hidden element must not stay selected, or commands would act on something the user cannot
    // see.
    EXPECT_FALSE(e.item(firstEmpty(e.net()))->isSelected());
    // Selecting an element of a collapsed network expands it.
    e.scene()->selectItem(e.item(firstEmpty(e.net())), true);
    EXPECT_FALSE(h->isCollapsed());
}

TEST(LadderEditor, EmptyCanvasRectangleAndZoomedHeight)
{
    LdCanvas canvas(nullptr);
    // Without a network the canvas falls back to a fixed rectangle.
    EXPECT_EQ(canvas.boundingRect(), QRectF(-6, -16, 580, 90));
    Editor e;
    LdNetElement *h = e.scene()->headers().first();
    const qreal canvasHeight = h->canvas()->boundingRect().height();
    const int commentHeight = int(h->commentItem()->boundingRect().height());
    e.scene()->setZoom(150);
    // Zoom scales the canvas but neither the title bar nor the comment. At 150 percent a canvas 90
    // high adds 135, and the sum is cut to a whole number.
    EXPECT_EQ(h->height(), int(22 + commentHeight + canvasHeight * 1.5));
}

TEST(LadderEditor, CompileShowsTheTextReadOnlyAndKeepsTheComment)
{
    Editor e;
    LdNetElement *h = e.scene()->headers().first();
    std::unique_ptr<QDialog> dialog(h->showCompileDialog());
    // The dialog must not delete itself on closing, because the unique_ptr deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Network 1"));
    auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("networkText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isReadOnly());
    int slotCount = 0;
    EXPECT_EQ(text->toPlainText(), e.manager->generateNetworkST(e.net(), slotCount));
    EXPECT_EQ(e.net()->comment(), QString());
    EXPECT_EQ(h->commentItem()->toPlainText(), QStringLiteral("comment"));
    EXPECT_EQ(e.steps(), 1);
}

TEST(LadderEditor, InvalidTextIsRefusedWithoutUndoStep)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdBasicBlock *c = basic(e.net(), "-||-");
    ASSERT_TRUE(c);
    const int steps = e.steps();
    // Counts textEnter signals, so a refused text is caught even if a later stage were to drop it
    // without a step.
    int entered = 0;
    e.clickElement(c);
    LdVariableTextItem *t = e.textOf(c);
    QObject::connect(t, &LdVariableTextItem::textEnter, [&entered](const QString &) { ++entered; });
    e.click(t);
    QTest::keyClicks(e.view->viewport(), QStringLiteral("a; b := 1"));
    QTest::keyClick(e.view->viewport(), Qt::Key_Return);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(e.steps(), steps);
    EXPECT_EQ(c->upperText(), QString());
    EXPECT_EQ(t->toPlainText(), QStringLiteral("<??.?>"));
    // Escape cancels a valid text as well.
    e.click(t);
    QTest::keyClicks(e.view->viewport(), QStringLiteral("x"));
    QTest::keyClick(e.view->viewport(), Qt::Key_Escape);
    // Escape cancels here, although in a network comment it commits.
    EXPECT_EQ(e.steps(), steps);
}

TEST(LadderEditor, RefusedInsertionsStillPushOneStep)
{
    Editor e;
    e.clickElement(firstEmpty(e.net()));
    // Taken before the insertion, as undo must lead back to exactly this XML.
    const QString before = e.lddBytes();
    const int id = e.manager->lastLocalId();
    // A coil is no contact: the factory's element is discarded (ASan sees it freed).
    e.manager->insertContact(QStringLiteral("-()-"));
    EXPECT_EQ(e.steps(), 2);
    // The discarded element has used up a local id, and the counter does not go back.
    EXPECT_EQ(e.manager->lastLocalId(), id + 1);
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), before);
    // Nothing selected: no step.
    e.scene()->clearSelection();
    e.manager->insertBranch();
    // The index is checked, not the count: the undone step stays on the stack for redo, so count()
    // is still 2 while index() is 1. A new step would have moved the index to 2.
    EXPECT_EQ(e.manager->undoStack()->index(), 1);
}

TEST(LadderEditor, InsertContactAfterACoilAndBranchAbove)
{
    Editor e;
    e.clickElement(firstEmpty(e.net()));
    e.manager->insertCoil();
    LdBasicBlock *coil = basic(e.net(), "-()-");
    ASSERT_TRUE(coil);
    // The new coil is left selected, so the insertContact that follows acts on it without another
    // click.
    EXPECT_TRUE(e.item(coil)->isSelected());
    e.manager->insertContact(QStringLiteral("-||-"));
    LdBasicBlock *c = basic(e.net(), "-||-");
    ASSERT_TRUE(c);
    // The contact lands between the coil and the right rail, with a plain junction joining it to
    // the coil.
    EXPECT_EQ(c->rightNode(), e.net()->rightRail());
    EXPECT_TRUE(isSimpleJunction(c->leftNode()));
    e.clickElement(basic(e.net(), "-()-"));
    e.manager->insertBranchAbove();
    // The rail's outputs run from top to bottom, so a branch above must be the first of them.
    EXPECT_EQ(e.net()->leftRail()->outputs.first()->blockKind(), BlockNodeInterface::EmptyKind);
}

TEST(LadderEditor, DeleteKeyRemovesSelectedContactsInOneStep)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    e.clickElement(basic(e.net(), "-||-"));
    // An insertion goes behind the selected contact. Selecting the newest one before the next
    // insertion gives the series open, closed, open.
    e.manager->insertContact(QStringLiteral("-|/|-"));
    e.clickElement(basic(e.net(), "-|/|-"));
    e.manager->insertContact(QStringLiteral("-||-"));
    // Three contacts and the empty end of the rung.
    ASSERT_EQ(e.net()->basicBlocks().size(), 4);
    const int steps = e.steps();
    // The middle of three contacts in series goes; the others stay joined by one junction.
    e.clickElement(basic(e.net(), "-|/|-"));
    QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
    EXPECT_EQ(e.steps(), steps + 1);
    EXPECT_EQ(e.net()->basicBlocks().size(), 3);
    EXPECT_FALSE(basic(e.net(), "-|/|-"));
    int simple = 0;
    for (LdOrElement *v : e.net()->verticalLines())
        simple += isSimpleJunction(v);
    // The sum counts the plain junctions. Being equal to the number of vertical lines, it shows
    // that removal left no line with a stray connection.
    EXPECT_EQ(simple, int(e.net()->verticalLines().size()));
    e.manager->undo();
    EXPECT_TRUE(basic(e.net(), "-|/|-"));
}

TEST(LadderEditor, ArrowKeysMoveAlongTheRungAndBetweenNetworks)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    e.manager->appendNewNetwork();
    // Nothing selected: nothing moves.
    e.scene()->selectItem(nullptr, true);
    EXPECT_EQ(e.scene()->moveSelectionRight(), nullptr);
    e.clickElement(basic(e.net(), "-||-"));
    // Left from the contact: its left pin, then the line it stands on.
    QTest::keyClick(e.view->viewport(), Qt::Key_Left);
    // A contact's pin is a stop of its own, so it takes two key presses from the contact to the
    // rail. The way back to the right passes the same stops.
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(basic(e.net(), "-||-"))->leftPinItem());
    QTest::keyClick(e.view->viewport(), Qt::Key_Left);
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(e.net()->leftRail()));
    QTest::keyClick(e.view->viewport(), Qt::Key_Down);
    // Down and Up go from rail to rail, not to the nearest element of the other network.
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(e.net(1)->leftRail()));
    QTest::keyClick(e.view->viewport(), Qt::Key_Up);
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(e.net()->leftRail()));
    // Left of the first network's left line: nothing.
    EXPECT_EQ(e.scene()->moveSelectionLeft(), nullptr);
    e.scene()->selectItem(e.item(e.net()->leftRail()), true);
    QTest::keyClick(e.view->viewport(), Qt::Key_Right);
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(basic(e.net(), "-||-"))->leftPinItem());
    QTest::keyClick(e.view->viewport(), Qt::Key_Right);
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(basic(e.net(), "-||-")));
}

TEST(LadderEditor, UndoRebuildHidesAnOpenInstructionList)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdBasicBlock *c = basic(e.net(), "-||-");
    LdElementItem *item = e.item(c);
    e.scene()->showInstructionCombo(item, QPointF(0, 10));
    ContactSelectCombo *combo = e.scene()->instructionCombo();
    EXPECT_TRUE(combo->isVisible());
    // Undoing the drop removes the contact whose item the open list points to.
    e.manager->undo();
    // Carries out pending deletions now, so the checks below run with the old item really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(combo->target(), nullptr);
    // A choice now changes nothing and frees nothing twice.
    const int steps = e.manager->undoStack()->index();
    // Acts as a late choice from the list. Without a target it must return before touching a
    // network, which the unchanged stack index shows.
    combo->handleChange(QStringLiteral("-|/|-"));
    EXPECT_EQ(e.manager->undoStack()->index(), steps);
}

TEST(LadderEditor, InstructionListReplacesTheContact)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    // The text is typed first to show that the replacement takes it over.
    e.typeText(basic(e.net(), "-||-"), QStringLiteral("start"));
    LdElementItem *item = e.item(basic(e.net(), "-||-"));
    // The contact catalogue lists the contacts that can replace one.
    ASSERT_TRUE(e.scene()->showInstructionCombo(item, QPointF(0, 10)));
    e.scene()->instructionCombo()->handleChange(QStringLiteral("-|/|-"));
    // The contact is looked up by its new instruction, as the old element is gone after the
    // replacement.
    LdBasicBlock *closed = basic(e.net(), "-|/|-");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->upperText(), QStringLiteral("start"));
    EXPECT_TRUE(e.item(closed)->isSelected());
}

// The user opens the chooser's list with the mouse, moves onto it and picks a
// contact there: the list is a window of its own, and the choice still lands.
TEST(LadderEditor, InstructionPickedInTheOpenListReplacesTheContact)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdElementItem *item = e.item(basic(e.net(), "-||-"));
    ASSERT_TRUE(e.scene()->showInstructionCombo(item, QPointF(0, 10)));
    ContactSelectCombo *chooser = e.scene()->instructionCombo();
    QComboBox *list = chooser->combo();
    list->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->view()->isVisible(); }, 5000));
    // Moving onto the popup takes the pointer off the chooser, which the scene reports as a hover
    // leave. The chooser must not give up its target on that event.
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    e.scene()->sendEvent(chooser, &leave);
    const int closed = list->findText(QStringLiteral("-|/|-"));
    ASSERT_GE(closed, 0);
    list->view()->setCurrentIndex(list->model()->index(closed, 0));
    // Return in the list picks the current row, so the choice passes through the combo box's own
    // signals and not through a direct call of handleChange.
    QTest::keyClick(list->view(), Qt::Key_Return);
    EXPECT_TRUE(basic(e.net(), "-|/|-"));
    EXPECT_FALSE(chooser->isVisible());
}

TEST(LadderEditor, CloseAllAndOpenAllFoldEveryNetworkWithoutAStep)
{
    Editor e;
    e.manager->appendNewNetwork();
    ASSERT_EQ(e.scene()->headers().size(), 2);
    const int steps = e.steps();
    // Folding is a matter of display, not of the body, so it must not appear in the undo history.
    e.manager->closeAllNetwork();
    for (LdNetElement *h : e.scene()->headers())
        EXPECT_TRUE(h->isCollapsed());
    e.manager->openAllNetwork();
    for (LdNetElement *h : e.scene()->headers())
        EXPECT_FALSE(h->isCollapsed());
    EXPECT_EQ(e.steps(), steps);
}

// The pointer and the double click come through the window as the window system
// delivers them; the variable text above the symbol leaves its corner and band to it.
TEST(LadderEditor, ChoosersOpenOnTheSymbolsCornerAndTopBand)
{
    struct Case
    {
        const char *name;
        const char *instruction;
        // True for a double click, false for a pointer that comes to rest.
        bool doubleClick;
        // In the symbol area (20, -8, 70, 16) of a contact; a coil's is moved to its right end.
        QPointF point;
        bool opens;
    };
    const QList<Case> cases = {
        {"a double click in the top band of a contact", "-||-", true, QPointF(40, -4), true},
        {"a double click in the top band of a coil", "-()-", true, QPointF(40, -4), true},
        {"a pointer resting on the top right corner of a contact", "-||-", false, QPointF(86, -5), true},
        {"a pointer resting on the top right corner of a coil", "-()-", false, QPointF(86, -5), true},
        {"a double click outside the symbol", "-||-", true, QPointF(10, 0), false},
        {"a pointer resting on the middle of the symbol", "-||-", false, QPointF(55, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        const bool coil = QLatin1String(c.instruction) == QLatin1String("-()-");
        e.drop(e.item(firstEmpty(e.net())), coil ? QStringLiteral("Coil") : QStringLiteral("Contact"),
               QString::fromLatin1(c.instruction));
        LdBasicBlock *b = basic(e.net(), QString::fromLatin1(c.instruction));
        ASSERT_TRUE(b);
        LdElementItem *item = e.item(b);
        e.scene()->selectItem(item, true);
        // The points are given for a contact. A coil's symbol area starts 90 before its right end,
        // hence the width less 110 plus the 20 of a contact. In a coil item 200 wide the shift is
        // 90, and x 86 becomes 176.
        const QPointF shift(coil ? item->boundingRect().width() - 110 : 0, 0);
        const QPoint at = e.at(item, c.point + shift);
        ContactSelectCombo *combo = e.scene()->instructionCombo();
        EXPECT_FALSE(combo->isVisible());
        if (c.doubleClick) {
            systemDoubleClick(e.view->viewport(), at);
            // A double click opens the list at once, so there is no waiting here.
            EXPECT_EQ(combo->isVisible(), c.opens);
        } else {
            // The pointer first goes to the middle of the symbol, where nothing opens, so that
            // reaching the tested point is a real move within the item.
            systemMouseMove(e.view->viewport(), e.at(item, QPointF(55, 0) + shift));
            systemMouseMove(e.view->viewport(), at);
            // The list opens after a delay. Where it must stay shut, the wait runs its full three
            // seconds and has to end with false.
            EXPECT_EQ(QTest::qWaitFor([combo] { return combo->isVisible(); }, 3000), c.opens);
        }
        if (c.opens) {
            EXPECT_EQ(combo->target(), e.item(b));
        }
    }
}

TEST(LadderEditor, RubberBandSelectsContactsButNotSimpleJunctions)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdNetElement *h = e.scene()->headers().first();
    LdBasicBlock *c = basic(e.net(), "-||-");
    // rubberBandSelect is given scene coordinates, so the canvas rectangle is mapped first.
    const QRectF all = h->canvas()->mapRectToScene(h->canvas()->boundingRect());
    h->canvas()->rubberBandSelect(all, false);
    EXPECT_TRUE(e.item(c)->isSelected());
    for (LdOrElement *v : e.net()->verticalLines())
        EXPECT_FALSE(e.item(v)->isSelected());
    // With toggle, over and back off: as before.
    h->canvas()->clearRubberBandItems();
    // The contact is selected already, so the covering band switches it off. Shrinking the band to
    // one point gives back the state from before the drag, which is selected.
    h->canvas()->rubberBandSelect(all, true);
    h->canvas()->rubberBandSelect(QRectF(all.topLeft(), QSizeF(1, 1)), true);
    EXPECT_TRUE(e.item(c)->isSelected());
}

TEST(LadderEditor, NetworksPasteIntoAnotherBodyWithNewIds)
{
    Editor from;
    buildExample9(from);
    if (HasFatalFailure())
        return;
    // Selecting the header copies the network as a whole.
    from.scene()->headers().first()->setSelected(true);
    ASSERT_TRUE(from.scene()->canCopy());
    from.scene()->copySelection();

    Editor to;
    const QString before = to.lddBytes();
    const int lastId = to.manager->lastLocalId();
    // The click gives the paste its place: the new network follows the one clicked, at index 1.
    to.click(to.scene()->headers().first()->canvas());
    ASSERT_TRUE(to.scene()->canPaste());
    QTest::keyClick(to.view->viewport(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(to.manager->networks().size(), 2);
    LdNetwork *pasted = to.net(1);
    // The pasted network gets ids above those the body has used, starting with its left rail, so
    // it cannot clash with existing elements.
    EXPECT_GT(pasted->leftRail()->localId(), lastId);
    // The counter must follow to the highest pasted id, or the next new element would take an id
    // already in use.
    EXPECT_EQ(to.manager->lastLocalId(), pasted->maxLocalId());
    to.lddBytes();
    EXPECT_TRUE(to.storedText().endsWith(Example9)) << to.storedText().toStdString();
    to.manager->undo();
    EXPECT_EQ(to.manager->networks().size(), 1);
    EXPECT_EQ(to.lddBytes(), before);
}

TEST(LadderEditor, MalformedClipboardPayloadsChangeNothing)
{
    Editor e;
    const QString before = e.lddBytes();
    // The index, the id counter and the saved XML are noted together, as a paste that fails
    // halfway could leave its mark in just one of them.
    const int steps = e.manager->undoStack()->index();
    const int lastId = e.manager->lastLocalId();
    // A sound network: the body's own new one.
    QString good = e.net()->toXmlText();
    // toXmlText wraps the network in LDD, while the clipboard format has its own root name.
    good.replace(QStringLiteral("<LDD>"), QStringLiteral("<LdSelectedNets>")).replace(QStringLiteral("</LDD>"), QStringLiteral("</LdSelectedNets>"));
    const QList<QByteArray> bad = {
        QByteArray("<LdSelectedNets><network>"),
        QByteArray("<!DOCTYPE x [<!ENTITY e \"x\">]><LdSelectedNets>&e;</LdSelectedNets>"),
        // a dangling link
        ldtest::network(ldtest::contact(5, "a"), QString(), 1, ldtest::out(99), 2, QString(), QString()).prepend("<LdSelectedNets>").append("</LdSelectedNets>").toUtf8(),
        // one good, one bad: nothing of either
        (good.chopped(13) + ldtest::network(QString(), QString(), 1, ldtest::out(42), 2, QString(), QString()) + "</LdSelectedNets>").toUtf8(),
        QByteArray("<Other/>"),
        QByteArray(16 * 1024 * 1024 + 1, ' '),
        // Nested far past the reader's limit.
        "<LdSelectedNets>" + QByteArray("<network>").repeated(30000) + QByteArray("</network>").repeated(30000)
            + "</LdSelectedNets>",
    };
    // Besides the refusal itself, the loop checks that ids were not used up while reading, since a
    // paste that is turned down must not move the counter.
    for (const QByteArray &payload : bad) {
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("CopyLdSelectedNets"), payload);
        // The clipboard takes ownership of the data object, so it is not deleted here.
        QApplication::clipboard()->setMimeData(mime);
        EXPECT_FALSE(e.scene()->pasteClipboard()) << payload.left(80).toStdString();
        EXPECT_EQ(e.manager->undoStack()->index(), steps);
        EXPECT_EQ(e.manager->lastLocalId(), lastId);
        EXPECT_EQ(e.lddBytes(), before);
    }
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("CopyLdSelectedNets"), good.toUtf8());
    QApplication::clipboard()->setMimeData(mime);
    // The same route accepts a sound network, so the refusals above come from the payloads and not
    // from the format name or the clipboard.
    EXPECT_TRUE(e.scene()->pasteClipboard());
}

namespace {
class FakeMonitor : public LiveValueSource
{
public:
    // Keys are upper-case paths, either with an instance, as MAIN1.START, or bare for a global.
    QMap<QString, int> table;
    QMap<int, MonitorValue> values;
    // Keeps the calls in order, failed ones included.
    QList<QPair<int, QString>> writes;
    // A negative number makes writeValue fail and hand over refusalText, which may be empty.
    int writeResult = 0;
    // A path that is not in the table gives -1.
    int debugIndex(const QString &upperPath) const override { return table.value(upperPath, -1); }
    // An index that was never set answers as a variable not read yet; the write prompt test relies
    // on this for FLAG.
    MonitorValue value(int index) const override { return values.value(index, MonitorValue {true, false, false, {}}); }
    int writeValue(int index, const QString &value, QString *refusal) override
    {
        writes.append({index, value});
        if (writeResult < 0)
            *refusal = refusalText;
        return writeResult;
    }
    QString refusalText;
    void set(int index, const QString &text, bool status = false)
    {
        MonitorValue v;
        v.failed = status;
        v.text = text;
        values[index] = v;
    }
};

// The live values an editor's body shows.
struct MonitorInstall
{
    FakeMonitor fake;
    // The body is handed the address of the fake, not a copy, so values set later are seen at the
    // next refresh.
    void into(Editor &e) { e.manager->setMonitorSource(&fake); }
};
} // namespace

// Example 9 in an editor that shows live values.
class LadderOnlineExample : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.into(e);
        // If an ASSERT fails in here, GoogleTest skips the test body, so the tests of this fixture
        // need no check of their own.
        buildExample9(e);
    }
    // Declared before e, so the source is still there while the editor and its body are destroyed.
    MonitorInstall m;
    Editor e;
};

TEST_F(LadderOnlineExample, BoxesPowerPrefixAndCollapsedNetworks)
{
    e.manager->appendNewNetwork();
    // Start is known under the instance alone, the other two as globals, so both ways of finding
    // an index are used.
    m.fake.table = {{"MAIN1.START", 1}, {"MOTOR", 2}, {"STOP", 3}};
    m.fake.set(1, "TRUE");
    // Marked as failed, which the text item has to show as its status.
    m.fake.set(2, "FALSE", true);
    m.fake.set(3, "FALSE");
    e.scene()->setMonitoring(true);
    e.scene()->setMonitorInstances({QStringLiteral("MAIN1")});
    EXPECT_EQ(e.scene()->instancePrefix(), QStringLiteral("MAIN1"));
    // start (by its instance), motor twice (global), stop
    QList<quint32> items = e.scene()->visibleMonitorItems();
    std::sort(items.begin(), items.end());
    // Index 2 appears twice because the contact and the coil both show motor. The list is sorted
    // first, so the order of the items plays no part.
    EXPECT_EQ(items, QList<quint32>({1, 2, 2, 3}));
    e.scene()->refreshMonitorView();
    LdNetwork *n = e.net();
    LdBasicBlock *start = basic(n, "-||-", "start");
    LdBasicBlock *stop = basic(n, "-|/|-");
    LdBasicBlock *coil = basic(n, "-()-");
    EXPECT_EQ(e.textOf(start)->monitorText(), QStringLiteral("TRUE"));
    EXPECT_TRUE(e.textOf(basic(n, "-||-", "motor"))->monitorStatus());
    EXPECT_FALSE(e.textOf(start)->monitorStatus());
    EXPECT_TRUE(start->isPowered());
    // Stop is a closed contact: its FALSE lets through the power that start passes on, and so the
    // coil is reached.
    EXPECT_TRUE(stop->isPowered());
    EXPECT_TRUE(coil->inputPowered);
    EXPECT_TRUE(n->rightRail()->inputs.contains(coil));
    // A collapsed network is neither requested nor refreshed.
    e.scene()->headers().first()->setCollapsed(true);
    EXPECT_TRUE(e.scene()->visibleMonitorItems().isEmpty());
    m.fake.set(1, "FALSE");
    e.scene()->refreshMonitorView();
    // The source says FALSE by now, but the box keeps its old TRUE, which proves that the refresh
    // left the collapsed network out.
    EXPECT_EQ(e.textOf(start)->monitorText(), QStringLiteral("TRUE"));
    e.scene()->setMonitoring(false);
    EXPECT_EQ(e.scene()->instanceCombo(), nullptr);
}

// Going on and off line grows and shrinks the value boxes' room: the items stay the
// same ones and stand where items made anew would.
TEST_F(LadderOnlineExample, SwitchingMovesTheItemsItDoesNotMakeThemAgain)
{
    LdNetwork *n = e.net();
    const auto offline = itemOutlines(e, n);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // A QPointer turns null when its item is deleted, so a new item that happens to get the
        // old address cannot pass for the same one.
        const QPointer<LdElementItem> coil = e.item(basic(n, "-()-"));
        e.scene()->setMonitoring(on);
        EXPECT_EQ(n->isMonitoring(), on);
        EXPECT_EQ(e.item(basic(n, "-()-")), coil.data());
        // While on, the outlines must differ from the offline ones; switched off again, they must
        // be equal to them.
        EXPECT_EQ(itemOutlines(e, n) != offline, on);
        // This makes the items anew, so the coil's item has to be fetched again in the next round.
        expectItemsStandAsMadeAnew(e, n);
    }
}

// A body whose editor opens while live debug runs shows the values as one open before.
TEST(LadderOnline, AnEditorOpenedOnlineShowsTheValues)
{
    Editor e;
    buildExample9(e);
    if (HasFatalFailure())
        return;
    // Live debug switched on while the body has no editor; then the editor opens.
    e.view.reset();
    MonitorInstall live;
    live.into(e);
    live.fake.table = {{"MAIN1.START", 1}};
    live.fake.set(1, "TRUE");
    e.scene()->setMonitoring(true);
    e.scene()->setMonitorInstances({QStringLiteral("MAIN1")});
    // Until here there was just the manager with its scene. The new view has to take over the
    // monitoring state set without it.
    e.open();
    EXPECT_TRUE(e.scene()->visibleMonitorItems().contains(1u));
    e.scene()->refreshMonitorView();
    EXPECT_TRUE(e.net()->isMonitoring());
    EXPECT_EQ(e.textOf(basic(e.net(), "-||-", "start"))->monitorText(), QStringLiteral("TRUE"));
}

namespace {
// The colours the view shows in a rectangle of an item's points.
QSet<QRgb> colorsIn(Editor &e, QGraphicsItem *item, const QRectF &area)
{
    // The item must be in sight and painted before the grab, as the picture holds nothing but the
    // visible part of the viewport.
    e.view->ensureVisible(item);
    QApplication::processEvents();
    const QImage shot = e.view->viewport()->grab().toImage();
    // Goes from item to scene to viewport pixels, so scrolling and zoom are taken into account.
    const QRect pixels = e.view->mapFromScene(item->mapToScene(area)).boundingRect();
    QSet<QRgb> seen;
    // Drops the alpha byte, and the colours to compare with are masked in the same way. Both ends
    // are included, as QRect's right and bottom are its last pixels.
    for (int x = pixels.left(); x <= pixels.right(); ++x)
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            seen.insert(shot.pixel(x, y) & 0xFFFFFF);
    return seen;
}
} // namespace

// Online a contact or coil shows three things: its left lead whether power
// reaches it, its symbol whether it conducts, its right lead whether power
// leaves it; green for yes, blue dashed for no. A catalogue contact keeps its
// offline colours, its leads too.
TEST_F(LadderOnlineExample, PartsOfContactsAndCoilsShowTheirOwnPower)
{
    // A catalogue comparison in a network of its own.
    e.manager->appendNewNetwork();
    // The comparison goes into the second network, so the power of the first does not depend on
    // it.
    e.drop(e.item(firstEmpty(e.net(1))), QStringLiteral("Contact"), QStringLiteral("EQ"));
    LdBasicBlock *eq = basic(e.net(1), "EQ");
    ASSERT_TRUE(eq);
    // start TRUE, motor FALSE, stop FALSE: start and the closed stop conduct, motor does not.
    m.fake.table = {{"START", 1}, {"MOTOR", 2}, {"STOP", 3}};
    m.fake.set(1, "TRUE");
    m.fake.set(2, "FALSE");
    m.fake.set(3, "FALSE");
    e.scene()->setMonitoring(true);
    e.scene()->refreshMonitorView();
    LdNetwork *n = e.net();
    const QRgb green = QColor(Qt::green).rgb() & 0xFFFFFF, blue = QColor(Qt::blue).rgb() & 0xFFFFFF;
    const QRgb black = 0;
    LdBasicBlock *start = basic(n, "-||-", "start"), *motor = basic(n, "-||-", "motor"), *stop = basic(n, "-|/|-");
    LdBasicBlock *coil = basic(n, "-()-");
    ASSERT_TRUE(start && motor && stop && coil);
    // An element's parts from where its left lead starts: the lead (20 long), the
    // symbol above the wire (30 wide), the right lead (20 long).
    enum PartKind { LeftLead, Symbol, RightLead };
    const auto area = [this](LdBasicBlock *b, PartKind kind) {
        // Measured from the left lead's start, the strips are 3 to 17 and 53 to 67, which keeps 3
        // clear of the ends of each 20 long lead. The symbol's strip ends above the wire, so the
        // wire's colour cannot get in.
        const qreal s0 = e.item(b)->symbolRect().left();
        return kind == LeftLead ? QRectF(s0 + 3, -1, 14, 2) : kind == Symbol ? QRectF(s0 + 19, -8, 32, 6)
                                                                               : QRectF(s0 + 53, -1, 14, 2);
    };
    struct Part
    {
        const char *what;
        LdBasicBlock *block;
        QRectF at;
        // The strip must contain the first colour and must not contain the second; others, such as
        // the background, do not matter.
        QRgb shown, never;
    };
    // Motor's left lead is green although motor is FALSE, because it hangs on the left rail. The
    // coil's lead is green as start and the closed stop conduct, while its symbol follows motor
    // and is blue.
    const Part parts[] = {
        {"start left lead", start, area(start, LeftLead), green, blue},
        {"start symbol", start, area(start, Symbol), green, blue},
        {"motor left lead", motor, area(motor, LeftLead), green, blue},
        {"motor symbol", motor, area(motor, Symbol), blue, green},
        {"motor right lead", motor, area(motor, RightLead), blue, green},
        {"stop symbol", stop, area(stop, Symbol), green, blue},
        {"coil left lead", coil, area(coil, LeftLead), green, blue},
        {"coil symbol", coil, area(coil, Symbol), blue, green},
        {"catalogue contact's left pin", eq, QRectF(3, -1, 14, 2), black, green},
        {"catalogue contact's right pin", eq, QRectF(93, -1, 14, 2), black, blue},
    };
    for (const Part &p : parts) {
        const QSet<QRgb> seen = colorsIn(e, e.item(p.block), p.at);
        EXPECT_TRUE(seen.contains(p.shown)) << p.what;
        EXPECT_FALSE(seen.contains(p.never)) << p.what;
    }
    e.scene()->setMonitoring(false);
    // Offline every part is black again.
    for (const Part &p : parts) {
        const QSet<QRgb> seen = colorsIn(e, e.item(p.block), p.at);
        EXPECT_FALSE(seen.contains(green) || seen.contains(blue)) << p.what;
    }
}

// Online the mother lines and the line joining the branches show the power
// like the wires: green where it reaches them, blue dashed where not; the left
// mother line always has it. Offline they are black.
TEST_F(LadderOnlineExample, MotherLinesAndBranchLinesShowThePower)
{
    m.fake.table = {{"START", 1}, {"MOTOR", 2}, {"STOP", 3}};
    LdNetwork *n = e.net();
    LdOrElement *join = nullptr;
    for (LdOrElement *v : n->verticalLines())
        if (v->inputs.size() == 2)
            join = v;
    ASSERT_TRUE(join);
    const QRgb green = QColor(Qt::green).rgb() & 0xFFFFFF, blue = QColor(Qt::blue).rgb() & 0xFFFFFF;
    // The vertical line through the middle of the item, away from its ends.
    const auto line = [this](LdElementTypeInterface *element) {
        const QRectF r = e.item(element)->boundingRect();
        // A strip 4 wide around the line, 6 short of the item at both ends: an item 60 high is
        // looked at over 48.
        return QRectF(-2, r.top() + 6, 4, r.height() - 12);
    };
    struct Case
    {
        const char *what;
        const char *start, *motor, *stop;
        // The left rail needs no field, as it is expected to have power in each case.
        bool joinPowered, rightPowered;
    };
    // The coil passes power on as its variable shows: motor as the program sets it.
    const Case cases[] = {
        {"start closes, stop open", "TRUE", "TRUE", "FALSE", true, true},
        {"start closes, stop pressed", "TRUE", "FALSE", "TRUE", true, false},
        {"nothing closes", "FALSE", "FALSE", "FALSE", false, false},
    };
    e.scene()->setMonitoring(true);
    for (const Case &c : cases) {
        m.fake.set(1, c.start);
        m.fake.set(2, c.motor);
        m.fake.set(3, c.stop);
        e.scene()->refreshMonitorView();
        const struct
        {
            const char *what;
            LdElementTypeInterface *element;
            bool powered;
        } lines[] = {{"left mother line", n->leftRail(), true},
                     {"joining line", join, c.joinPowered},
                     {"right mother line", n->rightRail(), c.rightPowered}};
        for (const auto &l : lines) {
            const QSet<QRgb> seen = colorsIn(e, e.item(l.element), line(l.element));
            EXPECT_TRUE(seen.contains(l.powered ? green : blue)) << c.what << ": " << l.what;
            EXPECT_FALSE(seen.contains(l.powered ? blue : green)) << c.what << ": " << l.what;
        }
    }
    e.scene()->setMonitoring(false);
    for (LdElementTypeInterface *element : {static_cast<LdElementTypeInterface *>(n->leftRail()),
                                            static_cast<LdElementTypeInterface *>(join),
                                            static_cast<LdElementTypeInterface *>(n->rightRail())}) {
        const QSet<QRgb> seen = colorsIn(e, e.item(element), line(element));
        EXPECT_TRUE(seen.contains(0)) << "offline black";
        EXPECT_FALSE(seen.contains(green) || seen.contains(blue)) << "offline";
    }
}

// A value box dragged into the watch window adds its variable: by the chosen
// instance's path when the compiled table has it there, as a global otherwise.
TEST_F(LadderOnlineExample, ValueBoxDragsIntoTheWatchWindow)
{
    // Start exists just under MAIN and motor just as a global, which leads to the two kinds of row
    // name expected below.
    m.fake.table = {{"MAIN.START", 1}, {"MOTOR", 2}};
    m.fake.set(1, "TRUE");
    m.fake.set(2, "FALSE");
    e.scene()->setMonitoring(true);
    e.scene()->setMonitorInstances({QStringLiteral("MAIN")});
    e.scene()->refreshMonitorView();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedPrompts prompts;
    std::unique_ptr<WatchWindowManager> watch(WatchWindowManager::create(dir.filePath("p.vantrelprj"), QString(), prompts));
    ASSERT_TRUE(watch);
    WatchWindowWidget widget;
    widget.setWatchManager(watch.get());
    WatchWindowView *view = widget.view();

    struct Case
    {
        const char *instruction, *text, *row;
    };
    // The row name keeps the spelling of the rung; the upper-case form serves for the lookup
    // alone.
    const Case cases[] = {{"-||-", "start", "MAIN.start"}, {"-||-", "motor", "motor"}};
    for (const Case &c : cases) {
        LdVariableTextItem *text = e.textOf(basic(e.net(), QLatin1String(c.instruction), QLatin1String(c.text)));
        ASSERT_TRUE(text) << c.text;
        int runs = 0;
        // Stands in for the blocking drag loop and plays the receiving side, the watch window,
        // with the data the editor put into the drag.
        e.prompts.onDrag = [&](QDrag *drag) {
            ++runs;
            // The application hands the drag to the window under the pointer.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &enter);
            EXPECT_TRUE(enter.isAccepted()) << c.text;
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &drop);
            return Qt::CopyAction;
        };
        const QPoint p = e.at(text, text->valueBoxRect().center());
        QTest::mousePress(e.view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        // A shorter move would still count as a click and start no drag.
        const QPoint q = p + QPoint(QApplication::startDragDistance() + 5, 0);
        QMouseEvent move(QEvent::MouseMove, q, e.view->viewport()->mapToGlobal(q), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(e.view->viewport(), &move);
        QTest::mouseRelease(e.view->viewport(), Qt::LeftButton, Qt::NoModifier, q);
        // The handler refers to locals of this round, so it is taken out before they end.
        e.prompts.onDrag = nullptr;
        // Exactly one drag per press, so the move did not start a second one.
        EXPECT_EQ(runs, 1) << c.text;
        ASSERT_FALSE(watch->topLevelItems.isEmpty()) << c.text;
        EXPECT_EQ(watch->topLevelItems.last()->name, QLatin1String(c.row));
        // A press on the box does not open the text for editing.
        EXPECT_FALSE(text->isEditing()) << c.text;
    }
    EXPECT_EQ(watch->topLevelCount(), 2);
    widget.setWatchManager(nullptr);
    e.scene()->setMonitoring(false);
}

// The instance chosen in the selector is the one whose values the boxes show.
TEST_F(LadderOnlineExample, ChosenInstanceIsShown)
{
    m.fake.table = {{"MAIN.START", 1}, {"OTHER.START", 2}};
    m.fake.set(1, "TRUE");
    m.fake.set(2, "FALSE");
    e.scene()->setMonitoring(true);
    e.scene()->setMonitorInstances({QStringLiteral("MAIN"), QStringLiteral("OTHER")});
    QComboBox *combo = e.scene()->instanceCombo();
    ASSERT_TRUE(combo);
    // The first is chosen and shown at once.
    EXPECT_EQ(combo->currentText(), QStringLiteral("MAIN"));
    e.scene()->refreshMonitorView();
    LdBasicBlock *start = basic(e.net(), "-||-", "start");
    EXPECT_EQ(e.textOf(start)->monitorText(), QStringLiteral("TRUE"));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("OTHER"));
    // No refresh is asked for here: choosing another instance has to bring its values into the
    // boxes by itself.
    EXPECT_EQ(e.textOf(start)->monitorText(), QStringLiteral("FALSE"));
    // The value requests must follow the choice too: the index under OTHER is now asked for, once.
    EXPECT_EQ(e.scene()->visibleMonitorItems().count(2u), 1);
    e.scene()->setMonitoring(false);
}

// An output pin of a function block without text shows the instance's output.
TEST(LadderOnline, EmptyOutputPinOfAFunctionBlockShowsTheInstanceOutput)
{
    // The source and the catalogue are both declared before the editor, whose body is given their
    // addresses.
    MonitorInstall m;
    Catalogue c;
    Editor e;
    m.into(e);
    e.manager->setBlockCatalogue(&c.store);
    Prompt prompt(e.prompts);
    prompt.answers = QStringList{QStringLiteral("T1")};
    LdNetwork *n = e.net();
    ASSERT_TRUE(n->editWithUndo(&LdNetwork::insertBlockBefore, QStringLiteral("TON"), n->leftRail()->outputs.first(), false));
    // The edit may have replaced the network's contents, so the network, the call and its pins are
    // fetched again after it, and once more after the pin text is set.
    n = e.net();
    ASSERT_EQ(n->blockCalls().size(), 1);
    LdFcFBElementBase *call = n->blockCalls().first();
    OutputLdPin *q = call->findOutputPin(QStringLiteral("Q"));
    OutputLdPin *et = call->findOutputPin(QStringLiteral("ET"));
    ASSERT_TRUE(q && et);
    ASSERT_TRUE(n->setPinTextWithUndo(call, false, call->outputPins().indexOf(et), QStringLiteral("elapsed")));
    n = e.net();
    call = n->blockCalls().first();
    q = call->findOutputPin(QStringLiteral("Q"));
    et = call->findOutputPin(QStringLiteral("ET"));
    // A pin without text falls back to the instance name, a dot and the pin name; a pin with text
    // is shown by the variable it names.
    EXPECT_EQ(q->monitoredName(), QStringLiteral("T1.Q"));
    EXPECT_EQ(et->monitoredName(), QStringLiteral("elapsed"));
    m.fake.table = {{"T1.Q", 7}, {"ELAPSED", 8}};
    m.fake.set(7, "TRUE");
    m.fake.set(8, "T#1s");
    e.scene()->setMonitoring(true);
    QList<quint32> items = e.scene()->visibleMonitorItems();
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, QList<quint32>({7, 8}));
    e.scene()->refreshMonitorView();
    // Finds the text item among the children of a pin's item, or null if there is none.
    auto textOfPin = [&e](OutputLdPin *pin) -> LdVariableTextItem * {
        for (QGraphicsItem *i : e.item(pin)->childItems())
            if (auto *t = dynamic_cast<LdVariableTextItem *>(i))
                return t;
        return nullptr;
    };
    ASSERT_TRUE(textOfPin(q) && textOfPin(et));
    EXPECT_EQ(textOfPin(q)->monitorText(), QStringLiteral("TRUE"));
    EXPECT_EQ(textOfPin(et)->monitorText(), QStringLiteral("T#1s"));
    e.scene()->setMonitoring(false);
}

TEST(LadderOnline, WritePromptNormalisesTimeAndReportsFailure)
{
    MonitorInstall m;
    QStringList messages;
    Editor e;
    m.into(e);
    e.manager->setMessageSink([&messages](const QString &line) { messages.append(line); });
    // FLAG has an index but no value, so it is known and still unread.
    m.fake.table = {{"T1", 7}, {"FLAG", 8}};
    m.fake.set(7, "T#1s");
    e.scene()->setMonitoring(true);
    QString title, label, offered;
    e.prompts.onText = [&](const QString &t, const QString &l, const QString &value, bool *accepted) {
        title = t;
        label = l;
        offered = value;
        *accepted = true;
        return QStringLiteral("T#2s");
    };
    EXPECT_TRUE(e.scene()->writeVariableInteractively(QStringLiteral("T1")));
    EXPECT_EQ(title, QStringLiteral("Writes a variable value"));
    EXPECT_EQ(label, QStringLiteral("T1:"));
    // The prompt offers the time with its units written out, so T#1s appears as 0 days, 0 hours, 0
    // minutes, 1 second and 0 ms.
    EXPECT_EQ(offered, QStringLiteral("T#0d0h0m1s0ms"));
    ASSERT_EQ(m.fake.writes.size(), 1);
    // The answer is passed on as typed, with the index from the table; the long form is for the
    // prompt alone.
    EXPECT_EQ(m.fake.writes.first(), qMakePair(7, QStringLiteral("T#2s")));
    // Not read yet: no prompt.
    offered.clear();
    EXPECT_FALSE(e.scene()->writeVariableInteractively(QStringLiteral("FLAG")));
    EXPECT_TRUE(offered.isEmpty());
    // A failed write is reported.
    m.fake.writeResult = -1;
    EXPECT_FALSE(e.scene()->writeVariableInteractively(QStringLiteral("T1")));
    // The refusal text is still empty here, so the message ends after \"failed\"; with a reason
    // set, a colon and the reason follow.
    EXPECT_TRUE(messages.contains(QStringLiteral("error: write of T1 failed"))) << messages.join('|').toStdString();
    // A refused one says why, in the output and in a message.
    m.fake.refusalText = QStringLiteral("\"T#2s\" is no value");
    QStringList told;
    e.prompts.onWarning = [&told](const QString &title, const QString &text) { told << title + QStringLiteral("|") + text; };
    EXPECT_FALSE(e.scene()->writeVariableInteractively(QStringLiteral("T1")));
    EXPECT_TRUE(messages.contains(QStringLiteral("error: write of T1 failed: \"T#2s\" is no value")))
        << messages.join('|').toStdString();
    // The warning carries the prompt's title, and its text starts with the variable's name.
    EXPECT_EQ(told, QStringList {QStringLiteral("Writes a variable value|T1: \"T#2s\" is no value")});
    // OK on the offered text writes nothing.
    const int writes = m.fake.writes.size();
    e.prompts.onText = [](const QString &, const QString &, const QString &value, bool *accepted) {
        *accepted = true;
        return value;
    };
    // An accepted but unchanged text returns false, the same result as a failed write, so the list
    // of writes has to tell the two apart.
    EXPECT_FALSE(e.scene()->writeVariableInteractively(QStringLiteral("T1")));
    EXPECT_EQ(m.fake.writes.size(), writes);
}
