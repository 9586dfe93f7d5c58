/*
 * Shared state, painting and mouse behaviour of the small child items at an element's sides. A
 * press selects the item through its scene, while hover and mark changes only set flags and ask
 * for a repaint; drawHoverAndFrame() later turns those flags into the fill and the frame. The
 * state of a connect drag is kept apart from this in LdConnectTarget, which reports a change
 * through connectStateChanged() for the concrete target to act on.
 */
#include "LdSideItem.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "LdGraphicsScene.h"
#include "LdNetItems.h"

void LdConnectTarget::setConnectState(int state, BlockNodeInterface *target)
{
    // A new state always drops the highlight. The junction is not touched here and has its own
    // setter.
    m_connectState = state;
    m_connectTarget = target;
    m_connectHighlighted = false;
    connectStateChanged();
}

void LdConnectTarget::setConnectHighlighted(bool on)
{
    if (on == m_connectHighlighted)
        return;
    m_connectHighlighted = on;
    connectStateChanged();
}

namespace {
void drawSquares(QPainter *painter, const QPointF &c, const QColor &outer, const QColor &inner)
{
    // Save and restore keep the removed pen from leaking into the caller's later drawing.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->fillRect(QRectF(c.x() - 5, c.y() - 5, 10, 10), outer);
    painter->fillRect(QRectF(c.x() - 4, c.y() - 4, 8, 8), inner);
    painter->restore();
}
} // namespace

void ldDrawConnectMarker(QPainter *painter, const QPointF &centre, bool highlighted)
{
    if (highlighted)
        drawSquares(painter, centre, Qt::black, Qt::green);
    else
        drawSquares(painter, centre, QColor(119, 136, 153), QColor(218, 233, 254));
}

void ldDrawInsertMarker(QPainter *painter, const QPointF &centre) { drawSquares(painter, centre, Qt::black, Qt::green); }

QPen ldPowerPen(bool powered)
{
    // Dash lengths count in pen widths, so at width 2 the pattern gives 6 units drawn and 4 open.
    QPen pen(powered ? QColor(Qt::green) : QColor(Qt::blue), 2);
    if (!powered)
        pen.setDashPattern({3, 2});
    return pen;
}

LdSideItem::LdSideItem(LdElementItem *owner) : QGraphicsObject(owner), m_owner(owner)
{
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

LdNetwork *LdSideItem::network() const { return m_owner->network(); }

// Null while the item is in no scene or in a scene of another class; mousePressEvent() relies on
// this.
LdGraphicsScene *LdSideItem::ldScene() const { return scene() ? qobject_cast<LdGraphicsScene *>(scene()) : nullptr; }

void LdSideItem::setCurrentMark(bool on)
{
    m_current = on;
    update();
}

void LdSideItem::setInsertHighlighted(bool on)
{
    if (on == m_insertHighlighted)
        return;
    m_insertHighlighted = on;
    update();
}

void LdSideItem::drawHoverAndFrame(QPainter *painter, const QRectF &rect) const
{
    if (m_hovered && !isSelected())
        painter->fillRect(rect, QColor(51, 102, 211, 100));
    if (m_current) {
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
    }
}

void LdSideItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    LdGraphicsScene *s = ldScene();
    if (!s) {
        event->ignore();
        return;
    }
    // With Ctrl the item toggles, and it becomes the last selected item even when the toggle
    // switched it off.
    if (event->modifiers() & Qt::ControlModifier) {
        setSelected(!isSelected());
        s->setLastSelectedItem(this);
    } else {
        s->selectItem(this, true);
    }
    event->accept();
}

void LdSideItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The press decided the selection.
    event->accept();
}

void LdSideItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event) { event->accept(); }

void LdSideItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = true;
    // Only the innermost item under the pointer is highlighted.
    m_owner->setHovered(false);
    update();
}

void LdSideItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    // The owner's hover, switched off on entering, is not restored here.
    m_hovered = false;
    update();
}
