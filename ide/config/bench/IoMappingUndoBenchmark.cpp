// 1000 undo steps of an IO mapping table shown in its view: variable bindings (with
// the renames of their references), default values, ranges and signal options (one
// macro step each); beside it the floor, the same old values put back into the
// channels directly.
#include "config/IOMappingModel.h"
#include "config/IOMappingTableWidget.h"
#include "config/IoMapping.h"
#include "config/IoMappingServices.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <QDomDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
// Divisible by five, so each of the five kinds of edit gets 200 of the steps.
constexpr int Steps = 1000;

// The project side of the renames: names none, renames count.
struct CountingServices : IoMappingServices
{
    QStringList globalVariableNames() const override { return {}; }
    QStringList blockNames() const override { return {}; }
    void renameProgramReferences(const QString &, const QString &) override { ++renames; }
    void renameDisplayReferences(const QString &, const QString &) override { ++renames; }
    int renames = 0;
};

// The catalogue lists 8 DI, 8 DO, 8 AI and 4 AO, 28 channels in all. Their order fixes the rows
// that FirstDo, FirstAi and FirstAo stand for, so a changed count here needs a change there too.
QString localIo()
{
    QString text = QStringLiteral("<LocalIO>");
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("<IO Type=\"DI\" Name=\"DI%1\" DataType=\"BOOL\"/>").arg(i);
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("<IO Type=\"DO\" Name=\"DO%1\" DataType=\"BOOL\"/>").arg(i);
    // Two options for each AI, the two texts that the option edit chooses between.
    for (int i = 0; i < 8; ++i)
        text += QStringLiteral("<IO Type=\"AI\" Name=\"AI%1\" DataType=\"INT\"><SupportSignal>0-10V</SupportSignal>"
                               "<SupportSignal>PT100</SupportSignal></IO>")
                    .arg(i);
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("<IO Type=\"AO\" Name=\"AO%1\" DataType=\"INT\"><SupportSignal>0-10V</SupportSignal></IO>")
                    .arg(i);
    return text + QStringLiteral("</LocalIO>");
}

enum : int { FirstDo = 8, FirstAi = 16, FirstAo = 24 };

struct Table {
    // Declared before the mapping that points to it, and the view after both, so destruction runs
    // view, mapping, services.
    CountingServices services;
    IoMapping mapping;
    std::unique_ptr<IOMappingTableWidget> view;
    Table()
    {
        QDomDocument document;
        document.setContent(localIo());
        mapping.readCatalogue(document.documentElement());
        mapping.setServices(&services);
        view.reset(mapping.createTableView());
        view->resize(900, 600);
        view->show();
        // Handles the events of the first show here, so they do not fall into the measured time.
        QApplication::processEvents();
    }
    // The channel of edit i.
    static int rowOf(int i)
    {
        // Five kinds of edit take turns over the channels: i = 13 leaves 3 and falls to the
        // default, row 24 + 13 % 4 = 25; i = 14 leaves 4, row 16 + 14 % 8 = 22. The cases have to
        // agree with those in edit().
        switch (i % 5) {
        case 0: return i % 8;
        case 1: return FirstDo + i % 8;
        case 4: return FirstAi + i % 8;
        default: return FirstAo + i % 4;
        }
    }
    // Edit i: each one step of the undo stack.
    void edit(int i)
    {
        IOMappingModel *model = mapping.model();
        const int row = rowOf(i);
        switch (i % 5) {
        case 0: model->setData(model->index(row, IOMappingModel::VariableColumn), QStringLiteral("V%1").arg(i)); break;
        case 1: model->setData(model->index(row, IOMappingModel::DefaultColumn), i % 2); break;
        case 2: model->setData(model->index(row, IOMappingModel::MinColumn), i % 100); break;
        case 3: model->setData(model->index(row, IOMappingModel::DefaultColumn), 100 + i % 500); break;
        default:
            model->setData(model->index(row, IOMappingModel::OptionColumn),
                           (i / 5) % 2 ? QStringLiteral("0-10V") : QStringLiteral("PT100"));
            break;
        }
    }
    void editAll()
    {
        // The steps undone in the previous iteration are still on the stack as redo steps;
        // clearing it makes the count after the edits start from zero.
        mapping.undoStack()->clear();
        for (int i = 0; i < Steps; ++i)
            edit(i);
    }
};

// Target: 1000 undo steps below 200 ms.
void BM_ThousandUndoStepsOfAnIoMappingTable(benchmark::State &state)
{
    Table table;
    for (auto _ : state) {
        // The edits are only preparation, so the clock stands still while they are made.
        state.PauseTiming();
        table.editAll();
        // An edit that pushed no step, or more than one, would change the amount of work being
        // timed; the run then ends with an error. A macro counts as one step.
        if (table.mapping.undoStack()->count() != Steps)
            state.SkipWithError("an edit was refused");
        state.ResumeTiming();
        for (int i = 0; i < Steps; ++i)
            table.mapping.undo();
        // Inside the timing on purpose of the comparison with the floor, which does the same:
        // repaints queued by the undos are part of the cost.
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * Steps);
}
BENCHMARK(BM_ThousandUndoStepsOfAnIoMappingTable)->Unit(benchmark::kMillisecond);

// Floor: the channels as they were before each of the same 1000 edits, put back
// directly, newest first.
void BM_ThousandUndoStepsOfAnIoMappingTableFloor(benchmark::State &state)
{
    Table table;
    // A reference to the mapping's own list, so the loop below writes into the live channels.
    QList<IoMappingRecord> &records = table.mapping.records();
    std::vector<QPair<int, IoMappingRecord>> olds;
    for (int i = 0; i < Steps; ++i) {
        // The whole record is copied before the edit touches it.
        olds.push_back({Table::rowOf(i), records[Table::rowOf(i)]});
        table.edit(i);
    }
    for (auto _ : state) {
        // The order matters because edits share rows: row 0 is saved at i = 0 and again at i = 40.
        // Going backwards, the copy from i = 0 is written last and the row ends in its state
        // before all edits.
        for (auto it = olds.rbegin(); it != olds.rend(); ++it)
            records[it->first] = it->second;
        benchmark::DoNotOptimize(records.first().defaultValue);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * Steps);
}
BENCHMARK(BM_ThousandUndoStepsOfAnIoMappingTableFloor)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
