// The table editor under load, each beside its floor measured in the same run:
// 1000 appends and their 1000 undos in a program list beside the same rows appended
// to and removed from a plain item model; the CSV import of 5000 lines beside the
// same lines split into fields and made variables.
#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "variables/Variable.h"
#include "core/tests/ScriptedPrompts.h"
#include "variables/ui/VarTableModel.h"
#include "foundation/bench/BenchFloor.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Times a complete life of a program list: creation, 1000 recorded appends and their undos. The
// list is built inside the timed part, so each iteration starts with an empty table and an empty
// undo stack.
void BM_ProgramListAppend1000Undo1000(benchmark::State &state)
{
    ScriptedPrompts prompts;
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            ProgramVariableTableManager list;
            VarTableModel *model = list.createModel(prompts);
            for (int i = 0; i < 1000; ++i)
                model->appendVar();
            for (int i = 0; i < 1000; ++i)
                model->undoStack()->undo();
            // Ensures that the undos measured really removed the rows.
            if (model->rowCount() != 0)
                state.SkipWithError("rows left after the undos");
        });
        clock.floor([&] {
            QStandardItemModel plain(0, 7);
            for (int i = 0; i < 1000; ++i) {
                QList<QStandardItem *> row;
                // Follows the list's naming, where the first row has no number and the second gets
                // 0: i = 0 gives NONAME, i = 1 NONAME0, i = 2 NONAME1.
                row << new QStandardItem(i ? QStringLiteral("NONAME%1").arg(i - 1) : QStringLiteral("NONAME"))
                    << new QStandardItem(QStringLiteral("BOOL")) << new QStandardItem(QStringLiteral("AUTO"));
                for (int c = 3; c < 7; ++c)
                    row << new QStandardItem;
                plain.appendRow(row);
            }
            for (int i = 0; i < 1000; ++i)
                plain.removeRow(plain.rowCount() - 1);
            // Uses the result, so that the optimizer cannot drop the work.
            benchmark::DoNotOptimize(plain.rowCount());
        });
    }
    clock.report(state, 1000);
}
BENCHMARK(BM_ProgramListAppend1000Undo1000)->Unit(benchmark::kMillisecond);

void BM_ImportCsv5000Lines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    ScriptedPrompts prompts;
    // Answers the file dialog with the temporary file, so the import runs without a user.
    prompts.onOpenFile = [&path](const QString &, const QString &, const QString &) { return path; };
    // Counted over the whole run and not reset: one warning makes its own and all later iterations
    // report an error.
    int warnings = 0;
    prompts.onWarning = [&warnings](const QString &, const QString &) { ++warnings; };
    QByteArray text = "Name,Type,Address,Array,Init value,Attribute,Description\n";
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("v%1,INT,%MW0.%1,\"[0..9 ,1..2]\",3,retain,\"line %1, with \"\"quotes\"\"\"\n").arg(i).toUtf8();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            // A new list for each iteration, so the names of an earlier import cannot collide with
            // this one.
            GlobalVariableTableManager list(nullptr);
            list.createModel(prompts);
            list.importCsv(prompts);
            if (list.variablesRef().size() != 5000 || warnings)
                state.SkipWithError("the import refused the file");
        });
        clock.floor([&] {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QList<Variable *> plain;
            // Starts at 1 to skip the header line.
            for (int i = 1; i < lines.size(); ++i) {
                // Fields split at the commas outside quotes.
                QStringList fields {QString()};
                bool quoted = false;
                for (const QChar c : lines.at(i)) {
                    if (c == QLatin1Char('"'))
                        quoted = !quoted;
                    else if (c == QLatin1Char(',') && !quoted)
                        fields << QString();
                    else
                        fields.last() += c;
                }
                auto *v = new GlobalVariable;
                v->setName(fields.value(0));
                v->setType(fields.value(1));
                v->setAddress(fields.value(2));
                // Field 3, the array text, is not turned into ranges here, so the floor leaves
                // that cost out.
                v->setInitValue(fields.value(4));
                v->setAttribute(fields.value(5));
                v->setDescription(fields.value(6));
                plain << v;
            }
            benchmark::DoNotOptimize(plain.size());
            // Freeing the variables is part of the floor, as the destruction of the list is part
            // of the work.
            qDeleteAll(plain);
        });
    }
    clock.report(state, 5000);
}
BENCHMARK(BM_ImportCsv5000Lines)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] {
        // Points the standard paths at test locations, away from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
    });
}
