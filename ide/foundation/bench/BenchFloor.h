// The IDE's benchmarks time their work and its floor - the same work done by the
// plainest means - in the same run, and print both per iteration with their ratio.
#pragma once

#include <QDomDocument>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <time.h>

class BesideFloor
{
public:
    template <class Work> void work(Work &&w) { time(m_work, w); }
    template <class Work> void floor(Work &&w) { time(m_floor, w); }
    // Counters per iteration, wall and processor time of this thread: run_ms, floor_ms and
    // x_floor (run over floor), cpu_ms, floor_cpu_ms and x_floor_cpu, the steadier on a busy
    // machine; items > 0 adds the processor time per item, cpu_us_per_item.
    void report(benchmark::State &state, int items = 0) const
    {
        const double n = double(qMax<benchmark::IterationCount>(1, state.iterations()));
        state.counters["run_ms"] = double(m_work.wall) / n / 1e6;
        state.counters["floor_ms"] = double(m_floor.wall) / n / 1e6;
        state.counters["x_floor"] = double(m_work.wall) / double(qMax<qint64>(1, m_floor.wall));
        state.counters["cpu_ms"] = double(m_work.cpu) / n / 1e6;
        state.counters["floor_cpu_ms"] = double(m_floor.cpu) / n / 1e6;
        state.counters["x_floor_cpu"] = double(m_work.cpu) / double(qMax<qint64>(1, m_floor.cpu));
        if (items > 0)
            state.counters["cpu_us_per_item"] = double(m_work.cpu) / n / 1e3 / items;
    }

private:
    struct Sum
    {
        qint64 wall = 0;
        qint64 cpu = 0;
    };
    static qint64 threadCpuNs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    template <class Work> static void time(Sum &sum, Work &w)
    {
        QElapsedTimer timer;
        const qint64 cpu = threadCpuNs();
        timer.start();
        w();
        sum.wall += timer.nsecsElapsed();
        sum.cpu += threadCpuNs() - cpu;
    }

    Sum m_work;
    Sum m_floor;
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
