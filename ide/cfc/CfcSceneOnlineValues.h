// The online side of a CFC scene: the monitored-instance selector, the debug
// indices of the visible items, their painted values, a value written by a
// double click and a variable's value dragged off the diagram.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class CFCgraphicsScene;
class CfcVarElement;
class QComboBox;
class QGraphicsItem;
class QGraphicsProxyWidget;
class QGraphicsSceneMouseEvent;
class QPainter;
class QRectF;
class QWidget;

class CfcSceneOnlineValues
{
public:
    explicit CfcSceneOnlineValues(CFCgraphicsScene *scene);

    void setMonitoring(bool on);
    void setInstances(const QStringList &instances);
    // The selector's instance; empty without selector.
    QString monitoredInstance() const;
    bool isActive() const { return m_monitoring && !monitoredInstance().isEmpty(); }
    QGraphicsProxyWidget *selectorItem() const { return m_selectorItem; }
    QComboBox *selector() const { return m_selector; }
    void instanceChanged(const QString &instance);
    void resetItems();
    void refreshView();
    QList<quint32> visibleIndices() const;
    void paintValues(QPainter *painter, const QList<QGraphicsItem *> &exposed);

    // Online a press selects only; a move from a variable drags its value.
    void press(const QPoint &point);
    // True when the move belonged to a press on a variable.
    bool move(const QPoint &point, QGraphicsSceneMouseEvent *event);
    void release() { m_dragItem = nullptr; }
    void runValueDrag(const QString &name, QWidget *widget);
    // A new value for the variable under a double click.
    void writeVariableAt(const QPoint &point);

private:
    // The area of the first view in scene units, one unit larger each way.
    QRectF visibleArea() const;

    CFCgraphicsScene *m_scene;
    bool m_monitoring = false;
    QPointer<QComboBox> m_selector;
    QGraphicsProxyWidget *m_selectorItem = nullptr;
    // The variable pressed, whose value a move drags.
    QPointer<CfcVarElement> m_dragItem;
    QPoint m_dragStart;
};
