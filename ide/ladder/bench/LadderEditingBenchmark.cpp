// Editing a large ladder body through its scene: one edit in a body of 1000
// networks, 1000 undos, and the online refresh of 50 visible networks. Each
// measure stands beside its floor: the same change made on the model alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDomDocument>
#include <QHash>
#include <QUndoStack>

#include <memory>

#include "ladder/LdContactDefineManager.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdNetwork.h"
#include "ladder/LdUndoCommands.h"
#include "project/LiveValueSource.h"
#include "foundation/Utils.h"
#include "ladder/LdEmptyBlock.h"
#include "foundation/bench/OffscreenBenchmarks.h"

namespace {

// Five contacts in series, one in parallel with the first, a coil.
QString network(int base)
{
    // Ids are the base plus a small number: network(40) has contacts 41 to 46, coil 47, rails 49
    // and 50, and junctions 51 to 55. The highest offset is 15, so bases that lie 20 apart share
    // no id.
    const auto id = [base](int k) { return QString::number(base + k); };
    QString basics;
    for (int k = 1; k <= 6; ++k)
        basics += QStringLiteral("<contact instructName=\"-||-\" localId=\"%1\" variable_1=\"v%2\"/>").arg(id(k)).arg(k);
    basics += QStringLiteral("<coil instructName=\"-()-\" localId=\"%1\" variable_1=\"q%2\"/>").arg(id(7)).arg(base);
    const auto out = [&](int k) { return QStringLiteral("<outputPin refLocalId=\"%1\" isFuncPin=\"false\"/>").arg(id(k)); };
    const auto in = [&](int k) { return QStringLiteral("<inputPin refLocalId=\"%1\" isFuncPin=\"false\"/>").arg(id(k)); };
    const auto line = [&](int lid, const QString &ins, const QString &outs) {
        return QStringLiteral("<verticalLine localId=\"%1\"><inputPins>%2</inputPins><outputPins>%3</outputPins></verticalLine>")
            .arg(id(lid), ins, outs);
    };
    // Junction 11 joins contacts 1 and 6, which makes 6 the branch parallel to 1. The junctions
    // after it pass one contact on to the next, and 15 leads contact 5 into the coil.
    const QString lines = line(11, in(1) + in(6), out(2)) + line(12, in(2), out(3)) + line(13, in(3), out(4))
        + line(14, in(4), out(5)) + line(15, in(5), out(7));
    // The strings go in through a single arg call, which fills the places in one pass, so a
    // percent sign inside an inserted text is not taken for a place.
    return QStringLiteral("<network><networkTitle title=\"n\"><comment/></networkTitle><basicElements>%1</basicElements>"
                          "<fcFbBlockElements/><leftMotherLine localId=\"%2\"><outputPins>%3</outputPins></leftMotherLine>"
                          "<rightMotherLine localId=\"%4\"><inputPins>%5</inputPins></rightMotherLine>"
                          "<verticalLines>%6</verticalLines></network>")
        .arg(basics, id(9), out(1) + out(6), id(10), in(7), lines);
}

// A body of that many networks in its editor window.
struct Body
{
    // Declared before the manager, which is built from one of its elements, so that it is
    // destroyed later.
    QDomDocument doc;
    std::unique_ptr<LdManager> manager;
    std::unique_ptr<QGraphicsView> view;

    Body(int networks, QSize viewSize = QSize(1000, 700))
    {
        QString text = QStringLiteral("<pou><body><LDD><blockTitle title=\"\"><comment/></blockTitle>");
        for (int i = 0; i < networks; ++i)
            text += network(i * 20);
        doc.setContent(text + QStringLiteral("</LDD><ST/></body></pou>"));
        const QDomElement ldd =
            xmlFindChildElement(xmlFindChildElement(doc.documentElement(), QStringLiteral("body")), QStringLiteral("LDD"));
        manager.reset(LdManager::createFromXml(ldd, nullptr));
        view.reset(manager->createView());
        view->resize(viewSize);
        view->show();
    }
    ~Body()
    {
        // The view goes before the manager that made it. Objects released with deleteLater are
        // then destroyed here instead of waiting for an event loop and piling up into the next
        // run.
        view.reset();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Finds the third contact by the id rule of network(): contactOf(500) looks for id 10003. This
    // holds while the networks keep their first positions in the body.
    BlockNodeInterface *contactOf(int network) const
    {
        return dynamic_cast<BlockNodeInterface *>(manager->networkAt(network)->findBasicElement(network * 20 + 3));
    }
};

void BM_EditIn1000NetworkBody(benchmark::State &state)
{
    Body body(1000);
    for (auto _ : state) {
        // Looked up afresh in each pass, because the undo below may leave a different network
        // object at this position.
        LdNetwork *n = body.manager->networkAt(500);
        n->editWithUndo(&LdNetwork::insertBranchBelow, body.contactOf(500));
        // The undo and the deletions it leaves pending stay out of the measured time. They bring
        // the body back, so each pass edits one of the same size.
        state.PauseTiming();
        body.manager->undo();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditIn1000NetworkBody)->Unit(benchmark::kMillisecond);

// Floor: the same branch made and removed on the network alone, without undo record or items.
void BM_EditIn1000NetworkBodyFloor(benchmark::State &state)
{
    Body body(1000);
    LdNetwork *n = body.manager->networkAt(500);
    for (auto _ : state) {
        n->insertBranchBelow(body.contactOf(500));
        state.PauseTiming();
        // The cast relies on insertBranchBelow putting its new empty block at the end of the list.
        // Removing it keeps the network from growing pass by pass.
        n->deleteEmptyBlock(static_cast<LdEmptyBlock *>(n->basicBlocks().last()));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditIn1000NetworkBodyFloor)->Unit(benchmark::kMillisecond);

void BM_1000Undos(benchmark::State &state)
{
    // The 20 networks get 50 edits each in turn, so the undos come back through them from network
    // 19 down to 0, fifty times over.
    Body body(20);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            body.manager->networkAt(i % 20)->editWithUndo(&LdNetwork::insertBranchBelow, body.contactOf(i % 20));
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            body.manager->undo();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_1000Undos)->Unit(benchmark::kMillisecond)->Iterations(1);

// Floor: the 1000 recorded network texts read back and laid out, as the undos do, without the scene.
void BM_1000UndosFloor(benchmark::State &state)
{
    Body body(20);
    for (int i = 0; i < 1000; ++i)
        body.manager->networkAt(i % 20)->editWithUndo(&LdNetwork::insertBranchBelow, body.contactOf(i % 20));
    QStringList texts;
    // Collected before the timing starts. Commands of another type than the network edit are
    // passed over.
    for (int i = 0; i < body.manager->undoStack()->count(); ++i) {
        if (auto *c = dynamic_cast<const LdNetInsideCommand *>(body.manager->undoStack()->command(i)))
            texts << c->before();
    }
    for (auto _ : state) {
        for (const QString &text : qAsConst(texts)) {
            QDomDocument doc;
            doc.setContent(text);
            int maxId = 0;
            // The network is owned here and destroyed in each round, so parsing, building, layout
            // and destruction all fall into the measured time.
            std::unique_ptr<LdNetwork> n(
                LdNetwork::fromXml(body.manager.get(), doc.documentElement().firstChildElement(), maxId));
            n->relayout();
            benchmark::DoNotOptimize(n->basicBlocks().size());
        }
    }
}
BENCHMARK(BM_1000UndosFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

// Live values of every variable "v1".."v6" and "q.." as a compiled table and monitor would give them.
class FakeMonitor : public LiveValueSource
{
public:
    // Numbers the names from 0 in the order they are first asked for and gives a known name its
    // old number again. The table is mutable because asking is a const call.
    int debugIndex(const QString &path) const override
    {
        auto it = m_indices.constFind(path);
        if (it != m_indices.constEnd())
            return *it;
        const int index = m_indices.size();
        m_indices.insert(path, index);
        return index;
    }
    MonitorValue value(int index) const override
    {
        MonitorValue v;
        // Odd numbers read TRUE and even ones FALSE, so the power flow meets both states.
        v.text = index % 2 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return v;
    }
    int writeValue(int, const QString &, QString *) override { return 0; }

private:
    mutable QHash<QString, int> m_indices;
};

// All 50 networks of the body in view, their values given, the boxes and the power flow refreshed.
void BM_MonitorRefresh50Networks(benchmark::State &state)
{
    // Declared before the body, so that it outlives the manager that is given its address.
    FakeMonitor monitor;
    Body body(50, QSize(1200, 16000));
    body.manager->setMonitorSource(&monitor);
    body.manager->scene()->setMonitoring(true);
    // Counted once outside the loop and reported as a counter, so that a result shows how many
    // networks the window really covered.
    const int visible = body.manager->scene()->networksInRect(body.manager->scene()->ldView()->visibleSceneRect()).size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(body.manager->scene()->visibleMonitorItems().size());
        body.manager->scene()->refreshMonitorView();
    }
    state.counters["networks"] = visible;
}
BENCHMARK(BM_MonitorRefresh50Networks)->Unit(benchmark::kMillisecond);

// Floor: the same names looked up and their values taken, without items or power flow.
void BM_MonitorRefresh50NetworksFloor(benchmark::State &state)
{
    FakeMonitor monitor;
    QStringList names;
    // Seven names per network make 350 lookups, but only 56 distinct names: V1 to V6 repeat, while
    // the Q names run from Q0 to Q980.
    for (int i = 0; i < 50; ++i) {
        for (int k = 1; k <= 6; ++k)
            names << QStringLiteral("V%1").arg(k);
        names << QStringLiteral("Q%1").arg(i * 20);
    }
    for (auto _ : state) {
        int n = 0;
        for (const QString &name : qAsConst(names))
            n += monitor.value(monitor.debugIndex(name)).text.size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_MonitorRefresh50NetworksFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] {
        // QStringLiteral accepts only a string literal, so the build has to define the folder
        // macro as one.
        LdContactDefineManager::setProgramFolder(QStringLiteral(NOXA_DIST_DIR));
    });
}
