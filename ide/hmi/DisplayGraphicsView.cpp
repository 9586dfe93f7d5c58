/*
 * Shows a page in layers: the black LCD and the white page area under the items, a frame above
 * them. One scene unit is one LCD pixel, and m_zoom, a whole number from 1 to 10, is how many view
 * pixels it takes. The insert mode lives in the display manager; the view reads it for the cursor
 * and at each left click, and answers such a click with a signal instead of creating the item.
 * Without a manager it still zooms and selects but inserts nothing.
 */
#include "DisplayGraphicsView.h"

#include "DisplayGraphicsScene.h"
#include "DisplayManager.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QWheelEvent>

DisplayGraphicsView::DisplayGraphicsView(DisplayGraphicsScene *scene, QWidget *parent) : QGraphicsView(scene, parent)
{
    setBackgroundBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
    scale(m_zoom, m_zoom);
    // A margin round the LCD, so that its outline shows at every edge.
    setSceneRect(QRectF(-2, -2, 132, 68));
}

void DisplayGraphicsView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // A page opens at its top left corner, where X and Y start.
    if (!m_shownOnce) {
        m_shownOnce = true;
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    }
}

void DisplayGraphicsView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    painter->save();
    // In the view's pixels: a frame of two pixels that covers no pixel of the LCD.
    const QRect lcd = mapFromScene(QRectF(0, 0, 128, 64)).boundingRect();
    painter->resetTransform();
    painter->setPen(QPen(Qt::darkBlue, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its line. At zoom 10 the LCD covers view pixels L to
    // L+1279, and the integer rectangle is 1281 wide, so the lines cover L-2 to L on the left and
    // L+1280 to L+1282 on the right.
    painter->drawRect(QRectF(lcd).adjusted(-1, -1, 0, 0));
    painter->restore();
}

DisplayGraphicsView *DisplayGraphicsView::createView(DisplayManager *manager, DisplayGraphicsScene *scene,
                                                     QWidget *parent)
{
    auto *view = new DisplayGraphicsView(scene, parent);
    view->setDragMode(QGraphicsView::RubberBandDrag);
    view->setDisplayManager(manager);
    return view;
}

void DisplayGraphicsView::setDisplayManager(DisplayManager *manager) { m_displayManager = manager; }

void DisplayGraphicsView::updateCursor()
{
    const int mode = m_displayManager ? m_displayManager->insertMode() : 0;
    // Mode 3 inserts an image, so the cross waits until a path has been chosen.
    const bool cross = mode != 0 && !(mode == 3 && m_displayManager->insertImagePath().isEmpty());
    viewport()->setCursor(cross ? Qt::CrossCursor : Qt::ArrowCursor);
}

void DisplayGraphicsView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_displayManager && m_displayManager->insertMode() != 0) {
        const QPoint point = mapToScene(event->pos()).toPoint();
        // The limit is the scene's own rectangle, not the wider one set on the view. toPoint
        // rounds, so 5.7 becomes 6.
        if (scene() && scene()->sceneRect().contains(point)) {
            const int mode = m_displayManager->insertMode();
            emit insertItemSignal(point, mode == 3 ? m_displayManager->insertImagePath() : QString());
            event->accept();
            // Returning here keeps the base class from starting a selection with the same click.
            return;
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void DisplayGraphicsView::wheelEvent(QWheelEvent *event)
{
    // Exactly Ctrl zooms; Ctrl together with Shift is left to the base class.
    if (event->modifiers() != Qt::ControlModifier) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    if (event->angleDelta().y() < 1) {
        if (m_zoom > 1)
            --m_zoom;
    } else if (m_zoom <= 9) {
        ++m_zoom;
    }
    QTransform t = transform();
    // Sets the scale outright instead of multiplying it, so it stays equal to m_zoom; the other
    // matrix entries are kept.
    setTransform(QTransform(m_zoom, t.m12(), t.m13(), t.m21(), m_zoom, t.m23(), t.m31(), t.m32(), t.m33()));
    event->accept();
}

void DisplayGraphicsView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_displayManager) {
        m_displayManager->setInsertMode(0);
        updateCursor();
    }
    QGraphicsView::keyPressEvent(event);
}

void DisplayGraphicsView::enterEvent(QEvent *event)
{
    // The mode can change while the pointer is elsewhere, so the cursor is worked out again on
    // entry.
    updateCursor();
    QGraphicsView::enterEvent(event);
}

void DisplayGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawBackground(painter, rect);
    auto *page = qobject_cast<DisplayGraphicsScene *>(scene());
    painter->fillRect(QRectF(0, 0, 128, 64), Qt::black);
    if (!page)
        return;
    const int x0 = page->pageX(), y0 = page->pageY(), w = page->xDim(), h = page->yDim();
    painter->fillRect(QRectF(x0, y0, w, h), Qt::white);
    if (m_zoom <= 7)
        return;
    QPen pen(Qt::lightGray);
    pen.setCosmetic(true);
    painter->setPen(pen);
    // Up to and including the far edge: a page 16 high gets 17 lines.
    for (int y = y0; y <= y0 + h; ++y)
        painter->drawLine(QPointF(x0, y), QPointF(x0 + w, y));
    for (int x = x0; x <= x0 + w; ++x)
        painter->drawLine(QPointF(x, y0), QPointF(x, y0 + h));
}
