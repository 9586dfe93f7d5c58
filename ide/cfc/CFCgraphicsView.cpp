/*
 * Shows the body's scene in one window with its own zoom and scroll position, while edits go
 * straight to the shared scene. Ctrl with the wheel changes m_zoom, which the resize and scene
 * growth code use to convert between pixels and scene units. A resize asks the scene to be large
 * enough for the window, and a scroll or resize puts the instance selector back in the corner. The
 * scene is held weakly, so the handlers test it before use.
 */
#include "CFCgraphicsView.h"
#include "core/EditorHost.h"

#include <QGraphicsProxyWidget>

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "CFCManager.h"
#include "CFCgraphicsScene.h"

CFCgraphicsView::CFCgraphicsView(CFCManager *manager, QWidget *parent)
    : QGraphicsView(manager->scene(), parent), m_scene(manager->scene()), m_manager(manager)
{
    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setStyleSheet(QStringLiteral("background-color:lightGray;"));
    setRenderHint(QPainter::Antialiasing, false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMouseTracking(true);
    addActions(m_scene->editActions());
    // A scene that grows to take an item keeps showing what the user had in view: the
    // scroll bars get a new range and keep their values, which would otherwise move the
    // sheet by the growth (or by its margin, when the sheet fitted the view before).
    // The corner is read before the view takes the new rectangle and set again after.
    disconnect(m_scene, SIGNAL(sceneRectChanged(QRectF)), this, SLOT(updateSceneRect(QRectF)));
    // Qt calls slots in the order they were connected, so these three must stay in sequence:
    // remember the corner, take the new rectangle, scroll back.
    connect(m_scene, &QGraphicsScene::sceneRectChanged, this,
            [this] { m_seenCorner = mapToScene(QPoint(0, 0)); });
    connect(m_scene, &QGraphicsScene::sceneRectChanged, this, &QGraphicsView::updateSceneRect);
    connect(m_scene, &QGraphicsScene::sceneRectChanged, this, [this] {
        if (!isVisible() || m_firstResize)
            return;
        // The shift is in scene units but the scroll bars count pixels: at zoom 200 a sheet moved
        // by 20 units needs 40 pixels.
        const QPointF moved = (m_seenCorner - mapToScene(QPoint(0, 0))) * (m_zoom / 100.0);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(moved.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(moved.y()));
    });
}

CFCgraphicsView::~CFCgraphicsView() = default;

void CFCgraphicsView::enableEnEno()
{
    if (m_scene)
        m_scene->toggleEnEnoOfSelectedBlock();
}

void CFCgraphicsView::increasePins()
{
    if (m_scene)
        m_scene->increasePinsOfSelectedBlock();
}

void CFCgraphicsView::decreasePins()
{
    if (m_scene)
        m_scene->decreasePinsOfSelectedBlock();
}

void CFCgraphicsView::handleEscKeyEvent()
{
    if (m_scene)
        m_scene->handleEscKeyEvent();
}

void CFCgraphicsView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() != Qt::ControlModifier) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const int d = event->angleDelta().y();
    if (d > 0) {
        if (m_zoom > 299) {
            event->accept();
            return;
        }
        m_zoom += 10;
    } else {
        if (m_zoom <= 10) {
            event->accept();
            return;
        }
        m_zoom -= 10;
    }
    const QPoint mouse = event->position().toPoint();
    const QPointF anchor = mapToScene(mouse);
    const QPoint offset((viewport()->width() / 2 - mouse.x()), (viewport()->height() / 2 - mouse.y()));
    const qreal s = m_zoom == 100 ? 1.0 : m_zoom / 100.0;
    setTransform(QTransform::fromScale(s, s));
    // Keeps the scene point under the mouse in place as far as the scroll range allows. In an 800
    // by 600 viewport with the mouse at (100, 100) the offset is (300, 200); centring on the point
    // that far from the anchor leaves the anchor at (100, 100).
    centerOn(mapToScene(mapFromScene(anchor) + offset));
    if (EditorHost *host = m_scene ? m_scene->editorHost() : nullptr)
        host->updateZoomLabel();
    event->accept();
}

void CFCgraphicsView::enterEvent(QEvent *)
{
    if (m_scene)
        m_scene->updateCursor();
}

void CFCgraphicsView::leaveEvent(QEvent *)
{
    if (m_scene)
        m_scene->cancelConnection();
}

void CFCgraphicsView::resizeEvent(QResizeEvent *event)
{
    // Scroll bars that come or go resize the viewport but not the frame, so they ask for no new
    // scene size. The size is passed in scene units: 800 pixels at zoom 50 need 1600.
    if (frameSize() != m_lastFrameSize) {
        m_lastFrameSize = frameSize();
        const double f = 100.0 / m_zoom;
        if (m_scene)
            m_scene->ensureMinimumSceneSize(
                QPoint(qRound(event->size().width() * f), qRound(event->size().height() * f)));
    }
    QGraphicsView::resizeEvent(event);
    if (m_firstResize) {
        m_firstResize = false;
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    }
    placeInstanceSelector();
}

void CFCgraphicsView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    placeInstanceSelector();
}

void CFCgraphicsView::placeInstanceSelector()
{
    QGraphicsProxyWidget *selector = m_scene ? m_scene->instanceSelectorItem() : nullptr;
    if (!selector)
        return;
    // The selector is one item of the shared scene, so with several views it stands where the last
    // one placed it.
    const QPointF p = mapToScene(QPoint(viewport()->width() - 1, 0));
    selector->setPos(p.x() - int(selector->boundingRect().width()), p.y());
}
