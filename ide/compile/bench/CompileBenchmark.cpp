// Error mapping over a large plc.st, the output window under many lines, and
// the download image of a large program, each beside its floor.
#include "foundation/CompileErrors.h"
#include "compile/OutputWidget.h"
#include "compile/ProgramCompiler.h"
#include "compile/ProgramCompilerWorker.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

// Goal: 5,000 lines into the output window within 1 s.
void BM_Append5000Lines(benchmark::State &state)
{
    for (auto _ : state) {
        OutputWidget w;
        for (int i = 0; i < 5000; ++i)
            w.myAppendText(QStringLiteral("/opt/ide/xml2bin/matiec/iec2c try to start... %1").arg(i));
    }
}
BENCHMARK(BM_Append5000Lines)->Unit(benchmark::kMillisecond);

// Floor: the same lines appended to a plain text edit.
void BM_Append5000LinesFloor(benchmark::State &state)
{
    for (auto _ : state) {
        QTextEdit w;
        for (int i = 0; i < 5000; ++i)
            w.append(QStringLiteral("/opt/ide/xml2bin/matiec/iec2c try to start... %1").arg(i));
    }
}
BENCHMARK(BM_Append5000LinesFloor)->Unit(benchmark::kMillisecond);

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
