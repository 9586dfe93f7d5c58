// A connection line from an output-side pin to an input-side pin: its route of
// horizontal and vertical segments and the tracing of a signal through branch
// points and connector pairs.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <memory>

#include "CfcGraphicsObject.h"

struct Segment
{
    enum Direction { None = 0, Horizontal = 1, Vertical = 2 };
    int direction = None;
    int length = 0;

    bool isEmpty() const { return direction == None || length == 0; }
    bool operator==(const Segment &o) const { return direction == o.direction && length == o.length; }
};
using SegmentList = QList<Segment>;

// The route of one line: start in scene coordinates and the legs from there.
class LineRoute
{
public:
    LineRoute() = default;
    LineRoute(const QPoint &start, const QPoint &end, const SegmentList &segments);

    QPoint start() const { return m_start; }
    QPoint end() const { return m_end; }
    const SegmentList &segments() const { return m_segments; }
    void setSegments(const SegmentList &segments) { m_segments = segments; }
    const QPainterPath &path() const { return m_path; }
    const QPainterPath &stroke() const { return m_stroke; }

    // Removes empty legs and merges neighbours of one direction.
    bool normalize();
    void moveStartTo(const QPoint &p);
    void moveEndTo(const QPoint &p);
    void translateTo(const QPoint &p);
    // Item-local point where segment k begins; (0, 0) outside 1..count.
    QPoint pointBeforeSegment(int k) const;
    int segmentAt(const QPoint &localPoint) const;
    int segmentDirectionAt(const QPoint &localPoint) const;
    // The grid point of the line near a local point (within 3 units).
    bool hitGridPoint(const QPoint &localPoint, QPoint *gridPoint, int *segment, bool *atEnd) const;
    // Keeps the route up to the grid point and returns the legs after it.
    SegmentList splitAt(const QPoint &gridPoint, int segment, bool atEnd);
    void appendRoute(const LineRoute &other);
    // Starts dragging segment k; then dragTo with local points.
    void beginDrag(int segment);
    bool dragTo(const QPoint &localPoint);
    int selectedSegment() const { return m_selectedSegment; }
    QList<QPoint> bendPoints() const;
    void rebuild();

private:
    QPainterPath segmentStroke(int k) const;

    QPoint m_start;
    QPoint m_end;
    SegmentList m_segments;
    QPainterPath m_path;
    QPainterPath m_stroke;
    int m_selectedSegment = -1;
    QPoint m_selectedSegmentStart;
    bool m_selectedVertical = false;
};

// Legs built from a start through the points to an end: horizontal first, then vertical.
SegmentList segmentsThrough(const QPoint &start, const QList<QPoint> &points, const QPoint &end);
// The same polyline walked from its other end.
SegmentList reverseSegments(const SegmentList &segments);

class CfcAdjustLineCommand;

class CfcLineElement : public CfcGraphicsObject
{
    Q_OBJECT
public:
    CfcLineElement(CfcElementWithPins *startItem, const PinTypeAndInex &startPin, CfcElementWithPins *endItem,
                   const PinTypeAndInex &endPin, const SegmentList &segments, int lineId = -1,
                   QGraphicsItem *parent = nullptr);
    ~CfcLineElement() override;

    int elementType() const override { return LineType; }
    void deleteElement() override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    CfcElementWithPins *startItem() const { return m_startItem; }
    PinTypeAndInex startPin() const { return m_startPin; }
    CfcElementWithPins *endItem() const { return m_endItem; }
    PinTypeAndInex endPin() const { return m_endPin; }
    QString startPinName() const;
    QString endPinName() const;
    int lineId() const { return m_lineId; }
    void setLineId(int id) { m_lineId = id; }
    SegmentList segments() const { return m_route.segments(); }
    const LineRoute &route() const { return m_route; }
    bool isFeedback() const { return m_feedback; }
    void setFeedback(bool on) { m_feedback = on; }
    bool isHighlighted() const { return m_highlighted; }

    void setSegments(const SegmentList &segments);
    // The route from the line's start with new legs ending at end (scene point).
    void setRoute(const QPoint &end, const SegmentList &segments);
    // The line ends at another element's pin from now on (route unchanged).
    void setEnd(CfcElementWithPins *endItem, const PinTypeAndInex &endPin)
    {
        m_endItem = endItem;
        m_endPin = endPin;
    }
    void moveStartTo(const QPoint &scenePoint);
    void moveEndTo(const QPoint &scenePoint);
    void translateTo(const QPoint &scenePoint);
    void normalize();
    SegmentList splitAt(const QPoint &gridPoint, int segment, bool atEnd);
    void appendRoute(const LineRoute &route);
    QList<QPoint> bendPoints() const { return m_route.bendPoints(); }
    void announceGeometryChange() { prepareGeometryChange(); }

    // The grid point under the mouse where a branch can start; the point, its
    // segment and the at-end flag stay recorded when the marker goes.
    bool hasBranchHover() const { return m_branchHover; }
    QPoint branchHoverPoint() const { return m_branchHoverPoint; }
    int branchHoverSegment() const { return m_branchHoverSegment; }
    bool branchHoverAtEnd() const { return m_branchHoverAtEnd; }
    void setBranchHover(const QPoint &gridPoint, int segment, bool atEnd);
    void clearBranchHover();
    // Replaces the line by a connector pair, one undo step.
    void separate();

    void markSelected();
    bool bothEndsSelected() const;
    void refreshHighlight();

    // The item that produces the value and its output pin name, through branch
    // points; false when there is none (also on a ring).
    bool logicalSource(CfcElementWithPins **source, QString *pinName) const;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    // Marker or resize cursor for a hover at an item-local point.
    void updateHover(const QPoint &localPoint);
    void bringToFront();

    LineRoute m_route;
    bool m_hovered = false;
    CfcElementWithPins *m_startItem;
    PinTypeAndInex m_startPin;
    CfcElementWithPins *m_endItem;
    PinTypeAndInex m_endPin;
    bool m_highlighted = false;
    int m_lineId;
    bool m_tempSelectable = false;
    bool m_feedback = false;
    bool m_branchHover = false;
    QPoint m_branchHoverPoint;
    int m_branchHoverSegment = -1;
    bool m_branchHoverAtEnd = false;
    // Prepared by a press, pushed by the release when a segment moved.
    std::unique_ptr<CfcAdjustLineCommand> m_pendingAdjust;
    bool m_dragged = false;
};

// The item whose output feeds the line, through branch points and pairs; null
// without one and on a ring.
CfcElementWithPins *sourceItem(const CfcLineElement *line);
// The lines through which the line's signal reaches variables and blocks.
void collectDownstreamLines(const CfcLineElement *line, QList<CfcLineElement *> &lines);
