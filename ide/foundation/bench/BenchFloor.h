// The IDE's benchmarks time their work and its floor - the same work done by the
// plainest means - in the same run, and print both per iteration with their ratio.
#pragma once

#include <QDomDocument>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

class BesideFloor
{
public:
    template <class Work> void work(Work &&w) { time(m_workNs, w); }
    template <class Work> void floor(Work &&w) { time(m_floorNs, w); }
    // Counters run_ms, floor_ms and x_floor (run over floor); items > 0 adds run_us_per_item.
    void report(benchmark::State &state, int items = 0) const
    {
        const double n = double(qMax<benchmark::IterationCount>(1, state.iterations()));
        state.counters["run_ms"] = double(m_workNs) / n / 1e6;
        state.counters["floor_ms"] = double(m_floorNs) / n / 1e6;
        state.counters["x_floor"] = double(m_workNs) / double(qMax<qint64>(1, m_floorNs));
        if (items > 0)
            state.counters["run_us_per_item"] = double(m_workNs) / n / 1e3 / items;
    }

private:
    template <class Work> static void time(qint64 &sum, Work &w)
    {
        QElapsedTimer timer;
        timer.start();
        w();
        sum += timer.nsecsElapsed();
    }

    qint64 m_workNs = 0;
    qint64 m_floorNs = 0;
};

// The floor of reading a document: a plain parse and a walk over every element, its
// attributes read; the number of elements and attributes seen.
inline int parseAndVisitXml(const QByteArray &bytes, QDomDocument *doc)
{
    doc->setContent(bytes);
    int seen = 0;
    QDomElement e = doc->documentElement();
    while (!e.isNull()) {
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            seen += attributes.item(i).nodeValue().size() > 0;
        ++seen;
        QDomElement next = e.firstChildElement();
        while (next.isNull() && !e.isNull()) {
            next = e.nextSiblingElement();
            if (next.isNull())
                e = e.parentNode().toElement();
        }
        e = next;
    }
    return seen;
}
