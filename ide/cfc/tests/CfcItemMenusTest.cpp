// The item context menus and the double-click edits: which entries each item
// offers, when they are enabled, and the one undo step each pushes.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextEdit>

#include "cfc/CfcBreakerCommands.h"
#include "CfcEditorSupport.h"
#include "cfc/CfcItemMenus.h"
#include "cfc/CommentElement.h"
#include "foundation/SharedTables.h"
#include <QLabel>

using namespace cfctest;

namespace {
// The tests build a menu for an item and a point, compare its labels in order, and trigger single
// entries without ever showing the menu. What an entry did is then read from the undo stack, the
// selection and the manager's maps. Edits that would open a dialog are answered by callbacks set
// on the editor's prompts, which also record what was asked. The menus belong to the test and are
// held in unique_ptr, while items that an entry deletes are followed by their id.
QStringList entries(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            out << a->text();
    }
    return out;
}

// Matches the whole label and gives the first hit, or null if the menu has no such entry.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Menus are asked for in the item's own coordinates, while the pin helpers of Editor give scene
// points.
QPoint local(CfcGraphicsObject *item, const QPoint &scenePoint)
{
    return roundedPoint(item->mapFromScene(QPointF(scenePoint)));
}

// Takes the first connector found in the map, so it suits a diagram with one separated line. The
// result is the half that ends the incoming line; the continuation is its partner(). Null means
// that no connector was made.
CfcBreakOutBlock *separated(Editor &ed, CfcLineElement *l)
{
    l->separate();
    for (CfcElementWithLocalId *e : ed.body.manager->itemMap()) {
        if (e->elementType() == CfcGraphicsObject::ConnectorType)
            return static_cast<CfcBreakOutBlock *>(e);
    }
    return nullptr;
}
} // namespace

TEST(CfcItemMenus, NegateFollowsThePinTypeAndEnOnlyLosesItsNegation)
{
    Editor ed;
    CfcBlockElement *ton = ed.block(QStringLiteral("TON"), QPoint(300, 100), QStringLiteral("T1"));
    CfcBlockElement *andBlock = ed.block(QStringLiteral("AND"), QPoint(300, 300));
    CfcBlockElement *add = ed.block(QStringLiteral("ADD"), QPoint(300, 500));
    // Both blocks get one more input, so the last pin tested below is an added one and not one
    // from the catalogue.
    ed.scene->pushUndoCommand(CfcAddPinCommand::create(ed.scene, andBlock));
    ed.scene->pushUndoCommand(CfcAddPinCommand::create(ed.scene, add));
    ed.scene->pushUndoCommand(createEnableEnEnoMacro(ed.scene, ton));
    const PinTypeAndInex lastAnd(PinTypeAndInex::InputPin, andBlock->inputPinCount() - 1);
    const PinTypeAndInex lastAdd(PinTypeAndInex::InputPin, add->inputPinCount() - 1);
    struct Case
    {
        CfcBlockElement *block;
        PinTypeAndInex pin;
        bool enabled;
    };
    // A Boolean pin can be negated: the timer's first input, ENO and the added AND input. The
    // added ADD input is numeric and cannot. EN is refused as long as it is not negated.
    for (const Case &c : {Case {ton, In0, true}, Case {ton, En, false}, Case {ton, Eno, true},
                          Case {andBlock, lastAnd, true}, Case {add, lastAdd, false}}) {
        std::unique_ptr<QMenu> menu(createItemMenu(c.block, local(c.block, Editor::inPin(c.block, c.pin))));
        ASSERT_TRUE(menu);
        EXPECT_EQ(entries(menu.get()), QStringList({QStringLiteral("Negate")}));
        QAction *negate = entry(menu.get(), QStringLiteral("Negate"));
        EXPECT_EQ(negate->isEnabled(), c.enabled) << c.block->typeName().toStdString() << " " << c.pin.kind;
        // A disabled entry is not checkable either, so it shows no state that could not be
        // changed.
        EXPECT_EQ(negate->isCheckable(), c.enabled);
        if (c.enabled) {
            const int index = ed.stack()->index();
            // Triggering works on the pin the menu was built for and pushes one step per pin.
            negate->trigger();
            EXPECT_EQ(ed.stack()->index(), index + 1);
            EXPECT_TRUE(c.block->isPinNegated(c.pin));
        }
    }
    // A negated EN (from a file) can be un-negated.
    ton->togglePinNegation(En);
    // The negation was set on the item directly, since the menu would have refused it. A new menu
    // is built afterwards because the entry has to show the state of the pin as it is now.
    std::unique_ptr<QMenu> menu(createItemMenu(ton, local(ton, Editor::inPin(ton, En))));
    QAction *negate = entry(menu.get(), QStringLiteral("Negate"));
    ASSERT_TRUE(negate->isEnabled());
    EXPECT_TRUE(negate->isChecked());
    // With EN plain again the way back is closed: the entry works in this one direction only.
    negate->trigger();
    EXPECT_FALSE(ton->isPinNegated(En));
}

TEST(CfcItemMenus, BlockVariableAndCommentMenusSelectTheItem)
{
    Editor ed;
    CfcBlockElement *b = ed.block(QStringLiteral("TON"), QPoint(300, 100), QStringLiteral("T1"));
    CfcVarElement *v = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 100), QStringLiteral("a"));
    // Another item is selected first, to show that opening the block's menu takes the selection
    // over instead of adding to it.
    v->setSelected(true);
    // The point lies in the block's body; over a pin the menu would hold just the negation. Only
    // the first four entries are compared, so further ones may follow them.
    std::unique_ptr<QMenu> menu(createItemMenu(b, QPoint(b->width() / 2, 30)));
    EXPECT_EQ(entries(menu.get()).mid(0, 4), QStringList({QStringLiteral("Copy"), QStringLiteral("Cut"),
                                                          QStringLiteral("Rename Instance"), QStringLiteral("Delete")}));
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(v->isSelected());
    menu.reset(createItemMenu(v, QPoint(5, 5)));
    EXPECT_EQ(entries(menu.get()),
              QStringList({QStringLiteral("Copy"), QStringLiteral("Cut"), QStringLiteral("Delete")}));
    EXPECT_TRUE(v->isSelected() && !b->isSelected());
    // Noted beforehand, as the variable must not be touched after its own Delete entry has run.
    const int id = v->localId();
    entry(menu.get(), QStringLiteral("Delete"))->trigger();
    EXPECT_FALSE(ed.body.manager->itemById(id));
}

TEST(CfcItemMenus, LineBranchPointAndPairMenus)
{
    Editor ed;
    CfcBlockElement *a = ed.block(QStringLiteral("ADD"), QPoint(100, 100));
    CfcBlockElement *b = ed.block(QStringLiteral("ADD"), QPoint(400, 100));
    ed.scene->pushUndoCommand(CfcInsertLineCommand::create(ed.scene, a->localId(), Out0, b->localId(), In0, {}));
    CfcLineElement *l = ed.body.manager->lineMap().first();
    // A line's own coordinates start at its first pin, so this point is 10 units along it.
    std::unique_ptr<QMenu> menu(createItemMenu(l, QPoint(10, 0)));
    EXPECT_EQ(entries(menu.get()), QStringList({QStringLiteral("Delete"), QStringLiteral("Separate")}));
    EXPECT_TRUE(l->isSelected());
    menu.reset();
    // A line can be selected only as long as it is selected through its menu: once the selection
    // is gone the flag is gone too, and the line is no longer selectable.
    l->setSelected(false);
    EXPECT_FALSE(l->flags() & QGraphicsItem::ItemIsSelectable);

    CfcBreakOutBlock *connector = separated(ed, l);
    ASSERT_TRUE(connector && connector->line());
    // This line already ends in a connector, so it does not offer to be separated again.
    menu.reset(createItemMenu(connector->line(), QPoint(0, 0)));
    EXPECT_EQ(entries(menu.get()), QStringList({QStringLiteral("Delete")}));
    menu.reset(createItemMenu(connector->partner(), QPoint(5, 5)));
    EXPECT_EQ(entries(menu.get()),
              QStringList({QStringLiteral("Go To Partner"), QStringLiteral("Join"), QStringLiteral("Delete")}));
    EXPECT_TRUE(entry(menu.get(), QStringLiteral("Join"))->isEnabled());
    // The entry moves the selection from the continuation, whose menu this is, to the connector at
    // the other end.
    entry(menu.get(), QStringLiteral("Go To Partner"))->trigger();
    EXPECT_TRUE(connector->isSelected());
    EXPECT_FALSE(connector->partner()->isSelected());
    // Joining removes both halves and leaves one line in place of two. The connector pointer is
    // not used after this.
    entry(menu.get(), QStringLiteral("Join"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ed.body.manager->lineMap().size(), 1);
    ed.expectConsistent();

    // A branch point with a line attached cannot be deleted from its menu.
    CfcLineElement *joined = ed.body.manager->lineMap().first();
    // The branch command has no position of its own and takes the point set on the line, here its
    // start.
    joined->setBranchHover(QPoint(0, 0), 0, false);
    CfcBlockElement *c = ed.block(QStringLiteral("ADD"), QPoint(400, 300));
    ed.scene->pushUndoCommand(new InsertLineWithBranchPointCommand(ed.scene, joined, c, In0, {}, false));
    CfcBranchConnectPoint *bp = nullptr;
    // There is one branch point in this diagram, so it does not matter that the loop keeps the
    // last one found.
    for (CfcElementWithLocalId *e : ed.body.manager->itemMap())
        bp = e->elementType() == CfcGraphicsObject::BranchPointType ? static_cast<CfcBranchConnectPoint *>(e) : bp;
    ASSERT_TRUE(bp);
    menu.reset(createItemMenu(bp, QPoint(0, 0)));
    // The entry stays visible but disabled, because the lines at the branch point still need it.
    EXPECT_FALSE(entry(menu.get(), QStringLiteral("Delete"))->isEnabled());
}

TEST(CfcItemMenus, AnUnpairedContinuationOffersNoPartnerAndGoesWithItsLine)
{
    Editor ed;
    CfcVarElement *out = ed.var(CfcGraphicsObject::OutputVarType, QPoint(300, 100), QStringLiteral("q"));
    // Built by hand and not by separating a line, which would have made the matching connector as
    // well.
    auto *continuation = new CfcBreakInBlock;
    continuation->setMyIndex(4);
    continuation->setPos(100, 100);
    ed.scene->addElement(continuation, -1);
    linkItems(ed.scene, continuation, PinTypeAndInex(PinTypeAndInex::ConnectorPin, 0), out, VarIn);
    std::unique_ptr<QMenu> menu(createItemMenu(continuation, QPoint(5, 5)));
    // Both entries that need a partner are still listed, but cannot be triggered.
    EXPECT_FALSE(entry(menu.get(), QStringLiteral("Go To Partner"))->isEnabled());
    EXPECT_FALSE(entry(menu.get(), QStringLiteral("Join"))->isEnabled());
    const int id = continuation->localId();
    // The line has no source without its continuation, so both leave in the same step.
    entry(menu.get(), QStringLiteral("Delete"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ed.body.manager->itemById(id));
    EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
    ed.expectConsistent();
    ed.stack()->undo();
    // Looked up by id again, since the object made above may be gone by now. The restored
    // continuation has its line back and still no partner.
    auto *back = dynamic_cast<CfcBreakInBlock *>(ed.body.manager->itemById(id));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->partner());
    EXPECT_TRUE(back->line());
    ed.expectConsistent();
}

TEST(CfcItemMenus, DoubleClickEditsCommentsAndConstantsAsOneStep)
{
    Editor ed;
    auto *insert = new CfcInsertCommentCommand(ed.scene, QPoint(100, 300));
    ed.scene->pushUndoCommand(insert);
    auto *comment = dynamic_cast<CommentElement *>(ed.body.manager->itemById(insert->localId()));
    ASSERT_TRUE(comment);
    // Runs in place of the modal dialog: it finds the text field by its object name, fills it and
    // returns the result as exec() would.
    ed.prompts.onExec = [](QDialog *d) {
        d->findChild<QTextEdit *>(QStringLiteral("textEdit"))->setPlainText(QStringLiteral("two\nlines"));
        d->accept();
        return d->result();
    };
    int index = ed.stack()->index();
    EXPECT_TRUE(editItemText(comment));
    EXPECT_EQ(ed.stack()->index(), index + 1);
    EXPECT_EQ(comment->text(), QStringLiteral("two\nlines"));

    CfcVarElement *k = nullptr;
    // The constant's value is also its name, which is why name() is checked at the end.
    auto *c = CfcInsertVarCommand::createConstant(ed.scene, QPoint(100, 100), QStringLiteral("5"));
    ed.scene->pushUndoCommand(c);
    k = dynamic_cast<CfcVarElement *>(ed.body.manager->itemById(c->localId()));
    struct Case
    {
        QString typed;
        int result;
        int steps;
    };
    // Accepting the unchanged 5 still makes a step, accepting an empty value makes none, and a
    // cancelled 7 is dropped.
    for (const Case &cs : {Case {QStringLiteral("5"), QDialog::Accepted, 1}, Case {QString(), QDialog::Accepted, 0},
                           Case {QStringLiteral("7"), QDialog::Rejected, 0}}) {
        QString offered;
        // Set anew in each round, because the callback refers to that round's case and to its
        // offered text.
        ed.prompts.onText = [&cs, &offered](const QString &, const QString &, const QString &value, bool *accepted) {
            offered = value;
            *accepted = cs.result == QDialog::Accepted;
            return cs.typed;
        };
        index = ed.stack()->index();
        // True even when nothing was changed, so the result tells that the item can be edited and
        // not that a step was made.
        EXPECT_TRUE(editItemText(k));
        EXPECT_EQ(ed.stack()->index(), index + cs.steps) << cs.typed.toStdString();
        // Each round has to be offered the current value; a 7 or an empty text here would mean
        // that a refused edit had stuck.
        EXPECT_EQ(offered, QStringLiteral("5"));
        EXPECT_EQ(ed.prompts.asked.last(), QStringLiteral("text: Constant Value: Value:"));
    }
    EXPECT_EQ(k->name(), QStringLiteral("5"));
}

TEST(CfcItemMenus, RenamedVariablesAreOfferedByTheSharedAnswer)
{
    Editor ed(true);
    // Two variables match exactly, one differs in case and one constant has the same text. Only
    // the first two may ever be renamed.
    CfcVarElement *a = ed.var(CfcGraphicsObject::InputVarType, QPoint(100, 100), QStringLiteral("Abc"));
    CfcVarElement *b = ed.var(CfcGraphicsObject::OutputVarType, QPoint(400, 100), QStringLiteral("Abc"));
    CfcVarElement *lower = ed.var(CfcGraphicsObject::InputVarType, QPoint(100, 300), QStringLiteral("abc"));
    CfcVarElement *k = ed.var(CfcGraphicsObject::ConstantType, QPoint(400, 300), QStringLiteral("Abc"));
    const int index = ed.stack()->index();

    // With this choice the references are left alone and no step is made.
    renameSyncChoice = 0;
    // The new name comes first and the old one second.
    ed.body.manager->renameVariableReferences(QStringLiteral("Xyz"), QStringLiteral("Abc"));
    EXPECT_EQ(ed.stack()->index(), index);

    // "Sync here" for the first, then the dialog is cancelled for the second.
    renameSyncChoice = 1;
    int asked = 0;
    QString question;
    // Accepts the first question and rejects the second, so the walk over the matches is broken
    // off halfway.
    ed.prompts.onExec = [&](QDialog *d) {
        ++asked;
        if (asked == 1) {
            question = d->findChildren<QLabel *>().isEmpty() ? QString() : d->findChildren<QLabel *>().first()->text();
            d->accept();
        } else {
            d->reject();
        }
        return d->result();
    };
    ed.body.manager->renameVariableReferences(QStringLiteral("Xyz"), QStringLiteral("Abc"));
    // Two questions for four items: the lower-case name and the constant are passed over without
    // asking.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(a->name(), QStringLiteral("Xyz"));
    EXPECT_EQ(b->name(), QStringLiteral("Abc"));
    // The rename accepted before the cancel is kept, as one step.
    EXPECT_EQ(ed.stack()->index(), index + 1);

    // "Sync here and all that follow" changes the rest without asking; case and constants stay.
    renameSyncChoice = 2;
    // The first variable has its new name by now, so the second is the only match left and gives
    // one more step.
    ed.body.manager->renameVariableReferences(QStringLiteral("Xyz"), QStringLiteral("Abc"));
    EXPECT_EQ(b->name(), QStringLiteral("Xyz"));
    EXPECT_EQ(lower->name(), QStringLiteral("abc"));
    EXPECT_EQ(k->name(), QStringLiteral("Abc"));
    EXPECT_EQ(ed.stack()->index(), index + 2);
    // Takes back just the last call's rename; the first variable keeps its new name.
    ed.stack()->undo();
    EXPECT_EQ(b->name(), QStringLiteral("Abc"));
    // The choice is global and would carry over into tests that run later.
    renameSyncChoice = 1;
}

TEST(CfcItemMenus, SceneMenuOnEmptySpaceAndForSeveralSelectedItems)
{
    Editor ed;
    CfcVarElement *a = ed.var(CfcGraphicsObject::InputVarType, QPoint(100, 100), QStringLiteral("a"));
    CfcVarElement *b = ed.var(CfcGraphicsObject::InputVarType, QPoint(100, 200), QStringLiteral("b"));
    // Text that is no copied diagram must not bring up a Paste entry in the menu below.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    std::unique_ptr<QMenu> menu(ed.scene->createSceneMenu(QPoint(600, 600)));
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(menu.get()),
              QStringList({QStringLiteral("Add Function/Function Block"), QStringLiteral("Caclulate Excution Order"),
                           QStringLiteral("Clear Excution Order"), QStringLiteral("Grid")}));
    // With an item selected and the point away from it, no scene menu is built, even though the
    // clipboard now holds an item.
    a->setSelected(true);
    ed.scene->copyItems();
    EXPECT_FALSE(ed.scene->createSceneMenu(QPoint(600, 600)));
    ed.scene->clearSelection();
    // With nothing selected the menu returns, and the copied item puts Paste at its top.
    menu.reset(ed.scene->createSceneMenu(QPoint(600, 600)));
    EXPECT_EQ(entries(menu.get()).first(), QStringLiteral("Paste"));
    // One selected item under the point: its own menu; several: the edit actions.
    a->setSelected(true);
    EXPECT_FALSE(ed.scene->createSceneMenu(roundedPoint(a->pos()) + QPoint(5, 5)));
    // With two items selected, the scene's menu acts on the whole selection, so entries for a
    // single item are left out.
    b->setSelected(true);
    menu.reset(ed.scene->createSceneMenu(roundedPoint(a->pos()) + QPoint(5, 5)));
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(menu.get()),
              QStringList({QStringLiteral("Copy"), QStringLiteral("Cut"), QStringLiteral("Delete")}));
    EXPECT_EQ(ed.view->actions().size(), 4);
    const bool grid = ed.scene->gridShown();
    // Toggled twice, so the grid ends up as it was found.
    ed.scene->handleGridBackground();
    EXPECT_EQ(ed.scene->gridShown(), !grid);
    ed.scene->handleGridBackground();
}
