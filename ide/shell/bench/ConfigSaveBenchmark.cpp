// Saving a project whose configuration polls 2 x 32 serial and 8 Ethernet devices of
// 8 blocks with 16 bound registers each and carries 7 expansion modules, again as it is
// and after an edit of one register, beside its floor: the same files' bytes written
// by plain file writes. Opening it, beside its floor: the project file parsed into a
// plain document and every element visited.
#include "shell/AppManager.h"
#include "config/ConfigManager.h"
#include "config/ConfigPorts.h"
#include "config/ConfigFieldTables.h"
#include "modbus/FieldTable.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusItems.h"
#include "modbus/PortConfigs.h"
#include "foundation/PublicResource.h"
#include "ShellBenchmarks.h"
#include "foundation/bench/BenchFloor.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int blocksPerDevice = 8;
constexpr int registersPerBlock = 16;

// Each device reads its 16 field variables (the input area holds 2000 words) in each block.
void fillDevice(ModbusDevice *device, FieldTable *table, int &next)
{
    QList<FieldVariableRecord> vars;
    for (int r = 0; r < registersPerBlock; ++r) {
        FieldVariableRecord v;
        v.name = QStringLiteral("F%1").arg(next);
        v.dataType = 3;
        table->allocateAddress(v, {}, next++);
        table->appendVariable(v);
        vars << v;
    }
    for (int b = 0; b < blocksPerDevice; ++b) {
        ModbusFunctionCodeItem *block = device->root()->addFunctionCode(3);
        while (block->childCount() < registersPerBlock)
            block->addRegister(nullptr);
        block->setStartAddress(b * registersPerBlock);
        for (int r = 0; r < registersPerBlock; ++r) {
            ModbusRegsiterItem *reg = block->child(r);
            reg->setDataType(vars[r].dataType);
            reg->setLabel(vars[r].name);
            reg->setDataBlock(vars[r].address);
        }
    }
}

AppManager *makeProject(const QString &folder)
{
    AppManager *app = AppManager::createProject(benchWorkbench(), nullptr,
                                                folder + QStringLiteral("/Wide/Wide.vantrelprj"),
                                                QStringLiteral("NOXA-2DE-16124"), benchPrompts());
    ConfigManager *config = app->configManager();
    for (int i = 0; i < 7; ++i)
        config->addExtendModule(i % 2 ? QStringLiteral("NX-E4AI") : QStringLiteral("NX-E8DI"));
    FieldTable *table = config->fields()->tables().value(0);
    int next = 0;
    for (RS485Config *port : config->ports()->rs485()) {
        port->setMasterOrSlave(true);
        for (int d = 0; d < 32; ++d)
            fillDevice(config->ports()->addGenericDevice(port), table, next);
    }
    TcpConfig *tcp = config->ports()->tcp().value(0);
    tcp->setIsClient(true);
    for (int d = 0; d < 8; ++d)
        fillDevice(config->ports()->addGenericDevice(tcp), table, next);
    return app;
}

void BM_SaveWideConfiguration(benchmark::State &state)
{
    QTemporaryDir dir;
    AppManager *app = makeProject(dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(app->saveProject());
    state.counters["devices"] = 72;
    delete app;
}
BENCHMARK(BM_SaveWideConfiguration)->Unit(benchmark::kMillisecond);

// The same save after an edit of one register: the project file changes every time.
void BM_SaveWideConfigurationAfterAnEdit(benchmark::State &state)
{
    QTemporaryDir dir;
    AppManager *app = makeProject(dir.path());
    const QList<ModbusDevice *> devices = app->configManager()->ports()->allDevices();
    int n = 0;
    for (auto _ : state) {
        ModbusRegsiterItem *reg = devices[n % devices.size()]->root()->child(n % blocksPerDevice)->child(0);
        reg->setDescription(QStringLiteral("edit %1").arg(n++));
        benchmark::DoNotOptimize(app->saveProject());
    }
    delete app;
}
BENCHMARK(BM_SaveWideConfigurationAfterAnEdit)->Unit(benchmark::kMillisecond);

// The floor: the bytes that one save writes, written again by plain file writes.
void BM_SaveWideConfigurationFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    AppManager *app = makeProject(dir.path());
    app->saveProject();
    QList<QPair<QString, QByteArray>> files;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            files.append({f.fileName() + QStringLiteral(".floor"), f.readAll()});
    }
    for (auto _ : state) {
        for (const auto &file : files) {
            QFile out(file.first);
            if (out.open(QIODevice::WriteOnly))
                out.write(file.second);
        }
    }
    delete app;
}
BENCHMARK(BM_SaveWideConfigurationFloor)->Unit(benchmark::kMillisecond);
// Opening it: the configuration is read and checked for what a save would not write back.
void BM_OpenWideConfiguration(benchmark::State &state)
{
    QTemporaryDir dir;
    AppManager *made = makeProject(dir.path());
    made->saveProject();
    const QString path = made->projectFilePath();
    delete made;
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    BesideFloor clock;
    for (auto _ : state) {
        AppManager *app = nullptr;
        clock.work([&] { app = AppManager::loadProject(benchWorkbench(), nullptr, path, benchPrompts()); });
        if (!app || app->configManager()->ports()->allDevices().size() != 72)
            state.SkipWithError("project not opened whole");
        delete app;
        clock.floor([&] {
            QDomDocument doc;
            benchmark::DoNotOptimize(parseAndVisitXml(bytes, &doc));
        });
    }
    clock.report(state);
}
BENCHMARK(BM_OpenWideConfiguration)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runShellBenchmarks(argc, argv);
}
