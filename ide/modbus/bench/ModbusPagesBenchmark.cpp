// The pages of the configuration: a generic device of 255 blocks of 100
// registers opened, 1000 undo steps of its tree, a field table of 4000 rows
// opened; each beside its floor, the same work done by the plainest means.
#include "modbus/FieldTable.h"
#include "modbus/FieldTableModel.h"
#include "modbus/FieldVarWidget.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/ModbusConfigServices.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusGenericDeviceTreeModel.h"
#include "modbus/ModbusItems.h"
#include "modbus/ModbusTreeViews.h"
#include "foundation/SharedTables.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <QTableView>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {
// Gives the models a configuration that knows no other tables, names or bindings, so lookups in it
// cost next to nothing.
struct NoConfiguration : ModbusConfigServices
{
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *) const override { return {}; }
    bool isVariableBound(const QString &, const QString &) const override { return false; }
    void renameBoundVariable(const QString &, const QString &) override { }
    QStringList globalVariableNames() const override { return {}; }
    QStringList blockNames() const override { return {}; }
};

// Gives blocks with even numbers function code 3 and odd ones 4, starting 100 apart, so the last
// of the 255 starts at 25400.
void fillDevice(ModbusDeviceGeneric &device)
{
    device.initNew(QStringLiteral("Big"));
    for (int b = 0; b < 255; ++b) {
        ModbusFunctionCodeItem *block = device.root()->addFunctionCode(b % 2 ? 4 : 3);
        // Adds 99 registers, which with the one a new block comes with make 100.
        for (int r = 1; r < 100; ++r)
            block->addRegister(nullptr);
        block->setStartAddress(b * 100);
    }
}

// Target: below 500 ms.
void BM_GenericPageOf255BlocksOf100RegistersOpens(benchmark::State &state)
{
    // The device is built once and shared by all iterations, so filling it is not part of the
    // measured opening.
    ModbusDeviceGenericRtu device;
    fillDevice(device);
    NoConfiguration config;
    for (auto _ : state) {
        // The page lives inside the iteration, so its destruction is timed along with its opening.
        GenericModbusWidget page(nullptr);
        page.setDevice(&device, &config);
        page.resize(900, 600);
        page.show();
        // show() leaves layout and painting to the event loop; without this call the time would
        // end before the page is drawn.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_GenericPageOf255BlocksOf100RegistersOpens)->Unit(benchmark::kMillisecond);

// Floor: a plain tree view over a standard model of the same rows, shown.
void BM_GenericPageOf255BlocksOf100RegistersOpensFloor(benchmark::State &state)
{
    ModbusDeviceGenericRtu device;
    fillDevice(device);
    NoConfiguration config;
    for (auto _ : state) {
        // Made anew for each iteration, so the cost of building a model counts in the floor as
        // well.
        ModbusGenericDeviceTreeModel model(device.root(), &config);
        QTreeView view;
        view.setModel(&model);
        // Expanding makes the view account for all 25500 register rows, not just the 255 blocks.
        view.expandAll();
        view.resize(900, 600);
        view.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_GenericPageOf255BlocksOf100RegistersOpensFloor)->Unit(benchmark::kMillisecond);

// Target: 1000 undo steps below 200 ms.
void BM_ThousandUndoStepsOfARegisterTree(benchmark::State &state)
{
    ModbusDeviceGenericRtu device;
    device.initNew(QStringLiteral("Undo"));
    for (int b = 0; b < 10; ++b)
        device.root()->addFunctionCode(3)->addRegister(nullptr);
    NoConfiguration config;
    ModbusGenericDeviceTreeModel model(device.root(), &config);
    ModbusGenericView view;
    view.setModbusModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        // Drops what the previous iteration left on the stack, including undone steps, so each run
        // begins with an empty history.
        model.undoStack()->clear();
        for (int i = 0; i < 1000; ++i) {
            // Fetched anew on each pass, because a move changes which block stands in a row. The
            // edits rotate by i % 3: 6 sets the start address of row 6, 7 sets the first register
            // of row 7 to DINT, and 8 moves row 8 down.
            const QModelIndex block = model.index(i % 10, 0);
            if (i % 3 == 0)
                model.setData(block.sibling(block.row(), 1), i);
            else if (i % 3 == 1)
                model.setData(model.index(0, 3, block), i % 2 ? VAR_TYPE_DINT : VAR_TYPE_WORD);
            else
                model.moveDown(block);
        }
        // Only the undoing is timed; the edits that prepare it ran while the clock was paused.
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            model.undo();
    }
}
BENCHMARK(BM_ThousandUndoStepsOfARegisterTree)->Unit(benchmark::kMillisecond);

// Floor: the same 1000 values put back into the items directly.
void BM_ThousandUndoStepsOfARegisterTreeFloor(benchmark::State &state)
{
    ModbusRootItem root;
    for (int b = 0; b < 10; ++b)
        root.addFunctionCode(3)->addRegister(nullptr);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            // The types are the reverse of those in the edits, as an undo puts the other value
            // back: 7 gives WORD here and DINT there. In the third case the following block is
            // taken out before the insertion, so with i = 8 block 9 lands in front of block 8. The
            // pointer stays valid, since it is the neighbour that is taken.
            ModbusFunctionCodeItem *block = root.child(i % 10);
            if (i % 3 == 0)
                block->setStartAddress(i);
            else if (i % 3 == 1)
                block->child(0)->setDataType(i % 2 ? VAR_TYPE_WORD : VAR_TYPE_DINT);
            else
                root.insertFunctionCode(i % 10, root.takeFunctionCode((i + 1) % 10));
            block->recalculateAddresses();
        }
}
BENCHMARK(BM_ThousandUndoStepsOfARegisterTreeFloor)->Unit(benchmark::kMillisecond);

void fillTable(FieldTable &table)
{
    // The model is created before the rows, so the insertions run with it in place and model() is
    // ready for the pages.
    table.createModel();
    for (int i = 0; i < 4000; ++i)
        table.insertNewVariable();
}

// Target: below 500 ms.
void BM_FieldPageOf4000RowsOpens(benchmark::State &state)
{
    NoConfiguration config;
    FieldTable table(&config);
    fillTable(table);
    for (auto _ : state) {
        // Each page is new but the model is shared, so neither filling the table nor building its
        // model is timed.
        FieldVarWidget page(table.model());
        page.resize(900, 600);
        page.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FieldPageOf4000RowsOpens)->Unit(benchmark::kMillisecond);

// Floor: a plain table view over the same model, shown.
void BM_FieldPageOf4000RowsOpensFloor(benchmark::State &state)
{
    NoConfiguration config;
    FieldTable table(&config);
    fillTable(table);
    for (auto _ : state) {
        // Uses the same filled model as the real page, so the difference between the two is the
        // page's own work.
        QTableView view;
        view.setModel(table.model());
        view.resize(900, 600);
        view.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FieldPageOf4000RowsOpensFloor)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
