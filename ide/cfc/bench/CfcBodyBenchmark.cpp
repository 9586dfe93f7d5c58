// Loading, saving and ordering a CFC body of 1000 elements (125 groups of
// ADD, GT and TON with their variables and 1000 lines), and the execution
// order of 40 chained diamonds; each beside the same work done plainly.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDomDocument>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <vector>

#include "cfc/tests/CfcTestSupport.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CfcBlockElement.h"
#include "cfc/CfcBranchConnectPoint.h"
#include "cfc/CfcLineElement.h"
#include "project/PouInterfaceStore.h"

namespace {
const PouInterfaceStore *catalogue() { return shippedCatalogue(); }

// An outVariable carries pointIn as its input connection; for the other tags pointIn is ignored
// and an empty output point is written.
QString variable(const char *tag, int id, int x, int y, const QString &text, const QString &pointIn = QString())
{
    const bool out = QLatin1String(tag) == QLatin1String("outVariable");
    // The last arg call fills %5 and %6 in one pass, so a percent sign inside pointIn is not taken
    // for the placeholder of text.
    return QStringLiteral("<%1 localId=\"%2\"><position x=\"%3\" y=\"%4\"/>%5<expression>%6</expression></%1>")
        .arg(QLatin1String(tag))
        .arg(id)
        .arg(x)
        .arg(y)
        .arg(out ? QStringLiteral("<connectionPointIn>%1</connectionPointIn>").arg(pointIn)
                 : QStringLiteral("<connectionPointOut/>"),
             text);
}

// Writes the reference twice, as connection and as graphicsConnection, with equal attributes.
// link(3, "OUT") refers to pin OUT of item 3; with an empty pin the formalParameter attribute is
// left out, as in the links to variables below.
QString link(int ref, const QString &pin = QString())
{
    const QString p = pin.isEmpty() ? QString() : QStringLiteral(" formalParameter=\"%1\"").arg(pin);
    return QStringLiteral("<connection refLocalId=\"%1\"%2/><graphicsConnection refLocalId=\"%1\"%2/>").arg(ref).arg(p);
}

// inputs pairs a pin name with the XML from link. An empty instance leaves out the instanceName
// attribute, as for ADD and GT below, while TON gets one.
QString block(int id, const QString &type, const QString &instance, int x, int y,
              const QList<QPair<QString, QString>> &inputs, const QStringList &outputs)
{
    QString s = QStringLiteral("<block localId=\"%1\" typeName=\"%2\"%3><position x=\"%4\" y=\"%5\"/><inputVariables>")
                    .arg(id)
                    .arg(type)
                    .arg(instance.isEmpty() ? QString() : QStringLiteral(" instanceName=\"%1\"").arg(instance))
                    .arg(x)
                    .arg(y);
    for (const auto &in : inputs)
        s += QStringLiteral("<variable formalParameter=\"%1\"><connectionPointIn>%2</connectionPointIn></variable>")
                 .arg(in.first, in.second);
    s += QStringLiteral("</inputVariables><inOutVariables/><outputVariables>");
    for (const QString &out : outputs)
        s += QStringLiteral("<variable formalParameter=\"%1\"><connectionPointOut/></variable>").arg(out);
    return s + QStringLiteral("</outputVariables></block>");
}

QString largeBody()
{
    QString s = QStringLiteral("<project xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"><FBD>");
    // A group takes 8 ids and 120 units of height: g = 2 uses ids 17 to 24 from y 240. With 3
    // lines into ADD, 2 into GT, 2 into TON and 1 into the output variable, 125 groups give 1000
    // elements and 1000 lines. No line joins two groups.
    for (int g = 0; g < 125; ++g) {
        const int id = g * 8;
        const int y = g * 120;
        s += variable("inVariable", id + 1, 0, y, "A");
        s += variable("inVariable", id + 2, 0, y + 40, "B");
        s += block(id + 3, "ADD", QString(), 120, y,
                   {{"IN1", link(id + 1)}, {"IN2", link(id + 2)}, {"IN3", link(id + 1)}}, {"OUT"});
        s += variable("inVariable", id + 4, 120, y + 80, "10");
        s += block(id + 5, "GT", QString(), 260, y, {{"IN1", link(id + 3, "OUT")}, {"IN2", link(id + 4)}}, {"OUT"});
        s += variable("inVariable", id + 6, 260, y + 80, "T#1s");
        s += block(id + 7, "TON", QStringLiteral("T%1").arg(g), 400, y,
                   {{"IN", link(id + 5, "OUT")}, {"PT", link(id + 6)}}, {"Q", "ET"});
        s += variable("outVariable", id + 8, 540, y, "Q", link(id + 7, "Q"));
    }
    return s + QStringLiteral("</FBD></project>");
}

// Built at the first call and kept, so later calls add no string building to the measured time.
const QString &largeText()
{
    static const QString text = largeBody();
    return text;
}

// Fills the caller's document and hands over a manager that the caller has to delete. The first
// child of the root is the FBD element.
CFCManager *loadLarge(QDomDocument &document)
{
    document.setContent(largeText());
    return CFCManager::createFromXml(document.documentElement().firstChildElement(), nullptr, catalogue());
}

void BM_LoadBodyWithScene(benchmark::State &state)
{
    for (auto _ : state) {
        QDomDocument document;
        CFCManager *m = loadLarge(document);
        benchmark::DoNotOptimize(m->lineMap().size());
        delete m;
    }
}
BENCHMARK(BM_LoadBodyWithScene)->Unit(benchmark::kMillisecond);

// Floor: parsing the same text and putting one plain rectangle per element in a scene.
void BM_LoadBodyFloor(benchmark::State &state)
{
    for (auto _ : state) {
        QDomDocument document;
        document.setContent(largeText());
        QGraphicsScene scene;
        const QDomElement fbd = document.documentElement().firstChildElement();
        for (QDomElement e = fbd.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            scene.addItem(new QGraphicsRectItem(0, 0, 100, 40));
        benchmark::DoNotOptimize(scene.items().size());
    }
}
BENCHMARK(BM_LoadBodyFloor)->Unit(benchmark::kMillisecond);

void BM_SaveBody(benchmark::State &state)
{
    // Declared before the manager, so it is destroyed after it; the loading stays outside the
    // measured loop.
    QDomDocument document;
    std::unique_ptr<CFCManager> m(loadLarge(document));
    for (auto _ : state)
        m->saveBody();
}
BENCHMARK(BM_SaveBody)->Unit(benchmark::kMillisecond);

// Floor: the same number of elements, each with two attributes, written plainly.
void BM_SaveBodyFloor(benchmark::State &state)
{
    QDomDocument document;
    QDomElement fbd = document.createElement(QStringLiteral("FBD"));
    document.appendChild(fbd);
    for (auto _ : state) {
        // Emptied in every round, or the body would grow by 1000 elements a time; the removal is
        // measured too.
        while (!fbd.firstChild().isNull())
            fbd.removeChild(fbd.firstChild());
        for (int i = 0; i < 1000; ++i) {
            QDomElement e = document.createElement(QStringLiteral("inVariable"));
            e.setAttribute(QStringLiteral("localId"), i + 1);
            QDomElement p = document.createElement(QStringLiteral("position"));
            p.setAttribute(QStringLiteral("x"), i);
            p.setAttribute(QStringLiteral("y"), i);
            e.appendChild(p);
            fbd.appendChild(e);
        }
    }
}
BENCHMARK(BM_SaveBodyFloor)->Unit(benchmark::kMillisecond);

void BM_ExecutionOrder(benchmark::State &state)
{
    QDomDocument document;
    std::unique_ptr<CFCManager> m(loadLarge(document));
    // The marks and numbers are reset within each call, so every round does the full work on the
    // same body.
    for (auto _ : state)
        m->computeExecutionOrder();
}
BENCHMARK(BM_ExecutionOrder)->Unit(benchmark::kMillisecond);

// Floor: a depth-first numbering over a plain adjacency list of the same size.
void BM_ExecutionOrderFloor(benchmark::State &state)
{
    const int n = 1000;
    // A single chain: node i has node i - 1 as its predecessor and node 0 has none.
    std::vector<std::vector<int>> preds(n);
    for (int i = 1; i < n; ++i)
        preds[i].push_back(i - 1);
    for (auto _ : state) {
        std::vector<int> order(n, -1);
        int counter = -1;
        std::vector<std::pair<int, size_t>> stack;
        // Starting at 999, the first walk reaches the whole chain and numbers node 0 first, so
        // node i gets number i and the other starts are skipped.
        for (int s = n - 1; s >= 0; --s) {
            if (order[s] >= 0)
                continue;
            stack.push_back({s, 0});
            while (!stack.empty()) {
                // e and k refer into the stack, so a push may leave them dangling; k is advanced
                // before it and the loop continues right after.
                auto &[e, k] = stack.back();
                if (k < preds[e].size()) {
                    const int p = preds[e][k++];
                    if (order[p] < 0)
                        stack.push_back({p, 0});
                    continue;
                }
                order[e] = ++counter;
                stack.pop_back();
            }
        }
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_ExecutionOrderFloor)->Unit(benchmark::kMillisecond);

void BM_ChainedDiamonds(benchmark::State &state)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<project><FBD/></project>"));
    std::unique_ptr<CFCManager> m(
        CFCManager::createFromXml(document.documentElement().firstChildElement(), nullptr, catalogue()));
    // Every diamond doubles the routes, so 40 of them give about 10^12, far beyond the search
    // budget: this times the used-up budget and the linear pass after it.
    addDiamondChain(m->scene(), 40);
    for (auto _ : state)
        m->computeExecutionOrder();
}
BENCHMARK(BM_ChainedDiamonds)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Has to exist before a benchmark creates a scene. The BENCHMARK lines above only register
    // their functions; RunSpecifiedBenchmarks runs them.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
