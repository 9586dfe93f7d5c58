#include "CFCgraphicsScene.h"

#include <QGraphicsView>
#include <algorithm>
#include <QPainter>
#include <QtMath>

#include "AppSettings.h"
#include "CFCManager.h"
#include "CfcBlockElement.h"
#include "CfcLineElement.h"
#include "MonitorImpl.h"
#include "plc_pou.h"

CFCgraphicsScene::CFCgraphicsScene(CFCManager *manager) : m_manager(manager)
{
    m_gridShown = AppSettings::instance()->getPouBackgroundFlag();
    connect(&m_undoStack, &QUndoStack::canUndoChanged, this, [this](bool on) {
        UndoStateChangEvent event(UndoStateChangEvent::Undo, on);
        handleVantixEvent(&event);
    });
    connect(&m_undoStack, &QUndoStack::canRedoChanged, this, [this](bool on) {
        UndoStateChangEvent event(UndoStateChangEvent::Redo, on);
        handleVantixEvent(&event);
    });
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, [this](bool on) {
        UndoStateChangEvent event(UndoStateChangEvent::Clean, on);
        handleVantixEvent(&event);
    });
    connect(&m_undoStack, &QUndoStack::indexChanged, this, [this](int) {
        if (m_executionOrderShown)
            recomputeExecutionOrder();
    });
}

CFCgraphicsScene::~CFCgraphicsScene()
{
    m_undoStack.disconnect(this);
    m_undoStack.clear();
    for (const QPointer<QGraphicsObject> &p : qAsConst(m_removed))
        delete p.data();
}

void CFCgraphicsScene::handleVantixEvent(VantixEvent *event)
{
    if (m_manager)
        m_manager->handleVantixEvent(event);
}

void CFCgraphicsScene::pushUndoCommand(QUndoCommand *command)
{
    if (command)
        m_undoStack.push(command);
}

CfcElementWithLocalId *CFCgraphicsScene::elementById(int localId) const { return m_manager->itemById(localId); }

CfcLineElement *CFCgraphicsScene::lineById(int lineId) const { return m_manager->lineById(lineId); }

CfcGraphicsObject *CFCgraphicsScene::elementAt(const QPoint &scenePoint) const
{
    return dynamic_cast<CfcGraphicsObject *>(itemAt(scenePoint, QTransform()));
}

int CFCgraphicsScene::addElement(CfcElementWithLocalId *element, int localId)
{
    int id = localId;
    if (id < 0)
        id = m_manager->m_nextLocalId++;
    element->setLocalId(id);
    addItem(element);
    m_manager->m_itemMap.insert(id, element);
    return id;
}

bool CFCgraphicsScene::removeElement(int localId)
{
    CfcElementWithLocalId *element = m_manager->m_itemMap.take(localId);
    if (!element)
        return false;
    scheduleRemoval(element);
    return true;
}

void CFCgraphicsScene::scheduleRemoval(QGraphicsObject *item)
{
    // Out of the scene at once: no query finds it between now and its deletion.
    if (item->scene() == this)
        removeItem(item);
    item->deleteLater();
    if (m_removed.size() >= m_pruneAt) {
        m_removed.erase(std::remove_if(m_removed.begin(), m_removed.end(),
                                       [](const QPointer<QGraphicsObject> &p) { return p.isNull(); }),
                        m_removed.end());
        m_pruneAt = qMax(64, 2 * m_removed.size());
    }
    m_removed.append(item);
}

void CFCgraphicsScene::unregisterElement(CfcElementWithLocalId *element)
{
    auto it = m_manager->m_itemMap.find(element->localId());
    if (it != m_manager->m_itemMap.end() && it.value() == element)
        m_manager->m_itemMap.erase(it);
}

int CFCgraphicsScene::addLine(CfcLineElement *line, int lineId)
{
    int id = lineId;
    if (id < 0)
        id = m_manager->m_nextLineNumber++;
    line->setLineId(id);
    addItem(line);
    m_manager->m_lineMap.insert(id, line);
    return id;
}

bool CFCgraphicsScene::removeLine(int lineId)
{
    CfcLineElement *line = m_manager->m_lineMap.take(lineId);
    if (!line)
        return false;
    scheduleRemoval(line);
    return true;
}

bool CFCgraphicsScene::renamePouVariable(const QString &oldName, const QString &newName)
{
    PlcPou *p = pou();
    return p && p->renameVariable(oldName, newName);
}

PlcPou *CFCgraphicsScene::pou() const { return m_manager ? m_manager->pou() : nullptr; }

QRectF CFCgraphicsScene::itemsBoundsWithMargin() const
{
    const QRectF b = itemsBoundingRect();
    return QRectF(b.x() - 100, b.y() - 100, b.width() + 500, b.height() + 500);
}

void CFCgraphicsScene::growSceneRect()
{
    const QRectF r = itemsBoundsWithMargin();
    const QRectF current = sceneRect();
    if (current.contains(r))
        return;
    const QRectF u = current.united(r);
    setSceneRect(QRectF(QPointF(int(u.left()), int(u.top())), QPointF(int(u.right()), int(u.bottom()))));
    update();
}

void CFCgraphicsScene::ensureMinimumSceneSize(const QPoint &size)
{
    QRectF r = itemsBoundsWithMargin();
    bool changed = false;
    if (size.x() > r.width()) {
        r.setWidth(size.x());
        changed = true;
    }
    if (size.y() > r.height()) {
        r.setHeight(size.y());
        changed = true;
    }
    if (changed) {
        setSceneRect(r);
        update();
    }
}

void CFCgraphicsScene::handleComputeExcuteNumber()
{
    m_executionOrderShown = true;
    m_manager->computeExecutionOrder();
    update();
}

void CFCgraphicsScene::handleClearExcuteNumber()
{
    m_executionOrderShown = false;
    m_manager->clearExecutionOrder();
    update();
}

void CFCgraphicsScene::recomputeExecutionOrder()
{
    m_manager->computeExecutionOrder();
    update();
}

void CFCgraphicsScene::setMonitoring(bool on)
{
    m_monitoring = on;
    if (!on) {
        for (CfcElementWithLocalId *item : m_manager->m_itemMap) {
            if (auto *m = dynamic_cast<MonitorInterface *>(item))
                m->resetMonitor();
        }
    }
    update();
}

void CFCgraphicsScene::setMonitoredInstance(const QString &path)
{
    if (path == m_monitoredInstance)
        return;
    m_monitoredInstance = path;
    for (CfcElementWithLocalId *item : m_manager->m_itemMap) {
        if (auto *m = dynamic_cast<MonitorInterface *>(item))
            m->resetMonitor();
    }
    update();
}

void CFCgraphicsScene::setMonitorInstances(const QStringList &instances)
{
    if (!instances.contains(m_monitoredInstance))
        setMonitoredInstance(instances.value(0));
}

void CFCgraphicsScene::refreshMonitorView()
{
    if (!views().isEmpty())
        views().first()->viewport()->update();
    update();
}

QList<quint32> CFCgraphicsScene::visibleMonitorItems() const
{
    QList<quint32> indices;
    if (!isMonitoringActive() || views().isEmpty())
        return indices;
    QGraphicsView *view = views().first();
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem *item : items(visible)) {
        if (auto *m = dynamic_cast<MonitorInterface *>(item)) {
            for (int i : m->monitorIndices(m_monitoredInstance))
                indices.append(quint32(i));
        }
    }
    return indices;
}

void CFCgraphicsScene::drawBackground(QPainter *painter, const QRectF &)
{
    const QRectF r = sceneRect();
    painter->fillRect(r, Qt::white);
    painter->save();
    painter->setPen(QPen(QBrush(Qt::black), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(r);
    const int left = int(r.x());
    const int right = int(r.x() + r.width());
    const int top = int(r.y());
    const int bottom = int(r.y() + r.height());
    if (m_gridShown) {
        painter->setPen(QPen(QBrush(Qt::darkGray), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const qreal x0 = left - std::fmod(qreal(left), qreal(GridSize));
        const qreal y0 = top - std::fmod(qreal(top), qreal(GridSize));
        for (qreal x = x0; x < right; x += GridSize) {
            for (qreal y = y0; y < bottom; y += GridSize)
                painter->drawPoint(int(x), int(y));
        }
    }
    painter->setPen(QPen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int x0 = left / 100 * 100;
    for (int x = x0; x < right; x += 100) {
        painter->drawLine(x, top, x, top + 10);
        painter->drawText(QPoint(x + 4, top + 10), QString::number(x));
    }
    for (int x = x0; x < right; x += 100) {
        painter->drawLine(x, bottom, x, bottom - 10);
        painter->drawText(QPoint(x + 4, bottom - 2), QString::number(x));
    }
    const int y0 = top / 100 * 100;
    for (int y = y0; y < bottom; y += 100) {
        painter->drawLine(left, y, left + 10, y);
        painter->save();
        painter->translate(left + 10, y - 4);
        painter->rotate(-90);
        painter->drawText(QPoint(0, 0), QString::number(y));
        painter->restore();
    }
    for (int y = y0; y < bottom; y += 100) {
        painter->drawLine(right, y, right - 10, y);
        painter->save();
        painter->translate(right - 10, y + 4);
        painter->rotate(90);
        painter->drawText(QPoint(0, 0), QString::number(y));
        painter->restore();
    }
    painter->restore();
}

void CFCgraphicsScene::drawForeground(QPainter *painter, const QRectF &rect)
{
    if (views().isEmpty())
        return;
    const QList<QGraphicsItem *> exposed = items(rect);
    if (isMonitoringActive()) {
        for (QGraphicsItem *item : exposed) {
            if (auto *m = dynamic_cast<MonitorInterface *>(item))
                m->paintMonitorValues(painter);
        }
    } else if (!m_dragPending) {
        for (QGraphicsItem *item : exposed) {
            if (auto *b = dynamic_cast<CfcBlockElement *>(item))
                b->paintOverlay(painter);
        }
    }
}
