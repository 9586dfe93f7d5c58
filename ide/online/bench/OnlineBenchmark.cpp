// The compiled-variable table and the live-value monitor at their sizes of use, each
// beside its floor measured in the same run: parseCsv of 20,000 lines beside the file
// read and split into fields by index; a monitor tick of 1000 rows (ask, answer, read
// back) beside the rows' values looked up in the answer and read back.
#include "online/ModbusController.h"
#include "online/Montior.h"
#include "online/VarCsvToMap.h"
#include "foundation/bench/BenchFloor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString table(int lines)
{
    QString text = QStringLiteral("// Programs\n0;CONFIG0.RES0.I0;MAIN;\n// Variables\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("%1;VAR;CONFIG0.RES0.I0.V%1;CONFIG0.RES0.I0.V%1;INT;INT;\n").arg(i);
    return text;
}

void BM_ParseCsv20000Lines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VARIABLES.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(table(20000).toUtf8());
    f.close();
    VarCsvToMap compiled;
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] { compiled.parseCsv(path); });
        clock.floor([&] {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            QHash<int, QStringList> byIndex;
            const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1String("//")))
                    continue;
                const QStringList fields = line.split(QLatin1Char(';'));
                byIndex.insert(fields.first().toInt(), fields);
            }
            benchmark::DoNotOptimize(byIndex.size());
        });
    }
    clock.report(state);
    state.counters["variables"] = compiled.varsByIndex.size();
}
BENCHMARK(BM_ParseCsv20000Lines)->Unit(benchmark::kMillisecond);

void BM_MonitorTick1000Rows(benchmark::State &state)
{
    VarCsvToMap compiled;
    compiled.parseText(table(1000));
    ModbusWorker worker;
    ModbusController controller(&worker);
    controller.handleStateChange(ModbusWorker::Connected);
    // The request leaves as a signal; no worker answers it here, the tick's reply is given directly.
    QObject::disconnect(&controller, nullptr, &worker, nullptr);
    Montior monitor(&controller, compiled);
    monitor.buildRequestList();
    QList<int> rows;
    OnlineVarValueMap reply;
    for (int i = 0; i < 1000; ++i) {
        rows << i;
        reply.insert(i, qMakePair(true, QString::number(i)));
    }
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            monitor.requestVariableValues(rows);
            monitor.requestReturned(true, reply);
            int length = 0;
            for (int i : rows)
                length += monitor.valueOf(i).text.size();
            benchmark::DoNotOptimize(length);
        });
        clock.floor([&] {
            QHash<int, QString> values;
            for (int i : rows)
                values.insert(i, reply.value(i).second);
            int length = 0;
            for (int i : rows)
                length += values.value(i).size();
            benchmark::DoNotOptimize(length);
        });
    }
    clock.report(state);
}
BENCHMARK(BM_MonitorTick1000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
