// The rubber band of the ladder scene: the rectangle a drag spans, clipped to
// the canvas it started in.
#pragma once

#include <QGraphicsObject>

class LdRubberBand : public QGraphicsObject
{
public:
    LdRubberBand();
    void setStart(const QPointF &p) { m_start = p; }
    void setLimit(const QRectF &r) { m_limit = r; }
    void setEnd(const QPointF &p);
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPointF m_start;
    QPointF m_end;
    QRectF m_limit;
};
