// Editing a CFC body through its commands: pasting 1000 chained blocks with
// their 999 lines, undoing and redoing 1000 inserts, one drag step of 500
// items and deleting 1000 items with their lines and undoing it; each beside
// the same work done plainly on the scene.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDomDocument>
#include <memory>

#include "cfc/tests/CfcTestSupport.h"
#include "cfc/CfcClipboard.h"
#include "cfc/CfcDeleteCommands.h"
#include "cfc/CfcPasteItemsCommand.h"
#include "cfc/CfcUndoCommands.h"
#include "cfc/CfcVarElement.h"

namespace {
// Pin addresses that chain() uses: each line runs from a block's output 0 to the next block's
// input 0.
const PinTypeAndInex Out0(PinTypeAndInex::OutputPin, 0);
const PinTypeAndInex In0(PinTypeAndInex::InputPin, 0);

// An empty CFC body with its own document, made anew wherever a benchmark needs a fresh start. The
// manager is built on the FBD element of that document.
struct Body
{
    Body()
    {
        document.setContent(QStringLiteral("<project><FBD/></project>"));
        manager.reset(CFCManager::createFromXml(document.documentElement().firstChildElement(), nullptr,
                                                shippedCatalogue()));
    }
    ~Body()
    {
        // The manager goes first, so that whatever its teardown queues with deleteLater is already
        // posted when the next line runs. No event loop runs here, so deferred deletions would
        // otherwise pile up from one body to the next.
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CFCgraphicsScene *scene() { return manager->scene(); }
    QDomDocument document;
    std::unique_ptr<CFCManager> manager;
};

// count blocks in rows of 20, each feeding the next one's first input.
QList<CfcBlockElement *> chain(CFCgraphicsScene *scene, int count)
{
    QList<CfcBlockElement *> blocks;
    for (int i = 0; i < count; ++i) {
        // Column is i % 20 and row is i / 20, so block 45 stands at x = 200 * 5 = 1000 and y = 100
        // * 2 = 200.
        blocks << addAndBlock(scene, 2, 200 * (i % 20), 100 * (i / 20));
        // Block 0 has no predecessor, so count blocks get count - 1 lines: 1000 blocks give 999.
        if (i > 0)
            linkItems(scene, blocks[i - 1], Out0, blocks[i], In0);
    }
    return blocks;
}

// The source body lives only for this call; the returned text is all that the paste benchmark
// takes from it. Only the blocks are handed to copyText, not the lines.
QString chainText()
{
    Body source;
    const QList<CfcBlockElement *> blocks = chain(source.scene(), 1000);
    QList<QGraphicsItem *> items;
    for (CfcBlockElement *b : blocks)
        items << b;
    return CfcClipboard::copyText(items);
}

void BM_Paste1000ItemsAnd999Lines(benchmark::State &state)
{
    // Built once before the loop, so copying is not part of the measured time.
    const QString text = chainText();
    for (auto _ : state) {
        // Making the empty body and tearing down the filled one are timed too. The floor does the
        // same, so the difference between the two is the cost of the paste itself.
        Body body;
        auto *paste = new CfcPasteItemsCommand(body.scene(), text, QPoint(413, 287));
        // Instance names are chosen before the push, because pushing a command onto a QUndoStack
        // runs it at once.
        paste->chooseInstanceNames();
        body.scene()->pushUndoCommand(paste);
        benchmark::DoNotOptimize(body.manager->lineMap().size());
    }
}
BENCHMARK(BM_Paste1000ItemsAnd999Lines)->Unit(benchmark::kMillisecond);

// Floor: the same blocks and lines made directly.
void BM_Paste1000ItemsAnd999LinesFloor(benchmark::State &state)
{
    for (auto _ : state) {
        Body body;
        chain(body.scene(), 1000);
        benchmark::DoNotOptimize(body.manager->lineMap().size());
    }
}
BENCHMARK(BM_Paste1000ItemsAnd999LinesFloor)->Unit(benchmark::kMillisecond);

void BM_UndoRedo1000Steps(benchmark::State &state)
{
    Body body;
    // The inserts are pushed once, outside the timing, and leave the stack at its top. Variable 45
    // stands at x = 100 * 15 = 1500 and y = 40 * 1 = 40.
    for (int i = 0; i < 1000; ++i)
        body.scene()->pushUndoCommand(CfcInsertVarCommand::create(
            body.scene(), CfcGraphicsObject::InputVarType, QPoint(100 * (i % 30), 40 * (i / 30)), QStringLiteral("v")));
    QUndoStack *stack = body.scene()->undoStack();
    for (auto _ : state) {
        // Index 0 undoes every insert and index 1000 redoes them all, so each iteration ends in
        // the state it began with.
        stack->setIndex(0);
        stack->setIndex(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_UndoRedo1000Steps)->Unit(benchmark::kMillisecond);

// Floor: the 1000 variables removed and made again directly.
void BM_UndoRedo1000StepsFloor(benchmark::State &state)
{
    Body body;
    for (auto _ : state) {
        // The ids are collected because all 1000 variables exist before the first is removed, as
        // in the undo benchmark; the body is empty again after each iteration.
        QList<int> ids;
        for (int i = 0; i < 1000; ++i) {
            CfcVarElement *v = createVarElement(CfcGraphicsObject::InputVarType, QStringLiteral("v"));
            v->setPos(100 * (i % 30), 40 * (i / 30));
            ids << body.scene()->addElement(v, -1);
        }
        for (int id : ids)
            body.scene()->removeElement(id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_UndoRedo1000StepsFloor)->Unit(benchmark::kMillisecond);

void BM_DragStep500Items(benchmark::State &state)
{
    Body body;
    const QList<CfcBlockElement *> blocks = chain(body.scene(), 500);
    QList<QGraphicsItem *> items;
    for (CfcBlockElement *b : blocks)
        items << b;
    for (auto _ : state) {
        // The command is run by hand and not pushed, so the undo stack does not grow. The undo
        // puts the items back, and the next iteration starts from the same positions.
        CfcMoveItemsCommand move(body.scene(), items, QPoint(20, 0));
        move.redo();
        move.undo();
    }
}
BENCHMARK(BM_DragStep500Items)->Unit(benchmark::kMillisecond);

// Floor: the same items set forth and back without lines following.
void BM_DragStep500ItemsFloor(benchmark::State &state)
{
    Body body;
    const QList<CfcBlockElement *> blocks = chain(body.scene(), 500);
    for (auto _ : state) {
        for (CfcBlockElement *b : blocks)
            b->setPos(b->pos() + QPointF(20, 0));
        for (CfcBlockElement *b : blocks)
            b->setPos(b->pos() - QPointF(20, 0));
    }
}
BENCHMARK(BM_DragStep500ItemsFloor)->Unit(benchmark::kMillisecond);

void BM_Delete1000ItemsAndUndo(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Body body;
        const QList<CfcBlockElement *> blocks = chain(body.scene(), 1000);
        QList<QGraphicsItem *> items;
        for (CfcBlockElement *b : blocks)
            items << b;
        // Timing starts again only once the chain and the item list exist. The body's destruction
        // at the end of the iteration is still timed, here and in the floor, each time with a full
        // chain.
        state.ResumeTiming();
        body.scene()->pushUndoCommand(new DeleteItemsCommand(body.scene(), items));
        body.scene()->undoStack()->undo();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_Delete1000ItemsAndUndo)->Unit(benchmark::kMillisecond);

// Floor: the lines and blocks removed and the same chain made again directly.
void BM_Delete1000ItemsAndUndoFloor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Body body;
        chain(body.scene(), 1000);
        state.ResumeTiming();
        // keys() returns a list of its own, so removing lines does not disturb the loop. The lines
        // go first, which leaves each block unconnected when its turn comes.
        for (int id : body.manager->lineMap().keys())
            body.scene()->removeLine(id);
        for (int id : body.manager->itemMap().keys())
            body.scene()->removeElement(id);
        chain(body.scene(), 1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_Delete1000ItemsAndUndoFloor)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Widgets and graphics items need the application object first. It also takes Qt's own options
    // out of argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
