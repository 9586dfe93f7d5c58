// Opening and saving large ladder bodies, laying out and generating a long rung.
// Each measure stands beside its floor: the same document handled by plain DOM work.
#include <benchmark/benchmark.h>

#include <QDomDocument>
#include <QGuiApplication>

#include <memory>

#include "ladder/LdContactDefineManager.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetwork.h"
#include "ladder/ParallelNodeInterface.h"
#include "foundation/Utils.h"
#include "foundation/bench/OffscreenBenchmarks.h"

namespace {

// A network of ten elements: five contacts in series, a parallel contact, a line
// per join, and two coils.
QString tenElementNetwork(int base)
{
    auto id = [base](int k) { return QString::number(base + k); };
    QString basics;
    for (int k = 1; k <= 6; ++k)
        basics += QStringLiteral("<contact instructName=\"-||-\" localId=\"%1\" variable_1=\"v%2\"/>").arg(id(k)).arg(k);
    basics += QStringLiteral("<coil instructName=\"-()-\" localId=\"%1\" variable_1=\"q1\"/>").arg(id(7));
    basics += QStringLiteral("<coil instructName=\"-(/)-\" localId=\"%1\" variable_1=\"q2\"/>").arg(id(8));
    const auto out = [&](int k) { return QStringLiteral("<outputPin refLocalId=\"%1\" isFuncPin=\"false\"/>").arg(id(k)); };
    const auto in = [&](int k) { return QStringLiteral("<inputPin refLocalId=\"%1\" isFuncPin=\"0\"/>").arg(id(k)); };
    // The arguments go in with one arg call, which replaces the markers in a single pass, so text
    // already inserted is not searched for markers again.
    const auto line = [&](int lid, const QString &ins, const QString &outs) {
        return QStringLiteral("<verticalLine localId=\"%1\"><inputPins>%2</inputPins><outputPins>%3</outputPins></verticalLine>")
            .arg(id(lid), ins, outs);
    };
    // (v1 OR v6) v2 v3 v4 v5, then q1 and q2 in parallel
    const QString lines = line(11, in(1) + in(6), out(2)) + line(12, in(2), out(3)) + line(13, in(3), out(4))
        + line(14, in(4), out(5)) + line(15, in(5), out(7) + out(8));
    return QStringLiteral("<network><networkTitle title=\"n\"><comment/></networkTitle><basicElements>%1</basicElements>"
                          "<fcFbBlockElements/><leftMotherLine localId=\"%2\"><outputPins>%3</outputPins></leftMotherLine>"
                          "<rightMotherLine localId=\"%4\"><inputPins>%5</inputPins></rightMotherLine>"
                          "<verticalLines>%6</verticalLines></network>")
        .arg(basics, id(9), out(1) + out(6), id(10), QStringLiteral("<inputPin refLocalId=\"%1\" isFuncPin=\"false\"/>"
                                                                     "<inputPin refLocalId=\"%2\" isFuncPin=\"false\"/>")
                                                          .arg(id(7), id(8)),
             lines);
}

QString bodyText(int networks)
{
    QString text = QStringLiteral("<pou><body><LDD><blockTitle title=\"\"><comment/></blockTitle>");
    // A step of 20 keeps local ids unique across the body, as a network uses 15: the first takes 1
    // to 15, the second 21 to 35.
    for (int i = 0; i < networks; ++i)
        text += tenElementNetwork(i * 20);
    return text + QStringLiteral("</LDD><ST/></body></pou>");
}

QString longRung(int contacts)
{
    QString basics, lines;
    const auto ref = [](const char *tag, int id) {
        return QStringLiteral("<%1 refLocalId=\"%2\" isFuncPin=\"false\"/>").arg(QLatin1String(tag)).arg(id);
    };
    // The marker %1 occurs twice, so the id also names the variable: the first contact is c10.
    for (int k = 0; k < contacts; ++k)
        basics += QStringLiteral("<contact instructName=\"-||-\" localId=\"%1\" variable_1=\"c%1\"/>").arg(10 + k);
    basics += QStringLiteral("<coil instructName=\"-()-\" localId=\"%1\" variable_1=\"q\"/>").arg(10 + contacts);
    // Line k leads from contact 10 + k to the element with the next id. With 1000 contacts the
    // last line, 100999, joins contact 1009 to coil 1010. Line ids start at 100000 and stay clear
    // of the others below 99990 contacts.
    for (int k = 0; k < contacts; ++k)
        lines += QStringLiteral("<verticalLine localId=\"%1\"><inputPins>%2</inputPins><outputPins>%3</outputPins></verticalLine>")
                     .arg(100000 + k)
                     .arg(ref("inputPin", 10 + k), ref("outputPin", 11 + k));
    return QStringLiteral("<pou><body><LDD><blockTitle title=\"\"><comment/></blockTitle><network><networkTitle title=\"\">"
                          "<comment/></networkTitle><basicElements>%1</basicElements><fcFbBlockElements/>"
                          "<leftMotherLine localId=\"1\"><outputPins>%2</outputPins></leftMotherLine>"
                          "<rightMotherLine localId=\"2\"><inputPins>%3</inputPins></rightMotherLine>"
                          "<verticalLines>%4</verticalLines></network></LDD><ST/></body></pou>")
        .arg(basics, ref("outputPin", 10), ref("inputPin", 10 + contacts), lines);
}

QDomElement lddOf(const QDomDocument &doc)
{
    // The root is the pou element, so the ladder body is found two levels down.
    return xmlFindChildElement(xmlFindChildElement(doc.documentElement(), QStringLiteral("body")), QStringLiteral("LDD"));
}

void BM_Open1000Networks(benchmark::State &state)
{
    const QString text = bodyText(1000);
    // The document and the manager are created inside the loop, so parsing, building and
    // destroying both are part of the measured time.
    for (auto _ : state) {
        QDomDocument doc;
        doc.setContent(text);
        // The document is declared first and therefore outlives the manager built from its
        // element.
        std::unique_ptr<LdManager> m(LdManager::createFromXml(lddOf(doc), nullptr));
        benchmark::DoNotOptimize(m->networks().size());
    }
}
BENCHMARK(BM_Open1000Networks)->Unit(benchmark::kMillisecond);

// Floor: parsing the same text and visiting every element.
void BM_Open1000NetworksFloor(benchmark::State &state)
{
    const QString text = bodyText(1000);
    for (auto _ : state) {
        QDomDocument doc;
        doc.setContent(text);
        int n = 0;
        // The name "*" matches elements of every tag; summing the lengths of their ids forces a
        // read of an attribute on each one.
        const QDomNodeList all = doc.elementsByTagName(QStringLiteral("*"));
        for (int i = 0; i < all.count(); ++i)
            n += all.at(i).toElement().attribute(QStringLiteral("localId")).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Open1000NetworksFloor)->Unit(benchmark::kMillisecond);

void BM_Save1000Networks(benchmark::State &state)
{
    QDomDocument doc;
    doc.setContent(bodyText(1000));
    // Parsing and opening stay outside the loop, so the time is that of saving alone. Each round
    // saves the same manager again, over the document as the previous round left it.
    std::unique_ptr<LdManager> m(LdManager::createFromXml(lddOf(doc), nullptr));
    for (auto _ : state) {
        m->saveBody();
        benchmark::DoNotOptimize(doc.documentElement().childNodes().count());
    }
}
BENCHMARK(BM_Save1000Networks)->Unit(benchmark::kMillisecond);

// Floor: copying the same element tree into a fresh document.
void BM_Save1000NetworksFloor(benchmark::State &state)
{
    QDomDocument doc;
    doc.setContent(bodyText(1000));
    for (auto _ : state) {
        QDomDocument copy;
        // importNode with true copies the whole subtree. The fresh document is built and destroyed
        // in each round, and both count towards the floor.
        copy.appendChild(copy.importNode(doc.documentElement(), true));
        benchmark::DoNotOptimize(copy.documentElement().childNodes().count());
    }
}
BENCHMARK(BM_Save1000NetworksFloor)->Unit(benchmark::kMillisecond);

void BM_RelayoutLongRung(benchmark::State &state)
{
    QDomDocument doc;
    doc.setContent(longRung(1000));
    std::unique_ptr<LdManager> m(LdManager::createFromXml(lddOf(doc), nullptr));
    // The body holds a single network, laid out again and again; from the second round on, the
    // layout starts from positions the previous one set.
    LdNetwork *n = m->networks().first();
    for (auto _ : state)
        n->relayout();
}
BENCHMARK(BM_RelayoutLongRung)->Unit(benchmark::kMillisecond);

void BM_TextOfLongRung(benchmark::State &state)
{
    QDomDocument doc;
    doc.setContent(longRung(1000));
    std::unique_ptr<LdManager> m(LdManager::createFromXml(lddOf(doc), nullptr));
    // Text is generated for the whole body, which here is one rung of 1000 contacts and a coil.
    for (auto _ : state)
        benchmark::DoNotOptimize(m->generateST().size());
}
BENCHMARK(BM_TextOfLongRung)->Unit(benchmark::kMillisecond);

// Floor: the text of the same rung written straight from a list of names.
void BM_TextOfLongRungFloor(benchmark::State &state)
{
    for (auto _ : state) {
        QString text = QStringLiteral("MSV[0] := ");
        // Uses the names that longRung gives its contacts, c10 to c1009, joined by AND with none
        // before the first.
        for (int k = 0; k < 1000; ++k)
            text += (k ? QStringLiteral(" AND c") : QStringLiteral("c")) + QString::number(10 + k);
        text += QStringLiteral(";\nq := MSV[0];\n\n");
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_TextOfLongRungFloor)->Unit(benchmark::kMillisecond);

// Rows from the left mother line, each a contact and its junction; the first
// row ends in a coil, the others are open. Their junctions are then merged
// into one line in a scattered order, as users merge branches.
std::unique_ptr<LdManager> mergedRows(QDomDocument &doc, int rows)
{
    const auto ref = [](const char *tag, int id) {
        return QStringLiteral("<%1 refLocalId=\"%2\" isFuncPin=\"false\"/>").arg(QLatin1String(tag)).arg(id);
    };
    // Each kind has its own id range: coil 9, contacts from 10001, open ends from 20002, junctions
    // from 30001. The ranges do not meet up to 9999 rows.
    QString basics = QStringLiteral("<coil instructName=\"-()-\" localId=\"9\" variable_1=\"q\"/>");
    QString leftOutputs, lines;
    for (int i = 1; i <= rows; ++i) {
        basics += QStringLiteral("<contact instructName=\"-||-\" localId=\"%1\" variable_1=\"c%1\"/>").arg(10000 + i);
        leftOutputs += ref("outputPin", 10000 + i);
        // Row 1 leads to the coil and needs no open end; the junction of each later row leads to a
        // hangElement.
        if (i > 1)
            basics += QStringLiteral("<hangElement localId=\"%1\"/>").arg(20000 + i);
        lines += QStringLiteral("<verticalLine localId=\"%1\"><inputPins>%2</inputPins><outputPins>%3</outputPins></verticalLine>")
                     .arg(30000 + i)
                     .arg(ref("inputPin", 10000 + i), ref("outputPin", i == 1 ? 9 : 20000 + i));
    }
    doc.setContent(QStringLiteral("<pou><body><LDD><blockTitle title=\"\"><comment/></blockTitle><network><networkTitle title=\"\">"
                                  "<comment/></networkTitle><basicElements>%1</basicElements><fcFbBlockElements/>"
                                  "<leftMotherLine localId=\"1\"><outputPins>%2</outputPins></leftMotherLine>"
                                  "<rightMotherLine localId=\"2\"><inputPins>%3</inputPins></rightMotherLine>"
                                  "<verticalLines>%4</verticalLines></network></LDD><ST/></body></pou>")
                       .arg(basics, leftOutputs, ref("inputPin", 9), lines));
    // The document belongs to the caller, so it can outlive the manager returned here.
    std::unique_ptr<LdManager> m(LdManager::createFromXml(lddOf(doc), nullptr));
    LdNetwork *n = m->networks().first();
    // Pairs of neighbouring rows first, then the pairs of pairs, and so on.
    for (int step = 1; step < rows; step *= 2) {
        // With 5 rows, step 1 merges 1 with 2 and 3 with 4, step 2 merges 1 with 3, and step 4
        // merges 1 with 5: four merges for five junctions. Later steps look up the first line of
        // an earlier pair again by its id, so this order relies on that line being the one that
        // remains.
        for (int i = 1; i + step <= rows; i += 2 * step)
            n->mergeJunctions(n->findVerticalLine(30000 + i), n->findVerticalLine(30000 + i + step));
    }
    return m;
}

void BM_RelayoutAfterMerges(benchmark::State &state)
{
    QDomDocument doc;
    // The argument is the number of rows, 100 or 400. Building and merging them happens before the
    // loop and is not timed.
    std::unique_ptr<LdManager> m = mergedRows(doc, int(state.range(0)));
    LdNetwork *n = m->networks().first();
    for (auto _ : state)
        n->relayout();
}
BENCHMARK(BM_RelayoutAfterMerges)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// Floor: one walk along the same rung placing every block after its left line.
void BM_RelayoutAfterMergesFloor(benchmark::State &state)
{
    QDomDocument doc;
    std::unique_ptr<LdManager> m = mergedRows(doc, int(state.range(0)));
    LdNetwork *n = m->networks().first();
    for (auto _ : state) {
        // Starts at 0 in each round, so the blocks get the same heights every time and the work
        // does not change between rounds.
        int row = 0;
        n->walkRung([&row](BlockNodeInterface *b) {
            // A block takes the right edge of its left node and the next multiple of 20 as its
            // height: two assignments per visit, with no widths measured and no rows compared.
            b->setX(b->leftNode()->rightX());
            b->setY(row += 20);
        });
    }
}
BENCHMARK(BM_RelayoutAfterMergesFloor)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Laying out ladder texts uses fonts and text documents, which need a QGuiApplication rather
    // than a plain core application. The program folder comes from a macro that the build must
    // define as a string literal.
    return runOffscreenBenchmarks<QGuiApplication>(argc, argv, [] {
        LdContactDefineManager::setProgramFolder(QStringLiteral(NOXA_DIST_DIR));
    });
}
