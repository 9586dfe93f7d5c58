/*
 * Keeps the geometry of a connection while it is drawn. reset puts the item at the start point, so
 * the later points are relative to it; moveTo snaps the pointer and chooses which leg comes first,
 * and fixCorner turns the open corner into two segments. Both call rebuild, whose path serves
 * boundingRect, while paint draws from the segments and the corner themselves.
 */
#include "DrawConnectLine.h"

#include <QPainter>

DrawConnectLine::DrawConnectLine() { setZValue(200000); }

void DrawConnectLine::reset(const QPoint &start)
{
    prepareGeometryChange();
    m_start = start;
    m_segments.clear();
    m_fixedEnd = m_currentEnd = QPoint();
    m_mode = 0;
    m_path = QPainterPath();
    m_path.moveTo(0, 0);
    setPos(start);
}

void DrawConnectLine::moveTo(const QPoint &p)
{
    // Offset from the last fixed corner: start (100,100), fixed end (20,0) and pointer (157,123)
    // give (37,23) before the grid cut.
    const QPoint d = p - m_start - m_fixedEnd;
    const int dx = gridTruncate(d.x());
    const int dy = gridTruncate(d.y());
    // Mode 1 runs horizontally first, 2 vertically first. It is chosen when the pointer leaves the
    // corner, a tie going to 1, and kept until the pointer is back there, so the corner does not
    // flip during a drag.
    if (dx == 0 && dy == 0)
        m_mode = 0;
    else if (m_mode == 0)
        m_mode = qAbs(dx) >= qAbs(dy) ? 1 : 2;
    m_currentEnd = m_fixedEnd + QPoint(dx, dy);
    prepareGeometryChange();
    rebuild();
    update();
}

void DrawConnectLine::fixCorner()
{
    const QPoint a = m_currentEnd - m_fixedEnd;
    if (m_mode == 1) {
        m_segments.append({Segment::Horizontal, a.x()});
        m_segments.append({Segment::Vertical, a.y()});
    } else {
        m_segments.append({Segment::Vertical, a.y()});
        m_segments.append({Segment::Horizontal, a.x()});
    }
    m_fixedEnd = m_currentEnd;
    prepareGeometryChange();
    rebuild();
    update();
}

void DrawConnectLine::rebuild()
{
    QPainterPath path;
    path.moveTo(0, 0);
    QPoint p;
    for (const Segment &s : qAsConst(m_segments)) {
        p += s.direction == Segment::Horizontal ? QPoint(s.length, 0) : QPoint(0, s.length);
        path.lineTo(p);
    }
    if (m_mode == 1) {
        path.lineTo(m_currentEnd.x(), m_fixedEnd.y());
        path.lineTo(m_currentEnd);
    } else if (m_mode == 2) {
        path.lineTo(m_fixedEnd.x(), m_currentEnd.y());
        path.lineTo(m_currentEnd);
    }
    m_path = path;
}

// Leaves room for the 2-wide pen, as the path itself has no width.
QRectF DrawConnectLine::boundingRect() const { return m_path.boundingRect().adjusted(-3, -3, 3, 3); }

void DrawConnectLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    QPen pen = painter->pen();
    pen.setColor(Qt::green);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    QPoint p;
    for (const Segment &s : qAsConst(m_segments)) {
        const QPoint q = p + (s.direction == Segment::Horizontal ? QPoint(s.length, 0) : QPoint(0, s.length));
        painter->drawLine(p, q);
        p = q;
    }
    if (m_mode != 0) {
        painter->setPen(QPen(Qt::green, 2, Qt::DotLine));
        const QPoint corner = m_mode == 1 ? QPoint(m_currentEnd.x(), m_fixedEnd.y())
                                          : QPoint(m_fixedEnd.x(), m_currentEnd.y());
        painter->drawLine(m_fixedEnd, corner);
        painter->drawLine(corner, m_currentEnd);
    }
    painter->restore();
}
