/*
 * Resolves an item's monitor points to debug indices once and then paints the values read for
 * them. monitorIndices has to run before paintMonitorValues shows anything, and its result is kept
 * until resetMonitor, even if it is asked with another source or instance path. A change of path
 * or points therefore needs a reset first.
 */
#include "MonitorImpl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

QList<int> MonitorImpl::monitorIndices(const LiveValueSource &source, const QString &instancePath)
{
    if (m_dirty) {
        m_slots.clear();
        m_indices.clear();
        for (const MonitorPoint &p : m_owner->monitorPoints()) {
            // Names are looked up in upper case: path Main.T1 and point q give MAIN.T1.Q.
            int idx = source.debugIndex((instancePath + QLatin1Char('.') + p.name).toUpper());
            // A global variable is found under its own name.
            if (idx < 0)
                idx = source.debugIndex(p.name.toUpper());
            // A point without an index is dropped until the next reset.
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

void MonitorImpl::paintMonitorValues(QPainter *painter, const LiveValueSource &source)
{
    if (m_dirty)
        return;
    painter->save();
    for (const MonitorSlot &s : qAsConst(m_slots)) {
        const QPoint o = m_owner->monitorOrigin();
        const MonitorValue record = source.value(s.index);
        if (record.missing)
            continue;
        QPen pen(record.failed ? QColor(255, 0, 0) : QColor(128, 128, 0), 1.0, Qt::SolidLine, Qt::SquareCap,
                 Qt::BevelJoin);
        painter->setPen(pen);
        int x = o.x() + s.offset.x();
        // Right-aligned text ends at the offset.
        if (s.alignRight)
            x -= QFontMetrics(painter->font()).horizontalAdvance(record.text);
        const int y = o.y() + s.offset.y() + 5;
        painter->drawText(QPoint(x, y), record.text);
    }
    painter->restore();
}
