// The programming page with many linked libraries, the copy of linked POUs into
// the program part, and the example browser over a large folder tree.
#include "foundation/AppSettings.h"
#include "shell/ExampleProjectDialog.h"
#include "shell/MainProcessControl.h"
#include "shell/ProgrammingMainWindow.h"
#include "foundation/PublicResource.h"
#include "project/UserLibraryPous.h"
#include "foundation/Utils.h"
#include "ShellBenchmarks.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Writes a library of small function blocks, each with one BOOL input, one BOOL output and a
// one-line ST body. The names are the prefix plus a running number, so prefix "L3_" with 100 POUs
// gives L3_0 to L3_99. Callers pass a different prefix per library to keep the names distinct
// across files.
void writeLibrary(const QString &path, const QString &prefix, int pous)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><pous>";
    for (int i = 0; i < pous; ++i)
        text += "<pou name=\"" + prefix.toUtf8() + QByteArray::number(i)
                + "\" pouType=\"functionBlock\"><interface><inputVars><variable name=\"IN\"><type><BOOL/></type>"
                  "</variable></inputVars><outputVars><variable name=\"Q\"><type><BOOL/></type></variable>"
                  "</outputVars></interface><body><ST><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">"
                  "Q := IN;</xhtml:p></ST></body></pou>";
    text += "</pous></project>";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// Target: below 500 ms per window.
void BM_WindowWith20LinkedLibrariesOf100Pous(benchmark::State &state)
{
    // The window looks for linked libraries in the real user library folder and the application
    // settings, so this benchmark cannot work in a temporary folder and has to remove its files
    // and entries at the end.
    QDir().mkpath(ProgrammingLibraryPane::userLibraryFolder());
    AppSettings *settings = AppSettings::instance();
    for (int l = 0; l < 20; ++l) {
        const QString file = QStringLiteral("bench%1.poulib").arg(l);
        writeLibrary(ProgrammingLibraryPane::userLibraryFolder() + file, QStringLiteral("Bench%1_").arg(l), 100);
        // The settings hold the path in the form "/cfg/UserLib/bench0.poulib", while the file
        // itself is written through userLibraryFolder(). The removal below has to pass the same
        // name and path again.
        settings->addUserImportLib(QStringLiteral("Bench%1").arg(l), QStringLiteral("/cfg/UserLib/") + file);
    }
    for (auto _ : state) {
        // The constructor is the measured work: no call here links a library, so the 20 counted
        // below must have been restored from the settings while the window was built.
        auto *w = new ProgrammingMainWindow(benchPrompts(), benchWorkbench());
        // The check, the unlinking and the deletion of the window stay out of the measured time.
        state.PauseTiming();
        if (w->libraryPane()->userLibraryCount() != 20)
            state.SkipWithError("the libraries were not restored");
        // Removing index 0 until none is left empties the list whatever its length. Each window
        // thus starts without the blocks of the one before.
        while (w->libraryPane()->userLibraryCount() > 0)
            w->libraryPane()->removeUserLibrary(0, true); // the blocks leave the catalogue, files and settings stay
        delete w;
        state.ResumeTiming();
    }
    // Undoes the setup outside the timed loop, entry by entry and file by file, so later runs and
    // the program's own settings do not see the bench libraries.
    for (int l = 0; l < 20; ++l) {
        const QString file = QStringLiteral("bench%1.poulib").arg(l);
        settings->removeUserImportLib(QStringLiteral("Bench%1").arg(l), QStringLiteral("/cfg/UserLib/") + file);
        QFile::remove(ProgrammingLibraryPane::userLibraryFolder() + file);
    }
}
BENCHMARK(BM_WindowWith20LinkedLibrariesOf100Pous)->Unit(benchmark::kMillisecond);

// Floor: reading the same 20 library files into documents.
void BM_WindowWith20LinkedLibrariesOf100PousFloor(benchmark::State &state)
{
    // The floor needs no window and no settings, so its files can live in a folder that is deleted
    // with this object.
    QTemporaryDir dir;
    for (int l = 0; l < 20; ++l)
        writeLibrary(dir.filePath(QStringLiteral("lib%1.poulib").arg(l)), QStringLiteral("L%1_").arg(l), 100);
    for (auto _ : state)
        for (int l = 0; l < 20; ++l) {
            QFile file(dir.filePath(QStringLiteral("lib%1.poulib").arg(l)));
            QDomDocument doc;
            if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
                state.SkipWithError("unreadable library");
            // The first child of the root is the pous element. Its child count is passed on so
            // that the parsing has a result the optimizer must keep.
            benchmark::DoNotOptimize(doc.documentElement().firstChildElement().childNodes().count());
        }
}
BENCHMARK(BM_WindowWith20LinkedLibrariesOf100PousFloor)->Unit(benchmark::kMillisecond);

// Target: below 100 ms per save.
void BM_WriteUserLibraryPous2000(benchmark::State &state)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int l = 0; l < 20; ++l) {
        paths << dir.filePath(QStringLiteral("lib%1.poulib").arg(l));
        writeLibrary(paths.last(), QStringLiteral("L%1_").arg(l), 100);
    }
    QDomDocument doc;
    doc.setContent(QByteArrayLiteral("<project><types><pous><pou name=\"main\" pouType=\"program\"/></pous></types>"
                                     "</project>"));
    // Goes from project to types to pous. The handle shares its node with the document, so what is
    // added through it stays there between iterations.
    QDomElement pous = doc.documentElement().firstChildElement().firstChildElement();
    // Each iteration writes into the same pous element, as repeated saves of one project would.
    for (auto _ : state)
        benchmark::DoNotOptimize(writeUserLibraryPous(pous, paths));
    // 2001 is the program "main" plus 20 libraries of 100 POUs. As the element is reused, the
    // count also shows that a repeated call does not add second copies.
    if (pous.childNodes().count() != 2001)
        state.SkipWithError("not every POU was copied");
}
BENCHMARK(BM_WriteUserLibraryPous2000)->Unit(benchmark::kMillisecond);

// Floor: parsing the same files and importing every pou element once.
void BM_WriteUserLibraryPous2000Floor(benchmark::State &state)
{
    QTemporaryDir dir;
    for (int l = 0; l < 20; ++l)
        writeLibrary(dir.filePath(QStringLiteral("lib%1.poulib").arg(l)), QStringLiteral("L%1_").arg(l), 100);
    for (auto _ : state) {
        // A new document for each iteration keeps the target at 2000 imported elements; a reused
        // one would grow with every pass.
        QDomDocument doc;
        doc.setContent(QByteArrayLiteral("<project><types><pous/></types></project>"));
        QDomElement pous = doc.documentElement().firstChildElement().firstChildElement();
        for (int l = 0; l < 20; ++l) {
            QFile file(dir.filePath(QStringLiteral("lib%1.poulib").arg(l)));
            QDomDocument lib;
            if (!file.open(QIODevice::ReadOnly) || !lib.setContent(&file))
                state.SkipWithError("unreadable library");
            // The loop starts at the first pou inside pous and follows its siblings. importNode
            // makes a deep copy owned by the target document, which is needed because the source
            // document ends with this pass.
            for (QDomElement pou = lib.documentElement().firstChildElement().firstChildElement(); !pou.isNull();
                 pou = pou.nextSiblingElement())
                pous.appendChild(doc.importNode(pou, true));
        }
        benchmark::DoNotOptimize(pous.childNodes().count());
    }
}
BENCHMARK(BM_WriteUserLibraryPous2000Floor)->Unit(benchmark::kMillisecond);

// 1000 folders three deep, every other leaf an example project.
void writeExamplesTree(const QTemporaryDir &dir)
{
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const QString folder = dir.filePath(QStringLiteral("A%1/B%2/C%3").arg(a).arg(b).arg(c));
                QDir().mkpath(folder);
                // Even numbers get a project, so 5 of 10 leaves in each B folder and 500 of the
                // 1000 in all.
                if (c % 2 == 0) {
                    QFile f(folder + QStringLiteral("/Ex.vantrelprj"));
                    if (f.open(QIODevice::WriteOnly))
                        f.write("<project><prjProperties><projectDescribe>example</projectDescribe>"
                                "</prjProperties></project>");
                }
            }
}

// Target: below 200 ms per tree.
void BM_ExamplesTreeOf1000Folders(benchmark::State &state)
{
    QTemporaryDir dir;
    writeExamplesTree(dir);
    for (auto _ : state) {
        // The dialog is created and destroyed inside the loop, so both count towards the measured
        // time.
        ExampleProjectDialog dialog(nullptr, dir.path());
        benchmark::DoNotOptimize(dialog.treeView()->rootItem()->rowCount());
    }
}
BENCHMARK(BM_ExamplesTreeOf1000Folders)->Unit(benchmark::kMillisecond);

// Floor: walking the same tree and parsing every project file once.
void BM_ExamplesTreeOf1000FoldersFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    writeExamplesTree(dir);
    for (auto _ : state) {
        int entries = 0;
        // The walk meets folders as well as files: 10 + 100 + 1000 folders and 500 project files,
        // 1610 entries in all.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String(".vantrelprj"))) {
                QFile f(path);
                QDomDocument doc;
                // The first child of the root is prjProperties, whose text includes that of the
                // nested projectDescribe. Each project file with a description adds one.
                if (f.open(QIODevice::ReadOnly) && doc.setContent(&f))
                    entries += doc.documentElement().firstChildElement().text().size() > 0;
            } else {
                ++entries;
            }
        }
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ExamplesTreeOf1000FoldersFloor)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runShellBenchmarks(argc, argv, QStringLiteral("VantrelShellBench"));
}
