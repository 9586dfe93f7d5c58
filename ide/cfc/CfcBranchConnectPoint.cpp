/*
 * Implements the single-dot branch point and the two arrow-shaped ends of a connector pair. A
 * branch point keeps one line pointer per pin, and its pin queries go through one lookup from pin
 * kind to pointer. Pair ends share one line pointer and one painting routine that takes the
 * outline from the subclass. A selection change in either kind is passed on to the attached lines
 * so that their highlight follows.
 */
#include "CfcBranchConnectPoint.h"

#include <QPainter>

#include "CFCgraphicsScene.h"
#include "CfcLineElement.h"

namespace {
QFont labelFont()
{
    QFont font(QStringLiteral("Simsun"), 10, QFont::Normal);
    // The pixel size replaces the 10 point size from the constructor, so the label height does not
    // depend on the screen's DPI and keeps fitting the 20 unit high label box.
    font.setPixelSize(14);
    return font;
}
} // namespace

CfcBranchConnectPoint::CfcBranchConnectPoint(QGraphicsItem *parent) : CfcElementWithPins(parent)
{
    setFlags(ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    // The high Z value draws the dot above the lines that meet in it and puts it ahead of them
    // when items are searched from the top down.
    setZValue(100000);
}

void CfcBranchConnectPoint::deleteElement()
{
    if (CFCgraphicsScene *s = cfcScene())
        s->unregisterElement(this);
    // The scene drops its registration first; the object itself lives until control is back in the
    // event loop, so a handler still running on it can finish.
    deleteLater();
}

// Returns the address of the pointer, not the line, so attaching and detaching can write through
// it. Pin kinds a branch point does not have give null, which callers must check before
// dereferencing.
CfcLineElement **CfcBranchConnectPoint::slot(const PinTypeAndInex &pin)
{
    switch (pin.kind) {
    case PinTypeAndInex::BranchInputPin:
        return &m_inputLine;
    case PinTypeAndInex::BranchOutputPin1:
        return &m_output1Line;
    case PinTypeAndInex::BranchOutputPin2:
        return &m_output2Line;
    default:
        return nullptr;
    }
}

CfcLineElement *const *CfcBranchConnectPoint::slot(const PinTypeAndInex &pin) const
{
    return const_cast<CfcBranchConnectPoint *>(this)->slot(pin);
}

void CfcBranchConnectPoint::detachLine(const PinTypeAndInex &pin, CfcLineElement *line)
{
    // Only the line held there: detaching another line leaves the slot alone.
    CfcLineElement **s = slot(pin);
    // A null line clears the slot whatever it holds.
    if (s && (!line || *s == line))
        *s = nullptr;
}

void CfcBranchConnectPoint::attachLine(const PinTypeAndInex &pin, CfcLineElement *line)
{
    if (CfcLineElement **s = slot(pin))
        *s = line;
}

PinTypeAndInex CfcBranchConnectPoint::pinAt(const QPoint &) const
{
    // The position is ignored: the input is offered anywhere on the item while it is empty, and
    // the outputs are not offered at all.
    return m_inputLine ? PinTypeAndInex() : PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0);
}

bool CfcBranchConnectPoint::isPinFree(const PinTypeAndInex &pin) const
{
    CfcLineElement *const *s = slot(pin);
    // A pin kind without a slot counts as not free, so no line is led to it.
    return s && !*s;
}

int CfcBranchConnectPoint::lineCount(const PinTypeAndInex &pin) const
{
    CfcLineElement *const *s = slot(pin);
    return s && *s ? 1 : 0;
}

QList<CfcLineElement *> CfcBranchConnectPoint::allLines() const
{
    QList<CfcLineElement *> lines;
    for (CfcLineElement *l : {m_inputLine, m_output1Line, m_output2Line}) {
        if (l)
            lines.append(l);
    }
    return lines;
}

void CfcBranchConnectPoint::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    if (m_hovered) {
        setCosmeticPenWidth(painter, 1);
        painter->drawRect(QRect(QPoint(-5, -5), QPoint(5, 5)));
    }
    // drawPoint paints a dot as large as the pen is wide, so the pen width is the marker size.
    QPen dot(isSelected() ? QColor(Qt::red) : QColor(Qt::black));
    dot.setWidth(isSelected() ? 7 : 5);
    painter->setPen(dot);
    painter->drawPoint(0, 0);
    painter->restore();
}

void CfcBranchConnectPoint::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    m_hovered = true;
    CfcElementWithPins::hoverEnterEvent(event);
}

void CfcBranchConnectPoint::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    m_hovered = false;
    update();
    CfcElementWithPins::hoverLeaveEvent(event);
}

QVariant CfcBranchConnectPoint::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // This notification comes after the new selection state is stored, so the lines already see it
    // when they refresh.
    if (change == ItemSelectedHasChanged && scene()) {
        for (CfcLineElement *l : allLines())
            l->refreshHighlight();
    }
    return CfcElementWithPins::itemChange(change, value);
}

CfcConnectorPairEnd::CfcConnectorPairEnd(QGraphicsItem *parent) : CfcElementWithPins(parent)
{
    setFlags(ItemIsSelectable | ItemSendsGeometryChanges);
}

void CfcConnectorPairEnd::deleteElement()
{
    if (CFCgraphicsScene *s = cfcScene())
        s->unregisterElement(this);
    deleteLater();
}

QList<CfcLineElement *> CfcConnectorPairEnd::allLines() const
{
    return m_line ? QList<CfcLineElement *> {m_line} : QList<CfcLineElement *>();
}

void CfcConnectorPairEnd::paintEnd(QPainter *painter, const QPolygon &outline, const QLine &stub, const QRect &labelBox)
{
    painter->save();
    painter->setBrush(isSelected() ? QColor(56, 110, 74) : QColor(112, 219, 147));
    painter->setPen(Qt::black);
    // Setting a pen by colour installs a new pen, so the width has to be set after it.
    setCosmeticPenWidth(painter, 1);
    painter->drawPolygon(outline);
    painter->drawLine(stub);
    painter->setFont(labelFont());
    painter->setPen(isSelected() ? QColor(Qt::white) : QColor(0, 0, 128));
    painter->drawText(labelBox, Qt::AlignCenter, label());
    painter->restore();
}

QVariant CfcConnectorPairEnd::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedHasChanged && scene() && m_line)
        m_line->refreshHighlight();
    return CfcElementWithPins::itemChange(change, value);
}

void CfcBreakOutBlock::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The stub starts at (0, 10), the pin point of this end, and the tip at x = 59 stays inside
    // the 60 unit wide bounding rectangle. The label box stops at x = 50, before the tip.
    static const QPolygon outline({QPoint(15, 1), QPoint(15, 19), QPoint(50, 19), QPoint(59, 10), QPoint(50, 1)});
    paintEnd(painter, outline, QLine(0, 10, 15, 10), QRect(15, 0, 35, 20));
}

void CfcBreakInBlock::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Here the notch is on the left and the stub runs out to the pin point at (60, 10).
    static const QPolygon outline({QPoint(1, 1), QPoint(45, 1), QPoint(45, 19), QPoint(1, 19), QPoint(10, 10)});
    paintEnd(painter, outline, QLine(45, 10, 60, 10), QRect(10, 0, 35, 20));
}
