// Text edits as undo steps, through the view: a variable text of a contact, a
// coil or a block pin, a network's title or comment is one step; undo and redo
// put the text back, select the element or header whose text it is and scroll
// it into view (an output pin's text leaves the selection where it is).
#include <gtest/gtest.h>

#include <QScrollBar>

#include "LadderEditorSupport.h"
#include "ladder/InputLdPin.h"
#include "ladder/OutputLdPin.h"
#include "ladder/LdUndoCommands.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdFcFBElementBase.h"

using namespace ldtest;

namespace {

// The first four kinds belong to an element of the rung, the last two to the network's header; the
// helpers below and the test branch on that split.
enum Kind { ContactText, CoilText, InputPinText, OutputPinText, TitleText, CommentText };

// Looks only at direct children of the pin's item and returns the first text item, or null when
// the pin has none.
LdVariableTextItem *pinTextItem(LdElementItem *pin)
{
    for (QGraphicsItem *i : pin->childItems()) {
        if (auto *t = dynamic_cast<LdVariableTextItem *>(i))
            return t;
    }
    return nullptr;
}

// Network 0: AND3 in front of a contact, then a coil; sixteen networks below it.
struct TextBody
{
    // Declared before the editor, so the store whose address the manager is given outlives it.
    Catalogue catalogue;
    Editor e;
    TextBody()
    {
        e.manager->setBlockCatalogue(&catalogue.store);
        e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
        // The contact has taken the position found before, so the first empty one is looked up
        // anew; the click selects it as the place for the coil.
        e.clickElement(firstEmpty(e.net()));
        e.manager->insertCoil();
        e.item(basic(e.net(), "-||-"))->dropBlock(QStringLiteral("AND3"), false);
        // With the network already there this makes seventeen, so the last has index 16, the one
        // lookElsewhere() uses.
        for (int i = 0; i < 16; ++i)
            e.manager->appendNewNetwork();
    }
    // Gives null when the network has no call, which the test checks before it touches the pins.
    LdFcFBElementBase *call() const { return e.net()->blockCalls().value(0); }
    // Finds the item from the model on each call, so nothing is held across an undo. The header
    // kinds have no element and give null.
    LdElementItem *owner(Kind kind) const
    {
        switch (kind) {
        case ContactText: return e.item(basic(e.net(), "-||-"));
        case CoilText: return e.item(basic(e.net(), "-()-"));
        // The pin indexes here must match those in modelText(), or the test would type into one
        // pin and read another.
        case InputPinText: return e.item(call()->inputPins().at(2));
        case OutputPinText: return e.item(call()->outputPins().at(1));
        default: return nullptr;
        }
    }
    QGraphicsItem *textItem(Kind kind) const
    {
        LdNetElement *h = e.scene()->headers().first();
        if (kind == TitleText)
            return h->titleItem();
        if (kind == CommentText)
            return h->commentItem();
        LdElementItem *o = owner(kind);
        // The cast gives both branches of the conditional one common type.
        return kind == ContactText || kind == CoilText ? static_cast<QGraphicsItem *>(e.textOf(o->element()))
                                                       : pinTextItem(o);
    }
    // Reads the model and not the shown item, so a text that changed only on screen does not pass.
    QString modelText(Kind kind) const
    {
        switch (kind) {
        case ContactText: return basic(e.net(), "-||-")->upperText();
        case CoilText: return basic(e.net(), "-()-")->upperText();
        case InputPinText: return call()->inputPins().at(2)->variableText();
        case OutputPinText: return call()->outputPins().at(1)->variableText();
        case TitleText: return e.net()->title();
        case CommentText: return e.net()->comment();
        }
        return QString();
    }
    void type(Kind kind, const QString &text)
    {
        if (kind == TitleText || kind == CommentText) {
            e.click(textItem(kind));
            QTest::keyClicks(e.view->viewport(), text);
            // The two header texts end their edit with different keys: Return for the title,
            // Escape for the comment. Escape keeps the typed text here, as the test expects a step
            // for it.
            QTest::keyClick(e.view->viewport(), kind == TitleText ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        if (kind == ContactText || kind == CoilText) {
            e.typeText(owner(kind)->element(), text);
            return;
        }
        // A pin's text takes two clicks: the first on the pin, after which the text must be
        // visible, the second on the text itself to start editing.
        e.click(owner(kind));
        auto *t = static_cast<LdVariableTextItem *>(textItem(kind));
        // A failed assertion leaves only this method; the calling test goes on and then fails at
        // its step count.
        ASSERT_TRUE(t && t->isVisible());
        e.click(t);
        ASSERT_TRUE(t->isEditing());
        QTest::keyClicks(e.view->viewport(), text);
        QTest::keyClick(e.view->viewport(), Qt::Key_Return);
    }
    // Far below network 0, with something of the last network selected.
    QGraphicsItem *lookElsewhere()
    {
        LdElementItem *rail = e.item(e.net(16)->leftRail());
        e.scene()->selectItem(rail, true);
        // Scrolling comes after the selection, so the view ends at the bottom whatever selecting
        // the rail does to it.
        e.view->verticalScrollBar()->setValue(e.view->verticalScrollBar()->maximum());
        return rail;
    }
    bool inView(QGraphicsItem *item) const
    {
        // The visible rectangle is mapped into scene coordinates to compare it with the item's.
        // Only the item's centre counts, so a partly cut off text can still be in view.
        const QRectF shown = e.view->mapToScene(e.view->viewport()->rect()).boundingRect();
        return shown.contains(item->sceneBoundingRect().center());
    }
};

} // namespace

TEST(LadderTextUndo, EachTextIsOneStepThatShowsItsElementOnUndoAndRedo)
{
    struct Case
    {
        const char *name;
        Kind kind;
        // False for the output pin, where undo and redo must leave the selection made by
        // lookElsewhere() alone.
        bool selects;
    };
    const QList<Case> cases = {
        {"contact", ContactText, true},     {"coil", CoilText, true},
        {"input pin", InputPinText, true},  {"output pin keeps the selection", OutputPinText, false},
        {"title", TitleText, true},         {"comment", CommentText, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh body for each case, so steps and selection of one kind cannot affect the next.
        TextBody b;
        ASSERT_TRUE(b.call());
        const QString before = b.modelText(c.kind);
        const int steps = b.e.steps();
        b.type(c.kind, QStringLiteral("motor"));
        ASSERT_EQ(b.e.steps(), steps + 1);
        EXPECT_EQ(b.modelText(c.kind), QStringLiteral("motor"));
        // Commands are indexed from zero, so the count before the edit is the index of the new
        // one: after 5 steps, the sixth is command 5.
        const QUndoCommand *top = b.e.manager->undoStack()->command(steps);
        if (c.kind == TitleText || c.kind == CommentText) {
            // Title and comment share one command class, while element and pin texts use the
            // other.
            EXPECT_TRUE(dynamic_cast<const LdNetCommentCommand *>(top));
        } else {
            auto *text = dynamic_cast<const LdTextEditorCommand *>(top);
            ASSERT_TRUE(text);
            EXPECT_EQ(text->commandType(), 4);
            EXPECT_EQ(text->oldText(), before);
            EXPECT_EQ(text->newText(), QStringLiteral("motor"));
        }
        // Undo must come first, as redo needs an undone step. The loop ends with redo, so the
        // model holds the new text again for the check after it.
        for (const bool undo : {true, false}) {
            SCOPED_TRACE(undo ? "undo" : "redo");
            QGraphicsItem *elsewhere = b.lookElsewhere();
            // Without this the later check that the text is in view would prove nothing, since the
            // text might never have left it.
            ASSERT_FALSE(b.inView(b.textItem(c.kind)));
            if (undo)
                b.e.manager->undo();
            else
                b.e.manager->redo();
            EXPECT_EQ(b.modelText(c.kind), undo ? before : QStringLiteral("motor"));
            // Looked up again after the step, so the checks use the item that is in the scene now.
            QGraphicsItem *shownText = b.textItem(c.kind);
            if (c.selects) {
                QGraphicsItem *expected = c.kind == TitleText || c.kind == CommentText
                    ? static_cast<QGraphicsItem *>(b.e.scene()->headers().first())
                    : b.owner(c.kind);
                EXPECT_EQ(b.e.scene()->lastSelectedItem(), expected);
                EXPECT_TRUE(expected->isSelected());
                EXPECT_TRUE(b.inView(shownText));
            } else {
                // The selected rail of the last network must still be the last selected item, so
                // this step moved no selection.
                EXPECT_EQ(b.e.scene()->lastSelectedItem(), elsewhere);
                EXPECT_TRUE(elsewhere->isSelected());
            }
        }
        // The shown text follows the model: quoted name, or the placeholder.
        if (c.kind != TitleText && c.kind != CommentText)
            EXPECT_EQ(static_cast<QGraphicsTextItem *>(b.textItem(c.kind))->toPlainText(), QStringLiteral("\"motor\""));
    }
}

TEST(LadderTextUndo, RefusedAndUnchangedTextsAreNoStep)
{
    TextBody b;
    LdBasicBlock *contact = basic(b.e.net(), "-||-");
    const int steps = b.e.steps();
    // A name with a space is refused, and so is a lower text for this contact on the next line;
    // both return false.
    EXPECT_FALSE(b.e.net()->setElementTextWithUndo(contact, LdBasicBlock::UpperText, QStringLiteral("a b")));
    EXPECT_FALSE(b.e.net()->setElementTextWithUndo(contact, LdBasicBlock::LowerText, QStringLiteral("x")));
    EXPECT_TRUE(b.e.net()->setElementTextWithUndo(contact, LdBasicBlock::UpperText, QStringLiteral("x")));
    // The same text a second time changes nothing and gives false, so it must not add a step.
    EXPECT_FALSE(b.e.net()->setElementTextWithUndo(contact, LdBasicBlock::UpperText, QStringLiteral("x")));
    // No pin has index 99; the call must refuse it and not reach past the list.
    EXPECT_FALSE(b.e.net()->setPinTextWithUndo(b.call(), true, 99, QStringLiteral("x")));
    // Five calls, of which only the first "x" for the upper text was accepted, so the count rises
    // by one.
    EXPECT_EQ(b.e.steps(), steps + 1);
    // The step keeps the id counter as it was.
    const int ids = b.e.manager->lastLocalId();
    b.e.manager->undo();
    EXPECT_EQ(b.e.manager->lastLocalId(), ids);
    b.e.manager->redo();
    EXPECT_EQ(b.e.manager->lastLocalId(), ids);
    // The contact is looked up again after undo and redo and not reached through the earlier
    // pointer.
    EXPECT_EQ(basic(b.e.net(), "-||-")->upperText(), QStringLiteral("x"));
}
