#include "MonitorImpl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "MainProcessControl.h"
#include "VarCsvToMap.h"

namespace {
MonitorValueSource *installedSource = nullptr;

class OnlineValueSource : public MonitorValueSource
{
public:
    int debugIndex(const QString &upperPath) const override
    {
        return VarCsvToMap::instance()->varsByName.value(upperPath).index;
    }
    const MonitorValue *value(int index) const override
    {
        const Montior *monitor = MainProcessControl::getInstance()->getMonitor();
        if (!monitor)
            return nullptr;
        // Read at once by the caller, before the next lookup.
        m_last = monitor->valueOf(index);
        return m_last.missing ? nullptr : &m_last;
    }
    int writeValue(int index, const QString &text) override
    {
        Montior *monitor = MainProcessControl::getInstance()->getMonitor();
        return monitor ? monitor->writeVariableValue(index, text) : -1;
    }

private:
    mutable MonitorValue m_last;
};
} // namespace

MonitorValueSource *MonitorValueSource::current()
{
    static OnlineValueSource online;
    return installedSource ? installedSource : &online;
}

void MonitorValueSource::setCurrent(MonitorValueSource *source) { installedSource = source; }

QList<int> MonitorImpl::monitorIndices(const QString &instancePath)
{
    if (m_dirty) {
        m_slots.clear();
        m_indices.clear();
        const MonitorValueSource *source = MonitorValueSource::current();
        for (const MonitorPoint &p : m_owner->monitorPoints()) {
            int idx = -1;
            if (source) {
                idx = source->debugIndex((instancePath + QLatin1Char('.') + p.name).toUpper());
                // A global variable is found under its own name.
                if (idx < 0)
                    idx = source->debugIndex(p.name.toUpper());
            }
            if (idx < 0)
                continue;
            m_slots.append({idx, p.offset, p.alignRight});
            m_indices.append(idx);
        }
        m_dirty = false;
    }
    return m_indices;
}

void MonitorImpl::resetMonitor()
{
    m_dirty = true;
    m_slots.clear();
    m_indices.clear();
}

void MonitorImpl::paintMonitorValues(QPainter *painter)
{
    const MonitorValueSource *source = MonitorValueSource::current();
    if (m_dirty || !source)
        return;
    painter->save();
    for (const MonitorSlot &s : qAsConst(m_slots)) {
        const QPoint o = m_owner->monitorOrigin();
        const MonitorValue *record = source->value(s.index);
        if (!record || record->missing)
            continue;
        QPen pen(record->failed ? QColor(255, 0, 0) : QColor(128, 128, 0), 1.0, Qt::SolidLine, Qt::SquareCap,
                 Qt::BevelJoin);
        painter->setPen(pen);
        int x = o.x() + s.offset.x();
        if (s.alignRight)
            x -= QFontMetrics(painter->font()).horizontalAdvance(record->text);
        const int y = o.y() + s.offset.y() + 5;
        painter->drawText(QPoint(x, y), record->text);
    }
    painter->restore();
}
