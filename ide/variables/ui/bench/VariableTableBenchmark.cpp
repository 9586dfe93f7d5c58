// The table editor under load: 1000 appends and their 1000 undos in a program
// list (aim: below 300 ms), and the CSV import of 5000 lines (aim: below 1 s).
#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "ScriptedPrompts.h"
#include "VarTableModel.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
void BM_ProgramListAppend1000Undo1000(benchmark::State &state)
{
    ScriptedPrompts prompts;
    for (auto _ : state) {
        ProgramVariableTableManager list;
        VarTableModel *model = list.createModel(prompts);
        for (int i = 0; i < 1000; ++i)
            model->appendVar();
        for (int i = 0; i < 1000; ++i)
            model->undoStack()->undo();
        if (model->rowCount() != 0)
            state.SkipWithError("rows left after the undos");
    }
}
BENCHMARK(BM_ProgramListAppend1000Undo1000)->Unit(benchmark::kMillisecond);

void BM_ImportCsv5000Lines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    ScriptedPrompts prompts;
    prompts.onOpenFile = [&path](const QString &, const QString &, const QString &) { return path; };
    int warnings = 0;
    prompts.onWarning = [&warnings](const QString &, const QString &) { ++warnings; };
    QByteArray text = "Name,Type,Address,Array,Init value,Attribute,Description\n";
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("v%1,INT,%MW0.%1,\"[0..9 ,1..2]\",3,retain,\"line %1, with \"\"quotes\"\"\"\n").arg(i).toUtf8();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    for (auto _ : state) {
        GlobalVariableTableManager list(nullptr);
        list.createModel(prompts);
        list.importCsv(prompts);
        if (list.variablesRef().size() != 5000 || warnings)
            state.SkipWithError("the import refused the file");
    }
}
BENCHMARK(BM_ImportCsv5000Lines)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] {
        QStandardPaths::setTestModeEnabled(true);
    });
}
