// The Delete key on a selection of ladder elements: one undo step for the whole
// selection, what must stay for a sound rung stays, and undo gives back the
// exact body.
#include <gtest/gtest.h>

#include <QTest>

#include "ladder/ContactPinElement.h"
#include "LadderEditorSupport.h"
#include "ladder/LdNetworkChecks.h"
#include "ladder/SubPinElement.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdFcFBElementBase.h"
#include "ladder/InputLdPin.h"
#include "ladder/OutputLdPin.h"
#include "ladder/LdRungQueries.h"

using namespace ldtest;

namespace {

// (start OR motor) AND NOT(stop) into the coil motor; 7 is the line that joins the branches.
QString nine()
{
    return network(contact(3, QStringLiteral("start")) + contact(4, QStringLiteral("motor"))
                       + contact(5, QStringLiteral("stop"), QStringLiteral("-|/|-")) + coil(6, QStringLiteral("motor")),
                   {}, 1, out(3) + out(4), 2, in(6), line(7, in(3) + in(4), out(5)) + line(8, in(5), out(6)));
}

// F (id 4): IN1 from contact a through junction 20, IN2 from the left mother line, IN3 unwired;
// OUT and contact c share the branch line 21 before coil q.
QString call()
{
    return network(contact(10, QStringLiteral("a")) + contact(13, QStringLiteral("c")) + coil(12, QStringLiteral("q")),
                   fcCall(4, inputPin(QStringLiteral("IN1")) + inputPin(QStringLiteral("IN2")) + inputPin(QStringLiteral("IN3"), QStringLiteral("x")),
                          outputPin(QStringLiteral("OUT"))),
                   1, out(10) + outPin(4, QStringLiteral("IN2")) + out(13), 2, in(12),
                   line(20, in(10), outPin(4, QStringLiteral("IN1")))
                       + line(21, inPin(4, QStringLiteral("OUT")) + in(13), out(12)));
}

// Items by name: a contact by its text (".right" its right pin), "coil", "L<id>", "F", a pin by its name, "empty".
QGraphicsItem *named(Editor &e, const QString &fullName)
{
    const QStringList parts = fullName.split(QLatin1Char('.'));
    const QString base = parts.first();
    LdNetwork *n = e.net();
    LdElementItem *item = nullptr;
    if (base.startsWith(QLatin1Char('L')))
        item = e.item(n->findVerticalLine(base.mid(1).toInt()));
    else if (base == QStringLiteral("coil"))
        item = e.item(basic(n, QStringLiteral("-()-")));
    else if (base == QStringLiteral("empty"))
        item = e.item(firstEmpty(n));
    else if (base == QStringLiteral("F"))
        item = e.item(n->blockCalls().value(0));
    else {
        for (LdBlockElement *b : n->basicBlocks()) {
            auto *bb = dynamic_cast<LdBasicBlock *>(b);
            if (bb && b->blockKind() == BlockNodeInterface::ContactKind && bb->upperText() == base)
                item = e.item(b);
        }
        for (LdFcFBElementBase *c : n->blockCalls()) {
            if (LdPinBase *p = c->findInputPin(base))
                item = e.item(p);
            if (LdPinBase *p = c->findOutputPin(base))
                item = e.item(p);
        }
    }
    if (item && parts.value(1) == QStringLiteral("right"))
        return item->rightPinItem();
    return item;
}

void selectAll(Editor &e, const QStringList &names)
{
    bool first = true;
    for (const QString &name : names) {
        QGraphicsItem *i = named(e, name);
        ASSERT_TRUE(i) << name.toStdString();
        e.scene()->selectItem(i, first);
        first = false;
    }
    ASSERT_EQ(e.scene()->selectedItems().size(), names.size());
}

} // namespace

// A contact's right pin on a line it shares: "Delete" cuts the output, one step;
// undo gives back the body byte for byte, redo the cut one.
TEST(LadderDelete, DeleteOnARightPinCutsTheOutputFromASharedLine)
{
    Editor e;
    buildExample9(e);
    if (HasFatalFailure())
        return;
    LdBasicBlock *motor = basic(e.net(), "-||-", QStringLiteral("motor"));
    LdBasicBlock *start = basic(e.net(), "-||-", QStringLiteral("start"));
    ASSERT_TRUE(motor && start);
    const int motorId = motor->localId();
    ASSERT_EQ(motor->rightNode(), start->rightNode());
    const QString before = e.lddBytes();
    const int steps = e.steps();
    e.click(e.item(motor)->rightPinItem());
    ASSERT_EQ(e.scene()->lastSelectedItem(), e.item(motor)->rightPinItem());
    EXPECT_TRUE(e.scene()->canDelete());
    QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
    EXPECT_EQ(e.steps(), steps + 1);
    motor = static_cast<LdBasicBlock *>(e.net()->findBasicElement(motorId));
    ASSERT_TRUE(motor);
    ASSERT_TRUE(isSimpleJunction(motor->rightNode()));
    EXPECT_EQ(motor->rightNode()->outputs.first()->blockKind(), BlockNodeInterface::EmptyKind);
    EXPECT_EQ(basic(e.net(), "-||-", QStringLiteral("start"))->rightNode()->inputs.size(), 1);
    EXPECT_TRUE(LdNetworkChecks(*e.net()).checkStructure());
    const QString after = e.lddBytes();
    EXPECT_NE(after, before);
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), before);
    e.manager->redo();
    EXPECT_EQ(e.lddBytes(), after);
}

TEST(LadderDelete, DeleteOnTheRightPinOfALinesOnlyInputDoesNothing)
{
    Editor e(nine());
    const QString before = e.lddBytes();
    const int steps = e.steps();
    e.click(named(e, "stop.right"));
    ASSERT_EQ(e.scene()->lastSelectedItem(), named(e, "stop.right"));
    EXPECT_FALSE(e.scene()->canDelete());
    QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
    EXPECT_EQ(e.steps(), steps);
    EXPECT_EQ(e.lddBytes(), before);
}

// A selection deleted by the key ends as the deletion of what matters in it alone:
// a line the contact's deletion removes is not touched again, pins go with their block.
TEST(LadderDelete, ASelectionIsDeletedInOneStepAsItsElementsAlone)
{
    struct Case
    {
        const char *name;
        QString body;
        QStringList selection;
        const char *alone; // the one item whose own "Delete" gives the same body
    };
    const QList<Case> cases = {
        {"contact with the line its deletion removes", nine(), {"motor", "L7"}, "motor"},
        {"contact with its right pin", nine(), {"start.right", "start"}, "start"},
        {"block with one of its pins", call(), {"IN2", "F"}, "F"},
        {"block with its output", call(), {"F", "OUT"}, "F"},
        {"wired input pin", call(), {"IN2"}, "IN2"},
        {"output on a shared line", call(), {"OUT"}, "OUT"},
        {"branch line", nine(), {"L7"}, "L7"},
        {"junction in front of the first input stays beside a detached pin", call(), {"L20", "IN2"}, "IN2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor alone(c.body);
        auto *single = qobject_cast<LdElementItem *>(named(alone, QString::fromLatin1(c.alone))->toGraphicsObject());
        auto *pin = qobject_cast<RightContactPinElement *>(named(alone, QString::fromLatin1(c.alone))->toGraphicsObject());
        ASSERT_TRUE(single || pin);
        ASSERT_TRUE(single ? single->deleteWithUndo() : pin->deleteWithUndo());
        const QString expected = alone.lddBytes();

        Editor e(c.body);
        const QString before = e.lddBytes();
        const int steps = e.steps();
        selectAll(e, c.selection);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(e.scene()->canDelete());
        QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
        EXPECT_EQ(e.steps(), steps + 1);
        EXPECT_EQ(e.lddBytes(), expected);
        EXPECT_TRUE(LdNetworkChecks(*e.net()).checkStructure());
        e.manager->undo();
        EXPECT_EQ(e.lddBytes(), before);
    }
}

// What may not go is refused by the key; the scene's delete of such a selection is an unchanged step.
TEST(LadderDelete, WhatMustStayIsNotDeleted)
{
    struct Case
    {
        const char *name;
        QString body;
        QStringList selection;
    };
    const QList<Case> cases = {
        {"the only empty position of a network", network(empty(3), {}, 1, out(3), 2, {}, {}), {"empty"}},
        {"the junction in front of a block's first input", call(), {"L20"}},
        {"the first input pin of a block", call(), {"IN1"}},
        {"an unwired pin", call(), {"IN3"}},
        {"the junction before a coil", nine(), {"L8"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor e(c.body);
        const QString before = e.lddBytes();
        const int steps = e.steps();
        selectAll(e, c.selection);
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(e.scene()->canDelete());
        QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
        EXPECT_EQ(e.steps(), steps);
        e.scene()->deleteSelection();
        EXPECT_EQ(e.steps(), steps + 1);
        EXPECT_EQ(e.lddBytes(), before);
    }
}
