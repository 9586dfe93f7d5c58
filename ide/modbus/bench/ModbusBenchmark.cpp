// The Modbus work of a save and of the field-table page, each against the
// time a user waits for at most: the master tables of 72 devices (32 on each RS485
// port, 8 on the Ethernet port) of 16 blocks of 60 bound registers < 100 ms;
// 2000 field variables added one by one < 1 s; a CSV import of 2000 rows < 1 s.
// A run over its floor is reported as an error.
#include "FieldTable.h"
#include "ModbusConfigServices.h"
#include "ModbusDevice.h"
#include "ModbusItems.h"
#include "ModbusMasterTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {
struct NoConfiguration : ModbusConfigServices
{
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *) const override { return {}; }
    bool isVariableBound(const QString &, const QString &) const override { return false; }
    void renameBoundVariable(const QString &, const QString &) override { }
    QStringList globalVariableNames() const override { return {}; }
    QStringList blockNames() const override { return {}; }
};

template<typename Device>
std::unique_ptr<Device> device(int n)
{
    auto d = std::make_unique<Device>();
    d->initNew(QStringLiteral("Generic Modbus_%1").arg(n));
    for (int b = 0; b < 16; ++b) {
        ModbusFunctionCodeItem *block = d->root()->addFunctionCode(3);
        block->setStartAddress(b * 100);
        while (block->childCount() < 60)
            block->addRegister(nullptr);
        for (int r = 0; r < 60; ++r) {
            ModbusRegsiterItem *reg = block->child(r);
            reg->setDataType(3);
            reg->setLabel(QStringLiteral("V%1").arg(r));
            reg->setDataBlock(QStringLiteral("%IW11.%1").arg(b * 60 + r));
        }
        block->recalculateAddresses();
    }
    return d;
}

// Seconds per iteration over the floor: an error, so a slow run does not pass unseen.
void checkFloor(benchmark::State &state, std::chrono::steady_clock::duration total, double floorSeconds)
{
    const double perIteration = std::chrono::duration<double>(total).count() / double(state.iterations());
    state.counters["floor_s"] = floorSeconds;
    state.counters["run_s"] = perIteration;
    if (perIteration > floorSeconds)
        state.SkipWithError(("slower than the floor: " + std::to_string(perIteration) + " s").c_str());
}

void BM_MasterTables72Devices16Blocks60Registers(benchmark::State &state)
{
    std::vector<std::unique_ptr<ModbusDevice>> owned;
    QList<ModbusDevice *> rtu1, rtu2, tcp;
    for (int i = 0; i < 72; ++i) {
        if (i < 64)
            owned.push_back(device<ModbusDeviceGenericRtu>(i));
        else
            owned.push_back(device<ModbusDeviceGenericTcp>(i));
        (i < 32 ? rtu1 : i < 64 ? rtu2 : tcp) << owned.back().get();
    }
    std::chrono::steady_clock::duration total{};
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = ModbusMasterTable(rtu1, QStringLiteral("RS485-1")).bytes().size()
                + ModbusMasterTable(rtu2, QStringLiteral("RS485-2")).bytes().size()
                + ModbusMasterTable(tcp, QStringLiteral("Ethernet"), 8).bytes().size();
        total += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["table_bytes"] = double(bytes);
    if (bytes != 3 * 20 + 72 * (16 + 16 * 24 + 16 * 60 * 4))
        state.SkipWithError("unexpected table size");
    checkFloor(state, total, 0.100);
}
BENCHMARK(BM_MasterTables72Devices16Blocks60Registers)->Unit(benchmark::kMillisecond);

void BM_2000FieldVariablesAddedSingly(benchmark::State &state)
{
    NoConfiguration configuration;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        FieldTable table(&configuration);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 2000; ++i)
            table.insertNewVariable();
        total += std::chrono::steady_clock::now() - start;
        if (table.rowCount() != 2000 || table.variableAt(1999).address != QLatin1String("%IW11.1999"))
            state.SkipWithError("variables not placed");
    }
    checkFloor(state, total, 1.0);
}
BENCHMARK(BM_2000FieldVariablesAddedSingly)->Unit(benchmark::kMillisecond);

void BM_CsvImport2000Rows(benchmark::State &state)
{
    NoConfiguration configuration;
    FieldTable source(&configuration);
    for (int i = 0; i < 2000; ++i) {
        FieldVariableRecord r;
        r.name = QStringLiteral("Var%1").arg(i);
        r.dataType = i % 2 ? 1 : 3;
        r.isInput = i % 4 < 2;
        r.description = QStringLiteral("row %1, imported").arg(i);
        source.allocateAddress(r, {}, 0);
        source.appendVariable(r);
    }
    const QString text = source.csvText(QStringLiteral(","));
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        FieldTable table(&configuration);
        int added = 0;
        const auto start = std::chrono::steady_clock::now();
        const FieldTable::CsvResult result = table.importCsvText(text, &added);
        total += std::chrono::steady_clock::now() - start;
        if (result != FieldTable::CsvImported || added != 2000)
            state.SkipWithError("import refused");
    }
    checkFloor(state, total, 1.0);
}
BENCHMARK(BM_CsvImport2000Rows)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
