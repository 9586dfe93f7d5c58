// Items, lines and their geometry, tracing, online values, TIME literals and
// the painting of pins and marks.
#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QImage>
#include <QPainter>

#include "cfc/CfcBlockElement.h"
#include "cfc/CfcBranchConnectPoint.h"
#include "cfc/CfcLineElement.h"
#include "CfcTestSupport.h"
#include "cfc/CfcVarElement.h"
#include "cfc/CommentElement.h"
#include "cfc/MonitorImpl.h"
#include "foundation/TimeLiteral.h"

namespace {
// Shared pin keys for the tests below, all with index 0. The kind picks the side of the element
// and the index counts pins of the same kind.
const PinTypeAndInex VarOut(PinTypeAndInex::VarOutputPin, 0);
const PinTypeAndInex VarIn(PinTypeAndInex::VarInputPin, 0);
const PinTypeAndInex BranchIn(PinTypeAndInex::BranchInputPin, 0);
const PinTypeAndInex Branch1(PinTypeAndInex::BranchOutputPin1, 0);
const PinTypeAndInex Branch2(PinTypeAndInex::BranchOutputPin2, 0);
const PinTypeAndInex Connector(PinTypeAndInex::ConnectorPin, 0);

// Leaves isFunctionBlock unset, so a block built from this description is a plain function. The
// geometry test sets the flag on its own copy to get the taller box with an instance name.
BlockDescription twoInOneOut()
{
    BlockDescription d;
    d.name = QStringLiteral("AND");
    d.kind = BlockDescription::LibraryFunction;
    d.inputs = QStringList {"IN1", "IN2"};
    d.outputs = QStringList {"OUT"};
    return d;
}

// Builds a line with no stored legs and registers it at both ends. The constructor does not
// register the line itself, and tracing finds the next line through the pins, so both attachLine
// calls are needed. The caller owns the returned line.
CfcLineElement *connect(CfcElementWithPins *from, const PinTypeAndInex &out, CfcElementWithPins *to,
                        const PinTypeAndInex &in)
{
    auto *line = new CfcLineElement(from, out, to, in, {});
    from->attachLine(out, line);
    to->attachLine(in, line);
    return line;
}

// Each pair is direction and signed length: 1 runs along x, 2 along y. So {{1, 60}, {2, 40}} goes
// 60 right and then 40 down.
SegmentList legs(std::initializer_list<std::pair<int, int>> list)
{
    SegmentList s;
    for (auto &p : list)
        s.append({p.first, p.second});
    return s;
}
} // namespace

TEST(CfcPins, KindsSidesAndOrder)
{
    EXPECT_TRUE(PinTypeAndInex().isNull());
    for (int kind : {0, 1, 5, 6})
        EXPECT_TRUE(PinTypeAndInex(kind, 0).isInputSide()) << kind;
    for (int kind : {2, 3, 4, 7, 8})
        EXPECT_TRUE(PinTypeAndInex(kind, 0).isOutputSide()) << kind;
    // The negative kinds lie on neither side, so a pin that is not an input must not be taken for
    // an output without asking.
    for (int kind : {-2, -1}) {
        EXPECT_FALSE(PinTypeAndInex(kind, 0).isInputSide());
        EXPECT_FALSE(PinTypeAndInex(kind, 0).isOutputSide());
    }
    // The kind is compared before the index: (1, 5) sorts before (2, 0) although its index is
    // larger.
    EXPECT_TRUE(PinTypeAndInex(1, 5) < PinTypeAndInex(2, 0));
    EXPECT_TRUE(PinTypeAndInex(1, 0) < PinTypeAndInex(1, 1));
    // Truncation goes towards zero on the 20 unit grid, so -39 gives -20 where rounding down would
    // give -40. Rounding sends a half step away from zero: 10 gives 20 and -10 gives -20.
    EXPECT_EQ(gridTruncate(QPoint(-39, 59)), QPoint(-20, 40));
    EXPECT_EQ(gridRound(QPointF(10, -10)), QPoint(20, -20));
}

TEST(CfcPins, AttachDetachAndBorders)
{
    std::unique_ptr<CfcVarElement> out(CfcVarElement::create(CfcGraphicsObject::OutputVarType, QString()));
    std::unique_ptr<CfcVarElement> in(CfcVarElement::create(CfcGraphicsObject::InputVarType, "A"));
    EXPECT_EQ(out->firstLine(), nullptr);
    // Borders of a cell are outside it.
    EXPECT_TRUE(out->pinAt(QPoint(0, 10)).isNull());
    EXPECT_TRUE(out->pinAt(QPoint(14, 10)).isNull());
    EXPECT_EQ(out->pinAt(QPoint(7, 10)), VarIn);
    std::unique_ptr<CfcLineElement> line(connect(in.get(), VarOut, out.get(), VarIn));
    // The same line is now attached twice, once by connect and once here. Duplicates are not
    // filtered out, so the count is 2.
    out->attachLine(VarIn, line.get());
    EXPECT_EQ(out->lineCount(VarIn), 2);
    // One detach removes both entries of the line. The pin is then free but still listed by
    // pins(), so being listed does not mean that a line is there.
    out->detachLine(VarIn, line.get());
    EXPECT_TRUE(out->isPinFree(VarIn));
    EXPECT_TRUE(out->pins().contains(VarIn));
    out->attachLine(VarIn, line.get());
    // Detaching a null line drops the pin's whole entry, whatever is attached, and pins() no
    // longer lists it.
    out->detachLine(VarIn, nullptr);
    EXPECT_FALSE(out->pins().contains(VarIn));
}

TEST(CfcVariables, FactoryNamesWidthsAndPins)
{
    struct Case
    {
        int kind;
        QString text;
        QString shown;
        int elementType;
    };
    // An empty name gets a placeholder, "?" for kinds 3 to 5 and "0" for kind 6. These short texts
    // all end at the smallest width, 60.
    const Case cases[] = {
        {3, "", "?", 3},
        {4, "", "?", 4},
        {5, "", "?", 5},
        {6, "", "0", 6},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CfcVarElement> v(CfcVarElement::create(c.kind, c.text));
        ASSERT_TRUE(v) << c.kind;
        EXPECT_EQ(v->name(), c.shown);
        EXPECT_EQ(v->elementType(), c.elementType);
        EXPECT_EQ(v->width(), 60);
    }
    // An unknown kind yields null instead of a default element, so callers must check the result.
    EXPECT_EQ(CfcVarElement::create(7, "x"), nullptr);
    const QString longName = QStringLiteral("A_rather_long_variable_name");
    std::unique_ptr<CfcVarElement> in(CfcVarElement::create(3, longName));
    const int a = QFontMetrics(CfcVarElement::textFont()).horizontalAdvance(longName);
    // The text advance plus 64 is held to at least 60 and then cut down to a grid multiple by the
    // integer division. An advance of 150 gives 214 and so a width of 200.
    EXPECT_EQ(in->width(), qMax(a + 64, 60) / 20 * 20);
    EXPECT_EQ(CfcVarElement::widthForName(longName), in->width());
    std::unique_ptr<CfcVarElement> inout(CfcVarElement::create(5, longName));
    // Kind 5 adds 70 instead of 64, which can tip the result into the next grid step: an advance
    // of 150 gives 220 here, against 200 for kind 3.
    EXPECT_EQ(inout->width(), qMax(a + 70, 60) / 20 * 20);
    EXPECT_EQ(inout->pinConnectPoint(VarIn), QPoint(0, 10));
    EXPECT_EQ(inout->pinConnectPoint(VarOut), QPoint(inout->width(), 10));
    // Asking for a pin the element does not have is no error. It answers the point (0, 0) and a
    // null rectangle, so the point alone does not tell whether the pin exists.
    EXPECT_EQ(in->pinConnectPoint(VarIn), QPoint(0, 0));
    EXPECT_TRUE(in->pinRect(VarIn).isNull());
}

TEST(CfcVariables, RenameMovesOnlyRightHandLines)
{
    std::unique_ptr<CfcVarElement> inout(CfcVarElement::create(5, "X"));
    std::unique_ptr<CfcVarElement> src(CfcVarElement::create(3, "S"));
    std::unique_ptr<CfcVarElement> dst(CfcVarElement::create(4, "D"));
    src->setPos(0, 0);
    inout->setPos(200, 0);
    dst->setPos(600, 0);
    std::unique_ptr<CfcLineElement> left(connect(src.get(), VarOut, inout.get(), VarIn));
    std::unique_ptr<CfcLineElement> right(connect(inout.get(), VarOut, dst.get(), VarIn));
    // The longer name widens the box to the right while its left edge stays at x 200. The outgoing
    // route must therefore start at the new right edge, and the incoming one must keep both of its
    // ends.
    inout->setName(QStringLiteral("A_much_longer_name_here"));
    EXPECT_EQ(right->route().start(), QPoint(200 + inout->width(), 10));
    EXPECT_EQ(left->route().start(), QPoint(src->width(), 10));
    EXPECT_EQ(left->route().end(), QPoint(200, 10));
}

TEST(CfcBlocks, GeometryOfTheBox)
{
    // The description is no function block, so the instance name passed here is dropped.
    std::unique_ptr<CfcBlockElement> b(CfcBlockElement::create(twoInOneOut(), "ignored"));
    EXPECT_EQ(b->instanceName(), QString());
    // The height fits the bounding rectangle: -19 plus 61 gives the bottom, 42. The text rectangle
    // is 3 units further in at top and bottom, from -16 to 39.
    EXPECT_EQ(b->itemHeight(), 61);
    EXPECT_EQ(b->boundingRect().top(), -19);
    EXPECT_EQ(b->boundingRect().bottom(), 42);
    EXPECT_EQ(b->textRect().top(), -16);
    EXPECT_EQ(b->textRect().bottom(), 39);
    // Short names give the smallest width, 100, with the shipped fonts; always a grid multiple.
    EXPECT_GE(b->width(), 100);
    EXPECT_EQ(b->width() % 20, 0);
    // Pins of one side are 20 units apart, starting at y 10, so index 1 sits at 10 + 20 = 30.
    EXPECT_EQ(b->pinConnectPoint(PinTypeAndInex(1, 1)), QPoint(0, 30));
    EXPECT_EQ(b->pinConnectPoint(PinTypeAndInex(3, 0)), QPoint(b->width(), 10));
    EXPECT_TRUE(b->pinAt(QPoint(0, 5)).isNull());
    EXPECT_EQ(b->pinAt(QPoint(5, 25)), PinTypeAndInex(1, 1));
    // EN and ENO take the row above the first pin, at y -10, so switching them on does not move
    // the other pins.
    b->setHasEnEno(true);
    EXPECT_EQ(b->pinConnectPoint(PinTypeAndInex(0, 0)), QPoint(0, -10));
    EXPECT_EQ(b->pinConnectPoint(PinTypeAndInex(2, 0)), QPoint(b->width(), -10));
    b->setPos(40, 100);
    // With EN/ENO on, the sort position is one grid step above the item: 100 - 20 = 80.
    EXPECT_EQ(b->sortY(), 80);

    BlockDescription fb = twoInOneOut();
    fb.name = "TON";
    fb.isFunctionBlock = true;
    std::unique_ptr<CfcBlockElement> t(CfcBlockElement::create(fb, "T1"));
    // A function block's box starts 16 units higher, at -35 instead of -19. The text rectangle
    // does not move, so the added space lies above it.
    EXPECT_EQ(t->boundingRect().top(), -35);
    EXPECT_EQ(t->textRect().top(), -16);
    EXPECT_EQ(t->monitorPoints().first().name, QStringLiteral("T1.OUT"));
    // A pin index beyond the declared inputs gives an empty name and not an out of range access.
    EXPECT_EQ(t->pinName(PinTypeAndInex(1, 9)), QString());
}

TEST(CfcLines, RouteOperations)
{
    struct Case
    {
        const char *what;
        SegmentList start;
        std::function<void(LineRoute &)> change;
        SegmentList expected;
    };
    // Each case changes a route that starts at (0, 0) and compares its legs. A start moved by 3
    // keeps all lengths, while one moved by 5 is taken out of the vertical leg, 40 - 5 = 35, so
    // that the end stays put.
    const Case cases[] = {
        {"normalise", legs({{1, 40}, {2, 0}, {1, 20}}), [](LineRoute &) {}, legs({{1, 60}})},
        {"start 3 down shifts", legs({{1, 60}, {2, 40}}), [](LineRoute &r) { r.moveStartTo(QPoint(0, 3)); },
         legs({{1, 60}, {2, 40}})},
        {"start 5 down", legs({{1, 60}, {2, 40}}), [](LineRoute &r) { r.moveStartTo(QPoint(0, 5)); },
         legs({{1, 60}, {2, 35}})},
        {"end moves", legs({{1, 60}, {2, 40}}), [](LineRoute &r) { r.moveEndTo(QPoint(80, 20)); },
         legs({{1, 80}, {2, 20}})},
        {"drag 15 nothing", legs({{1, 40}, {2, 40}, {1, 40}}),
         [](LineRoute &r) {
             // Leg 1 stands at x 40, so x 55 is an offset of 15. That is less than a grid step and
             // truncates to 0.
             r.beginDrag(1);
             r.dragTo(QPoint(55, 20));
         },
         legs({{1, 40}, {2, 40}, {1, 40}})},
        {"drag 25 moves 20", legs({{1, 40}, {2, 40}, {1, 40}}),
         [](LineRoute &r) {
             // The offset of 25 truncates to 20. What the first leg gains the last one loses, so
             // 60 + 20 is still 80 and both ends stay fixed.
             r.beginDrag(1);
             r.dragTo(QPoint(65, 20));
         },
         legs({{1, 60}, {2, 40}, {1, 20}})},
        {"drag -25 moves -20", legs({{1, 40}, {2, 40}, {1, 40}}),
         [](LineRoute &r) {
             r.beginDrag(1);
             r.dragTo(QPoint(15, 20));
         },
         legs({{1, 20}, {2, 40}, {1, 60}})},
    };
    for (const Case &c : cases) {
        QPoint end;
        // The end is the sum of the legs, so the route handed to the constructor is consistent in
        // itself.
        for (const Segment &s : c.start)
            end += s.direction == 1 ? QPoint(s.length, 0) : QPoint(0, s.length);
        LineRoute r(QPoint(0, 0), end, c.start);
        c.change(r);
        // Normalising drops legs of length 0 and merges neighbours of the same direction, so 40,
        // 0, 20 becomes one leg of 60. The expected lists are in this form.
        r.normalize();
        EXPECT_EQ(r.segments(), c.expected) << c.what;
    }
}

TEST(CfcLines, GridPointsAndSplitting)
{
    LineRoute r(QPoint(100, 100), QPoint(160, 140), legs({{1, 60}, {2, 40}}));
    QPoint g;
    int k = -1;
    bool atEnd = false;
    // Positions are relative to the start of the route, not to the scene. The reach is 3 units: 23
    // still finds the grid point at 20, and 24 finds none.
    EXPECT_FALSE(r.hitGridPoint(QPoint(24, 0), &g, &k, &atEnd));
    ASSERT_TRUE(r.hitGridPoint(QPoint(23, 0), &g, &k, &atEnd));
    EXPECT_EQ(g, QPoint(20, 0));
    EXPECT_EQ(k, 0);
    EXPECT_FALSE(atEnd);
    // A corner belongs to the leg that ends there, which is leg 0 with atEnd set, and not to the
    // leg that starts there. The bend points, in contrast, are given in scene coordinates.
    ASSERT_TRUE(r.hitGridPoint(QPoint(60, 1), &g, &k, &atEnd));
    EXPECT_EQ(k, 0);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(r.bendPoints(), (QList<QPoint> {QPoint(160, 100)}));

    LineRoute straight(QPoint(0, 0), QPoint(60, 0), legs({{1, 60}}));
    // splitAt cuts the route in place and returns the part behind the cut: 60 becomes 20 here and
    // 40 in the result. The end of the route moves to the cut.
    EXPECT_EQ(straight.splitAt(QPoint(20, 0), 0, false), legs({{1, 40}}));
    EXPECT_EQ(straight.segments(), legs({{1, 20}}));
    EXPECT_EQ(straight.end(), QPoint(20, 0));
    LineRoute corner(QPoint(0, 0), QPoint(60, 40), legs({{1, 60}, {2, 40}}));
    // With atEnd set the cut falls on the corner, so the next leg is handed over whole and no leg
    // of length 0 is left at its front.
    EXPECT_EQ(corner.splitAt(QPoint(60, 0), 0, true), legs({{2, 40}}));
    // Walking a route backwards swaps the order of the legs and also negates each length.
    EXPECT_EQ(reverseSegments(legs({{1, 20}, {2, -40}})), legs({{2, 40}, {1, -20}}));
    EXPECT_EQ(segmentsThrough(QPoint(0, 0), {QPoint(40, 0), QPoint(40, 60)}, QPoint(80, 60)),
              legs({{1, 40}, {2, 60}, {1, 40}}));
}

TEST(CfcLines, TracingThroughBranchPointsPairsAndRings)
{
    std::unique_ptr<CfcVarElement> a(CfcVarElement::create(3, "A"));
    std::unique_ptr<CfcVarElement> x(CfcVarElement::create(4, "X"));
    std::unique_ptr<CfcVarElement> y(CfcVarElement::create(4, "Y"));
    auto bp = std::make_unique<CfcBranchConnectPoint>();
    auto connector = std::make_unique<CfcBreakOutBlock>();
    auto continuation = std::make_unique<CfcBreakInBlock>();
    // The partner is set on both halves, since tracing crosses the pair from either one.
    connector->setPartner(continuation.get());
    continuation->setPartner(connector.get());
    // Locals are destroyed in reverse order, so the lines declared from here on go before the
    // elements they were given.
    std::unique_ptr<CfcLineElement> in(connect(a.get(), VarOut, bp.get(), BranchIn));
    std::unique_ptr<CfcLineElement> o1(connect(bp.get(), Branch1, x.get(), VarIn));
    std::unique_ptr<CfcLineElement> o2(connect(bp.get(), Branch2, connector.get(), Connector));
    std::unique_ptr<CfcLineElement> far(connect(continuation.get(), Connector, y.get(), VarIn));
    EXPECT_EQ(sourceItem(o1.get()), a.get());
    // The walk goes from the continuation to its partner, along the line into the connector,
    // through the branch point and on to A.
    EXPECT_EQ(sourceItem(far.get()), a.get());
    QList<CfcLineElement *> down;
    collectDownstreamLines(in.get(), down);
    // The line into the connector is passed through but not reported. The list holds the lines
    // that reach a variable, without the starting line.
    EXPECT_EQ(down, (QList<CfcLineElement *> {o1.get(), far.get()}));
    // A second branch point answers no pin once its input is taken.
    EXPECT_TRUE(bp->pinAt(QPoint()).isNull());
    EXPECT_EQ(bp->lineCount(BranchIn), 1);

    // A ring: a branch point fed by a line that it feeds itself.
    auto ring = std::make_unique<CfcBranchConnectPoint>();
    std::unique_ptr<CfcLineElement> loop(connect(ring.get(), Branch1, ring.get(), BranchIn));
    std::unique_ptr<CfcLineElement> tail(connect(ring.get(), Branch2, y.get(), VarIn));
    // Going upstream from the tail leads to the ring, along its input line and back to the same
    // ring. The walk has to notice the repeat and give up with null, or it would never end.
    EXPECT_EQ(sourceItem(tail.get()), nullptr);
    CfcElementWithPins *source = nullptr;
    QString pin;
    EXPECT_FALSE(tail->logicalSource(&source, &pin));
    QList<CfcLineElement *> ringDown;
    collectDownstreamLines(loop.get(), ringDown);
    // The downstream walk meets the same ring and must stop as well, after reporting the one line
    // that leaves it.
    EXPECT_EQ(ringDown, (QList<CfcLineElement *> {tail.get()}));
}

TEST(CfcComments, TextIsTrimmedWhileShown)
{
    CommentElement blank(QStringLiteral("   "));
    EXPECT_EQ(blank.text(), QStringLiteral("???"));
    CommentElement lead(QStringLiteral("  note"));
    EXPECT_EQ(lead.text(), QStringLiteral("note"));
    CommentElement one(QStringLiteral("line"));
    CommentElement two(QStringLiteral("line\nline"));
    EXPECT_GT(two.height(), one.height());
}

TEST(CfcTimeLiteral, NormalisedForms)
{
    // All five fields are written out and nothing is carried over, so 90m stays 90m. A fraction is
    // accepted for milliseconds only. Input that does not fit, such as a TIME# prefix, an
    // underscore or a trailing blank, gives the zero literal.
    const std::pair<const char *, const char *> cases[] = {
        {"T#5s", "T#0d0h0m5s0ms"},
        {"t#1H30m", "T#0d1h30m0s0ms"},
        {"T#5ms", "T#0d0h0m0s5ms"},
        {"T#1m5ms", "T#0d0h1m0s5ms"},
        {"T#1.5ms", "T#0d0h0m0s1.5ms"},
        {"T#1.5s", "T#0d0h0m0s0ms"},
        {"T#", "T#0d0h0m0s0ms"},
        {"", "T#0d0h0m0s0ms"},
        {"TIME#5s", "T#0d0h0m0s0ms"},
        // TIME is signed: a negative duration keeps its sign.
        {"T#-5s", "T#-0d0h0m5s0ms"},
        {"T#1h_30m", "T#0d0h0m0s0ms"},
        {"T#5s ", "T#0d0h0m0s0ms"},
        {"T#2d3h4m5s6ms", "T#2d3h4m5s6ms"},
        {"T#90m", "T#0d0h90m0s0ms"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeTimeLiteral(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;
    // The zero literal alone does not tell bad input from an empty duration; the flag does.
    // "T#1.5s" clears it, and "T#" sets it again although both give the same text.
    bool matched = true;
    normalizeTimeLiteral(QStringLiteral("T#1.5s"), &matched);
    EXPECT_FALSE(matched);
    normalizeTimeLiteral(QStringLiteral("T#"), &matched);
    EXPECT_TRUE(matched);
}

namespace {
// A value source held in two maps: a path leads to an index and the index to a value. An unknown
// path gives -1, and writes are refused with -1 without touching the maps.
class FakeValues : public LiveValueSource
{
public:
    int debugIndex(const QString &path) const override { return table.value(path, -1); }
    MonitorValue value(int index) const override { return values.value(index, MonitorValue {true, false, false, {}}); }
    int writeValue(int, const QString &, QString *) override { return -1; }
    QMap<QString, int> table;
    QMap<int, MonitorValue> values;
};
} // namespace

TEST(CfcOnlineValues, IndicesByInstanceThenGlobal)
{
    FakeValues source;
    source.table = {{"RES.INST.X", 7}, {"G", 9}};
    std::unique_ptr<CfcVarElement> x(CfcVarElement::create(4, "x"));
    std::unique_ptr<CfcVarElement> g(CfcVarElement::create(4, "G"));
    std::unique_ptr<CfcVarElement> none(CfcVarElement::create(4, "N"));
    auto *mx = dynamic_cast<MonitorInterface *>(x.get());
    // Path and name are put into upper case before the lookup, so "res.inst" and "x" find
    // RES.INST.X.
    EXPECT_EQ(mx->monitorIndices(source, "res.inst"), (QList<int> {7}));
    // G has no entry below the instance, so the lookup falls back to the bare name.
    EXPECT_EQ(dynamic_cast<MonitorInterface *>(g.get())->monitorIndices(source, "RES.INST"), (QList<int> {9}));
    EXPECT_TRUE(dynamic_cast<MonitorInterface *>(none.get())->monitorIndices(source, "RES.INST").isEmpty());
    // Without a reset a second path gives the first one's indices.
    source.table.insert("OTHER.X", 3);
    EXPECT_EQ(mx->monitorIndices(source, "OTHER"), (QList<int> {7}));
    // The indices are kept after the first lookup. Whoever changes the instance path must reset
    // first, or the old index 7 stays in use.
    mx->resetMonitor();
    EXPECT_EQ(mx->monitorIndices(source, "OTHER"), (QList<int> {3}));
    std::unique_ptr<CfcVarElement> in(CfcVarElement::create(3, "x"));
    const MonitorPoint p = dynamic_cast<MonitorInterface *>(in.get())->monitorPoints().first();
    EXPECT_EQ(p.offset, QPoint(0, 10));
    EXPECT_TRUE(p.alignRight);
}

TEST(CfcOnlineValues, FailedReadPaintsTheLastTextRed)
{
    FakeValues source;
    source.table = {{"P.X", 1}};
    source.values[1] = MonitorValue {false, false, true, QStringLiteral("TRUE")};
    std::unique_ptr<CfcVarElement> x(CfcVarElement::create(4, "X"));
    auto *m = dynamic_cast<MonitorInterface *>(x.get());
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // No index has been looked up yet, so this call must leave the image white.
        m->paintMonitorValues(&painter, source); // dirty: nothing
    }
    EXPECT_EQ(image.pixelColor(100, 15), QColor(Qt::white));
    // Looking up the indices ends the dirty state; from here on painting shows values.
    m->monitorIndices(source, "P");
    {
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("Arial"), 20));
        m->paintMonitorValues(&painter, source);
    }
    bool red = false;
    // The box of X is 60 wide, so the scan starts at its right edge. Only pure red counts, and one
    // such pixel is enough; blended edges of the glyphs do not match.
    for (int px = 60; px < 200 && !red; ++px)
        for (int py = 0; py < 30 && !red; ++py)
            red = image.pixelColor(px, py) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST(CfcPainting, OpenPinDotAndMarkedBlockFill)
{
    LoadedBody body;
    CFCgraphicsScene *scene = body.manager->scene();
    CfcBlockElement *block = CfcBlockElement::create(twoInOneOut(), QString());
    scene->addElement(block, -1);
    block->setPos(100, 100);
    CfcVarElement *in = CfcVarElement::create(3, "A");
    scene->addElement(in, -1);
    in->setPos(100, 300);
    scene->setSceneRect(0, 0, 400, 400);
    QImage image(400, 400, QImage::Format_RGB32);
    auto render = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        // Source and target have the same size, so one scene unit is one pixel and scene
        // coordinates can be read straight from the image.
        scene->render(&painter, QRectF(0, 0, 400, 400), QRectF(0, 0, 400, 400));
    };
    render();
    // The open pin of the variable ends in a green dot 5 units inside its right edge.
    EXPECT_EQ(image.pixelColor(100 + in->width() - 5, 310), QColor(0, 128, 0));
    // The block's first input lies at (100, 110), and its dot is 5 units inside the left edge.
    EXPECT_EQ(image.pixelColor(105, 110), QColor(0, 128, 0));
    block->setErrorMark({1, QString()});
    render();
    // This point lies inside the block, at (65, 30) from its position, so it shows the fill of the
    // marked box.
    EXPECT_EQ(image.pixelColor(165, 130), QColor(227, 0, 15));
    // Deselecting clears the mark.
    block->setSelected(true);
    block->setSelected(false);
    EXPECT_EQ(block->errorMark().kind, 0);
}
