// Error mapping over a large plc.st, a large build's lines into the output
// window, and the download image of a large program, each beside its floor.
#include "foundation/CompileErrors.h"
#include "compile/OutputWidget.h"
#include "compile/ProgramCompiler.h"
#include "compile/ProgramCompilerWorker.h"
#include "foundation/KeywordHighlighter.h"
#include "foundation/bench/BenchFloor.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace {

QString writeLargeSt(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("plc.st")));
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    for (int pou = 0; pou < 100; ++pou) {
        out << "PROGRAM p" << pou << "\n  VAR\n";
        for (int v = 0; v < 49; ++v)
            out << "    v" << v << " : INT;\n";
        out << "  END_VAR\n";
        for (int s = 0; s < 147; ++s)
            out << "  v1 := v2 + " << s << "; (*FBD id[" << s << "]*)\n";
        out << "END_PROGRAM\n";
    }
    return file.fileName();
}

QStringList errorLines(const QString &st)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << st + QStringLiteral(":%1: error: mismatched types").arg(100 * i + 60);
    return lines;
}

// Goal: 200 error lines over a 20,000-line plc.st within 200 ms.
void BM_Map200ErrorsOver20000Lines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QStringList lines = errorLines(writeLargeSt(dir));
    for (auto _ : state) {
        ProgramCompilerWorker worker(QString(), {});
        for (const QString &line : lines)
            worker.handleOutputText(line.toUtf8() + '\n');
        if (compileErrorMap.size() != 200)
            state.SkipWithError("not every error was mapped");
        clearCompileErrorMap();
    }
}
BENCHMARK(BM_Map200ErrorsOver20000Lines)->Unit(benchmark::kMillisecond);

// Floor: reading the same file once and picking the 200 lines.
void BM_Map200ErrorsOver20000LinesFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString st = writeLargeSt(dir);
    for (auto _ : state) {
        QFile file(st);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        int picked = 0;
        for (int i = 0; i < 200; ++i)
            picked += all.value(100 * i + 59).size();
        benchmark::DoNotOptimize(picked);
    }
}
BENCHMARK(BM_Map200ErrorsOver20000LinesFloor)->Unit(benchmark::kMillisecond);

// What pouconv prints for a project of `pous` POUs like the Blinker template's
// program (three blocks of six inputs): its arguments and progress, a type line
// per block input, and the element-order table of every POU on one line.
QByteArray converterOutput(int pous)
{
    QByteArray out = "/p/plc.xml\n/p/build/plc.st\nCollecting data types\nCollecting POUs\nCollecting global vars\n";
    QByteArray table = "{";
    for (int i = 0; i < pous; ++i) {
        const QByteArray name = i == 0 ? QByteArray("main") : "P" + QByteArray::number(i);
        out += "Generate POU " + name + "\nINT\nINT\nBOOL\nTIME\nBOOL\nBOOL\n";
        table += (i ? ", '" : "'") + name + "': [3, 4, 7, 9, 10]";
    }
    return out + table + "}\nGenerate Config(s)\n";
}

// A window shown as the programming page shows it, its earlier text laid out to the end
// (a text set at once is laid out lazily; the first edit after would finish that work).
void showLaidOut(QTextEdit &w)
{
    w.resize(1600, 260);
    w.show();
    w.document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
}

// Goal: a build of 1 000 POUs (7 000 lines) into the window the user sees within 1.3x
// of its floor: the window holding `range(0)` earlier builds, each dimmed by the next,
// the last one dimmed now; the lines read as the worker reads them, in 4 KiB reads, each
// read's lines handed over together and the event loop turning between reads (the worker
// sends them from its thread), the window drawn.
void BM_BuildOf1000PousIntoTheOutputWindow(benchmark::State &state)
{
    const QByteArray text = converterOutput(1000);
    const QStringList lines = QString::fromUtf8(text).chopped(1).split(QLatin1Char('\n'));
    const int earlier = int(state.range(0));
    QString before = QString::fromUtf8(text).chopped(1);
    for (int b = 1; b < earlier; ++b)
        before += QLatin1Char('\n') + QString::fromUtf8(text).chopped(1);
    BesideFloor clock;
    for (auto _ : state) {
        {
            OutputWidget w;
            KeywordHighlighter highlighter(w.document());
            for (int b = 0; b < earlier; ++b) {
                w.dimExistingText();
                w.appendLines(lines);
                QCoreApplication::processEvents();
            }
            showLaidOut(w);
            ProgramCompilerWorker worker(QString(), {});
            QObject::connect(&worker, &ProgramCompilerWorker::outputLines, &w, &OutputWidget::appendLines);
            clock.work([&] {
                w.dimExistingText();
                QCoreApplication::processEvents();
                for (int at = 0; at < text.size(); at += 4096) {
                    worker.handleOutputText(text.mid(at, 4096));
                    QCoreApplication::processEvents();
                }
                worker.flushOutput();
                QCoreApplication::processEvents();
            });
            if (w.document()->blockCount() != (earlier + 1) * text.count('\n'))
                state.SkipWithError("lines missing");
            const auto colour = [](const QTextBlock &b) { return b.begin().fragment().charFormat().foreground().color(); };
            if (colour(w.document()->lastBlock()) != QColor(Qt::black) || colour(w.document()->firstBlock()) != QColor(Qt::gray))
                state.SkipWithError("not dimmed");
        }
        {
            // Floor: the same text put into a plain text edit holding the earlier text, at once.
            QTextEdit w;
            w.setPlainText(before);
            showLaidOut(w);
            clock.floor([&] {
                QTextCursor end(w.document());
                end.movePosition(QTextCursor::End);
                end.insertText(QLatin1Char('\n') + QString::fromUtf8(text).chopped(1));
                QCoreApplication::processEvents();
            });
        }
    }
    clock.report(state, text.count('\n'));
}
BENCHMARK(BM_BuildOf1000PousIntoTheOutputWindow)->Arg(1)->Arg(8)->Iterations(5)->Unit(benchmark::kMillisecond);

// Goal: prog.bin from a 1 MiB plc.bin within 20 ms.
void BM_ProgBinFrom1MiB(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("build")));
    QFile plc(dir.filePath(QStringLiteral("build/plc.bin")));
    plc.open(QIODevice::WriteOnly);
    plc.write(QByteArray(1 << 20, '\x5a'));
    plc.close();
    for (auto _ : state)
        if (!ProgramCompiler::assembleDownloadImage(dir.path(), true))
            state.SkipWithError("prog.bin not written");
}
BENCHMARK(BM_ProgBinFrom1MiB)->Unit(benchmark::kMillisecond);

// Floor: copying the same bytes into another file.
void BM_ProgBinFrom1MiBFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile plc(dir.filePath(QStringLiteral("plc.bin")));
    plc.open(QIODevice::WriteOnly);
    plc.write(QByteArray(1 << 20, '\x5a'));
    plc.close();
    for (auto _ : state) {
        QFile in(plc.fileName());
        in.open(QIODevice::ReadOnly);
        QFile out(dir.filePath(QStringLiteral("copy.bin")));
        out.open(QIODevice::WriteOnly);
        out.write(in.readAll());
    }
}
BENCHMARK(BM_ProgBinFrom1MiBFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
