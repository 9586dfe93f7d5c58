// Live values of CFC items: which values an item shows and where, the lookup
// of their debug indices and their painting from the monitor's last reads.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QPainter;

#include "project/LiveValueSource.h"

struct MonitorPoint
{
    QString name;
    QPoint offset;
    bool alignRight = false;
};

class MonitorInterface
{
public:
    virtual ~MonitorInterface() = default;
    virtual void paintMonitorValues(QPainter *painter, const LiveValueSource &source) = 0;
    virtual QList<int> monitorIndices(const LiveValueSource &source, const QString &instancePath) = 0;
    virtual void resetMonitor() = 0;
    virtual QList<MonitorPoint> monitorPoints() const = 0;
    virtual QPoint monitorOrigin() const = 0;
};

class MonitorImpl : public MonitorInterface
{
public:
    explicit MonitorImpl(MonitorInterface *owner) : m_owner(owner) { }

    void paintMonitorValues(QPainter *painter, const LiveValueSource &source) override;
    QList<int> monitorIndices(const LiveValueSource &source, const QString &instancePath) override;
    void resetMonitor() override;
    QList<MonitorPoint> monitorPoints() const override { return m_owner->monitorPoints(); }
    QPoint monitorOrigin() const override { return m_owner->monitorOrigin(); }
    bool isDirty() const { return m_dirty; }

private:
    struct MonitorSlot
    {
        int index;
        QPoint offset;
        bool alignRight;
    };

    MonitorInterface *m_owner;
    QList<MonitorSlot> m_slots;
    QList<int> m_indices;
    bool m_dirty = true;
};

// The items that show values pass the first three operations to their own MonitorImpl.
class MonitoredItem : public MonitorInterface
{
public:
    void paintMonitorValues(QPainter *painter, const LiveValueSource &source) override
    {
        m_monitor.paintMonitorValues(painter, source);
    }
    QList<int> monitorIndices(const LiveValueSource &source, const QString &path) override
    {
        return m_monitor.monitorIndices(source, path);
    }
    void resetMonitor() override { m_monitor.resetMonitor(); }

protected:
    MonitoredItem() : m_monitor(this) { }

private:
    MonitorImpl m_monitor;
};
