// The configuration image of a save: addresses of a local IO of 48 channels and
// 7 expansion modules of 8 channels assigned, every node built, checked and put
// behind the node table; beside it the floor, the same bytes joined with their
// CRC from nodes built beforehand.
#include "foundation/Checksum.h"
#include "config/ConfigImage.h"
#include "config/IoMapping.h"

#include <QDomDocument>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Writes the channel elements in the fixed order DI, DO, AI, AO, numbering each kind from 0. Only
// the analog channels carry a signal option. The caller adds the enclosing element.
QString ios(int di, int dout, int ai, int ao)
{
    QString text;
    for (int i = 0; i < di; ++i)
        text += QStringLiteral("<IO Type=\"DI\" Name=\"DI%1\" DataType=\"BOOL\"/>").arg(i);
    for (int i = 0; i < dout; ++i)
        text += QStringLiteral("<IO Type=\"DO\" Name=\"DO%1\" DataType=\"BOOL\"/>").arg(i);
    for (int i = 0; i < ai; ++i)
        text += QStringLiteral("<IO Type=\"AI\" Name=\"AI%1\" DataType=\"INT\"><SupportSignal>PT100</SupportSignal></IO>").arg(i);
    for (int i = 0; i < ao; ++i)
        text += QStringLiteral("<IO Type=\"AO\" Name=\"AO%1\" DataType=\"INT\"><SupportSignal>0-10V</SupportSignal></IO>").arg(i);
    return text;
}

// The catalogues are parsed once in the constructor, so a benchmark that makes its Configuration
// before the loop times image() alone.
struct Configuration {
    IoMapping local;
    QList<ExtendIoMapping *> modules;
    Configuration()
    {
        QDomDocument document;
        // 24 + 16 + 4 + 4 gives the 48 local channels; each module below has 4 + 2 + 1 + 1 = 8.
        document.setContent(QStringLiteral("<LocalIO>") + ios(24, 16, 4, 4) + QStringLiteral("</LocalIO>"));
        local.readCatalogue(document.documentElement());
        for (int i = 0; i < 7; ++i) {
            QDomDocument m;
            m.setContent(QStringLiteral("<IOs>") + ios(4, 2, 1, 1) + QStringLiteral("</IOs>"));
            // Created without a parent, so the destructor of Configuration has to delete it.
            auto *mapping = new ExtendIoMapping(QStringLiteral("NX-E8DIO"), nullptr);
            mapping->readCatalogue(m.documentElement());
            modules << mapping;
        }
    }
    ~Configuration() { qDeleteAll(modules); }
    QByteArray image()
    {
        // One set of four counters starts at zero for each image and goes to the local IO first,
        // then to the modules in list order. The addresses have to be assigned before the nodes
        // are collected.
        quint32 di = 0, dout = 0, ai = 0, ao = 0;
        local.assignAddresses(di, dout, ai, ao);
        for (ExtendIoMapping *m : modules)
            m->assignAddresses(di, dout, ai, ao);
        QString error;
        const QList<ConfigImageNode> nodes = ConfigImage::collectNodes(
            nullptr, &local, QStringLiteral("NOXA-3DE-24164"), modules, ConfigImage::stopStateNode(0, 1, &local, modules),
            &error);
        // checkNodes() reports a problem as a non-empty result; the image is then an empty array.
        if (!ConfigImage::checkNodes(nodes, modules.size()).isEmpty())
            return QByteArray();
        return ConfigImage::build(nodes);
    }
};

void BM_ConfigImageLocalIoAnd7Modules(benchmark::State &state)
{
    Configuration configuration;
    for (auto _ : state)
        benchmark::DoNotOptimize(configuration.image());
}
BENCHMARK(BM_ConfigImageLocalIoAnd7Modules);

void BM_ConfigImageFloorJoinedBytes(benchmark::State &state)
{
    Configuration configuration;
    // Built before the loop, so the cost of making the nodes stays out of the floor.
    const QByteArray made = configuration.image();
    // Drops the first six bytes, which the loop sets up anew for every file.
    const QByteArray body = made.mid(6);
    for (auto _ : state) {
        QByteArray file(6, '\0');
        file += body;
        // The checksum runs over the bytes from offset 6 on, so the header is not part of it.
        const quint16 crc = crc16OfByteArray(file.mid(6));
        file[4] = char(crc & 0xff);
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_ConfigImageFloorJoinedBytes);
} // namespace

BENCHMARK_MAIN();
