/*
 * Provides the behaviour that diagram items share: grid rounding, menu and double-click handling,
 * error marks, and the pin map that joins variables and blocks to lines. Lines enter and leave
 * that map by pin key, and the queries for free pins, attached lines and connector pairs all read
 * it. Hovering and pressing turn a point into a pin through the subclass's hit test; a left press
 * on a free pin starts a connection in the scene, while other presses go on to the base class.
 * Selection changes pass up through the item change handlers, which refresh lines and clear error
 * marks.
 */
#include "CfcGraphicsObject.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>

#include "CfcItemMenus.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSet>
#include <QtMath>

#include "CFCgraphicsScene.h"
#include "CfcBranchConnectPoint.h"
#include "CfcLineElement.h"

// Integer division cuts towards zero, so 39 gives 20 and -39 gives -20, and everything from -19 to
// 19 lands on 0.
int gridTruncate(int value) { return value / GridSize * GridSize; }

QPoint gridTruncate(const QPoint &point) { return QPoint(gridTruncate(point.x()), gridTruncate(point.y())); }

// On the grid of 20, 29 goes to 20, 30 to 40 and -30 to -40.
QPoint gridRound(const QPointF &point)
{
    // std::round rounds halves away from zero.
    return QPoint(int(std::round(point.x() / GridSize)) * GridSize, int(std::round(point.y() / GridSize)) * GridSize);
}

QPoint roundedPoint(const QPointF &point) { return QPoint(qRound(point.x()), qRound(point.y())); }

void setCosmeticPenWidth(QPainter *painter, int width)
{
    QPen pen = painter->pen();
    // Dividing by the scale cancels the zoom and n puts back whole steps. Width 1 at zoom 1.6
    // gives n = 2 and a pen of 1.25 units, drawn 2 pixels wide; at 1.4 it stays at 1 pixel. A zero
    // scale is replaced by 1 to avoid dividing by it.
    const qreal m11 = painter->worldTransform().m11();
    const qreal scale = m11 != 0 ? m11 : 1;
    const int n = qMax(1, qRound(m11));
    pen.setWidthF(width / scale * n);
    painter->setPen(pen);
}

CfcGraphicsObject::CfcGraphicsObject(QGraphicsItem *parent) : QGraphicsObject(parent) { setZValue(0); }

// Null while the item is in no scene or in one of another class, so callers check the result.
CFCgraphicsScene *CfcGraphicsObject::cfcScene() const { return qobject_cast<CFCgraphicsScene *>(scene()); }

void CfcGraphicsObject::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    runItemMenu(this, roundedPoint(event->pos()), event->screenPos());
    event->accept();
}

void CfcGraphicsObject::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        editItemText(this);
    // Qt's default handler forwards a double click to the virtual mousePressEvent, so a subclass's
    // press handling runs after the edit dialog has closed.
    QGraphicsObject::mouseDoubleClickEvent(event);
}

bool CfcGraphicsObject::isConnecting() const
{
    const CFCgraphicsScene *s = cfcScene();
    return s && s->isConnecting();
}

bool CfcGraphicsObject::isConnectingFromLine() const
{
    const CFCgraphicsScene *s = cfcScene();
    return s && s->isConnecting() && s->isConnectingFromLine();
}

// Depends on the enum order: block is 2, constant is 6, and the variable kinds lie between. Null
// counts as type 0 and gives false.
bool isVarOrBlock(const CfcGraphicsObject *item)
{
    const int t = item ? item->elementType() : 0;
    return t >= CfcGraphicsObject::BlockType && t <= CfcGraphicsObject::ConstantType;
}

CfcElementWithLocalId::CfcElementWithLocalId(QGraphicsItem *parent) : CfcGraphicsObject(parent) { }

void CfcElementWithLocalId::setErrorMark(const ErrorMark &mark)
{
    m_errorMark = mark;
    update();
}

int CfcElementWithLocalId::sortY() const { return int(pos().y()); }

QVariant CfcElementWithLocalId::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The notice comes after the change and carries the new state, so an error mark lasts until
    // its item is deselected.
    if (change == ItemSelectedHasChanged && !value.toBool())
        m_errorMark = ErrorMark();
    return CfcGraphicsObject::itemChange(change, value);
}

CfcElementWithPins::CfcElementWithPins(QGraphicsItem *parent) : CfcElementWithLocalId(parent) { }

CfcElementVarAndBlockBase::CfcElementVarAndBlockBase(QGraphicsItem *parent) : CfcElementWithPins(parent)
{
    // Replaces the whole flag set; without ItemSendsGeometryChanges, Qt would not report position
    // changes to itemChange.
    setFlags(ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptDrops(true);
    setAcceptHoverEvents(true);
}

// The entry is created by the first access. Repeats are not filtered here.
void CfcElementVarAndBlockBase::attachLine(const PinTypeAndInex &pin, CfcLineElement *line)
{
    m_pins[pin].lines.append(line);
}

void CfcElementVarAndBlockBase::detachLine(const PinTypeAndInex &pin, CfcLineElement *line)
{
    // A null line drops the whole entry, including its negated flag. Removing a given line keeps
    // the entry, so a negated pin stays negated after losing its last line.
    if (!line) {
        m_pins.remove(pin);
        return;
    }
    auto it = m_pins.find(pin);
    if (it != m_pins.end())
        it->lines.removeAll(line);
}

// Uses constFind so that asking about a pin does not create an entry; a pin without one is free.
bool CfcElementVarAndBlockBase::isPinFree(const PinTypeAndInex &pin) const
{
    auto it = m_pins.constFind(pin);
    return it == m_pins.constEnd() || it->lines.isEmpty();
}

int CfcElementVarAndBlockBase::lineCount(const PinTypeAndInex &pin) const
{
    auto it = m_pins.constFind(pin);
    return it == m_pins.constEnd() ? 0 : it->lines.size();
}

bool CfcElementVarAndBlockBase::hasLines(const PinTypeAndInex &pin) const { return lineCount(pin) > 0; }

// A line listed at two pins is returned once. The order follows the map keys, by kind and then
// index.
QList<CfcLineElement *> CfcElementVarAndBlockBase::allLines() const
{
    QList<CfcLineElement *> result;
    QSet<CfcLineElement *> seen;
    for (auto it = m_pins.constBegin(); it != m_pins.constEnd(); ++it) {
        if (it.key().isNull())
            continue;
        for (CfcLineElement *l : it->lines) {
            if (!seen.contains(l)) {
                seen.insert(l);
                result.append(l);
            }
        }
    }
    return result;
}

CfcLineElement *CfcElementVarAndBlockBase::firstLine() const
{
    for (auto it = m_pins.constBegin(); it != m_pins.constEnd(); ++it) {
        if (!it.key().isNull() && !it->lines.isEmpty())
            return it->lines.first();
    }
    return nullptr;
}

// Lines run from output to input, so a connector fed by this item is found at the line's end; a
// continuation, in the next method, is found at its start.
QList<CfcBreakOutBlock *> CfcElementVarAndBlockBase::connectedConnectors() const
{
    QList<CfcBreakOutBlock *> result;
    for (auto it = m_pins.constBegin(); it != m_pins.constEnd(); ++it) {
        for (CfcLineElement *l : it->lines) {
            if (l->endItem() && l->endItem()->elementType() == ConnectorType)
                result.append(static_cast<CfcBreakOutBlock *>(l->endItem()));
        }
    }
    return result;
}

QList<CfcBreakInBlock *> CfcElementVarAndBlockBase::connectedContinuations() const
{
    QList<CfcBreakInBlock *> result;
    for (auto it = m_pins.constBegin(); it != m_pins.constEnd(); ++it) {
        for (CfcLineElement *l : it->lines) {
            if (l->startItem() && l->startItem()->elementType() == ContinuationType)
                result.append(static_cast<CfcBreakInBlock *>(l->startItem()));
        }
    }
    return result;
}

void CfcElementVarAndBlockBase::paintBackground(QPainter *painter)
{
    painter->setBrush(isSelected() ? QColor(84, 117, 154) : QColor(148, 181, 218));
    painter->drawRoundedRect(textRect(), 10, 8);
}

// Pin points are relative to the item, hence the added position. Only line starts move here; lines
// at input-side pins are left as they are.
void CfcElementVarAndBlockBase::updateOutputLines()
{
    const QPoint origin = roundedPoint(pos());
    for (auto it = m_pins.constBegin(); it != m_pins.constEnd(); ++it) {
        if (it.key().isNull() || !it.key().isOutputSide())
            continue;
        for (CfcLineElement *l : it->lines)
            l->moveStartTo(origin + pinConnectPoint(it.key()));
    }
}

// The border does not count. QRect's right is left + width - 1, so a cell at 0 with width 20
// accepts x from 1 to 18.
bool CfcElementVarAndBlockBase::strictlyInside(const QRect &cell, const QPoint &point)
{
    return !cell.isNull() && point.x() > cell.left() && point.x() < cell.right() && point.y() > cell.top()
        && point.y() < cell.bottom();
}

void CfcElementVarAndBlockBase::drawHoverFrame(QPainter *painter) const
{
    if (m_hoveredPin.isNull())
        return;
    painter->save();
    painter->setPen(Qt::black);
    setCosmeticPenWidth(painter, 1);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(pinRect(m_hoveredPin));
    painter->restore();
}

void CfcElementVarAndBlockBase::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const PinTypeAndInex pin = pinAt(roundedPoint(event->pos()));
    // Repaints only when the pin changes, not on every move within one.
    if (pin != m_hoveredPin) {
        m_hoveredPin = pin;
        update();
    }
}

void CfcElementVarAndBlockBase::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    m_hoveredPin.clear();
    update();
    CfcElementWithPins::hoverLeaveEvent(event);
}

void CfcElementVarAndBlockBase::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressedPin = pinAt(roundedPoint(event->pos()));
        CFCgraphicsScene *s = cfcScene();
        // Returning before the base handler keeps the press from also selecting the item. While a
        // connection is being drawn, or if the pin is taken, the press goes on to the base class.
        if (s && !m_pressedPin.isNull() && !s->isConnecting() && isPinFree(m_pressedPin)) {
            s->beginConnectionFromPin(this, m_pressedPin);
            event->accept();
            return;
        }
    }
    CfcElementWithPins::mousePressEvent(event);
}

QVariant CfcElementVarAndBlockBase::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Attached lines depend on the selection of their items for their highlight. The base call
    // below must still run, as it clears the error mark.
    if (change == ItemSelectedHasChanged && scene()) {
        for (CfcLineElement *l : allLines())
            l->refreshHighlight();
    }
    return CfcElementWithPins::itemChange(change, value);
}
