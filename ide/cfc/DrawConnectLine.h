// The rubber line of a connection being drawn: fixed legs from its start and
// an open corner to the grid point under the pointer.
#pragma once

#include <QGraphicsObject>
#include <QPainterPath>

#include "CfcLineElement.h"

class DrawConnectLine : public QGraphicsObject
{
public:
    DrawConnectLine();
    void reset(const QPoint &start);
    // Follows the pointer (scene point) on the grid.
    void moveTo(const QPoint &scenePoint);
    // Fixes the open corner as legs; zero-length legs are kept (the line commands normalise).
    void fixCorner();

    QPoint start() const { return m_start; }
    const SegmentList &segments() const { return m_segments; }
    QPoint fixedEnd() const { return m_fixedEnd; }
    QPoint currentEnd() const { return m_currentEnd; }
    int mode() const { return m_mode; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void rebuild();

    QPoint m_start;
    SegmentList m_segments;
    QPoint m_fixedEnd;
    QPoint m_currentEnd;
    int m_mode = 0;
    QPainterPath m_path;
};
