// The pins of contacts and coils and the stubs of wired block pins, through the
// view: selection, drops, the toolbar and the clipboard at a pin, arrow moves,
// the right pin's "Delete", and connect drags started from a contact's pin.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QMenu>

#include "ladder/ContactPinElement.h"
#include "LadderEditorSupport.h"
#include "ladder/LdNetworkChecks.h"
#include "ladder/InputLdPin.h"
#include "ladder/OutputLdPin.h"
#include "ladder/SubPinElement.h"
#include "ladder/LdContactBaseBlock.h"
#include "ladder/LdFcFBElementBase.h"
#include "ladder/LdRungQueries.h"

using namespace ldtest;

namespace {

// (A AND (C1 OR C2)) OR (B AND D), closing at one line V, then coil Q. The lower
// row's junction Jb may join the upper one Ja.
QString twoRows()
{
    const QString basics = contact(10, QStringLiteral("a")) + contact(11, QStringLiteral("b"))
        + contact(12, QStringLiteral("c1")) + contact(13, QStringLiteral("c2")) + contact(15, QStringLiteral("d"))
        + coil(14, QStringLiteral("q"));
    const QString lines = line(20, in(10), out(12) + out(13)) + line(21, in(11), out(15))
        + line(22, in(12) + in(13) + in(15), out(14));
    return network(basics, QString(), 1, out(10) + out(11), 2, in(14), lines);
}

LdBasicBlock *byText(LdNetwork *n, const QString &text) { return basic(n, QStringLiteral("-||-"), text); }

// The text of the popup menu's entry and whether it is enabled; the menu is closed.
struct MenuSeen
{
    QStringList entries;
    bool enabled = false;
    bool trigger = false;
};

void openContextMenu(Editor &e, QGraphicsItem *item, MenuSeen &seen)
{
    e.prompts.onMenu = [&seen](QMenu *menu) -> QAction * {
        for (QAction *a : menu->actions())
            seen.entries << a->text();
        QAction *first = menu->actions().value(0);
        seen.enabled = first && first->isEnabled();
        return seen.trigger ? first : nullptr;
    };
    const QPoint p = e.at(item);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, e.view->viewport()->mapToGlobal(p));
    QApplication::sendEvent(e.view->viewport(), &event);
    e.prompts.onMenu = nullptr;
}

QByteArray newBlockPayload(const QString &name)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << name;
    return data;
}

void dropData(Editor &e, QGraphicsItem *target, const QString &format, const QByteArray &payload)
{
    QMimeData mime;
    mime.setData(format, payload);
    const QPoint p = e.at(target);
    QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view->viewport(), &enter);
    QDragMoveEvent move(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view->viewport(), &move);
    QDropEvent drop(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view->viewport(), &drop);
}

} // namespace

TEST(LadderPinItems, ContactsHavePinsOnBothSidesCoilsOnTheLeft)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    e.clickElement(firstEmpty(e.net()));
    e.manager->insertCoil();
    LdElementItem *contact = e.item(basic(e.net(), "-||-"));
    LdElementItem *coil = e.item(basic(e.net(), "-()-"));
    ASSERT_TRUE(contact && coil);
    ASSERT_TRUE(contact->leftPinItem() && contact->rightPinItem());
    EXPECT_EQ(contact->leftPinItem()->elementType(), LdElementTypeInterface::LeftContactPin);
    EXPECT_EQ(contact->rightPinItem()->elementType(), LdElementTypeInterface::RightContactPin);
    EXPECT_EQ(contact->leftPinItem()->pos(), QPointF(0, 0));
    EXPECT_EQ(contact->rightPinItem()->pos(), QPointF(90, 0));
    EXPECT_EQ(contact->leftPinItem()->boundingRect(), QRectF(0, -8, 20, 16));
    // The right pin reaches the line on the contact's right.
    auto *c = static_cast<LdContactBaseBlock *>(dynamic_cast<LdBlockElement *>(contact->element()));
    EXPECT_EQ(contact->rightPinItem()->width(), c->boundingWidth() - 90);
    EXPECT_EQ(contact->rightPinItem()->mapToScene(QPointF(contact->rightPinItem()->width(), 0)).x(),
              contact->mapToScene(QPointF(c->rightNode()->leftX() - c->x(), 0)).x());
    // A stretched coil: its left pin runs up to its symbol.
    ASSERT_TRUE(coil->leftPinItem());
    EXPECT_FALSE(coil->rightPinItem());
    EXPECT_EQ(coil->leftPinItem()->width(), int(coil->boundingRect().width()) - 90);
    EXPECT_GT(coil->leftPinItem()->width(), 20);
}

TEST(LadderPinItems, APinSelectsItselfAndActsForItsOwner)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdBasicBlock *first = basic(e.net(), "-||-");
    ASSERT_TRUE(first);
    const int firstId = first->localId();
    ContactPinElement *left = e.item(first)->leftPinItem();
    e.click(left);
    EXPECT_EQ(e.scene()->lastSelectedItem(), left);
    EXPECT_EQ(e.scene()->selectedItems(), QList<QGraphicsItem *>{left});
    EXPECT_TRUE(left->isCurrentMark());
    EXPECT_FALSE(e.item(first)->isCurrentMark());
    // Arrow keys: right to the contact, left to the line on its left.
    QTest::keyClick(e.view->viewport(), Qt::Key_Right);
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(first));
    e.click(e.item(first)->rightPinItem());
    QTest::keyClick(e.view->viewport(), Qt::Key_Left);
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(first));
    e.click(e.item(first)->leftPinItem());
    QTest::keyClick(e.view->viewport(), Qt::Key_Left);
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(e.net()->leftRail()));
    // The toolbar with a left pin selected: a contact in front of the owner, one step.
    e.click(e.item(first)->leftPinItem());
    const int steps = e.steps();
    e.manager->insertContact(QStringLiteral("-|/|-"));
    EXPECT_EQ(e.steps(), steps + 1);
    LdBasicBlock *closed = basic(e.net(), "-|/|-");
    ASSERT_TRUE(closed);
    EXPECT_EQ(e.net()->leftRail()->outputs.first(), closed);
    EXPECT_EQ(closed->rightNode()->outputs.first(), e.net()->findBasicElement(firstId));
    // With a right pin selected: after the owner; a coil is not the pin's business.
    e.click(e.item(e.net()->findBasicElement(firstId))->rightPinItem());
    e.manager->insertCoil();
    EXPECT_EQ(e.steps(), steps + 1);
    e.manager->insertContact(QStringLiteral("-||-"));
    EXPECT_EQ(e.steps(), steps + 2);
    LdBlockElement *original = e.net()->findBasicElement(firstId);
    ASSERT_TRUE(original);
    BlockNodeInterface *after = original->rightNode()->outputs.first();
    EXPECT_EQ(after->blockKind(), BlockNodeInterface::ContactKind);
    EXPECT_NE(after, static_cast<BlockNodeInterface *>(original));
}

TEST(LadderPinItems, DropsOnPinsByFormat)
{
    struct Case
    {
        const char *name;
        bool leftPin;
        QString format;
        QByteArray payload;
        int steps;      // undo steps the drop adds
        int basicsMore; // contacts, coils and empty blocks it adds
        int callsMore;
    };
    const QList<Case> cases = {
        {"contact before", true, QStringLiteral("Contact"), "-|/|-", 1, 1, 0},
        {"contact after", false, QStringLiteral("Contact"), "-|/|-", 1, 1, 0},
        {"coil refused left", true, QStringLiteral("Coil"), "-()-", 0, 0, 0},
        {"coil refused right", false, QStringLiteral("Coil"), "-()-", 0, 0, 0},
        {"block before", true, QStringLiteral("newBlock"), newBlockPayload(QStringLiteral("AND3")), 1, 0, 1},
        {"block after is an unchanged step", false, QStringLiteral("newBlock"), newBlockPayload(QStringLiteral("AND3")), 1,
         0, 0},
        {"text block after", false, QStringLiteral("StandardFc"), "AND3", 1, 0, 0},
        {"connect drag without offer", false, QStringLiteral("LdOrElementConnect"), QByteArray(), 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue;
        Editor e;
        e.manager->setBlockCatalogue(&catalogue.store);
        e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
        LdBasicBlock *owner = basic(e.net(), "-||-");
        ASSERT_TRUE(owner);
        const int ownerId = owner->localId();
        const QString before = e.lddBytes();
        const int steps = e.steps();
        const int basics = e.net()->basicBlocks().size();
        LdElementItem *item = e.item(owner);
        dropData(e, c.leftPin ? static_cast<QGraphicsItem *>(item->leftPinItem()) : item->rightPinItem(), c.format,
                 c.payload);
        EXPECT_EQ(e.steps(), steps + c.steps);
        EXPECT_EQ(e.net()->basicBlocks().size(), basics + c.basicsMore);
        EXPECT_EQ(e.net()->blockCalls().size(), c.callsMore);
        if (c.basicsMore == 0 && c.callsMore == 0)
            EXPECT_EQ(e.lddBytes(), before);
        BlockNodeInterface *o = e.net()->findBasicElement(ownerId);
        ASSERT_TRUE(o);
        if (c.basicsMore || c.callsMore) {
            // Before the owner its left line is no longer the left mother line; after it, the right one's output is new.
            if (c.leftPin)
                EXPECT_NE(o->leftNode(), static_cast<ParallelNodeInterface *>(e.net()->leftRail()));
            else
                EXPECT_EQ(o->rightNode()->outputs.first()->blockKind(), BlockNodeInterface::ContactKind);
        }
    }
}

TEST(LadderPinItems, RightPinDeleteCutsTheOutputOnlyFromASharedLine)
{
    Editor e;
    buildExample9(e);
    if (HasFatalFailure())
        return;
    LdBasicBlock *motor = basic(e.net(), "-||-", QStringLiteral("motor"));
    LdBasicBlock *stop = basic(e.net(), "-|/|-");
    ASSERT_TRUE(motor && stop);
    // The stop contact is the only input of the junction on its right: shown, disabled.
    MenuSeen seen;
    seen.trigger = true;
    const int steps = e.steps();
    openContextMenu(e, e.item(stop)->rightPinItem(), seen);
    EXPECT_EQ(seen.entries, QStringList{QStringLiteral("Delete")});
    EXPECT_FALSE(seen.enabled);
    EXPECT_EQ(e.steps(), steps);
    // The right-clicked pin became the only selected item.
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(stop)->rightPinItem());
    // Motor shares the line with start: "Delete" cuts it, one step.
    MenuSeen shared;
    shared.trigger = true;
    openContextMenu(e, e.item(motor)->rightPinItem(), shared);
    EXPECT_TRUE(shared.enabled);
    EXPECT_EQ(e.steps(), steps + 1);
    motor = basic(e.net(), "-||-", QStringLiteral("motor"));
    ASSERT_TRUE(isSimpleJunction(motor->rightNode()));
    EXPECT_EQ(motor->rightNode()->outputs.first()->blockKind(), BlockNodeInterface::EmptyKind);
    // A left pin opens no menu, not even its owner's.
    MenuSeen none;
    openContextMenu(e, e.item(stop)->leftPinItem(), none);
    EXPECT_TRUE(none.entries.isEmpty());
    EXPECT_EQ(e.steps(), steps + 1);
}

// The lower row's line dragged by a pin of its own contacts: up onto the upper row.
TEST(LadderPinItems, ConnectDragsStartFromContactPins)
{
    struct Case
    {
        const char *name;
        const char *owner; // the contact whose pin is dragged
        bool leftPin;
    };
    const QList<Case> cases = {
        {"left pin of the row's second contact", "d", true},
        {"right pin of the row's first contact", "b", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor e(twoRows());
        ASSERT_TRUE(LdNetworkChecks(*e.net()).checkStructure());
        LdElementItem *owner = e.item(byText(e.net(), QString::fromLatin1(c.owner)));
        ASSERT_TRUE(owner);
        QGraphicsObject *source = c.leftPin ? static_cast<QGraphicsObject *>(owner->leftPinItem()) : owner->rightPinItem();
        const int steps = e.steps();
        QList<QGraphicsObject *> offered;
        int state = 0;
        e.pressAndDrag(source, [&](QDrag *d) {
            // The upper row's first contact is offered by its right pin (its line is not a junction).
            RightContactPinElement *target = e.item(byText(e.net(), QStringLiteral("a")))->rightPinItem()
                ? static_cast<RightContactPinElement *>(e.item(byText(e.net(), QStringLiteral("a")))->rightPinItem())
                : nullptr;
            ASSERT_TRUE(target);
            state = target->connectState();
            for (LdElementItem *i : e.offered())
                offered.append(i);
            e.dropDragOn(d, target);
        });
        EXPECT_EQ(state, 2);
        // Nothing else was offered: the line itself and the lower row are no targets.
        EXPECT_TRUE(offered.isEmpty());
        EXPECT_EQ(e.steps(), steps + 1);
        LdNetwork *n = e.net();
        LdBasicBlock *a = byText(n, QStringLiteral("a"));
        LdBasicBlock *b = byText(n, QStringLiteral("b"));
        LdBasicBlock *d = byText(n, QStringLiteral("d"));
        ASSERT_TRUE(a && b && d);
        EXPECT_EQ(a->rightNode(), b->rightNode());
        EXPECT_EQ(d->leftNode(), a->rightNode());
        EXPECT_EQ(a->rightNode()->inputs.size(), 2);
        EXPECT_EQ(a->rightNode()->outputs.size(), 3);
        EXPECT_TRUE(LdNetworkChecks(*n).checkStructure());
        // The markers are off again once the drag has ended.
        EXPECT_EQ(static_cast<RightContactPinElement *>(e.item(a)->rightPinItem())->connectState(), 0);
        // One undo brings the two rows back.
        e.manager->undoStack()->undo();
        EXPECT_NE(byText(e.net(), QStringLiteral("a"))->rightNode(), byText(e.net(), QStringLiteral("b"))->rightNode());
    }
}

TEST(LadderPinItems, ARowWhoseEndsAreNotTheLineStartsNoDrag)
{
    Editor e(twoRows());
    // The upper row's first contact stands on the left mother line, which is never dragged.
    LdElementItem *a = e.item(byText(e.net(), QStringLiteral("a")));
    bool ran = false;
    e.pressAndDrag(a->leftPinItem(), [&](QDrag *) { ran = true; });
    EXPECT_FALSE(ran);
    // C2 is the middle one of the three inputs of V: neither up nor down is its row's end.
    LdElementItem *c2 = e.item(byText(e.net(), QStringLiteral("c2")));
    ran = false;
    e.pressAndDrag(c2->rightPinItem(), [&](QDrag *) { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(LadderPinItems, WiredPinsHaveStubsNextToALine)
{
    Catalogue catalogue;
    Editor e;
    e.manager->setBlockCatalogue(&catalogue.store);
    dropData(e, e.item(firstEmpty(e.net())), QStringLiteral("newBlock"), newBlockPayload(QStringLiteral("AND3")));
    ASSERT_EQ(e.net()->blockCalls().size(), 1);
    LdFcFBElementBase *call = e.net()->blockCalls().first();
    LdElementItem *en = e.item(call->inputPins().first());
    LdElementItem *in2 = e.item(call->inputPins().at(1));
    ASSERT_TRUE(en && in2);
    // EN is wired to the left mother line: its stub stands left of its wire.
    ASSERT_TRUE(en->stubItem());
    EXPECT_EQ(en->stubItem()->elementType(), LdElementTypeInterface::SubInputPin);
    EXPECT_TRUE(en->stubItem()->isVisible());
    EXPECT_EQ(en->stubItem()->boundingRect(),
              QRectF(en->boundingRect().x() - 20, en->boundingRect().y(), 20, en->boundingRect().height()));
    EXPECT_EQ(en->mapToScene(en->stubItem()->boundingRect().topLeft()).x(),
              e.item(e.net()->leftRail())->mapToScene(QPointF(0, 0)).x());
    // An unwired BOOL pin has a stub that stays hidden.
    ASSERT_TRUE(in2->stubItem());
    EXPECT_FALSE(in2->stubItem()->isVisible());
    // The output's line is a junction: no stub shown there.
    LdElementItem *out = e.item(call->outputPins().first());
    ASSERT_TRUE(out->stubItem());
    EXPECT_EQ(out->stubItem()->elementType(), LdElementTypeInterface::SubOutputPin);
    EXPECT_FALSE(out->stubItem()->isVisible());
    // A click selects the stub; the arrows lead to its pin and to the line.
    e.click(en->stubItem());
    EXPECT_EQ(e.scene()->lastSelectedItem(), en->stubItem());
    QTest::keyClick(e.view->viewport(), Qt::Key_Right);
    EXPECT_EQ(e.scene()->lastSelectedItem(), en);
    e.click(en->stubItem());
    QTest::keyClick(e.view->viewport(), Qt::Key_Left);
    EXPECT_EQ(e.scene()->lastSelectedItem(), e.item(e.net()->leftRail()));
    // The toolbar at the stub: a contact in front of the pin.
    e.click(e.item(e.net()->blockCalls().first()->inputPins().first())->stubItem());
    const int steps = e.steps();
    e.manager->insertContact(QStringLiteral("-||-"));
    EXPECT_EQ(e.steps(), steps + 1);
    call = e.net()->blockCalls().first();
    ParallelNodeInterface *j = call->inputPins().first()->pinBlock()->leftNode();
    ASSERT_TRUE(isSimpleJunction(j));
    EXPECT_EQ(j->inputs.first()->blockKind(), BlockNodeInterface::ContactKind);
    // Next to that junction the stub is gone.
    EXPECT_FALSE(e.item(call->inputPins().first())->stubItem()->isVisible());
}

TEST(LadderPinItems, ElementsPasteInFrontOfALeftPinAndBehindARightPin)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdBasicBlock *owner = basic(e.net(), "-||-");
    const int ownerId = owner->localId();
    e.clickElement(owner);
    e.scene()->copySelection();
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("CopyMultiLdItems")));
    e.click(e.item(owner)->leftPinItem());
    ASSERT_TRUE(e.scene()->canPaste());
    ASSERT_TRUE(e.scene()->pasteClipboard());
    LdBlockElement *o = e.net()->findBasicElement(ownerId);
    ASSERT_TRUE(o);
    BlockNodeInterface *front = o->leftNode()->inputs.value(0);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->blockKind(), BlockNodeInterface::ContactKind);
    EXPECT_EQ(front->leftNode(), static_cast<ParallelNodeInterface *>(e.net()->leftRail()));
    e.click(e.item(o)->rightPinItem());
    ASSERT_TRUE(e.scene()->pasteClipboard());
    o = e.net()->findBasicElement(ownerId);
    EXPECT_EQ(o->rightNode()->outputs.first()->blockKind(), BlockNodeInterface::ContactKind);
    int contacts = 0;
    for (LdBlockElement *b : e.net()->basicBlocks())
        contacts += b->blockKind() == BlockNodeInterface::ContactKind;
    EXPECT_EQ(contacts, 3);
}

TEST(LadderPinItems, SelectedPinIsDrawnWhiteOnTheSelectionColour)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    ContactPinElement *pin = e.item(basic(e.net(), "-||-"))->rightPinItem();
    e.click(pin);
    QApplication::processEvents();
    const QImage shot = e.view->viewport()->grab().toImage();
    const QPoint wire = e.view->mapFromScene(pin->mapToScene(QPointF(pin->width() / 2.0, 0)));
    const QPoint fill = e.view->mapFromScene(pin->mapToScene(QPointF(pin->width() / 2.0, -4)));
    EXPECT_EQ(QColor(shot.pixel(wire)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(fill)), e.scene()->selectionColor());
}
