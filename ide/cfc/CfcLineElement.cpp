/*
 * Keeps the right-angled route of a connection line, shows it in the scene and lets the user bend
 * it or branch from it. LineRoute is the geometry: a start and an end in scene coordinates and a
 * list of signed segments, from which a path relative to the start is built. CfcLineElement sits
 * at that start, announces geometry changes to the scene and repaints. A press picks a segment,
 * moves shift it, and the release tidies the route and pushes one undo command. Hovering records
 * the grid point that a later split uses. The functions at the end follow lines between elements.
 */
#include "CfcLineElement.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSet>

#include <QGraphicsSceneMouseEvent>

#include "CFCgraphicsScene.h"
#include "CfcBranchConnectPoint.h"
#include "CfcBreakerCommands.h"
#include "CfcLineCommands.h"
#include "core/EditorHost.h"

namespace {
// Lengths are signed: positive runs right or down, negative left or up. Any other direction gives
// no movement.
QPoint legVector(const Segment &s)
{
    if (s.direction == Segment::Horizontal)
        return QPoint(s.length, 0);
    if (s.direction == Segment::Vertical)
        return QPoint(0, s.length);
    return QPoint();
}

QPainterPath widened(const QPainterPath &path)
{
    // The outline is 6 wide, 3 to each side, which makes a thin line easier to hit with the mouse.
    QPainterPathStroker stroker;
    stroker.setWidth(6);
    return stroker.createStroke(path);
}
} // namespace

LineRoute::LineRoute(const QPoint &start, const QPoint &end, const SegmentList &segments)
    : m_start(start), m_end(end), m_segments(segments)
{
    // The path is built from the merged list, so this order matters.
    normalize();
    rebuild();
}

void LineRoute::rebuild()
{
    QPainterPath path;
    // The path starts at the origin and not at the start point, because the item itself is placed
    // there.
    path.moveTo(0, 0);
    QPoint p;
    for (const Segment &s : qAsConst(m_segments)) {
        p += legVector(s);
        path.lineTo(p);
    }
    m_path = path;
    m_stroke = widened(path);
}

bool LineRoute::normalize()
{
    bool changed = false;
    int i = 0;
    while (i < m_segments.size()) {
        if (m_segments[i].isEmpty()) {
            m_segments.removeAt(i);
            changed = true;
            // Stepping back lets the neighbours of the removed segment meet: horizontal 30, an
            // empty one, horizontal 20 becomes horizontal 50.
            if (i > 0)
                --i;
            continue;
        }
        if (i + 1 < m_segments.size() && m_segments[i + 1].direction == m_segments[i].direction) {
            // The index stays put after a merge, so a third segment of the same direction is
            // merged too, and a sum of zero, as from 30 and -30, is tested for emptiness on the
            // next round.
            m_segments[i].length += m_segments[i + 1].length;
            m_segments.removeAt(i + 1);
            changed = true;
            continue;
        }
        ++i;
    }
    return changed;
}

// Moves the start while the far end stays in place, by changing a segment near the start by the
// opposite amount. Only the first two segments are considered, so bends further along keep their
// place.
void LineRoute::moveStartTo(const QPoint &p)
{
    const QPoint s = m_start;
    if (qAbs(p.y() - s.y()) > 4) {
        // For a start moved from y 100 to 120 this is -20, and a first vertical segment of 50
        // shrinks to 30, ending at the same height as before.
        const int d = s.y() - p.y();
        if (!m_segments.isEmpty() && m_segments[0].direction == Segment::Vertical)
            m_segments[0].length += d;
        else if (m_segments.size() >= 2 && m_segments[1].direction == Segment::Vertical)
            m_segments[1].length += d;
        else
            m_segments.prepend({Segment::Vertical, d});
    }
    if (qAbs(p.x() - s.x()) > 4) {
        const int d = s.x() - p.x();
        if (!m_segments.isEmpty() && m_segments[0].direction == Segment::Horizontal)
            m_segments[0].length += d;
        else if (m_segments.size() >= 2 && m_segments[1].direction == Segment::Horizontal)
            m_segments[1].length += d;
        else
            m_segments.prepend({Segment::Horizontal, d});
    }
    m_start = p;
    rebuild();
}

// The counterpart for the end: the last or the last but one segment of the right direction takes
// the difference with its sign unchanged, or a new one is appended. An end moved down by 20 turns
// a last vertical segment of 30 into 50.
void LineRoute::moveEndTo(const QPoint &p)
{
    const QPoint e = m_end;
    const int n = m_segments.size();
    if (p.y() != e.y()) {
        const int d = p.y() - e.y();
        if (n >= 1 && m_segments[n - 1].direction == Segment::Vertical)
            m_segments[n - 1].length += d;
        else if (n >= 2 && m_segments[n - 2].direction == Segment::Vertical)
            m_segments[n - 2].length += d;
        else
            m_segments.append({Segment::Vertical, d});
    }
    // Counted again, because the vertical step may have appended a segment.
    const int m = m_segments.size();
    if (p.x() != e.x()) {
        const int d = p.x() - e.x();
        if (m >= 1 && m_segments[m - 1].direction == Segment::Horizontal)
            m_segments[m - 1].length += d;
        else if (m >= 2 && m_segments[m - 2].direction == Segment::Horizontal)
            m_segments[m - 2].length += d;
        else
            m_segments.append({Segment::Horizontal, d});
    }
    m_end = p;
    rebuild();
}

void LineRoute::translateTo(const QPoint &p)
{
    // The end is shifted first, as it needs the old start. Segments and path are relative to the
    // start and stay valid.
    m_end += p - m_start;
    m_start = p;
}

QPoint LineRoute::pointBeforeSegment(int k) const
{
    // Index 0 and anything out of range give the origin, which for 0 is the right answer. An index
    // equal to the count gives the end of the route.
    if (k < 1 || k > m_segments.size())
        return QPoint();
    QPoint p;
    for (int i = 0; i < k; ++i)
        p += legVector(m_segments[i]);
    return p;
}

// The index must be a valid one; it is not tested.
QPainterPath LineRoute::segmentStroke(int k) const
{
    const QPoint a = k == 0 ? QPoint() : pointBeforeSegment(k);
    QPainterPath piece;
    piece.moveTo(a);
    piece.lineTo(a + legVector(m_segments[k]));
    return widened(piece);
}

int LineRoute::segmentAt(const QPoint &localPoint) const
{
    // The outlines of neighbours overlap at a bend, and there the earlier segment wins.
    for (int k = 0; k < m_segments.size(); ++k) {
        if (segmentStroke(k).contains(localPoint))
            return k;
    }
    return -1;
}

int LineRoute::segmentDirectionAt(const QPoint &localPoint) const
{
    const int k = segmentAt(localPoint);
    // 0 stands for a miss.
    return k < 0 ? 0 : m_segments[k].direction;
}

// Finds the grid point near a position relative to the line's start. It has to be within 3 in both
// directions and lie exactly on a segment. The output arguments are written only on success.
bool LineRoute::hitGridPoint(const QPoint &p, QPoint *gridPoint, int *segment, bool *atEnd) const
{
    const QPoint g = gridRound(p);
    if (qAbs(p.x() - g.x()) > 3 || qAbs(p.y() - g.y()) > 3)
        return false;
    QPoint a;
    for (int k = 0; k < m_segments.size(); ++k) {
        const Segment &s = m_segments[k];
        const QPoint b = a + legVector(s);
        if (!s.isEmpty()) {
            const bool onLeg = s.direction == Segment::Horizontal
                ? g.y() == a.y() && g.x() >= qMin(a.x(), b.x()) && g.x() <= qMax(a.x(), b.x())
                : g.x() == a.x() && g.y() >= qMin(a.y(), b.y()) && g.y() <= qMax(a.y(), b.y());
            if (onLeg) {
                *gridPoint = g;
                *segment = k;
                *atEnd = g == b;
                // The first segment that holds the point is taken, so a bend is reported as the
                // end of the segment before it, not as the start of the one after.
                return true;
            }
        }
        a = b;
    }
    return false;
}

// Keeps the route up to the given point and returns the rest, relative to that point. Segments of
// 40 right and 30 down, split at (40, 10) in segment 1, leave 40 right and 10 down, and return 20
// down. An invalid index returns an empty list and changes nothing.
SegmentList LineRoute::splitAt(const QPoint &g, int k, bool atEnd)
{
    SegmentList remainder;
    if (k < 0 || k >= m_segments.size())
        return remainder;
    // At the end of a segment the list is simply divided; no segment has to be cut.
    if (atEnd) {
        remainder = m_segments.mid(k + 1);
        m_segments = m_segments.mid(0, k + 1);
    } else {
        const QPoint a = k == 0 ? QPoint() : pointBeforeSegment(k);
        const QPoint b = a + legVector(m_segments[k]);
        SegmentList kept = m_segments.mid(0, k);
        // The direction is taken from the coordinates. A point at the segment's own start gives a
        // piece of length 0 here, which normalize() below is there to drop.
        kept.append(g.y() != a.y() ? Segment {Segment::Vertical, g.y() - a.y()}
                                   : Segment {Segment::Horizontal, g.x() - a.x()});
        remainder.append(b.y() - g.y() != 0 ? Segment {Segment::Vertical, b.y() - g.y()}
                                            : Segment {Segment::Horizontal, b.x() - g.x()});
        remainder.append(m_segments.mid(k + 1));
        m_segments = kept;
    }
    m_end = m_start + g;
    normalize();
    rebuild();
    return remainder;
}

// The other route must start where this one ends: its segments are relative and are appended as
// they are.
void LineRoute::appendRoute(const LineRoute &other)
{
    m_segments.append(other.m_segments);
    m_end = other.m_end;
    normalize();
    rebuild();
}

void LineRoute::beginDrag(int segment)
{
    // An index out of range, such as -1, ends a drag, and dragTo() then does nothing.
    m_selectedSegment = segment;
    if (segment >= 0 && segment < m_segments.size()) {
        m_selectedSegmentStart = segment == 0 ? QPoint() : pointBeforeSegment(segment);
        m_selectedVertical = m_segments[segment].direction == Segment::Vertical;
    } else {
        m_selectedSegment = -1;
    }
}

// Shifts the selected segment sideways, in whole grid steps, while both ends of the route stay
// fixed. Returns whether the route changed.
bool LineRoute::dragTo(const QPoint &q)
{
    if (m_selectedSegment < 0)
        return false;
    // A vertical segment can only move in x, a horizontal one only in y. The distance counts from
    // the segment's present place, which is updated after each step.
    const int d = m_selectedVertical ? q.x() - m_selectedSegmentStart.x() : q.y() - m_selectedSegmentStart.y();
    if (qAbs(d) <= 10)
        return false;
    const int s = d / GridSize * GridSize;
    if (s == 0) {
        rebuild();
        return false;
    }
    const int own = m_selectedVertical ? Segment::Vertical : Segment::Horizontal;
    const int cross = m_selectedVertical ? Segment::Horizontal : Segment::Vertical;
    // A reference, so that the selection follows the segment when one is inserted before it.
    int &k = m_selectedSegment;
    // What the segment before gains, the one after loses. Dragging the middle of 40 right, 30
    // down, 20 right by 20 gives 60 right, 30 down and 0 right.
    if (k > 0 && m_segments[k - 1].direction != own) {
        m_segments[k - 1].length += s;
    } else {
        // The first segment has nothing before it and its start is tied to a pin, so a connecting
        // piece is inserted. A single segment of 40 right, dragged down by 20, becomes 20 down, 40
        // right, 20 up.
        m_segments.insert(k, {cross, s});
        ++k;
    }
    if (k + 1 < m_segments.size() && m_segments[k + 1].direction != own)
        m_segments[k + 1].length -= s;
    else
        m_segments.insert(k + 1, {cross, -s});
    m_selectedSegmentStart = k == 0 ? QPoint() : pointBeforeSegment(k);
    // No normalize() here: merging during the drag could change the index of the selected segment.
    // The mouse release does it.
    rebuild();
    return true;
}

// The corners between segments in scene coordinates, without start and end; a straight or empty
// route has none.
QList<QPoint> LineRoute::bendPoints() const
{
    QList<QPoint> points;
    if (m_segments.size() < 2)
        return points;
    QPoint p = m_start;
    for (int i = 0; i + 1 < m_segments.size(); ++i) {
        if (m_segments[i].direction == Segment::None)
            continue;
        p += legVector(m_segments[i]);
        points.append(p);
    }
    return points;
}

// Builds a route through scene points. Where two successive points differ in both coordinates, the
// horizontal part comes first: (0, 0) to (30, 20) gives 30 right, then 20 down. Equal points add
// nothing.
SegmentList segmentsThrough(const QPoint &start, const QList<QPoint> &points, const QPoint &end)
{
    SegmentList legs;
    QPoint from = start;
    QList<QPoint> all = points;
    all.append(end);
    for (const QPoint &to : qAsConst(all)) {
        if (to.x() != from.x())
            legs.append({Segment::Horizontal, to.x() - from.x()});
        if (to.y() != from.y())
            legs.append({Segment::Vertical, to.y() - from.y()});
        from = to;
    }
    return legs;
}

// The same way walked from the other end: 40 right, 10 down becomes 10 up, 40 left.
SegmentList reverseSegments(const SegmentList &segments)
{
    SegmentList reversed;
    for (int i = segments.size() - 1; i >= 0; --i)
        reversed.append({segments[i].direction, -segments[i].length});
    return reversed;
}

CfcLineElement::CfcLineElement(CfcElementWithPins *startItem, const PinTypeAndInex &startPin,
                               CfcElementWithPins *endItem, const PinTypeAndInex &endPin, const SegmentList &segments,
                               int lineId, QGraphicsItem *parent)
    : CfcGraphicsObject(parent), m_startItem(startItem), m_startPin(startPin), m_endItem(endItem), m_endPin(endPin),
      m_lineId(lineId)
{
    // Both items must exist. The constructor only reads their pins; attaching the line to them and
    // adding it to the scene is left to the caller.
    const QPoint start = roundedPoint(startItem->pos()) + startItem->pinConnectPoint(startPin);
    const QPoint end = roundedPoint(endItem->pos()) + endItem->pinConnectPoint(endPin);
    m_route = LineRoute(start, end, segments);
    // The line is not selectable by default; markSelected() makes it so for a while.
    setFlags(ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setPos(start);
}

CfcLineElement::~CfcLineElement() = default;

// Does nothing outside a scene, since the deletion has to go through the scene's undo command.
void CfcLineElement::deleteElement()
{
    if (CFCgraphicsScene *s = cfcScene())
        s->pushUndoCommand(new CfcDeleteLineCommand(s, this));
}

void CfcLineElement::separate()
{
    if (CFCgraphicsScene *s = cfcScene())
        s->pushUndoCommand(new CfcSeparateLineCommand(s, this));
}

QRectF CfcLineElement::boundingRect() const { return m_route.stroke().boundingRect(); }

QPainterPath CfcLineElement::shape() const { return m_route.stroke(); }

void CfcLineElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    const CFCgraphicsScene *s = cfcScene();
    const bool orderShown = s && s->executionOrderShown();
    painter->setPen(m_feedback && orderShown ? QColor(160, 160, 160) : QColor(80, 80, 80));
    painter->setBrush(Qt::NoBrush);
    // Remembers what was drawn, so that refreshHighlight() can tell whether a repaint is needed.
    m_highlighted = bothEndsSelected();
    setCosmeticPenWidth(painter, m_highlighted ? 2 : 1);
    painter->drawPath(m_route.path());
    // Drawn over the normal line; red for selected takes precedence over blue for hovered.
    if (isSelected() || m_hovered) {
        painter->setPen(isSelected() ? QColor(Qt::red) : QColor(Qt::blue));
        setCosmeticPenWidth(painter, 3);
        painter->drawPath(m_route.path());
    }
    if (m_branchHover) {
        painter->setPen(QColor(Qt::black));
        setCosmeticPenWidth(painter, 1);
        painter->setBrush(QColor(Qt::green));
        painter->drawRect(QRect(m_branchHoverPoint - QPoint(2, 2), m_branchHoverPoint + QPoint(2, 2)));
    }
    painter->restore();
}

QString CfcLineElement::startPinName() const { return m_startItem ? m_startItem->pinName(m_startPin) : QString(); }

QString CfcLineElement::endPinName() const { return m_endItem ? m_endItem->pinName(m_endPin) : QString(); }

// Takes the list as it is, without merging, and leaves the start and end points alone, so the list
// must fit them.
void CfcLineElement::setSegments(const SegmentList &segments)
{
    prepareGeometryChange();
    m_route.setSegments(segments);
    m_route.rebuild();
    update();
}

// Replaces the end and all segments but keeps the start, so the item does not have to move.
void CfcLineElement::setRoute(const QPoint &end, const SegmentList &segments)
{
    prepareGeometryChange();
    m_route = LineRoute(m_route.start(), end, segments);
    update();
}

void CfcLineElement::moveStartTo(const QPoint &scenePoint)
{
    prepareGeometryChange();
    m_route.moveStartTo(scenePoint);
    // The path is relative to the start, so the item has to move along with the route.
    setPos(scenePoint);
    update();
}

void CfcLineElement::moveEndTo(const QPoint &scenePoint)
{
    prepareGeometryChange();
    m_route.moveEndTo(scenePoint);
    update();
}

void CfcLineElement::translateTo(const QPoint &scenePoint)
{
    m_route.translateTo(scenePoint);
    setPos(scenePoint);
}

void CfcLineElement::normalize()
{
    prepareGeometryChange();
    if (m_route.normalize())
        m_route.rebuild();
    update();
}

SegmentList CfcLineElement::splitAt(const QPoint &gridPoint, int segment, bool atEnd)
{
    prepareGeometryChange();
    const SegmentList rest = m_route.splitAt(gridPoint, segment, atEnd);
    update();
    return rest;
}

void CfcLineElement::appendRoute(const LineRoute &route)
{
    m_route.appendRoute(route);
    update();
}

void CfcLineElement::markSelected()
{
    // The flag comes first because Qt ignores setSelected() on an item that is not selectable.
    setFlag(ItemIsSelectable, true);
    m_tempSelectable = true;
    setSelected(true);
}

bool CfcLineElement::bothEndsSelected() const
{
    return m_startItem && m_endItem && m_startItem->isSelected() && m_endItem->isSelected();
}

void CfcLineElement::refreshHighlight()
{
    if (bothEndsSelected() != m_highlighted)
        update();
}

void CfcLineElement::setBranchHover(const QPoint &gridPoint, int segment, bool atEnd)
{
    // Stored ahead of the early return, so that a branch command reads the current segment even if
    // the point is the same.
    m_branchHoverSegment = segment;
    m_branchHoverAtEnd = atEnd;
    if (m_branchHover && m_branchHoverPoint == gridPoint)
        return;
    const CFCgraphicsScene *s = cfcScene();
    const EditorHost *host = s ? s->editorHost() : nullptr;
    setCursor(host ? host->connectionCursor() : QCursor(Qt::CrossCursor));
    m_branchHover = true;
    m_branchHoverPoint = gridPoint;
    update();
}

void CfcLineElement::clearBranchHover()
{
    m_branchHover = false;
    update();
}

void CfcLineElement::updateHover(const QPoint &p)
{
    const CFCgraphicsScene *s = cfcScene();
    const bool connecting = s && s->isConnecting();
    // A connection that began on a line gets no branch marker, so it is not offered another line
    // as its target.
    const bool fromLine = connecting && s->isConnectingFromLine();
    QPoint g;
    int k = -1;
    bool atEnd = false;
    if (!fromLine && m_route.hitGridPoint(p, &g, &k, &atEnd)) {
        setBranchHover(g, k, atEnd);
        return;
    }
    if (m_branchHover)
        clearBranchHover();
    if (connecting) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const int direction = m_route.segmentDirectionAt(p);
    // The cursor shows the way the segment can be dragged, which is across its own direction.
    setCursor(direction == Segment::Horizontal ? Qt::SizeVerCursor
                                               : (direction == Segment::Vertical ? Qt::SizeHorCursor : Qt::ArrowCursor));
}

void CfcLineElement::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(Qt::ArrowCursor);
    m_hovered = true;
    updateHover(roundedPoint(event->pos()));
    update();
    CfcGraphicsObject::hoverEnterEvent(event);
}

void CfcLineElement::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    updateHover(roundedPoint(event->pos()));
    CfcGraphicsObject::hoverMoveEvent(event);
}

void CfcLineElement::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(Qt::ArrowCursor);
    m_hovered = false;
    if (m_branchHover)
        clearBranchHover();
    update();
    CfcGraphicsObject::hoverLeaveEvent(event);
}

// Raises the line just above the highest item it touches, so that a dragged line is not hidden.
// Items lower than the line are skipped, and branch points do not count. At height 0, touching
// items at 0 and 3, it goes to 4.
void CfcLineElement::bringToFront()
{
    qreal top = zValue();
    bool found = false;
    for (QGraphicsItem *other : collidingItems(Qt::IntersectsItemShape)) {
        auto *e = dynamic_cast<CfcGraphicsObject *>(other);
        if ((e && e->elementType() == BranchPointType) || other->zValue() < zValue())
            continue;
        if (!found || other->zValue() > top)
            top = other->zValue();
        found = true;
    }
    if (found)
        setZValue(top + 1);
}

void CfcLineElement::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        CfcGraphicsObject::mousePressEvent(event);
        return;
    }
    // Clears an earlier selection first, so that after the returns below a mouse move drags
    // nothing.
    m_route.beginDrag(-1);
    CFCgraphicsScene *s = cfcScene();
    if (!s || s->isConnecting())
        return;
    if (m_branchHover) {
        // A press on the marker starts a new connection from that grid point instead of a drag.
        s->beginConnectionFromLine(this, roundedPoint(mapToScene(QPointF(m_branchHoverPoint))));
        CfcGraphicsObject::mousePressEvent(event);
        return;
    }
    // Created before the drag, because its constructor stores the present segments as the state to
    // return to.
    m_pendingAdjust.reset(new CfcAdjustLineCommand(s, this));
    m_dragged = false;
    m_route.beginDrag(m_route.segmentAt(roundedPoint(event->pos())));
    bringToFront();
    event->accept();
}

void CfcLineElement::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_route.selectedSegment() < 0)
        return;
    // Has to be announced before dragTo() changes the outline that boundingRect() reports.
    prepareGeometryChange();
    if (m_route.dragTo(roundedPoint(event->pos()))) {
        m_dragged = true;
        update();
    }
}

void CfcLineElement::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        CfcGraphicsObject::mouseReleaseEvent(event);
        return;
    }
    if (m_route.selectedSegment() >= 0) {
        // Drops the zero segments a drag may leave. The selection is cleared only afterwards, and
        // the command below records the tidied list.
        prepareGeometryChange();
        if (m_route.normalize())
            m_route.rebuild();
        update();
        m_route.beginDrag(-1);
    }
    // Taken out of the member, so a command that is not pushed is deleted on return.
    std::unique_ptr<CfcAdjustLineCommand> adjust = std::move(m_pendingAdjust);
    CFCgraphicsScene *s = cfcScene();
    // A click or a drag too short to move the segment leaves no undo step. The pushed command
    // skips its first redo, as the line is already in place.
    if (adjust && m_dragged && s) {
        adjust->setNewSegments(m_route.segments());
        s->pushUndoCommand(adjust.release());
    }
    m_dragged = false;
}

QVariant CfcLineElement::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Ends what markSelected() began: once deselected, the line can no longer be selected.
    if (change == ItemSelectedHasChanged && !value.toBool() && m_tempSelectable) {
        m_tempSelectable = false;
        setFlag(ItemIsSelectable, false);
    }
    return CfcGraphicsObject::itemChange(change, value);
}

namespace {
// Follows a line back through branch points and connector pairs; each passed
// item once, so a ring ends with no source.
CfcElementWithPins *traceBack(const CfcLineElement *line, bool throughPairs)
{
    QSet<const CfcElementWithPins *> passed;
    CfcElementWithPins *item = line->startItem();
    while (item) {
        if (passed.contains(item))
            return nullptr;
        passed.insert(item);
        const CfcLineElement *next = nullptr;
        if (item->elementType() == CfcGraphicsObject::BranchPointType) {
            // Several lines may leave a branch point but one input feeds it, so the way back is
            // unambiguous.
            next = static_cast<CfcBranchConnectPoint *>(item)->inputLine();
        } else if (throughPairs && item->elementType() == CfcGraphicsObject::ContinuationType) {
            // The way continues at the line into the partner connector. An unpaired one ends the
            // search without a source.
            const CfcBreakOutBlock *connector = static_cast<CfcBreakInBlock *>(item)->partner();
            next = connector ? connector->line() : nullptr;
        } else {
            return item;
        }
        if (!next)
            return nullptr;
        item = next->startItem();
    }
    return nullptr;
}

// Collects the lines that arrive at a real target. Lines that end at a branch point or connector
// are followed, not listed: a line into a branch point whose outputs lead to two blocks yields
// just the two output lines. The set is shared by the whole recursion, so each such item is passed
// once and a ring comes to an end. Feedback lines are left out with everything behind them.
void collectOnce(const CfcLineElement *line, QList<CfcLineElement *> &lines, QSet<const CfcElementWithPins *> &passed)
{
    if (!line || line->isFeedback())
        return;
    CfcElementWithPins *end = line->endItem();
    if (!end)
        return;
    if (end->elementType() == CfcGraphicsObject::BranchPointType) {
        if (passed.contains(end))
            return;
        passed.insert(end);
        auto *bp = static_cast<CfcBranchConnectPoint *>(end);
        collectOnce(bp->output1Line(), lines, passed);
        collectOnce(bp->output2Line(), lines, passed);
    } else if (end->elementType() == CfcGraphicsObject::ConnectorType) {
        if (passed.contains(end))
            return;
        passed.insert(end);
        const CfcBreakInBlock *continuation = static_cast<CfcBreakOutBlock *>(end)->partner();
        if (continuation)
            collectOnce(continuation->line(), lines, passed);
    } else {
        lines.append(const_cast<CfcLineElement *>(line));
    }
}
} // namespace

CfcElementWithPins *sourceItem(const CfcLineElement *line) { return line ? traceBack(line, true) : nullptr; }

void collectDownstreamLines(const CfcLineElement *line, QList<CfcLineElement *> &lines)
{
    // Found lines are appended; the caller's list is not cleared.
    QSet<const CfcElementWithPins *> passed;
    collectOnce(line, lines, passed);
}

bool CfcLineElement::logicalSource(CfcElementWithPins **source, QString *pinName) const
{
    // The converter pairs connectors itself, so the chain stops at a continuation.
    CfcElementWithPins *item = traceBack(this, false);
    if (!item)
        return false;
    const int t = item->elementType();
    if (!isVarOrBlock(item) && t != ContinuationType)
        return false;
    // The pin of the line that leaves the source.
    const CfcLineElement *leaving = this;
    QSet<const CfcLineElement *> seen;
    // Walks the same way again for the last line before the source, since a block can have several
    // outputs and only that line knows the pin. The items on the way are all branch points,
    // because traceBack() stops at anything else when it does not follow pairs, so the cast holds.
    while (leaving->startItem() != item && !seen.contains(leaving)) {
        seen.insert(leaving);
        leaving = static_cast<CfcBranchConnectPoint *>(leaving->startItem())->inputLine();
    }
    *source = item;
    *pinName = leaving->startPinName();
    // Both output arguments are set only when a source was found.
    return true;
}
