/*
 * Draws the variables and constants of a diagram as boxes 20 high, and answers where their pins
 * lie and which element drives them. The name sets the width, the width sets the outline and the
 * right pin, and painting and hit testing read these stored results. A name or width change must
 * therefore pass through updateWidth() before the item is painted or its lines are led to the pins
 * again. For the execution order, output and in-out variables look back through the line at their
 * left pin.
 */
#include "CfcVarElement.h"

#include <QFontMetrics>
#include <QPainter>

#include "CFCgraphicsScene.h"
#include "CfcDeleteCommands.h"
#include "CfcLineElement.h"

namespace {
const QColor MarkColor(227, 0, 15);
// This QRect constructor takes both corners as inside, so the cell is 15 wide and 20 high.
const QRect LeftCell(QPoint(0, 0), QPoint(14, 19));
} // namespace

QFont CfcVarElement::textFont()
{
    // The pixel size replaces the point size of 10, so measured widths do not follow the screen's
    // DPI. Measuring and painting both use this font; with different ones the text would no longer
    // fit the computed width.
    QFont font(QStringLiteral("Simsun"), 10, QFont::Normal, false);
    font.setPixelSize(14);
    return font;
}

// Gives the width before an element exists, using the 64 of input, output and constant elements.
// In-out elements add 70 and can come out one step of 20 wider.
int CfcVarElement::widthForName(const QString &text)
{
    const int a = QFontMetrics(textFont()).horizontalAdvance(text);
    return qMax(a + 64, 60) / 20 * 20;
}

// The caller receives a new item that has been placed in no scene here. An empty text becomes "0"
// for a constant and "?" for the other kinds, so the box is never created blank.
CfcVarElement *CfcVarElement::create(int kind, const QString &text)
{
    CfcVarElement *item = nullptr;
    switch (kind) {
    case InputVarType:
        item = new CfcInputVarElement;
        break;
    case OutputVarType:
        item = new CfcOutputVarElement;
        break;
    case InOutVarType:
        item = new CfcInOutVarElement;
        break;
    case ConstantType:
        item = new CfcConstantElement;
        break;
    default:
        return nullptr;
    }
    item->m_name = text.isEmpty() ? (kind == ConstantType ? QStringLiteral("0") : QStringLiteral("?")) : text;
    // Has to wait until the object is complete: updateOutline() is pure virtual in the base class,
    // whose constructor could not reach the override.
    item->updateWidth();
    return item;
}

CfcVarElement::CfcVarElement(int kind, bool leftPin, bool rightPin, int widthConstant)
    : m_varKind(kind), m_leftPin(leftPin), m_rightPin(rightPin), m_widthConstant(widthConstant)
{ }

// Stores an empty text as it is, unlike create(), which puts a placeholder in its place.
void CfcVarElement::setName(const QString &text)
{
    // Must come before the width changes, because boundingRect() is computed from m_width and the
    // scene has to drop the old area first.
    prepareGeometryChange();
    m_name = text;
    updateWidth();
    // Follows updateWidth() because the right pin sits at m_width and moves with it; the left pin
    // stays at 0.
    updateOutputLines();
    update();
}

int CfcVarElement::updateWidth()
{
    const int a = QFontMetrics(textFont()).horizontalAdvance(m_name);
    // Integer division rounds down to a multiple of 20, the step of snapToGrid(), so both pin ends
    // stay on the grid when the item does. A text 50 wide gives 114 and then 100 with the constant
    // 64, but 120 with 70. The smallest width is 60.
    m_width = qMax(a + m_widthConstant, 60) / 20 * 20;
    updateOutline();
    return m_width;
}

// Gives a null rectangle for a pin the element does not have. The pin's index is not looked at. At
// width 100 the right cell covers x 85 to 99.
QRect CfcVarElement::pinRect(const PinTypeAndInex &pin) const
{
    if (pin.kind == PinTypeAndInex::VarInputPin && m_leftPin)
        return LeftCell;
    if (pin.kind == PinTypeAndInex::VarOutputPin && m_rightPin)
        return QRect(QPoint(m_width - 15, 0), QPoint(m_width - 1, 19));
    return QRect();
}

// The cells cannot overlap, since each is 15 wide and the width is at least 60, so the order of
// the two tests does not matter. A default pin means no hit.
PinTypeAndInex CfcVarElement::pinAt(const QPoint &point) const
{
    for (int kind : {int(PinTypeAndInex::VarInputPin), int(PinTypeAndInex::VarOutputPin)}) {
        const PinTypeAndInex pin(kind, 0);
        if (strictlyInside(pinRect(pin), point))
            return pin;
    }
    return PinTypeAndInex();
}

// In item coordinates, at half the height on the outer edge: (0, 10) and, at width 100, (100, 10).
// A missing pin gives (0, 0), which looks like a real point, so check that the pin exists first.
QPoint CfcVarElement::pinConnectPoint(const PinTypeAndInex &pin) const
{
    if (pin.kind == PinTypeAndInex::VarInputPin && m_leftPin)
        return QPoint(0, 10);
    if (pin.kind == PinTypeAndInex::VarOutputPin && m_rightPin)
        return QPoint(m_width, 10);
    return QPoint(0, 0);
}

// Changes nothing on the element itself; the removal is left to the command, so that it can be
// undone. Without a scene the call has no effect.
void CfcVarElement::deleteElement()
{
    if (CFCgraphicsScene *s = cfcScene())
        s->pushUndoCommand(new DeleteVarOrBlockCommand(s, this));
}

void CfcVarElement::paintBackground(QPainter *painter)
{
    QColor fill(230, 230, 255);
    // An error mark of kind 1 or 2 alters the fill only while the element is selected.
    if (isSelected())
        fill = errorMark().kind == 1 || errorMark().kind == 2 ? MarkColor : QColor(166, 166, 191);
    painter->fillPath(m_outline, fill);
}

void CfcVarElement::drawOutline(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::black);
    setCosmeticPenWidth(painter, 1);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_outline);
    painter->restore();
}

void CfcVarElement::drawPinStubs(QPainter *painter, bool markLeft, bool markRight)
{
    // With a line attached, the stub runs to the item's edge, where the line ends. Without one it
    // stops 5 short and ends in a dot. At width 100 the free right pin is drawn from 95 to 85.
    auto stub = [&](const PinTypeAndInex &pin, bool marked, int outer, int inner, int dotX) {
        painter->save();
        painter->setPen(marked ? MarkColor : QColor(80, 80, 80));
        setCosmeticPenWidth(painter, marked ? 3 : 1);
        if (hasLines(pin)) {
            painter->drawLine(outer, 10, inner, 10);
        } else {
            painter->drawLine(dotX, 10, inner, 10);
            QPen dot(marked ? MarkColor : QColor(0, 128, 0));
            dot.setWidth(3);
            painter->setPen(dot);
            painter->drawPoint(dotX, 10);
        }
        painter->restore();
    };
    // Only a mark of kind 2 colours the stubs, and only on the sides the caller allows.
    const bool marked = errorMark().kind == 2;
    if (m_leftPin)
        stub(PinTypeAndInex(PinTypeAndInex::VarInputPin, 0), marked && markLeft, 0, 15, 5);
    if (m_rightPin)
        stub(PinTypeAndInex(PinTypeAndInex::VarOutputPin, 0), marked && markRight, m_width, m_width - 15, m_width - 5);
}

void CfcVarElement::paintBadges(QPainter *painter, int firstX, int order)
{
    painter->save();
    QFont font(QStringLiteral("Simsun"), 9, QFont::Normal);
    font.setPixelSize(12);
    painter->setFont(font);
    const QRect first(firstX, 0, 24, 15);
    painter->setPen(QColor(0, 100, 0));
    painter->setBrush(QColor(234, 247, 226));
    painter->drawRoundedRect(first, 2, 2);
    // The order counts from 0 and is shown from 1.
    painter->drawText(first, Qt::AlignCenter, QString::number(order + 1));
    const QRect second = first.translated(22, 0);
    painter->setPen(MarkColor);
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(second, 2, 2);
    painter->drawText(second, Qt::AlignCenter, QString::number(localId()));
    painter->restore();
}

void CfcVarElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    paintBackground(painter);
    QRectF box;
    Qt::Alignment align;
    textBox(&box, &align);
    painter->save();
    painter->setFont(textFont());
    QColor text = isSelected() ? QColor(255, 255, 255) : QColor(0, 0, 128);
    if (isSelected() && m_varKind == InputVarType && errorMark().kind == 2)
        text = MarkColor;
    painter->setPen(text);
    painter->drawText(box, align | Qt::AlignVCenter, m_name);
    painter->restore();
    // The right pin of in-out variables and constants is never marked.
    drawPinStubs(painter, true, m_varKind == InputVarType);
    drawOutline(painter);
    if (showsOrderBadges()) {
        // The interface is no base of CfcVarElement, so it is reached by a cast across to the
        // concrete class. The result is used unchecked: a class whose showsOrderBadges() can
        // return true must implement ExcuteOrderInterface.
        const auto *order = dynamic_cast<const ExcuteOrderInterface *>(this);
        paintBadges(painter, m_varKind == InOutVarType ? int(m_width - 39) : int(m_width - 24), order->order());
    }
    drawHoverFrame(painter);
}

// Also null when the source has no place in the execution order, as with an input variable or a
// constant, because the cast then fails.
ExcuteOrderInterface *pinPredecessor(const QList<CfcLineElement *> &lines)
{
    if (lines.size() != 1 || lines.first()->isFeedback())
        return nullptr;
    return dynamic_cast<ExcuteOrderInterface *>(sourceItem(lines.first()));
}

CfcInputVarElement::CfcInputVarElement() : CfcVarElement(InputVarType, false, true, 64) { }

void CfcInputVarElement::updateOutline()
{
    const int w = m_width;
    QPainterPath path;
    // The tip at w - 15 meets the inner end of the pin stub. At width 100 the straight edges end
    // at 76 and the tip is at 85.
    path.addPolygon(QPolygonF({QPointF(5, 1), QPointF(w - 24, 1), QPointF(w - 15, 10), QPointF(w - 24, 19),
                               QPointF(5, 19), QPointF(5, 1)}));
    path.closeSubpath();
    m_outline = path;
}

void CfcInputVarElement::textBox(QRectF *box, Qt::Alignment *align) const
{
    *box = QRectF(10, 0, m_width - 10, 20);
    *align = Qt::AlignLeft;
}

QList<MonitorPoint> CfcInputVarElement::monitorPoints() const { return {{m_name, QPoint(0, 10), true}}; }

CfcConstantElement::CfcConstantElement() : CfcVarElement(ConstantType, false, true, 64) { }

void CfcConstantElement::updateOutline()
{
    QPainterPath path;
    path.addRect(5, 1, m_width - 20, 18);
    m_outline = path;
}

void CfcConstantElement::textBox(QRectF *box, Qt::Alignment *align) const
{
    *box = QRectF(10, 0, m_width - 10, 20);
    *align = Qt::AlignLeft;
}

CfcOutputVarElement::CfcOutputVarElement() : CfcVarElement(OutputVarType, true, false, 64) { }

void CfcOutputVarElement::updateOutline()
{
    const int w = m_width;
    QPainterPath path;
    // The input shape mirrored: the tip at 15 meets the left stub, and the flat side ends 5 before
    // the right edge.
    path.addPolygon(QPolygonF({QPointF(15, 10), QPointF(24, 19), QPointF(w - 5, 19), QPointF(w - 5, 1),
                               QPointF(24, 1), QPointF(15, 10)}));
    path.closeSubpath();
    m_outline = path;
}

bool CfcOutputVarElement::showsOrderBadges() const
{
    const CFCgraphicsScene *s = cfcScene();
    // A negative order hides the badges even while the scene shows the execution order.
    return s && s->executionOrderShown() && order() >= 0;
}

void CfcOutputVarElement::textBox(QRectF *box, Qt::Alignment *align) const
{
    *box = QRectF(0, 0, m_width - (showsOrderBadges() ? 26 : 10), 20);
    *align = Qt::AlignRight;
}

// On the right edge, the side without a pin; an input variable has its point on the left for the
// same reason.
QList<MonitorPoint> CfcOutputVarElement::monitorPoints() const { return {{m_name, QPoint(m_width, 10), false}}; }

QList<ExcuteOrderInterface *> CfcOutputVarElement::predecessors() const
{
    ExcuteOrderInterface *p = pinPredecessor(linesAt(PinTypeAndInex(PinTypeAndInex::VarInputPin, 0)));
    return p ? QList<ExcuteOrderInterface *> {p} : QList<ExcuteOrderInterface *>();
}

CfcInOutVarElement::CfcInOutVarElement() : CfcVarElement(InOutVarType, true, true, 70) { }

void CfcInOutVarElement::updateOutline()
{
    QPainterPath path;
    // Leaves 15 free on both sides for the two stubs: 15 to 85 at width 100.
    path.addRect(15, 1, m_width - 30, 18);
    m_outline = path;
}

bool CfcInOutVarElement::showsOrderBadges() const
{
    const CFCgraphicsScene *s = cfcScene();
    return s && s->executionOrderShown() && order() >= 0;
}

void CfcInOutVarElement::textBox(QRectF *box, Qt::Alignment *align) const
{
    *box = showsOrderBadges() ? QRectF(15, 0, m_width - 55, 20) : QRectF(0, 0, m_width, 20);
    *align = Qt::AlignHCenter;
}

QList<MonitorPoint> CfcInOutVarElement::monitorPoints() const { return {{m_name, QPoint(m_width, 0), false}}; }

QList<CfcLineElement *> CfcInOutVarElement::downstreamLines() const
{
    QList<CfcLineElement *> lines;
    // One list is passed along for all lines at the right pin, so the result gathers every branch.
    for (CfcLineElement *l : linesAt(PinTypeAndInex(PinTypeAndInex::VarOutputPin, 0)))
        collectDownstreamLines(l, lines);
    return lines;
}

QList<ExcuteOrderInterface *> CfcInOutVarElement::predecessors() const
{
    ExcuteOrderInterface *p = pinPredecessor(linesAt(PinTypeAndInex(PinTypeAndInex::VarInputPin, 0)));
    return p ? QList<ExcuteOrderInterface *> {p} : QList<ExcuteOrderInterface *>();
}
