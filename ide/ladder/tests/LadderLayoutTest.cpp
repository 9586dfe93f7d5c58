// Network layout, structure checks, connection candidates and block declarations.
#include <gtest/gtest.h>

#include "project/BlockDefineAdapter.h"
#include "LadderTestSupport.h"
#include "ladder/LdLayoutRect.h"
#include "ladder/LdNetwork.h"
#include "ladder/LdNetworkChecks.h"
#include "ladder/InputLdPin.h"
#include "ladder/LdCoilBaseBlock.h"
#include "ladder/LdContactBaseBlock.h"
#include "ladder/LdEmptyBlock.h"
#include "ladder/LdFbElement.h"
#include "ladder/LdParallelElement.h"
#include "ladder/OutputLdPin.h"

#include <QRandomGenerator>

using namespace ldtest;

namespace {
LdNetwork *only(Body &body) { return body.manager->networks().first(); }
} // namespace

TEST(LadderLayout, EmptyNetworkEndsAtTheRightRail)
{
    // The right line is written without inputs, yet the empty block must still end up linked to it
    // after reading.
    Body body = Body::fromNetworks(network(empty(3), {}, 1, out(3), 2, {}, {}));
    LdNetwork *n = only(body);
    BlockNodeInterface *e = n->findBasicElement(3);
    EXPECT_EQ(e->rightNode(), n->rightRail());
    EXPECT_EQ(n->endBlock(), e);
    EXPECT_TRUE(LdNetworkChecks(*n).checkStructure());
    EXPECT_TRUE(LdNetworkChecks(*n).isSeriesParallel());
}

TEST(LadderLayout, ParallelContactsFoldIntoOneGroup)
{
    Body body = Body::fromNetworks(network(contact(3, "a") + contact(4, "b") + contact(5, "c") + coil(6, "q"), {}, 1,
                                           out(3) + out(4), 2, in(6),
                                           line(7, in(3) + in(4), out(5)) + line(8, in(5), out(6))));
    LdNetwork *n = only(body);
    // The blocks are pushed in rung order, and the stack folds them as they come: a and b share
    // both ends and become the Or, which then joins c in series. One remaining rect means that
    // everything folded.
    LdRectStack rects(true);
    for (int id : {3, 4, 5})
        rects.push(n->findBasicElement(id));
    ASSERT_EQ(rects.rects().size(), 1);
    const LdLayoutRect *top = rects.rects().first();
    EXPECT_EQ(top->kind(), LdLayoutRect::And);
    EXPECT_EQ(static_cast<const AndRect *>(top)->children.first()->kind(), LdLayoutRect::Or);
    EXPECT_EQ(top->toExpression(), QStringLiteral("(a OR b) AND c"));
    EXPECT_TRUE(LdNetworkChecks(*n).isSeriesParallel());
}

TEST(LadderLayout, ColumnsAndRows)
{
    Body body = Body::fromNetworks(network(contact(3, "a") + contact(4, "b") + coil(5, "q"), {}, 1, out(3) + out(4), 2,
                                           in(5), line(6, in(3) + in(4), out(5))));
    LdNetwork *n = only(body);
    auto *a = static_cast<LdContactBaseBlock *>(n->findBasicElement(3));
    auto *b = n->findBasicElement(4);
    auto *q = static_cast<LdCoilBaseBlock *>(n->findBasicElement(5));
    EXPECT_EQ(a->x(), 0);
    // A contact column is 110 wide: a runs from 0 to 110, and both the joining line and the coil
    // start there.
    EXPECT_EQ(n->findVerticalLine(6)->x(), 110);
    EXPECT_EQ(a->rightEndX(), 110);
    EXPECT_EQ(a->rightPinWidth(), 20);
    EXPECT_EQ(q->x(), 110);
    // The coil is stretched to the common rung end: 110 + 491 - 1 = 600.
    EXPECT_EQ(q->boundingWidth(), 491);
    EXPECT_GT(b->y(), a->y());
    // The left line reaches 10 below the lowest element.
    EXPECT_EQ(n->leftRail()->railHeight() + n->leftRail()->rowBaseline, b->y() + b->heightBelow() + 10);
    // The joining line spans from the row of its upper input to the row of its lower one, so its
    // height is the difference of the two.
    EXPECT_EQ(n->findVerticalLine(6)->height, b->y() - a->y());
}

TEST(LadderLayout, RightRailStandsAtTheBodysRungEndWithTheCoilAgainstIt)
{
    // rungEnd is what the network is told to end at; railX is where its right line must then
    // stand.
    struct Case
    {
        const char *name;
        int contacts;
        int rungEnd;
        int railX;
    };
    // Six contacts and a coil end at 770, past the common end of 600.
    const QList<Case> cases = {
        {"a short rung ends at 600", 2, 600, 600},
        {"a short rung in a body whose widest rung ends at 800", 2, 800, 800},
        {"a rung longer than the common end", 6, 600, 770},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString elements;
        QString lines;
        for (int i = 0; i < c.contacts; ++i) {
            elements += contact(10 + i, QStringLiteral("c%1").arg(i));
            lines += line(30 + i, in(10 + i), out(i + 1 < c.contacts ? 11 + i : 9));
        }
        Body body = Body::fromNetworks(network(elements + coil(9, "q"), {}, 1, out(10), 2, in(9), lines));
        LdNetwork *n = only(body);
        // The new end is set before the relayout so that the positions read below are computed
        // with it.
        n->setRungEnd(c.rungEnd);
        n->relayout();
        auto *q = static_cast<LdCoilBaseBlock *>(n->findBasicElement(9));
        // The natural end counts 110 for each contact and 110 for the coil: 330 for two contacts,
        // 770 for six. The rail stands at the larger of this and the given end, so 330 gives way
        // to 600 while 770 wins over it.
        EXPECT_EQ(n->naturalRungEnd(), c.contacts * 110 + 110);
        EXPECT_EQ(n->rightRail()->x(), c.railX);
        // The coil's end mark stands on the rail.
        EXPECT_EQ(q->x() + q->boundingWidth() - 1, c.railX);
    }
}

TEST(LadderLayout, UnclosedBranchIsMarkedUntilCleared)
{
    Body body = Body::fromNetworks(
        network(contact(3, "a") + contact(4, "b") + contact(5, "c") + contact(6, "d") + contact(10, "e") + coil(11, "y"),
                {}, 1, out(3) + out(5), 2, in(11),
                line(7, in(3), out(4) + out(6)) + line(9, in(6) + in(5), out(10)) + line(8, in(4) + in(10), out(11))));
    LdNetwork *n = only(body);
    EXPECT_FALSE(LdNetworkChecks(*n).isSeriesParallel());
    EXPECT_FALSE(LdNetworkChecks(*n).checkStructure());
    // The mark goes to c, whose branch joins in the middle of another, and not to a, which stands
    // before the split.
    EXPECT_TRUE(n->findBasicElement(5)->structureError);
    EXPECT_FALSE(n->findBasicElement(3)->structureError);
    // The marks are kept in the blocks and not in the checker, so a new LdNetworkChecks on the
    // same network can clear them.
    LdNetworkChecks(*n).clearMarks();
    EXPECT_FALSE(n->findBasicElement(5)->structureError);
}

TEST(LadderCandidates, LoneEmptyBlockOffersNothing)
{
    Body body = Body::fromNetworks(network(empty(3), {}, 1, out(3), 2, {}, {}));
    LdNetwork *n = only(body);
    auto *e = static_cast<LdEmptyBlock *>(n->findBasicElement(3));
    QList<BlockNodeInterface *> blocks;
    QList<InputLdPinBlock *> pins;
    QList<LdFcFBElementBase *> calls;
    // Only the search upwards takes a list for block calls; the one downwards reports blocks and
    // pins alone.
    n->collectEmptyTargetsAbove(e, blocks, pins, calls);
    n->collectEmptyTargetsBelow(e, blocks, pins);
    EXPECT_TRUE(blocks.isEmpty());
    EXPECT_TRUE(pins.isEmpty());
    // The network holds a single block, so the right rail's first input is that block itself: a
    // connection to itself must be refused.
    EXPECT_FALSE(LdNetworkChecks(*n).canConnectAbove(e, n->rightRail()->inputs.first()));
}

TEST(LadderCandidates, OpenBranchMayCloseOnTheContactAbove)
{
    // a then q on the top row; a second branch from the left line ends open.
    Body body = Body::fromNetworks(network(contact(3, "a") + coil(4, "q") + contact(5, "b") + empty(6), {}, 1,
                                           out(3) + out(5), 2, in(4), line(7, in(3), out(4)) + line(8, in(5), out(6))));
    LdNetwork *n = only(body);
    auto *e = static_cast<LdEmptyBlock *>(n->findBasicElement(6));
    QList<BlockNodeInterface *> blocks;
    QList<InputLdPinBlock *> pins;
    QList<LdFcFBElementBase *> calls;
    n->collectEmptyTargetsAbove(e, blocks, pins, calls);
    // Only contact a is offered. The coil on the same row is not, and the check below refuses it
    // as well when asked directly.
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first(), n->findBasicElement(3));
    const QString before = Body::fromNetworks(QString()).save();
    EXPECT_TRUE(LdNetworkChecks(*n).canConnectAbove(e, blocks.first()));
    EXPECT_FALSE(LdNetworkChecks(*n).canConnectAbove(e, n->findBasicElement(4)));
    // The trial leaves the network as it was.
    EXPECT_EQ(n->findBasicElement(6)->leftNode(), n->findVerticalLine(8));
    EXPECT_EQ(n->findVerticalLine(7)->inputs.size(), 1);
}

namespace {
// Builds a description with inputs A and B. Only A and OUT get a declared variable; B and X are
// listed by name alone, which lets the tests see how undeclared pins are handled. A function has
// OUT before X in its outputs, a function block has X only.
QSharedPointer<BlockDescription> description(bool fb)
{
    auto d = QSharedPointer<BlockDescription>::create();
    d->name = QStringLiteral("Blk");
    d->isFunctionBlock = fb;
    d->inputs = QStringList{"A", "B"};
    d->outputs = fb ? QStringList{"X"} : QStringList{"OUT", "X"};
    Variable a;
    a.setType(QStringLiteral("BOOL"));
    d->pinsByName.insert(QStringLiteral("A"), a);
    Variable out;
    out.setType(QStringLiteral("dataTypeSync"));
    d->pinsByName.insert(QStringLiteral("OUT"), out);
    return d;
}

// Writes each pin as name:scope, so that one list comparison covers both the order and the scopes.
QStringList names(const QList<const PinDeclaration *> &pins)
{
    QStringList list;
    for (const PinDeclaration *p : pins)
        list << p->name() + QLatin1Char(':') + p->scope();
    return list;
}
} // namespace

TEST(LadderDeclarations, PinOrderOfFunctionsAndBlocks)
{
    LdFcDefineAdapter fc(description(false));
    LdFbDefineAdapter fb(description(true));
    // A function's OUT moves to the front as its return value, ahead of the inputs, while X keeps
    // its place as an ordinary output. A function block has no return value and lists its inputs
    // first.
    EXPECT_EQ(names(fc.pins()), (QStringList{"OUT:VAR_RETURN", "A:VAR_INPUT", "B:VAR_INPUT", "X:VAR_OUTPUT"}));
    EXPECT_EQ(names(fb.pins()), (QStringList{"A:VAR_INPUT", "B:VAR_INPUT", "X:VAR_OUTPUT"}));
    EXPECT_EQ(fc.declarationKind(), 0);
    EXPECT_EQ(fb.declarationKind(), 1);
    EXPECT_EQ(fc.findPin(QStringLiteral("out")), nullptr);
    // findPin wants the exact spelling, but the tool tip also answers for the lower-case name. The
    // type handed in is shown in place of the declared one; with an empty type, as in the next
    // check, the declared one appears.
    EXPECT_TRUE(fc.pinToolTip(QStringLiteral("out"), QStringLiteral("INT")).contains(QStringLiteral("DataType:\tINT")));
    EXPECT_TRUE(fc.pinToolTip(QStringLiteral("OUT"), QString()).contains(QStringLiteral("DataType:\tdataTypeSync")));
    // Fields without a value keep their label and line, so the tool tip has the same seven lines
    // whatever is declared.
    EXPECT_EQ(fb.pinToolTip(QStringLiteral("A"), QString()),
              QStringLiteral("Name:\tA\nScope:\tVAR_INPUT\nAddress:\t\nDataType:\tBOOL\nInit value:\t\nComment:\t\nAttribute:\t"));
    // A name that the block does not have gives an empty text, not a tip with empty fields.
    EXPECT_EQ(fb.pinToolTip(QStringLiteral("Z"), QString()), QString());
}

TEST(LadderDeclarations, EnSupportAndNewCalls)
{
    auto d = description(true);
    // B and X have no entry yet, so the index operator creates them here.
    d->pinsByName[QStringLiteral("B")].setType(QStringLiteral("BOOL"));
    d->pinsByName[QStringLiteral("X")].setType(QStringLiteral("BOOL"));
    LdFbDefineAdapter fb(d);
    // With A, B and X all BOOL the answer is PriNoEn. Turning B into INT gives PriEn, and turning
    // X into INT as well, which leaves no BOOL output, gives MustEn.
    EXPECT_EQ(computeFbEnSupport(&fb), LdFcFBElementBase::PriNoEn);
    // The adapter shares the description and is not rebuilt, so the support has to be computed
    // from the pin types at each call and not remembered from its construction.
    d->pinsByName[QStringLiteral("B")].setType(QStringLiteral("INT"));
    EXPECT_EQ(computeFbEnSupport(&fb), LdFcFBElementBase::PriEn);
    d->pinsByName[QStringLiteral("X")].setType(QStringLiteral("INT"));
    EXPECT_EQ(computeFbEnSupport(&fb), LdFcFBElementBase::MustEn);

    // create hands over a bare pointer, which the test owns and deletes through the unique_ptr.
    std::unique_ptr<LdFbElement> call(LdFbElement::create(9, &fb, QStringLiteral("I1"), 2, true));
    // EN comes before the declared inputs, so the three pins are EN, A and B. A, still BOOL, has a
    // pin block; B, now INT, has none. On the other side ENO comes before X, which is INT and has
    // none either.
    ASSERT_EQ(call->inputPins().size(), 3);
    EXPECT_EQ(call->inputPins().first()->pinName(), QStringLiteral("EN"));
    EXPECT_TRUE(call->inputPins().at(1)->pinBlock());
    EXPECT_FALSE(call->inputPins().at(2)->pinBlock());
    EXPECT_EQ(call->outputPins().first()->pinName(), QStringLiteral("ENO"));
    EXPECT_FALSE(call->outputPins().at(1)->pinBlock());
    // The width is a whole number of 20-unit steps and never less than 80.
    EXPECT_EQ(call->blockWidth() % 20, 0);
    EXPECT_GE(call->blockWidth(), 80);
}

// Any offered connection, not only the ones a user usually drags: the layout
// searches that follow must end and leave a sound rung.
TEST(LadderLayout, RandomEditsWithEveryOfferedConnectionKeepTheRungSound)
{
    Body body = Body::fromNetworks(network(empty(3), {}, 1, out(3), 2, in(3), {}));
    // The fixed seed makes each run repeat the same edits, so the step printed on a failure leads
    // back to the same state.
    QRandomGenerator rng(1);
    const QStringList instructions = {QStringLiteral("-||-"), QStringLiteral("-|/|-")};
    for (int step = 0; step < 400; ++step) {
        LdNetwork *n = only(body);
        // The blocks are read anew at each step because the edit before may have deleted some.
        // Every edit must leave at least one block, or there would be nothing to draw from here.
        const QList<LdBlockElement *> blocks = n->basicBlocks();
        LdBlockElement *b = blocks.at(int(rng.bounded(blocks.size())));
        // Values 0 to 5 insert, branch or delete, 6 connects an empty block upwards and 7
        // downwards. An operation that does not fit the drawn block does nothing, and the step
        // still ends with the check.
        const int op = int(rng.bounded(8));
        const bool contact = b->blockKind() == BlockNodeInterface::ContactKind;
        auto *e = b->blockKind() == BlockNodeInterface::EmptyKind ? static_cast<LdEmptyBlock *>(b) : nullptr;
        switch (op) {
        case 0: n->insertContactBefore(b, instructions.at(int(rng.bounded(2)))); break;
        case 1: if (contact) n->insertContactAfter(b, QStringLiteral("-||-")); break;
        case 2: if (contact) n->insertBranchBelow(b); break;
        case 3: if (contact) n->insertBranchAbove(b); break;
        case 4: n->insertCoil(b, QStringLiteral("-()-")); break;
        case 5:
            if (contact)
                n->deleteContact(static_cast<LdBasicBlock *>(b));
            else if (b->blockKind() == BlockNodeInterface::CoilKind)
                n->deleteCoil(static_cast<LdBasicBlock *>(b));
            else if (e)
                n->deleteEmptyBlock(e);
            break;
        default: {
            // Only an empty block that is linked on its left can be the open end of a branch, so
            // other blocks skip the connection.
            if (!e || !e->leftNode())
                break;
            QList<BlockNodeInterface *> targets;
            QList<InputLdPinBlock *> pins;
            QList<LdFcFBElementBase *> calls;
            const bool above = op == 6;
            if (above)
                n->collectEmptyTargetsAbove(e, targets, pins, calls);
            else
                n->collectEmptyTargetsBelow(e, targets, pins);
            if (targets.isEmpty())
                break;
            BlockNodeInterface *t = targets.at(int(rng.bounded(targets.size())));
            // Being offered is not enough: the check for the same direction must agree before the
            // connection is made. A refused target leaves the network as it is for this step.
            if (above ? LdNetworkChecks(*n).canConnectAbove(e, t) : LdNetworkChecks(*n).canConnectBelow(e, t))
                above ? n->connectEmptyAbove(e, t) : n->connectEmptyBelow(e, t);
            break;
        }
        }
        // The network is fetched again and checked after each single edit, so a failure names the
        // step that broke it and prints the network in that state.
        ASSERT_TRUE(LdNetworkChecks(*only(body)).checkStructure()) << step << only(body)->toXmlText().toStdString();
    }
    // The rung still converts: every block is reached once by the walk.
    int reached = 0;
    only(body)->walkRung([&reached](BlockNodeInterface *) { ++reached; });
    EXPECT_GT(reached, 0);
    EXPECT_FALSE(body.save().isEmpty());
}

namespace {
// Four rows from the left mother line, each a contact and its junction; the
// first row ends in a coil, the others are open.
QString fourRows()
{
    QString basics = coil(90, QStringLiteral("q"));
    QString lines, leftOutputs;
    for (int i = 1; i <= 4; ++i) {
        basics += contact(10 + i, QStringLiteral("c%1").arg(i));
        leftOutputs += out(10 + i);
        if (i > 1)
            basics += empty(20 + i);
        lines += line(30 + i, in(10 + i), i == 1 ? out(90) : out(20 + i));
    }
    // Only the coil is written as an input of the right line; the open ends have to be linked to
    // it when the network is read.
    return network(basics, QString(), 1, leftOutputs, 2, in(90), lines);
}
} // namespace

// However the rows' junctions are merged, the rung ends the same: one line with
// the four contacts in rung order before it and the coil and the open ends after it.
TEST(LadderLayout, RowsMergedInAnyOrderEndInTheSameSoundRung)
{
    struct Case
    {
        const char *name;
        QList<QPair<int, int>> merges; // rows (upper, lower); a merged row goes by its upper row
    };
    const QList<Case> cases = {
        {"top down", {{1, 2}, {1, 3}, {1, 4}}},
        {"bottom up", {{3, 4}, {2, 3}, {1, 2}}},
        {"pairs first", {{1, 2}, {3, 4}, {1, 3}}},
        {"middle first", {{2, 3}, {1, 2}, {1, 4}}},
        {"middle down first", {{2, 3}, {2, 4}, {1, 2}}},
        {"lower pair last", {{1, 2}, {1, 3}, {3, 4}}},
    };
    QString expected;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Body body = Body::fromNetworks(fourRows());
        LdNetwork *n = only(body);
        // Maps a merged row to the row that took it in. Entries are added only between two
        // different surviving rows, so following them cannot run in a circle.
        QMap<int, int> mergedInto;
        const auto survivor = [&mergedInto](int row) {
            while (mergedInto.contains(row))
                row = mergedInto.value(row);
            return row;
        };
        for (const auto &m : c.merges) {
            LdOrElement *upper = n->findVerticalLine(30 + survivor(m.first));
            LdOrElement *lower = n->findVerticalLine(30 + survivor(m.second));
            ASSERT_TRUE(upper && lower);
            // Rows that earlier merges already brought together share one line and have nothing
            // left to merge.
            if (upper == lower)
                continue;
            ASSERT_TRUE(LdNetworkChecks(*n).canMergeJunctions(upper, lower)) << m.first << "," << m.second;
            ASSERT_TRUE(n->mergeJunctions(upper, lower));
            // Recorded only once the merge has succeeded: the first line passed to mergeJunctions
            // stays and the second goes, so the lower row points to the upper.
            mergedInto.insert(survivor(m.second), survivor(m.first));
            ASSERT_TRUE(LdNetworkChecks(*n).checkStructure());
        }
        ASSERT_EQ(n->verticalLines().size(), 1);
        LdOrElement *line = n->verticalLines().first();
        QList<int> inputs, outputs;
        for (BlockNodeInterface *b : line->inputs)
            inputs << dynamic_cast<LdElement *>(b)->localId();
        for (BlockNodeInterface *b : line->outputs)
            outputs << dynamic_cast<LdElement *>(b)->localId();
        // Inputs and outputs are compared in order, so a merge that appended the lower row's
        // contact in the wrong place would fail even with the right set of ids.
        EXPECT_EQ(inputs, QList<int>({11, 12, 13, 14}));
        EXPECT_EQ(outputs, QList<int>({90, 22, 23, 24}));
        EXPECT_TRUE(LdNetworkChecks(*n).isSeriesParallel());
        // Rows one below the other, in rung order, each contact in the first column.
        for (int i = 1; i < 4; ++i) {
            EXPECT_LT(n->findBasicElement(10 + i)->y(), n->findBasicElement(11 + i)->y());
            EXPECT_EQ(n->findBasicElement(10 + i)->x(), n->findBasicElement(11 + i)->x());
        }
        EXPECT_LT(n->findBasicElement(90)->y(), n->findBasicElement(22)->y());
        // The open ends hang at the right mother line, below the coil.
        for (int i = 2; i <= 4; ++i)
            EXPECT_EQ(dynamic_cast<BlockNodeInterface *>(n->findBasicElement(20 + i))->rightNode(),
                      static_cast<ParallelNodeInterface *>(n->rightRail()));
        const QString text = n->toXmlText();
        // The first case supplies the text that the others must match exactly. Row 1 takes part as
        // the upper row in every case, so the line that remains is always 31 and the ids agree
        // too.
        if (expected.isEmpty())
            expected = text;
        EXPECT_EQ(text, expected);
    }
}

// A merge across a row that is not merged yet: that row's open end closes into
// the merged line, and the rung stays sound with its rows in order.
TEST(LadderLayout, MergeAcrossAnUnmergedRowClosesThatRowIntoTheLine)
{
    Body body = Body::fromNetworks(fourRows());
    LdNetwork *n = only(body);
    LdOrElement *first = n->findVerticalLine(31);
    ASSERT_TRUE(LdNetworkChecks(*n).canMergeJunctions(first, n->findVerticalLine(33)));
    ASSERT_TRUE(n->mergeJunctions(first, n->findVerticalLine(33)));
    EXPECT_TRUE(LdNetworkChecks(*n).checkStructure());
    EXPECT_TRUE(LdNetworkChecks(*n).isSeriesParallel());
    EXPECT_EQ(dynamic_cast<BlockNodeInterface *>(n->findBasicElement(22))->rightNode(),
              static_cast<ParallelNodeInterface *>(first));
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(n->findBasicElement(10 + i)->y(), n->findBasicElement(11 + i)->y());
    EXPECT_FALSE(LdNetworkChecks(*n).hasCycle());
}

// Merges of every line the network offers, in the order chance gives, between
// cuts and insertions: the laid-out rung stays sound and never leads back into itself.
TEST(LadderLayout, RandomMergesLeaveALoopFreeSoundRung)
{
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Body body = Body::fromNetworks(network(empty(3), {}, 1, out(3), 2, in(3), {}));
        QRandomGenerator rng(seed);
        // Counts the merges really made; the check after the loop rejects a seed that made none,
        // since it would prove nothing about merging.
        int merges = 0;
        for (int step = 0; step < 250; ++step) {
            LdNetwork *n = only(body);
            const QList<LdBlockElement *> blocks = n->basicBlocks();
            LdBlockElement *b = blocks.at(int(rng.bounded(blocks.size())));
            const bool contact = b->blockKind() == BlockNodeInterface::ContactKind;
            // Values 0 to 3 insert contacts and branches, 4 cuts a contact loose on its right, and
            // the remaining three of eight try a merge, so that lines to merge keep being made.
            switch (int(rng.bounded(8))) {
            case 0: n->insertContactBefore(b, QStringLiteral("-||-")); break;
            case 1: if (contact) n->insertContactAfter(b, QStringLiteral("-|/|-")); break;
            case 2: if (contact) n->insertBranchBelow(b); break;
            case 3: if (contact) n->insertBranchAbove(b); break;
            case 4: if (contact) n->detachBlockOutput(b); break;
            default: {
                const QList<LdOrElement *> lines = n->verticalLines();
                if (lines.isEmpty())
                    break;
                LdOrElement *j = lines.at(int(rng.bounded(lines.size())));
                QList<BlockNodeInterface *> targets;
                QList<InputLdPinBlock *> pins;
                QList<LdFcFBElementBase *> calls;
                const bool above = rng.bounded(2) == 0;
                if (above)
                    n->collectJunctionTargetsAbove(j, targets, pins, calls);
                else
                    n->collectJunctionTargetsBelow(j, targets, pins);
                // The search offers blocks, while a merge needs lines, so each target stands for
                // the line on its right. A target that ends at the rail gives null and is passed
                // over, as is one that already ends in j.
                for (BlockNodeInterface *t : qAsConst(targets)) {
                    auto *kept = dynamic_cast<LdOrElement *>(t->rightNode());
                    if (kept && kept != j && LdNetworkChecks(*n).canMergeJunctions(kept, j)) {
                        // The upper line goes first in the call: the target's line when searching
                        // upwards, j when searching downwards.
                        ASSERT_TRUE(above ? n->mergeJunctions(kept, j) : n->mergeJunctions(j, kept));
                        ++merges;
                        // The merge uses up one of the two lines and relinks blocks, so the
                        // collected targets are out of date and the loop must end here.
                        break;
                    }
                }
            }
            }
            n = only(body);
            // The loop check comes before the structure check, so a rung that leads back into
            // itself is reported as such.
            ASSERT_FALSE(LdNetworkChecks(*n).hasCycle()) << step << n->toXmlText().toStdString();
            ASSERT_TRUE(LdNetworkChecks(*n).checkStructure()) << step << n->toXmlText().toStdString();
        }
        EXPECT_GT(merges, 0);
        EXPECT_FALSE(body.save().isEmpty());
    }
}

namespace {
// a, d and c into line 7, b on to line 8, the coil q behind it. Read as
// written c comes from the left mother line; rewired, it leaves line 8 and
// feeds line 7 as its first input, so the lines lead back into each other.
QString threeIntoALine(bool looped = false)
{
    return network(contact(3, QStringLiteral("a")) + contact(4, QStringLiteral("b")) + contact(5, QStringLiteral("c"))
                       + coil(6, QStringLiteral("q")) + contact(9, QStringLiteral("d")),
                   {}, 1, (looped ? QString() : out(5)) + out(3) + out(9), 2, in(6),
                   line(7, in(5) + in(3) + in(9), out(4)) + line(8, in(4), (looped ? out(5) : QString()) + out(6)));
}
} // namespace

// A body whose lines lead back into themselves is no rung: the network is kept
// as read and written back unchanged, and its text is not generated.
TEST(LadderBody, ANetworkWhoseLinesLeadBackIntoThemselvesIsKeptAsRead)
{
    Body body = Body::fromNetworks(threeIntoALine(true));
    LdNetwork *n = only(body);
    // Reading does not drop such a network: it stays in the body and carries the reason why it was
    // not taken apart.
    ASSERT_TRUE(n->isOpaque());
    EXPECT_TRUE(n->opaqueReason().contains(QStringLiteral("lead back into themselves")))
        << n->opaqueReason().toStdString();
    // Saving comes first, because the error expected below is reported when the text is generated.
    body.save();
    ASSERT_EQ(body.manager->generationErrors().size(), 1);
    EXPECT_TRUE(body.manager->generationErrors().first().contains(QStringLiteral("kept as read")));
    // Contact d lies outside the loop, and its variable must still be in the saved body.
    EXPECT_TRUE(body.save().contains(QStringLiteral("variable_1=\"d\"")));
}

// The walks of the connection candidates stop after one step per node even in
// a graph that leads back into itself, which no edit makes and no body reads into.
TEST(LadderLayout, CandidateWalksEndInLinesThatLeadIntoEachOther)
{
    Body body = Body::fromNetworks(threeIntoALine());
    LdNetwork *n = only(body);
    ASSERT_FALSE(n->isOpaque());
    ASSERT_FALSE(LdNetworkChecks(*n).hasCycle());
    auto *c = dynamic_cast<BlockNodeInterface *>(n->findBasicElement(5));
    LdOrElement *eight = n->findVerticalLine(8);
    n->leftRail()->outputs.removeAll(c);
    c->setLeftNode(eight);
    eight->outputs.prepend(c);
    // Makes sure the loop is really there; without it the walks below would end anyway and show
    // nothing.
    ASSERT_TRUE(LdNetworkChecks(*n).hasCycle());
    for (LdOrElement *l : n->verticalLines()) {
        QList<BlockNodeInterface *> blocks;
        QList<InputLdPinBlock *> pins;
        QList<LdFcFBElementBase *> calls;
        // The targets found are not compared: the test is that both searches return at all, from
        // each of the two lines.
        n->collectJunctionTargetsAbove(l, blocks, pins, calls);
        n->collectJunctionTargetsBelow(l, blocks, pins);
    }
    // Linked back as read, the network is sound again.
    eight->outputs.removeAll(c);
    c->setLeftNode(n->leftRail());
    // c goes back to the front, the place it had among the left line's outputs when read, so the
    // order of the rows is restored along with the links.
    n->leftRail()->outputs.prepend(c);
    EXPECT_TRUE(LdNetworkChecks(*n).checkStructure());
}
