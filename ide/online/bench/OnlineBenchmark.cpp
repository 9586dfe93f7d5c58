// The compiled-variable table and the live-value monitor at their sizes of use:
// parseCsv of 20,000 lines (floor 100 ms) and a monitor tick of 1000 rows
// (ask, answer, read back; floor 5 ms). Each result carries its floor as a counter.
#include "ModbusController.h"
#include "Montior.h"
#include "VarCsvToMap.h"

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
    for (auto _ : state)
        compiled.parseCsv(path);
    state.counters["floor_ms"] = 100;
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
    for (auto _ : state) {
        monitor.requestVariableValues(rows);
        monitor.requestReturned(true, reply);
        int length = 0;
        for (int i : rows)
            length += monitor.valueOf(i).text.size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["floor_ms"] = 5;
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
