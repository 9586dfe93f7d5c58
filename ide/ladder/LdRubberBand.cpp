/*
 * Draws a half-transparent rectangle between the start and the end of a drag, cut to a limit; it
 * stays hidden until the first end point is set.
 */
#include "LdRubberBand.h"

#include <QPainter>

#include <algorithm>

LdRubberBand::LdRubberBand()
{
    setZValue(1000);
    setPos(0, 0);
    hide();
}

void LdRubberBand::setEnd(const QPointF &p)
{
    // Must come before m_end changes, as the scene still needs the old bounds.
    prepareGeometryChange();
    m_end = p;
    if (!isVisible())
        show();
    update();
}

QRectF LdRubberBand::boundingRect() const
{
    const qreal left = std::max(m_limit.left(), std::min(m_start.x(), m_end.x()));
    const qreal right = std::min(std::max(m_start.x(), m_end.x()), m_limit.right());
    const qreal top = std::max(m_limit.top(), std::min(m_start.y(), m_end.y()));
    const qreal bottom = std::min(std::max(m_start.y(), m_end.y()), m_limit.bottom());
    // Keeps the size from going negative: a drag from x 320 to 400 with the limit ending at 300
    // gives left 320 and width 0.
    return QRectF(QPointF(left, top), QPointF(std::max(left, right), std::max(top, bottom)));
}

void LdRubberBand::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->fillRect(boundingRect(), QColor(51, 102, 211, 100));
    painter->drawRect(boundingRect());
}
