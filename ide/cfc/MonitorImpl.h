// Live values of CFC items: which values an item shows and where, the lookup
// of their debug indices and their painting from the monitor's last reads.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QPainter;
class VarCsvToMap;

// The record of a debug index: the live-value monitor's own.
#include "online/Montior.h"

// What the items need of the online side: the compiled variable table and the
// monitor's records. The owner of the CFC bodies hands one to their factory.
class MonitorValueSource
{
public:
    virtual ~MonitorValueSource() = default;
    // Debug index of an upper-case variable path, -1 when the table has none.
    virtual int debugIndex(const QString &upperPath) const = 0;
    // The record of a debug index, null without one.
    virtual const MonitorValue *value(int index) const = 0;
    // Sends a value to the controller; -1 when it cannot.
    virtual int writeValue(int, const QString &) { return -1; }
};

// The compiled variable table and the monitor of the open project; the
// program hands over the open project's by overriding monitor() and compiledVariables().
class OnlineValueSource : public MonitorValueSource
{
public:
    int debugIndex(const QString &upperPath) const override;
    const MonitorValue *value(int index) const override;
    int writeValue(int index, const QString &text) override;

protected:
    virtual Montior *monitor() const { return nullptr; }
    virtual const VarCsvToMap *compiledVariables() const { return nullptr; }

private:
    mutable MonitorValue m_last;
};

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
    virtual void paintMonitorValues(QPainter *painter, const MonitorValueSource &source) = 0;
    virtual QList<int> monitorIndices(const MonitorValueSource &source, const QString &instancePath) = 0;
    virtual void resetMonitor() = 0;
    virtual QList<MonitorPoint> monitorPoints() const = 0;
    virtual QPoint monitorOrigin() const = 0;
};

class MonitorImpl : public MonitorInterface
{
public:
    explicit MonitorImpl(MonitorInterface *owner) : m_owner(owner) { }

    void paintMonitorValues(QPainter *painter, const MonitorValueSource &source) override;
    QList<int> monitorIndices(const MonitorValueSource &source, const QString &instancePath) override;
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
    void paintMonitorValues(QPainter *painter, const MonitorValueSource &source) override
    {
        m_monitor.paintMonitorValues(painter, source);
    }
    QList<int> monitorIndices(const MonitorValueSource &source, const QString &path) override
    {
        return m_monitor.monitorIndices(source, path);
    }
    void resetMonitor() override { m_monitor.resetMonitor(); }

protected:
    MonitoredItem() : m_monitor(this) { }

private:
    MonitorImpl m_monitor;
};
