// The Modbus work of a save and of the field-table page, each beside its floor
// measured in the same run: the master tables of 72 devices (32 on each RS485 port,
// 8 on the Ethernet port) of 16 blocks of 60 bound registers beside the same bytes
// packed from the registers in one loop; 2000 field variables added one by one beside
// 2000 records named, placed and appended in a plain loop; a CSV import of 2000 rows
// beside the lines split into records.
#include "modbus/FieldTable.h"
#include "modbus/ModbusConfigServices.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusItems.h"
#include "modbus/ModbusMasterTable.h"
#include "foundation/bench/BenchFloor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
// Answers each query with nothing or false, so the measured field tables meet no foreign
// variables, bound registers or reserved names.
struct NoConfiguration : ModbusConfigServices
{
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *) const override { return {}; }
    bool isVariableBound(const QString &, const QString &) const override { return false; }
    void renameBoundVariable(const QString &, const QString &) override { }
    QStringList globalVariableNames() const override { return {}; }
    QStringList blockNames() const override { return {}; }
};

// Builds a device with 16 blocks starting at 0, 100, up to 1500. Their registers are bound without
// gaps from %IW11.0 to %IW11.959, since block b and register r give b * 60 + r.
template<typename Device>
std::unique_ptr<Device> device(int n)
{
    auto d = std::make_unique<Device>();
    d->initNew(QStringLiteral("Generic Modbus_%1").arg(n));
    for (int b = 0; b < 16; ++b) {
        ModbusFunctionCodeItem *block = d->root()->addFunctionCode(3);
        block->setStartAddress(b * 100);
        // Tops the block up to 60 children instead of adding 60, so a register the new block
        // already holds is counted.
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

// The floor of the tables: a record per device and block, the register addresses
// packed, in one pass over the devices.
QByteArray packedRegisters(const QList<ModbusDevice *> &devices)
{
    // The sizes follow the real table so that both sides produce the same number of bytes: 20 per
    // port, 16 per device, 24 per block and 4 per register.
    QByteArray out(20, '\0');
    for (const ModbusDevice *d : devices) {
        out.append(16, char(d->root()->childCount()));
        for (int b = 0; b < d->root()->childCount(); ++b) {
            const ModbusFunctionCodeItem *block = d->root()->child(b);
            out.append(24, char(block->startAddress()));
            for (int r = 0; r < block->childCount(); ++r) {
                const QString address = block->child(r)->dataBlock();
                // Takes the number behind the dot and stores it low byte first: %IW11.300 gives
                // 300, which is 1 * 256 + 44, so the bytes are 44, 1, 11, 0. The 11 is a constant
                // here, not read from the address.
                const int offset = address.mid(address.indexOf(QLatin1Char('.')) + 1).toInt();
                const char bytes[4] = {char(offset), char(offset >> 8), 11, 0};
                out.append(bytes, 4);
            }
        }
    }
    return out;
}

void BM_MasterTables72Devices16Blocks60Registers(benchmark::State &state)
{
    // The vector owns the devices; the three lists only borrow pointers and stay valid because
    // each device is held by its own unique_ptr, even when the vector grows.
    std::vector<std::unique_ptr<ModbusDevice>> owned;
    QList<ModbusDevice *> rtu1, rtu2, tcp;
    for (int i = 0; i < 72; ++i) {
        // Devices 0 to 63 are RTU and split 32 and 32 over the two serial ports; 64 to 71 are TCP.
        if (i < 64)
            owned.push_back(device<ModbusDeviceGenericRtu>(i));
        else
            owned.push_back(device<ModbusDeviceGenericTcp>(i));
        (i < 32 ? rtu1 : i < 64 ? rtu2 : tcp) << owned.back().get();
    }
    BesideFloor clock;
    int bytes = 0;
    for (auto _ : state) {
        clock.work([&] {
            bytes = ModbusMasterTable(rtu1, QStringLiteral("RS485-1")).bytes().size()
                    + ModbusMasterTable(rtu2, QStringLiteral("RS485-2")).bytes().size()
                    + ModbusMasterTable(tcp, QStringLiteral("Ethernet"), 8).bytes().size();
        });
        clock.floor([&] {
            // Keeps the compiler from dropping the packing, whose result is otherwise unused.
            benchmark::DoNotOptimize(packedRegisters(rtu1).size() + packedRegisters(rtu2).size()
                                     + packedRegisters(tcp).size());
        });
    }
    state.counters["table_bytes"] = double(bytes);
    // Guards against timing a table that left something out. A device takes 16 + 384 + 3840 = 4240
    // bytes, 72 of them 305280, and the three port headers bring the total to 305340.
    if (bytes != 3 * 20 + 72 * (16 + 16 * 24 + 16 * 60 * 4))
        state.SkipWithError("unexpected table size");
    clock.report(state);
}
BENCHMARK(BM_MasterTables72Devices16Blocks60Registers)->Unit(benchmark::kMillisecond);

void BM_2000FieldVariablesAddedSingly(benchmark::State &state)
{
    NoConfiguration configuration;
    BesideFloor clock;
    for (auto _ : state) {
        // A fresh table for each iteration, so every run grows from 0 to 2000 rows; its
        // construction stays outside the work lambda.
        FieldTable table(&configuration);
        clock.work([&] {
            for (int i = 0; i < 2000; ++i)
                table.insertNewVariable();
        });
        // The first variable is plain NONAME and the second NONAME1, so row 1999 must carry 1999
        // in both name and address. A gap or a repeated name on the way would shift it.
        if (table.rowCount() != 2000 || table.variableAt(1999).address != QLatin1String("%IW11.1999")
            || table.variableAt(1999).name != QLatin1String("NONAME1999"))
            state.SkipWithError("variables not placed");
        clock.floor([&] {
            QList<FieldVariableRecord> plain;
            // The set makes the floor pay for hashing each name too, though nothing is looked up
            // in it.
            QSet<QString> names;
            for (int i = 0; i < 2000; ++i) {
                FieldVariableRecord r;
                r.name = i ? QStringLiteral("NONAME%1").arg(i) : QStringLiteral("NONAME");
                names.insert(r.name);
                r.address = QStringLiteral("%IW11.%1").arg(i);
                r.modbusAddress = QStringLiteral("3x%1").arg(1001 + i);
                plain.append(r);
            }
            benchmark::DoNotOptimize(plain.size() + names.size());
        });
    }
    clock.report(state, 2000);
}
BENCHMARK(BM_2000FieldVariablesAddedSingly)->Unit(benchmark::kMillisecond);

void BM_CsvImport2000Rows(benchmark::State &state)
{
    NoConfiguration configuration;
    FieldTable source(&configuration);
    // The remainders of i run through all four pairs of data type and input flag: rows 0 and 1 are
    // inputs of type 3 and 1, rows 2 and 3 the same types without the input flag.
    for (int i = 0; i < 2000; ++i) {
        FieldVariableRecord r;
        r.name = QStringLiteral("Var%1").arg(i);
        r.dataType = i % 2 ? 1 : 3;
        r.isInput = i % 4 < 2;
        r.description = QStringLiteral("row %1, imported").arg(i);
        source.allocateAddress(r, {}, 0);
        source.appendVariable(r);
    }
    // The text is written once, before the loop, so only reading it back is measured.
    const QString text = source.csvText(QStringLiteral(","));
    BesideFloor clock;
    for (auto _ : state) {
        FieldTable table(&configuration);
        int added = 0;
        FieldTable::CsvResult result = FieldTable::CsvUnreadable;
        clock.work([&] { result = table.importCsvText(text, &added); });
        // A partly accepted file would look fast, so anything short of 2000 added rows is an
        // error.
        if (result != FieldTable::CsvImported || added != 2000)
            state.SkipWithError("import refused");
        clock.floor([&] {
            QList<FieldVariableRecord> plain;
            const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Starts at 1 to pass over the heading line.
            for (int i = 1; i < lines.size(); ++i) {
                const QStringList fields = lines.at(i).split(QLatin1Char(','));
                FieldVariableRecord r;
                r.name = fields.value(0);
                r.isInput = fields.value(2) == QLatin1String("Input");
                r.address = fields.value(4);
                r.modbusAddress = fields.value(5);
                // The descriptions contain a comma, which the plain split cuts through: "row 5,
                // imported" becomes two fields. Joining everything from field 7 on restores it;
                // quotes are not interpreted.
                r.description = fields.mid(7).join(QLatin1Char(','));
                plain.append(r);
            }
            benchmark::DoNotOptimize(plain.size());
        });
    }
    clock.report(state, 2000);
}
BENCHMARK(BM_CsvImport2000Rows)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
