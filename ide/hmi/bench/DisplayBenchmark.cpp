// A large display through its file and its image: 64 pages of 60 items and 20
// enumerations of 100 entries loaded, saved and written as the display image;
// beside it the floor, the same file parsed and serialised as a plain DOM and
// bytes of the image's size written twice. And 1000 moves of three items
// undone and redone on a page's stack, beside the floor of the same moves made
// directly.
#include "hmi/DisplayGraphicsObject.h"
#include "hmi/DisplayGraphicsScene.h"
#include "hmi/DisplayManager.h"
#include "hmi/DisplayUndoCommands.h"
#include "core/tests/ScriptedPrompts.h"
#include "foundation/Utils.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Builds the same text on each call, so runs can be compared. The six kinds repeat ten times on a
// page, which gives 20 texts, 20 variables, 10 buttons and 10 animations.
QString bigDisplay()
{
    QString xml = QStringLiteral("<Display>\n");
    const char *const kinds[] = {"DisplayGraphicsText", "DisplayGraphicsVariable", "DisplayGraphicsButton",
                                 "DisplayGraphicsAnimation", "DisplayGraphicsVariable", "DisplayGraphicsText"};
    for (int p = 0; p < 64; ++p) {
        xml += QStringLiteral(" <DisplayPage name=\"page%1\" isPopPage=\"false\"><X>0</X><Y>0</Y><xDim>128</xDim><yDim>64</yDim>\n").arg(p);
        for (int i = 0; i < 60; ++i) {
            const QString kind = QString::fromLatin1(kinds[i % 6]);
            // Spreads the items while keeping x below 100 and y below 50, inside the 128 by 64
            // page: item 10 lands at 130 % 100 = 30 and 70 % 50 = 20.
            xml += QStringLiteral("  <displayItem type=\"%1\"><x>%2</x><y>%3</y>").arg(kind).arg((i * 13) % 100).arg((i * 7) % 50);
            // Variables 4, 16, 28, 40 and 52 of a page use format type 2 with enum3, the others
            // type 1 with "%5d". The format is filled in last, because a later arg call would take
            // its "%5" for a place marker. Buttons name the next page, and page 63 wraps round to
            // page 0, so the named page exists.
            if (kind == QLatin1String("DisplayGraphicsText"))
                xml += QStringLiteral("<text>Text %1</text>").arg(i);
            else if (kind == QLatin1String("DisplayGraphicsVariable"))
                xml += QStringLiteral("<variable>v%1</variable><dataType>INT</dataType><formatType>%2</formatType><format>%3</format>")
                           .arg(i % 10).arg(i % 12 == 4 ? 2 : 1).arg(i % 12 == 4 ? QStringLiteral("enum3") : QStringLiteral("%5d"));
            else if (kind == QLatin1String("DisplayGraphicsButton"))
                xml += QStringLiteral("<imageOrText>B%1</imageOrText><action>0</action><actionPar>page%2</actionPar>").arg(i).arg((p + 1) % 64);
            else
                xml += QStringLiteral("<variable>v%1</variable>").arg(i % 10);
            xml += QStringLiteral("</displayItem>\n");
        }
        xml += QStringLiteral(" </DisplayPage>\n");
    }
    xml += QStringLiteral(" <DisplayEnum name=\"Enumeratives\">\n");
    // The names run from enum0 to enum19, which includes the enum3 that the variables refer to.
    for (int e = 0; e < 20; ++e) {
        xml += QStringLiteral("  <EnumItem name=\"enum%1\">").arg(e);
        for (int v = 0; v < 100; ++v)
            xml += QStringLiteral("<valueItem value=\"%1\" description=\"State %1\"/>").arg(v);
        xml += QStringLiteral("</EnumItem>\n");
    }
    xml += QStringLiteral(" </DisplayEnum>\n <DisplayImageList name=\"ImageLists\"/>\n <DisplayStringLists name=\"StringLists\"/>\n</Display>\n");
    return xml;
}

// Writes the generated display into a temporary directory that is removed with the object. The
// benchmarks create it before their timed loop, so generating the text is not measured.
struct Files
{
    QTemporaryDir dir;
    QString path;
    ScriptedPrompts prompts;
    Files()
    {
        path = dir.path() + QStringLiteral("/display.xml");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bigDisplay().toUtf8());
    }
};

void BM_DisplayLoadSaveImage64Pages(benchmark::State &state)
{
    Files files;
    for (auto _ : state) {
        std::unique_ptr<DisplayManager> display(DisplayManager::load(files.path, QString(), files.prompts, nullptr, nullptr, nullptr));
        // Saves over the file that was loaded: the first round reads the generated text, later
        // rounds read what the manager wrote.
        display->save(files.path);
        display->writeDisplayImage(files.dir.path());
        // Emptied each round, so that warnings can't pile up over the iterations.
        clearCompileWarnings();
    }
}
BENCHMARK(BM_DisplayLoadSaveImage64Pages)->Unit(benchmark::kMillisecond);

void BM_DisplayLoadSaveImageFloorPlainDom(benchmark::State &state)
{
    Files files;
    std::unique_ptr<DisplayManager> display(DisplayManager::load(files.path, QString(), files.prompts, nullptr, nullptr, nullptr));
    // Taken once before the timed loop, so the floor writes as many bytes as the real image has
    // without paying for building it.
    const int imageSize = display->buildDisplayImage().size();
    clearCompileWarnings();
    for (auto _ : state) {
        QFile in(files.path);
        in.open(QIODevice::ReadOnly);
        QDomDocument document;
        document.setContent(in.readAll());
        const QByteArray bytes = document.toByteArray(1);
        // A separate file, so each round parses the same unchanged input.
        QFile out(files.path + QStringLiteral(".copy"));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        // Each of the two files gets the full image size in constant bytes, which leaves the cost
        // of writing alone.
        for (const char *name : {"/lcd.bin", "/config.bin"}) {
            QFile image(files.dir.path() + QLatin1String(name));
            image.open(QIODevice::WriteOnly);
            image.write(QByteArray(imageSize, '\x55'));
        }
    }
}
BENCHMARK(BM_DisplayLoadSaveImageFloorPlainDom)->Unit(benchmark::kMillisecond);

// A page of 60 registered items whose types cycle from 1 to 6, with the first three as the
// selection to move. Both move benchmarks start from it, so they move the same items from the same
// positions.
struct MovePage
{
    DisplayGraphicsScene page{QStringLiteral("p")};
    QList<QGraphicsItem *> selected;
    MovePage()
    {
        for (int i = 0; i < 60; ++i) {
            DisplayGraphicsObject *item = createItemAt(1 + i % 6, QPointF(i % 100, i % 50));
            item->setItemId(i);
            page.addItemToPage(item);
            page.registerItem(i, item);
            if (i < 3)
                selected << item;
        }
    }
};

void BM_Display1000MovesUndoneRedone(benchmark::State &state)
{
    MovePage m;
    for (auto _ : state) {
        // The steps repeat every six moves and add up to zero, so the items stay near their start.
        // The vertical step is 1 or -1 and never 0, so no command is an empty move.
        for (int i = 0; i < 1000; ++i)
            m.page.pushCommand(new moveCommand(&m.page, m.selected, (i % 3) - 1, (i % 2) ? 1 : -1));
        // Asks the stack instead of counting to 1000, so the loop does not depend on how many
        // entries the pushes left.
        while (m.page.undoStack()->canUndo())
            m.page.undoStack()->undo();
        while (m.page.undoStack()->canRedo())
            m.page.undoStack()->redo();
        // Without this the next round would also undo and redo the commands of earlier rounds, and
        // each round would take longer than the last.
        m.page.undoStack()->clear();
    }
}
BENCHMARK(BM_Display1000MovesUndoneRedone)->Unit(benchmark::kMillisecond);

void BM_Display1000MovesFloorDirect(benchmark::State &state)
{
    MovePage m;
    for (auto _ : state) {
        // The three passes stand for doing, undoing and redoing: pass 1 subtracts the steps that
        // pass 0 added, and pass 2 adds them again.
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i < 1000; ++i) {
                const QPointF delta((i % 3) - 1, (i % 2) ? 1 : -1);
                for (QGraphicsItem *item : m.selected)
                    item->setPos(item->pos() + (pass == 1 ? -delta : delta));
            }
    }
}
BENCHMARK(BM_Display1000MovesFloorDirect)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] {
        QApplication::setApplicationName(QStringLiteral("VantrelHmiBench"));
    });
}
