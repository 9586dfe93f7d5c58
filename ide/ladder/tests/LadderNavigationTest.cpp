// The arrow keys in the ladder view: from element to pin to line along the
// rung, among the outputs and inputs of a line, among the pins of a block call,
// onto and off the texts of pins, and from network to network.
#include <gtest/gtest.h>

#include <QTest>

#include "ladder/ContactPinElement.h"
#include "LadderEditorSupport.h"
#include "ladder/SubPinElement.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdFcFBElementBase.h"
#include "ladder/InputLdPin.h"
#include "ladder/OutputLdPin.h"

using namespace ldtest;

namespace {

QString emptyNetwork(int first)
{
    return network(empty(first + 2), {}, first, out(first + 2), first + 1, {}, {});
}

// An empty network, then (start OR motor) AND NOT(stop) setting the coil motor
// (lines 7 before stop and 8 before the coil), then another empty network.
QString nineBetweenEmptyNetworks()
{
    const QString nine = network(contact(3, QStringLiteral("start")) + contact(4, QStringLiteral("motor"))
                                     + contact(5, QStringLiteral("stop"), QStringLiteral("-|/|-"))
                                     + coil(6, QStringLiteral("motor")),
                                 {}, 1, out(3) + out(4), 2, in(6), line(7, in(3) + in(4), out(5)) + line(8, in(5), out(6)));
    return emptyNetwork(30) + nine + emptyNetwork(40);
}

// Block F (id 4): IN1 fed by contact a through the simple junction 20, IN2 straight
// from the left mother line, IN3 unwired with the variable x; OUT through the
// simple junction 21 into coil q, O2 unwired with the variable y.
QString callWithPins()
{
    return network(contact(10, QStringLiteral("a")) + coil(12, QStringLiteral("q")),
                   fcCall(4, inputPin(QStringLiteral("IN1")) + inputPin(QStringLiteral("IN2"))
                                 + inputPin(QStringLiteral("IN3"), QStringLiteral("x")),
                          outputPin(QStringLiteral("OUT")) + outputPin(QStringLiteral("O2"), QStringLiteral("y"))),
                   1, out(10) + outPin(4, QStringLiteral("IN2")), 2, in(12),
                   line(20, in(10), outPin(4, QStringLiteral("IN1"))) + line(21, inPin(4, QStringLiteral("OUT")), out(12)));
}

// (a AND F) OR c into the branch line 21 and coil q; OUT is the line's first input.
QString callOutputOnABranchLine()
{
    return network(contact(10, QStringLiteral("a")) + contact(13, QStringLiteral("c")) + coil(12, QStringLiteral("q")),
                   fcCall(4, inputPin(QStringLiteral("IN1")), outputPin(QStringLiteral("OUT"))), 1, out(10) + out(13), 2,
                   in(12),
                   line(20, in(10), outPin(4, QStringLiteral("IN1")))
                       + line(21, inPin(4, QStringLiteral("OUT")) + in(13), out(12)));
}

LdVariableTextItem *textItemOf(LdElementItem *item)
{
    for (QGraphicsItem *c : item->childItems()) {
        if (auto *t = dynamic_cast<LdVariableTextItem *>(c))
            return t;
    }
    return nullptr;
}

// Items by name: "railN" (the left mother line of network N), "emptyN", "L<id>" (a
// vertical line), "coil", a contact by its text, a pin by its name, "F"; with the
// suffix ".left", ".right" (a contact's pins), ".stub" or ".text" (of a pin).
QGraphicsItem *named(Editor &e, const QString &fullName)
{
    const QStringList parts = fullName.split(QLatin1Char('.'));
    const QString base = parts.first();
    const QString part = parts.value(1);
    LdElementItem *item = nullptr;
    for (LdNetElement *h : e.scene()->headers()) {
        LdNetwork *n = h->network();
        const QString index = QString::number(n->index());
        if (base == QStringLiteral("rail") + index)
            item = e.item(n->leftRail());
        else if (base == QStringLiteral("empty") + index)
            item = e.item(firstEmpty(n));
        else if (base.startsWith(QLatin1Char('L')) && n->findVerticalLine(base.mid(1).toInt()))
            item = e.item(n->findVerticalLine(base.mid(1).toInt()));
        else if (base == QStringLiteral("coil") && basic(n, QStringLiteral("-()-")))
            item = e.item(basic(n, QStringLiteral("-()-")));
        else if (base == QStringLiteral("F") && !n->blockCalls().isEmpty())
            item = e.item(n->blockCalls().first());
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
        if (item)
            break;
    }
    if (!item)
        return nullptr;
    if (part == QStringLiteral("left"))
        return item->leftPinItem();
    if (part == QStringLiteral("right"))
        return item->rightPinItem();
    if (part == QStringLiteral("stub"))
        return item->stubItem();
    if (part == QStringLiteral("text"))
        return textItemOf(item);
    return item;
}

QString nameOf(Editor &e, QGraphicsItem *item, const QStringList &candidates)
{
    for (const QString &c : candidates) {
        if (named(e, c) == item)
            return c;
    }
    return item ? QStringLiteral("(unnamed item)") : QStringLiteral("(nothing)");
}

struct Move
{
    const char *from;
    Qt::Key key;
    const char *to; // empty: nothing moves
};

// Each move from a selected item by one key press on the viewport.
void checkMoves(Editor &e, const QList<Move> &moves)
{
    QStringList names;
    for (const Move &m : moves)
        names << QString::fromLatin1(m.from) << QString::fromLatin1(m.to);
    for (const Move &m : moves) {
        const QString from = QString::fromLatin1(m.from);
        const QString to = QString::fromLatin1(m.to);
        SCOPED_TRACE(QStringLiteral("%1 key %2").arg(from).arg(m.key, 0, 16).toStdString());
        QGraphicsItem *start = named(e, from);
        ASSERT_TRUE(start) << from.toStdString();
        ASSERT_TRUE(start->isVisible()) << from.toStdString();
        e.scene()->selectItem(start, true);
        ASSERT_EQ(e.scene()->lastSelectedItem(), start);
        QTest::keyClick(e.view->viewport(), m.key);
        QGraphicsItem *expected = to.isEmpty() ? start : named(e, to);
        ASSERT_TRUE(expected) << to.toStdString();
        QGraphicsItem *now = e.scene()->lastSelectedItem();
        EXPECT_EQ(now, expected) << "went to " << nameOf(e, now, names).toStdString() << ", not "
                                 << to.toStdString();
        EXPECT_EQ(e.scene()->selectedItems(), QList<QGraphicsItem *>{expected});
    }
}

} // namespace

TEST(LadderNavigation, LeftAndRightGoThroughElementPinAndLine)
{
    Editor e(nineBetweenEmptyNetworks());
    ASSERT_EQ(e.manager->networks().size(), 3);
    ASSERT_FALSE(e.net(1)->isOpaque());
    checkMoves(e, {
                      // Right along the rung of the middle network, and on to the next one.
                      {"rail1", Qt::Key_Right, "start.left"},
                      {"start.left", Qt::Key_Right, "start"},
                      {"start", Qt::Key_Right, "start.right"},
                      {"start.right", Qt::Key_Right, "L7"},
                      {"L7", Qt::Key_Right, "stop.left"},
                      {"stop.left", Qt::Key_Right, "stop"},
                      {"stop", Qt::Key_Right, "L8"},
                      {"L8", Qt::Key_Right, "coil"},
                      {"coil", Qt::Key_Right, "rail2"},
                      // And back.
                      {"coil", Qt::Key_Left, "L8"},
                      {"L8", Qt::Key_Left, "stop"},
                      {"stop", Qt::Key_Left, "stop.left"},
                      {"stop.left", Qt::Key_Left, "L7"},
                      {"L7", Qt::Key_Left, "start.right"},
                      {"start.right", Qt::Key_Left, "start"},
                      {"start", Qt::Key_Left, "start.left"},
                      {"start.left", Qt::Key_Left, "rail1"},
                      // Left of a left mother line: the end of the network before.
                      {"rail1", Qt::Key_Left, "empty0"},
                      {"rail2", Qt::Key_Left, "coil"},
                      {"rail0", Qt::Key_Left, ""},
                      // The probe of an empty position leaves its network to the right.
                      {"empty0", Qt::Key_Right, "rail1"},
                      {"empty2", Qt::Key_Right, ""},
                  });
}

TEST(LadderNavigation, UpAndDownGoAlongTheOutputsAndInputsOfALine)
{
    Editor e(nineBetweenEmptyNetworks());
    checkMoves(e, {
                      {"start.left", Qt::Key_Down, "motor.left"},
                      {"motor.left", Qt::Key_Up, "start.left"},
                      {"start.right", Qt::Key_Down, "motor.right"},
                      {"motor.right", Qt::Key_Up, "start.right"},
                      {"rail1", Qt::Key_Down, "rail2"},
                      {"rail1", Qt::Key_Up, "rail0"},
                      {"rail0", Qt::Key_Up, ""},
                      {"rail2", Qt::Key_Down, ""},
                      // Nothing above the upper branch's contact: the network before.
                      {"start", Qt::Key_Up, "rail0"},
                      // Nothing below the coil: the next network.
                      {"coil", Qt::Key_Down, "rail2"},
                  });
}

TEST(LadderNavigation, PinsOfABlockCallAndTheirStubsAndTexts)
{
    Editor e(callWithPins());
    ASSERT_FALSE(e.net()->isOpaque()) << e.net()->opaqueReason().toStdString();
    ASSERT_TRUE(named(e, "IN2.stub")->isVisible());
    checkMoves(e, {
                      {"rail0", Qt::Key_Right, "a.left"},
                      {"a", Qt::Key_Right, "L20"},
                      {"L20", Qt::Key_Right, "F"},
                      {"L20", Qt::Key_Left, "a"},
                      {"F", Qt::Key_Left, "L20"},
                      {"F", Qt::Key_Right, "L21"},
                      {"L21", Qt::Key_Right, "coil"},
                      {"L21", Qt::Key_Left, "F"},
                      {"coil", Qt::Key_Left, "L21"},
                      // A wired input pin: its simple junction, else its stub; an unwired one: its text.
                      {"IN1", Qt::Key_Left, "L20"},
                      {"IN2", Qt::Key_Left, "IN2.stub"},
                      {"IN2.stub", Qt::Key_Left, "rail0"},
                      {"IN2.stub", Qt::Key_Right, "IN2"},
                      {"IN2", Qt::Key_Right, "F"},
                      {"IN3", Qt::Key_Left, "IN3.text"},
                      {"IN3", Qt::Key_Right, "F"},
                      {"OUT", Qt::Key_Right, "L21"},
                      {"OUT", Qt::Key_Left, "F"},
                      {"O2", Qt::Key_Right, "O2.text"},
                      {"O2", Qt::Key_Left, "F"},
                      // Up and down among the pins: a wired neighbour by its simple junction.
                      {"IN2", Qt::Key_Up, "L20"},
                      {"IN1", Qt::Key_Down, "IN2"},
                      {"IN2", Qt::Key_Down, "IN3"},
                      {"IN3", Qt::Key_Up, "IN2"},
                      {"OUT", Qt::Key_Down, "O2"},
                      {"O2", Qt::Key_Up, "L21"},
                      {"L20", Qt::Key_Down, "IN2"},
                      // Along the left mother line's outputs onto the stub and back.
                      {"a.left", Qt::Key_Down, "IN2.stub"},
                      {"IN2.stub", Qt::Key_Up, "a.left"},
                      {"rail0", Qt::Key_Up, ""},
                  });
}

TEST(LadderNavigation, AnOutputOnABranchLineIsReachedByItsStub)
{
    Editor e(callOutputOnABranchLine());
    ASSERT_FALSE(e.net()->isOpaque()) << e.net()->opaqueReason().toStdString();
    ASSERT_TRUE(named(e, "OUT.stub")->isVisible());
    checkMoves(e, {
                      {"F", Qt::Key_Right, "OUT"},
                      {"OUT", Qt::Key_Right, "OUT.stub"},
                      {"OUT.stub", Qt::Key_Right, "L21"},
                      {"OUT.stub", Qt::Key_Left, "OUT"},
                      {"L21", Qt::Key_Left, "OUT.stub"},
                      {"OUT.stub", Qt::Key_Down, "c.right"},
                      {"c.right", Qt::Key_Up, "OUT.stub"},
                      {"c.right", Qt::Key_Right, "L21"},
                  });
}

TEST(LadderNavigation, FromAPinTextTheProbeDecides)
{
    Editor e(callWithPins());
    QGraphicsItem *text = named(e, "IN3.text");
    ASSERT_TRUE(text);
    e.scene()->selectItem(named(e, "IN3"), true);
    QTest::keyClick(e.view->viewport(), Qt::Key_Left);
    ASSERT_EQ(e.scene()->lastSelectedItem(), text);
    // The text is drawn as selected and carries the current frame.
    EXPECT_TRUE(text->isSelected());
    EXPECT_TRUE(static_cast<LdVariableTextItem *>(text)->isCurrentMark());
    EXPECT_EQ(static_cast<LdVariableTextItem *>(text)->defaultTextColor(), QColor(Qt::white));
    // Right of the text the probe meets the pin's wire; below it the network ends, and it is the last one.
    EXPECT_EQ(e.scene()->probeNeighbour(text, LdGraphicsScene::Right), named(e, "IN3"));
    QTest::keyClick(e.view->viewport(), Qt::Key_Right);
    EXPECT_EQ(e.scene()->lastSelectedItem(), named(e, "IN3"));
    e.scene()->selectItem(text, true);
    EXPECT_EQ(e.scene()->probeNeighbour(text, LdGraphicsScene::Down), nullptr);
    QTest::keyClick(e.view->viewport(), Qt::Key_Down);
    EXPECT_EQ(e.scene()->lastSelectedItem(), text);
    // A click on the text the keys selected starts editing it.
    e.scene()->selectItem(text, true);
    e.click(text);
    EXPECT_TRUE(static_cast<LdVariableTextItem *>(text)->isEditing());
    // While editing, the arrows move the text cursor, not the selection.
    QTest::keyClick(e.view->viewport(), Qt::Key_Left);
    EXPECT_EQ(e.scene()->lastSelectedItem(), text);
    QTest::keyClick(e.view->viewport(), Qt::Key_Escape);
    EXPECT_FALSE(static_cast<LdVariableTextItem *>(text)->isEditing());
}

TEST(LadderNavigation, OnlyPlainAndKeypadArrowsMoveAndNothingMovesWithoutASelection)
{
    Editor e(nineBetweenEmptyNetworks());
    QGraphicsItem *start = named(e, "start");
    e.scene()->selectItem(start, true);
    QTest::keyClick(e.view->viewport(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e.scene()->lastSelectedItem(), start);
    QTest::keyClick(e.view->viewport(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(e.scene()->lastSelectedItem(), start);
    QTest::keyClick(e.view->viewport(), Qt::Key_Right, Qt::KeypadModifier);
    EXPECT_EQ(e.scene()->lastSelectedItem(), named(e, "start.right"));
    e.scene()->selectItem(nullptr, true);
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(e.view->viewport(), k);
        EXPECT_EQ(e.scene()->lastSelectedItem(), nullptr);
        EXPECT_TRUE(e.scene()->selectedItems().isEmpty());
    }
}
