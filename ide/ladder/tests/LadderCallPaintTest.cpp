// How a block call draws itself: each text in the font its width is measured
// in, the selection filling the call's box only, and online the box's outline
// telling whether the call runs, as a contact's symbol does.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionGraphicsItem>

#include "LadderEditorSupport.h"
#include "ladder/LdFbElement.h"
#include "ladder/LdFcFBElementBase.h"
#include "ladder/LdTextFonts.h"
#include "project/LiveValueSource.h"

using namespace ldtest;

namespace {

// What a paint asks of its painter: every text with its font and every rectangle with its pen and brush.
class RecordingEngine : public QPaintEngine
{
public:
    // One entry for each text item the painter hands over, with the font in force at that moment;
    // its position is not kept.
    struct Text
    {
        QString text;
        QFont font;
    };
    struct Rect
    {
        QRectF rect;
        QPen pen;
        QBrush brush;
    };
    QList<Text> texts;
    QList<Rect> rects;

    // Claiming every feature keeps QPainter from emulating transforms itself, so rectangles arrive
    // in the item's own coordinates and can be compared with bodyRect directly.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // The painter reports only what changed since the last call, so pen and brush are kept in
    // members until the next rectangle needs them. The two flags are tested separately because one
    // update can carry both.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
    }
    void drawRects(const QRectF *r, int count) override
    {
        for (int i = 0; i < count; ++i)
            rects.append({r[i], m_pen, m_brush});
    }
    // QPainter picks the overload by the coordinate type the item used; converting integers to
    // QRectF lets the tests search a single list.
    void drawRects(const QRect *r, int count) override
    {
        for (int i = 0; i < count; ++i)
            rects.append({QRectF(r[i]), m_pen, m_brush});
    }
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append({item.text(), item.font()}); }
    // The remaining primitives are accepted and dropped. An outline drawn as lines, a path or a
    // polygon would therefore be missing from rects, and the outline checks below would not see
    // it.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
    void drawLines(const QLineF *, int) override { }
    void drawLines(const QLine *, int) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }
    Type type() const override { return User; }

private:
    QPen m_pen;
    QBrush m_brush;
};

// A device of the screen's resolution that records what is painted on it.
class RecordingDevice : public QPaintDevice
{
public:
    RecordingEngine engine;
    // The signature is const but a painter needs a mutable engine; the cast is valid because the
    // tests create their devices as non-const objects.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 500;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            // Point sizes become pixels through this value, so it must match the screen that
            // QFontMetricsF measures for. At 96 dpi a 9 point font is 12 pixels high; another
            // resolution would draw at a different size than was measured.
            return int(screen->logicalDotsPerInchX());
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return int(screen->logicalDotsPerInchY());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this metric by the same scale, which gives a fractional pixel ratio of
            // 1.0, in agreement with the integer case above.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

// Calls paint directly instead of rendering the scene, so no neighbour or child item adds to the
// record. The option is a default one without a selected state, so the item has to know its
// selection itself. The returned engine is a member of device and is valid only as long as that
// lives.
RecordingEngine *paintOf(LdElementItem *item, RecordingDevice &device)
{
    QPainter painter(&device);
    const QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    painter.end();
    return &device.engine;
}

bool isPowerOutline(const RecordingEngine::Rect &r)
{
    return r.brush.style() == Qt::NoBrush && r.pen.style() != Qt::NoPen
        && (r.pen.color() == QColor(Qt::green) || r.pen.color() == QColor(Qt::blue));
}

// A font sized in points reports pixelSize -1 and one sized in pixels reports pointSizeF -1, so
// both are compared to cover either way of setting it.
bool sameFont(const QFont &a, const QFont &b)
{
    return a.family() == b.family() && a.pointSizeF() == b.pointSizeF() && a.pixelSize() == b.pixelSize()
        && a.weight() == b.weight() && a.italic() == b.italic();
}

// Knows the single variable A under index 1, which is why value can ignore the index; other paths
// get -1.
class Live : public LiveValueSource
{
public:
    // Changed by the test between repaints to switch the contact on and off.
    QString a = QStringLiteral("TRUE");
    int debugIndex(const QString &upperPath) const override { return upperPath == QLatin1String("A") ? 1 : -1; }
    MonitorValue value(int) const override { return MonitorValue {false, false, false, a}; }
    int writeValue(int, const QString &, QString *) override { return -1; }
};

// Contact a feeds IN of a timer whose names are long enough to set its width; Q drives coil q.
QString timerAfterContact()
{
    const QString call = QStringLiteral(
        "<fbBlock localId=\"4\" funcType=\"TIMER_WITH_A_LONG_TYPE\" instanceName=\"Instance_with_a_long_name\" "
        "enSupport=\"priEn\" isHaveEn=\"false\"><inputs>"
        "<inputPin pinName=\"IN\" isBool=\"true\" isInOut=\"false\"/>"
        "<inputPin pinName=\"PRESET_TIME_OF_THE_TIMER\" isBool=\"false\" isInOut=\"false\" variable=\"T#1s\"/>"
        "</inputs><outputs><outputPin pinName=\"Q\" isBool=\"true\"/>"
        "<outputPin pinName=\"ELAPSED\" isBool=\"false\" variable=\"et\"/></outputs></fbBlock>");
    return network(contact(10, QStringLiteral("a")) + coil(12, QStringLiteral("q")), call, 1, out(10), 2, in(12),
                   line(20, in(10), outPin(4, QStringLiteral("IN"))) + line(21, inPin(4, QStringLiteral("Q")), out(12)));
}

} // namespace

TEST(LadderCallPaint, TextsInTheirMeasuredFontsTheSelectionInTheBoxThePowerOnItsOutline)
{
    // Declared before the editor, so it is destroyed after it: the manager holds a pointer to this
    // object.
    Live live;
    Editor e(timerAfterContact());
    // The source is attached while monitoring is still off, so the offline part also shows that a
    // source alone brings no outline.
    e.manager->setMonitorSource(&live);
    LdNetwork *n = e.net();
    ASSERT_EQ(n->blockCalls().size(), 1);
    auto *call = dynamic_cast<LdFbElement *>(n->blockCalls().first());
    ASSERT_TRUE(call);
    LdElementItem *item = e.item(call);
    ASSERT_TRUE(item);
    // Copied while offline, as the reference for the selection fill and for the height comparison
    // once monitoring runs.
    const QRectF body = item->bodyRect();
    ASSERT_FALSE(body.isEmpty());
    EXPECT_LT(item->boundingRect().top(), body.top()) << "the instance name stands above the box";

    // Offline and not selected: each text in the font updateWidth measures it in, and it fits its band.
    {
        RecordingDevice device;
        const RecordingEngine *seen = paintOf(item, device);
        struct Expected
        {
            QString text;
            QFont font;
        };
        const QList<Expected> expected = {
            {call->funcType(), ldTitleFont()},
            {call->instanceName(), ldVariableFont()},
            {QStringLiteral("IN"), ldPinNameFont()},
            {QStringLiteral("PRESET_TIME_OF_THE_TIMER"), ldPinNameFont()},
            {QStringLiteral("Q"), ldPinNameFont()},
            {QStringLiteral("ELAPSED"), ldPinNameFont()},
        };
        // The count rules out extra texts: the values T#1s and et wired to the pins are not among
        // the six the call paints.
        ASSERT_EQ(seen->texts.size(), expected.size());
        for (const Expected &x : expected) {
            SCOPED_TRACE(x.text.toStdString());
            const auto it = std::find_if(seen->texts.cbegin(), seen->texts.cend(),
                                         [&x](const RecordingEngine::Text &t) { return t.text == x.text; });
            ASSERT_NE(it, seen->texts.cend());
            EXPECT_TRUE(sameFont(it->font, x.font))
                << it->font.toString().toStdString() << " instead of " << x.font.toString().toStdString();
            // Measured in the font really painted, so a wider font than the layout assumed would
            // show up here as an overflow.
            EXPECT_LE(QFontMetricsF(it->font).horizontalAdvance(x.text), call->blockWidth() - 5);
        }
        for (const RecordingEngine::Rect &r : seen->rects)
            EXPECT_FALSE(isPowerOutline(r)) << "no power outline offline";
    }

    // Selected: the selection colour fills the box, not the instance name's band above it.
    e.scene()->selectItem(item, true);
    ASSERT_TRUE(item->isSelected());
    {
        RecordingDevice device;
        const RecordingEngine *seen = paintOf(item, device);
        QColor selection = e.scene()->selectionColor();
        // QColor equality includes alpha, so only a fill with exactly this translucency is
        // collected.
        selection.setAlpha(80);
        QList<QRectF> filled;
        for (const RecordingEngine::Rect &r : seen->rects)
            if (r.brush.style() == Qt::SolidPattern && r.brush.color() == selection)
                filled << r.rect;
        // Comparing whole lists demands exactly one such fill; a missing one or a second one over
        // the name band fails too.
        EXPECT_EQ(filled, QList<QRectF>{body});
    }
    e.scene()->selectItem(nullptr, true);
    ASSERT_FALSE(item->isSelected());

    // Online: a solid green outline of the box while the contact passes power, blue dashed while not.
    e.scene()->setMonitoring(true);
    // Powered comes first, so the second pass also checks that a repaint drops the earlier state.
    for (const bool powered : {true, false}) {
        SCOPED_TRACE(powered ? "powered" : "not powered");
        live.a = powered ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        // The new value has to be set before this refresh, which brings it into the diagram.
        e.scene()->refreshMonitorView();
        // Looked up again from the call, so the test does not depend on the refresh keeping the
        // same item.
        item = e.item(call);
        ASSERT_TRUE(item);
        // Checked before painting, to tell a wrong power state from a wrong drawing of it.
        ASSERT_EQ(call->isPowered(), powered);
        RecordingDevice device;
        const RecordingEngine *seen = paintOf(item, device);
        QList<RecordingEngine::Rect> outlines;
        // Wider than isPowerOutline on purpose: a frame in any colour counts, so an extra one
        // breaks the count of one.
        for (const RecordingEngine::Rect &r : seen->rects)
            if (r.pen.style() != Qt::NoPen && r.brush.style() == Qt::NoBrush)
                outlines << r;
        ASSERT_EQ(outlines.size(), 1);
        // Online the pins make room for their value boxes: the box is taller.
        EXPECT_EQ(outlines.first().rect, item->bodyRect());
        EXPECT_GE(item->bodyRect().height(), body.height());
        EXPECT_EQ(outlines.first().pen.color(), powered ? QColor(Qt::green) : QColor(Qt::blue));
        EXPECT_EQ(outlines.first().pen.widthF(), 2.0);
        EXPECT_EQ(outlines.first().pen.style(), powered ? Qt::SolidLine : Qt::CustomDashLine);
        // Dash lengths are in units of the pen width: with width 2, the pattern 3, 2 draws 6 and
        // leaves 4.
        if (!powered)
            EXPECT_EQ(outlines.first().pen.dashPattern(), (QVector<qreal>{3, 2}));
    }
    // Selected online: the selection shows, no outline.
    e.scene()->selectItem(e.item(call), true);
    {
        RecordingDevice device;
        const RecordingEngine *seen = paintOf(e.item(call), device);
        for (const RecordingEngine::Rect &r : seen->rects)
            EXPECT_FALSE(isPowerOutline(r)) << "a power outline while selected";
    }
    // Monitoring stops before its source is detached, so no running monitor is left without one.
    e.scene()->setMonitoring(false);
    e.manager->setMonitorSource(nullptr);
}
