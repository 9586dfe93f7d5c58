// Execution order: numbering after the drivers, sinks top to bottom and left to
// right, feedback lines, and the bounded search on chained diamonds.
#include <gtest/gtest.h>

#include <QSet>

#include "cfc/CfcBlockElement.h"
#include "cfc/CfcBranchConnectPoint.h"
#include "cfc/CfcLineElement.h"
#include "CfcTestSupport.h"
#include "cfc/CfcVarElement.h"

namespace {
const PinTypeAndInex Out0(PinTypeAndInex::OutputPin, 0);
const PinTypeAndInex In0(PinTypeAndInex::InputPin, 0);
const PinTypeAndInex In1(PinTypeAndInex::InputPin, 1);
const PinTypeAndInex VarOut(PinTypeAndInex::VarOutputPin, 0);
const PinTypeAndInex VarIn(PinTypeAndInex::VarInputPin, 0);

class Diagram
{
public:
    CfcBlockElement *block(int x, int y, int inputs = 2) { return addAndBlock(body.manager->scene(), inputs, x, y); }
    // Kind 3 is saved as an inVariable and links through VarOut; kind 4 is saved as an outVariable
    // and links through VarIn.
    CfcVarElement *var(int kind, int x, int y)
    {
        CfcVarElement *v = CfcVarElement::create(kind, QStringLiteral("V"));
        add(v, x, y);
        return v;
    }
    CfcLineElement *link(CfcElementWithPins *from, const PinTypeAndInex &out, CfcElementWithPins *to,
                         const PinTypeAndInex &in)
    {
        return linkItems(body.manager->scene(), from, out, to, in);
    }
    // The item must implement ExcuteOrderInterface, since the cast result is used at once. Orders
    // count from 0.
    int order(CfcElementWithLocalId *item) const { return dynamic_cast<ExcuteOrderInterface *>(item)->order(); }

    LoadedBody body;

private:
    void add(CfcElementWithLocalId *item, int x, int y)
    {
        body.manager->scene()->addElement(item, -1);
        item->setPos(x, y);
    }
};
} // namespace

// The chain in, a, b, out runs against the drawing: out sits at the top left and a lowest, so
// numbering by position would give out, b, a. The expected order follows the links instead.
TEST(CfcExecutionOrder, DriversFirstWhereverDrawn)
{
    Diagram d;
    auto *in = d.var(3, 500, 0);
    auto *b = d.block(300, 200, 1);
    auto *a = d.block(600, 400, 1);
    auto *out = d.var(4, 0, 0);
    d.link(in, VarOut, a, In0);
    d.link(a, Out0, b, In0);
    d.link(b, Out0, out, VarIn);
    d.body.manager->computeExecutionOrder();
    EXPECT_EQ(d.order(a), 0);
    EXPECT_EQ(d.order(b), 1);
    EXPECT_EQ(d.order(out), 2);
    QDomDocument saved;
    saved.setContent(d.body.savedText());
    // The saved number is the order plus one, so out's 2 is written as 3. An input variable gets
    // no number.
    EXPECT_EQ(saved.elementsByTagName("outVariable").at(0).toElement().attribute("executionOrderId"), "3");
    EXPECT_FALSE(saved.elementsByTagName("inVariable").at(0).toElement().hasAttribute("executionOrderId"));
}

// Unlinked blocks are sinks, compared by y before x: (100, 0), (400, 0), then (0, 200). The
// leftmost block comes last because it is lowest, although it was added first.
TEST(CfcExecutionOrder, SinksTopToBottomThenLeftToRight)
{
    Diagram d;
    auto *lowSink = d.block(0, 200, 1);
    auto *highRight = d.block(400, 0, 1);
    auto *highLeft = d.block(100, 0, 1);
    d.body.manager->computeExecutionOrder();
    EXPECT_EQ(d.order(highLeft), 0);
    EXPECT_EQ(d.order(highRight), 1);
    EXPECT_EQ(d.order(lowSink), 2);
}

// A save works the order out again when the diagram changed, and keeps the order of
// its last save when nothing did; an order cleared in the editor is written again.
TEST(CfcExecutionOrder, ASaveOrdersAChangedDiagramAgain)
{
    Diagram d;
    auto *lowSink = d.block(0, 200, 1);
    auto *high = d.block(100, 0, 1);
    // Saves the body at each call and returns the item's written number, counted from 1. The
    // result is 0 when no element has its localId or the attribute is missing, as toInt gives 0
    // for an empty string.
    const auto written = [&](CfcElementWithLocalId *item) {
        QDomDocument saved;
        saved.setContent(d.body.savedText());
        for (QDomElement e = saved.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.attribute("localId").toInt() == item->localId())
                return e.attribute("executionOrderId").toInt();
        return 0;
    };
    EXPECT_EQ(written(high), 1);
    EXPECT_EQ(written(lowSink), 2);
    const quint64 stamp = d.body.manager->savedStamp();
    EXPECT_EQ(written(high), 1);
    EXPECT_EQ(d.body.manager->savedStamp(), stamp);
    // At y = -100 lowSink lies above high at y = 0, so the next save swaps the numbers without an
    // explicit compute.
    lowSink->setPos(0, -100);
    EXPECT_EQ(written(lowSink), 1);
    EXPECT_EQ(written(high), 2);
    d.body.manager->clearExecutionOrder();
    EXPECT_EQ(written(lowSink), 1);
    EXPECT_EQ(written(high), 2);
    // The line makes high a driver of lowSink, so high goes first although lowSink is still drawn
    // higher.
    d.link(high, Out0, lowSink, In0);
    EXPECT_EQ(written(high), 1);
    EXPECT_EQ(written(lowSink), 2);
}

// Two lines form a loop, and the one that runs right to left is the feedback. With b at x = 300
// that is ba; with b at x = -300 it is ab, so a second compute must also clear the flag set by the
// first.
TEST(CfcExecutionOrder, FeedbackLineReturnsToTheLeftBlock)
{
    Diagram d;
    auto *a = d.block(0, 0, 1);
    auto *b = d.block(300, 0, 1);
    auto *ab = d.link(a, Out0, b, In0);
    auto *ba = d.link(b, Out0, a, In0);
    d.body.manager->computeExecutionOrder();
    EXPECT_TRUE(ba->isFeedback());
    EXPECT_FALSE(ab->isFeedback());
    EXPECT_LT(d.order(a), d.order(b));
    b->setPos(-300, 0);
    d.body.manager->computeExecutionOrder();
    EXPECT_TRUE(ab->isFeedback());
    EXPECT_FALSE(ba->isFeedback());
    EXPECT_LT(d.order(b), d.order(a));
}

TEST(CfcExecutionOrder, BranchPointFeedsTwoOutputs)
{
    Diagram d;
    auto *a = d.block(0, 100, 1);
    auto *bp = new CfcBranchConnectPoint;
    d.body.manager->scene()->addElement(bp, -1);
    auto *x = d.var(4, 300, 0);
    auto *y = d.var(4, 300, 200);
    d.link(a, Out0, bp, PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0));
    d.link(bp, PinTypeAndInex(PinTypeAndInex::BranchOutputPin1, 0), x, VarIn);
    d.link(bp, PinTypeAndInex(PinTypeAndInex::BranchOutputPin2, 0), y, VarIn);
    d.body.manager->computeExecutionOrder();
    // The numbers run 0, 1, 2 without a gap: the branch point takes none, and a counts as a driver
    // through it.
    EXPECT_EQ(d.order(a), 0);
    EXPECT_EQ(d.order(x), 1);
    EXPECT_EQ(d.order(y), 2);
    EXPECT_FALSE(a->isSink());
    d.body.manager->clearExecutionOrder();
    EXPECT_EQ(d.order(a), -1);
}

TEST(CfcExecutionOrder, ChainedDiamondsEndAndNumberEverything)
{
    // Each diamond doubles the routes of a search that explores per route.
    Diagram d;
    // Through 40 diamonds there are 2^40 routes, about 10^12, so a search that followed each one
    // would not end in practical time.
    const QList<CfcBlockElement *> all = addDiamondChain(d.body.manager->scene(), 40);
    CfcBlockElement *top = all.last();
    // A loop back to the start must still be cut.
    auto *back = d.link(top, Out0, all.first(), In0);
    d.body.manager->computeExecutionOrder();
    EXPECT_TRUE(back->isFeedback());
    QSet<int> numbers;
    for (CfcBlockElement *b : all)
        numbers.insert(b->order());
    // A set drops duplicates, so equal sizes mean that no two blocks share a number. Several
    // blocks left at -1 would fail here.
    EXPECT_EQ(numbers.size(), all.size());
    EXPECT_EQ(d.order(all.first()), 0);
}
