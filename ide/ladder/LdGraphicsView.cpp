/*
 * Shows one ladder scene, keeps its zoom percentage and pins the instance chooser to the
 * viewport's top right corner. The wheel handler hands a new percentage to the scene, then
 * recentres by how far the bounds of the items changed. Scrolling and resizing both end in
 * placeInstanceCombo, because either one shifts the corner in scene coordinates.
 */
#include "LdGraphicsView.h"

#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QScrollBar>
#include <QWheelEvent>

#include "LdGraphicsScene.h"
#include "LdNetItems.h"

LdGraphicsView::LdGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
}

void LdGraphicsView::setScene(LdGraphicsScene *scene)
{
    m_scene = scene;
    QGraphicsView::setScene(scene);
    if (scene && scene->ldView() == this)
        scene->showMonitoring();
}

QRect LdGraphicsView::visibleSceneRect() const
{
    const QRectF r = mapToScene(viewport()->rect()).boundingRect();
    // QRect includes its bottom right corner, so one is taken off: a span from 0 to 100 becomes 0
    // to 99, which QRect counts as 100 wide.
    return QRect(QPoint(qRound(r.left()), qRound(r.top())), QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
}

void LdGraphicsView::placeInstanceCombo()
{
    if (!m_scene || !m_scene->instanceCombo())
        return;
    for (QGraphicsItem *i : m_scene->items()) {
        auto *proxy = dynamic_cast<QGraphicsProxyWidget *>(i);
        if (proxy && proxy->widget() == m_scene->instanceCombo()) {
            // The proxy is positioned in scene coordinates and would scroll away with the drawing,
            // so the corner pixel is mapped afresh on each call.
            const QPointF p = mapToScene(QPoint(viewport()->width() - 1, 0));
            proxy->setPos(int(p.x() - proxy->size().width()), p.y());
        }
    }
}

void LdGraphicsView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() != Qt::ControlModifier || !m_scene) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    // Keeps the zoom within 10 to 300 in steps of 10. At either limit the event is still accepted,
    // so Ctrl and the wheel do not turn into scrolling.
    if ((delta >= 1 && m_zoomPercent > 299) || (delta < 1 && m_zoomPercent < 11)) {
        event->accept();
        return;
    }
    const QPoint p = event->position().toPoint();
    // The point under the cursor and the old bounds must be taken before setZoom changes the
    // items.
    const QPointF s = mapToScene(p);
    const QPoint d(viewport()->width() / 2 - p.x(), viewport()->height() / 2 - p.y());
    const QRectF b0 = m_scene->itemsBoundingRect();
    m_zoomPercent += delta >= 1 ? 10 : -10;
    m_scene->setZoom(m_zoomPercent);
    const QRectF b1 = m_scene->itemsBoundingRect();
    // Each axis is scaled by its own growth: if the width goes from 1000 to 1100, x 200 becomes
    // 220. An empty scene keeps the factor 1 instead of dividing by zero.
    const QPointF scaled(s.x() * (b0.width() > 0 ? b1.width() / b0.width() : 1),
                         s.y() * (b0.height() > 0 ? b1.height() / b0.height() : 1));
    // Adding the offset from cursor to centre puts the same content back under the cursor. With
    // the cursor at 100 in a viewport 400 wide, the new centre lies 100 pixels right of the scaled
    // point.
    centerOn(mapToScene(mapFromScene(scaled) + d));
    event->accept();
}

void LdGraphicsView::showItem(QGraphicsView *view, QGraphicsItem *item)
{
    if (!view || !item)
        return;
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
    const QRectF r = item->sceneBoundingRect();
    // Where the user sees it whole the view stays: the next click lands where it was aimed.
    if (seen.contains(r))
        return;
    const int across = view->horizontalScrollBar()->value();
    view->ensureVisible(item, 50, 50);
    // 100 is both margins of 50. An item 750 wide in a view of 800 already counts as too wide, and
    // the old horizontal position is restored.
    if (r.width() + 100 > seen.width())
        view->horizontalScrollBar()->setValue(across);
}

void LdGraphicsView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // A view is shown again after each hide; the flag leaves the user's later scroll position
    // alone.
    if (m_shown)
        return;
    m_shown = true;
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void LdGraphicsView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    placeInstanceCombo();
}

void LdGraphicsView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    placeInstanceCombo();
}

