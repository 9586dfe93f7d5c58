/*
 * Connects the scene to the live values of a running controller. A combo box chooses the monitored
 * instance, and its text is the prefix under which variables are looked up in the value source.
 * The visible items report which debug indices they need and later paint the values held for them.
 * Mouse handling is split into press, move and release, which share the pressed variable. Without
 * a selector the instance is empty and no value can be dragged.
 */
#include "CfcSceneOnlineValues.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CFCgraphicsView.h"
#include "CfcVarElement.h"
#include "MonitorImpl.h"
#include "foundation/TimeLiteral.h"
#include "foundation/UserPrompts.h"
#include "online/WatchDragData.h"
#include "project/plc_pou.h"

CfcSceneOnlineValues::CfcSceneOnlineValues(CFCgraphicsScene *scene) : m_scene(scene) { }

QString CfcSceneOnlineValues::monitoredInstance() const
{
    return m_selector ? m_selector->currentText() : QString();
}

void CfcSceneOnlineValues::setMonitoring(bool on)
{
    m_monitoring = on;
    if (!on) {
        if (m_selectorItem) {
            // Disconnected first: the selector's last change must not reach a scene going offline.
            if (m_selector)
                m_selector->disconnect(m_scene);
            m_scene->scheduleRemoval(m_selectorItem);
        }
        // With both pointers cleared, monitoredInstance() is empty and the next setInstances()
        // builds a new selector.
        m_selectorItem = nullptr;
        m_selector = nullptr;
        resetItems();
    }
    m_scene->update();
}

void CfcSceneOnlineValues::setInstances(const QStringList &instances)
{
    if (!m_selector) {
        auto *selector = new QComboBox;
        selector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_selector = selector;
        m_selectorItem = m_scene->addWidget(selector);
        // Connected before the box is filled, so the scene also hears of the first entry, which
        // becomes current as soon as it is added.
        QObject::connect(selector, &QComboBox::currentTextChanged, m_scene,
                         &CFCgraphicsScene::handleMonitorInstanceChanged);
        if (m_scene->views().size() == 1) {
            if (auto *view = qobject_cast<CFCgraphicsView *>(m_scene->views().first()))
                view->placeInstanceSelector();
        }
    }
    m_selector->clear();
    m_selector->addItems(instances);
}

void CfcSceneOnlineValues::instanceChanged(const QString &instance)
{
    if (PlcPou *p = m_scene->pou())
        p->setMonitoredInstance(instance);
    // Values shown so far belong to the previous instance.
    resetItems();
}

void CfcSceneOnlineValues::resetItems()
{
    for (CfcElementWithLocalId *item : qAsConst(m_scene->manager()->itemMap())) {
        if (auto *m = dynamic_cast<MonitorInterface *>(item))
            m->resetMonitor();
    }
    m_scene->update();
}

QRectF CfcSceneOnlineValues::visibleArea() const
{
    // Needs at least one view; both callers check for that first.
    QGraphicsView *view = m_scene->views().first();
    const QRect r = view->mapToScene(view->viewport()->rect()).boundingRect().toRect();
    // The extra unit at the right and bottom covers what rounding to whole units may cut off: a
    // 100 by 80 area becomes 101 by 81.
    return QRectF(r.adjusted(0, 0, 1, 1));
}

void CfcSceneOnlineValues::refreshView()
{
    if (!m_scene->views().isEmpty())
        m_scene->update(visibleArea());
}

QList<quint32> CfcSceneOnlineValues::visibleIndices() const
{
    // An index appears once for each item that reports it, so the list may hold duplicates. It is
    // empty while there is no selector or view.
    QList<quint32> indices;
    if (!m_selector || m_scene->views().isEmpty())
        return indices;
    const QString instance = monitoredInstance();
    const LiveValueSource &source = m_scene->manager()->monitorValues();
    for (QGraphicsItem *item : m_scene->items(visibleArea(), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (auto *m = dynamic_cast<MonitorInterface *>(item)) {
            for (int i : m->monitorIndices(source, instance))
                indices.append(quint32(i));
        }
    }
    return indices;
}

void CfcSceneOnlineValues::paintValues(QPainter *painter, const QList<QGraphicsItem *> &exposed)
{
    const LiveValueSource &source = m_scene->manager()->monitorValues();
    for (QGraphicsItem *item : exposed) {
        if (auto *m = dynamic_cast<MonitorInterface *>(item))
            m->paintMonitorValues(painter, source);
    }
}

void CfcSceneOnlineValues::press(const QPoint &point)
{
    auto *var = dynamic_cast<CfcVarElement *>(m_scene->itemAt(QPointF(point), QTransform()));
    // A press on a constant or beside any variable clears the candidate, so the following moves
    // are not taken for a drag.
    m_dragItem = var && var->elementType() != CfcGraphicsObject::ConstantType ? var : nullptr;
    m_dragStart = point;
}

bool CfcSceneOnlineValues::move(const QPoint &point, QGraphicsSceneMouseEvent *event)
{
    // The left button has to be the only one held. False leaves the move to the caller.
    if (!m_dragItem || event->buttons() != Qt::LeftButton || !isActive())
        return false;
    // With a start distance of 10, a press at (100, 100) and a move to (104, 103) gives 7 and
    // waits, while (106, 105) gives 11 and starts the drag.
    if ((point - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        const QString name = m_dragItem->name();
        // Cleared before the drag runs, so that further moves cannot start a second one; the name
        // was taken beforehand.
        m_dragItem = nullptr;
        runValueDrag(name, event->widget());
    }
    return true;
}

void CfcSceneOnlineValues::runValueDrag(const QString &name, QWidget *widget)
{
    CFCManager *manager = m_scene->manager();
    const LiveValueSource &source = manager->monitorValues();
    auto *drag = new QDrag(widget ? static_cast<QObject *>(widget) : static_cast<QObject *>(m_scene));
    drag->setMimeData(WatchDragData::forShownValue(monitoredInstance(), name, [&source](const QString &path) {
        return source.debugIndex(path);
    }));
    manager->prompts().drag(drag, Qt::CopyAction, Qt::IgnoreAction);
    delete drag;
}

void CfcSceneOnlineValues::writeVariableAt(const QPoint &point)
{
    auto *var = dynamic_cast<CfcVarElement *>(m_scene->itemAt(QPointF(point), QTransform()));
    if (!var || var->elementType() == CfcGraphicsObject::ConstantType)
        return;
    CFCManager *manager = m_scene->manager();
    LiveValueSource &source = manager->monitorValues();
    // The instance's own variable is tried first, then the bare name. For instance Main.fb1 and
    // variable speed the keys are MAIN.FB1.SPEED and SPEED. If neither is known, nothing is
    // written.
    QString key = (monitoredInstance() + QLatin1Char('.') + var->name()).toUpper();
    int index = source.debugIndex(key);
    if (index < 0) {
        key = var->name().toUpper();
        index = source.debugIndex(key);
    }
    if (index < 0)
        return;
    const MonitorValue record = source.value(index);
    // A record without a value opens the dialog with an empty field.
    QString current = record.missing ? QString() : record.text;
    if (current.startsWith(QLatin1String("T#"))) {
        // An unmatched literal is offered as it was, not as zero.
        bool matched = false;
        const QString full = normalizeTimeLiteral(current, &matched);
        if (matched)
            current = full;
    }
    bool ok = false;
    const QString title = CFCgraphicsScene::tr("Writes a variable value");
    const QString text = manager->prompts().text(nullptr, title, key + QLatin1Char(':'), QLineEdit::Normal, current, &ok);
    // OK on the offered text changes nothing: the controller keeps what it holds.
    if (!ok || text.isEmpty() || text == current)
        return;
    QString refusal;
    // A failed write is reported only when the source gives a reason.
    if (source.writeValue(index, text, &refusal) == -1 && !refusal.isEmpty())
        manager->prompts().warning(nullptr, title, key + QStringLiteral(": ") + refusal);
}
