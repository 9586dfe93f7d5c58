// Block calls in the ladder editor: drops from the library, the instance-name
// prompt, pin texts, deleting calls and junctions, detaching and joining
// branches by the connect drags; each edit one undo step.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDataStream>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "LadderEditorSupport.h"
#include "variables/LocalVarTableManager.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "project/plc_pou.h"
#include "ladder/InputLdPin.h"
#include "ladder/OutputLdPin.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdEmptyBlock.h"
#include "ladder/LdLogoFbElement.h"
#include "ladder/LdParallelElement.h"
#include "ladder/LdRungQueries.h"

using namespace ldtest;

namespace {

QByteArray newBlockPayload(const QString &name)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << name;
    return data;
}

void dropBlock(Editor &e, QGraphicsItem *target, const QString &name, const QString &format = QStringLiteral("newBlock"),
               bool special = false)
{
    QMimeData mime;
    mime.setData(format, format == QLatin1String("newBlock") ? newBlockPayload(name) : name.toUtf8());
    if (special)
        mime.setData(QStringLiteral("IsSupper"), QByteArray());
    const QPoint p = e.at(target);
    QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view->viewport(), &enter);
    QDragMoveEvent move(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view->viewport(), &move);
    QDropEvent drop(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view->viewport(), &drop);
}

LdFcFBElementBase *onlyCall(LdNetwork *n) { return n->blockCalls().size() == 1 ? n->blockCalls().first() : nullptr; }

} // namespace

TEST(LadderBlocks, DropOfAFunctionBlockAsksForAFreeInstanceName)
{
    Catalogue c;
    Editor e;
    e.manager->setBlockCatalogue(&c.store);
    const QString before = e.lddBytes();
    const int steps = e.steps();
    Prompt prompt(e.prompts);
    // A keyword and a text that is no identifier are asked again; the third answer is taken.
    prompt.answers = QStringList{QStringLiteral("IF"), QStringLiteral("1x"), QStringLiteral("T7")};
    dropBlock(e, e.item(firstEmpty(e.net())), QStringLiteral("TON"));
    EXPECT_EQ(prompt.shown, (QStringList{"TON_0", "IF", "1x"}));
    EXPECT_EQ(e.steps(), steps + 1);
    LdNetwork *n = e.net();
    auto *call = dynamic_cast<LdFbElement *>(onlyCall(n));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->instanceName(), QStringLiteral("T7"));
    // EN on the left line, ENO through a simple junction to the open end.
    ASSERT_EQ(n->leftRail()->outputs.size(), 1);
    EXPECT_EQ(n->leftRail()->outputs.first(), call->inputPins().first()->pinBlock());
    ParallelNodeInterface *j = call->outputPins().first()->pinBlock()->rightNode();
    ASSERT_TRUE(isSimpleJunction(j));
    EXPECT_EQ(j->outputs.first()->blockKind(), BlockNodeInterface::EmptyKind);
    // The call is selected and its pins have items with their texts.
    EXPECT_TRUE(e.item(call)->isSelected());
    EXPECT_TRUE(e.item(call->inputPins().at(2)));
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), before);

    // Cancelled: nothing inserted, still one step.
    prompt.cancel = true;
    dropBlock(e, e.item(firstEmpty(e.net())), QStringLiteral("TON"));
    EXPECT_TRUE(e.net()->blockCalls().isEmpty());
    EXPECT_EQ(e.steps(), steps + 1);
    EXPECT_EQ(e.lddBytes(), before);
}

TEST(LadderBlocks, InstanceNameReusesAVariableOfTheBlockTypeOnly)
{
    Catalogue c;
    ScriptedPrompts prompts;
    LdBodyManagerFactory factory;
    factory.setPrompts(&prompts);
    QDomDocument doc;
    doc.setContent(QStringLiteral(
        "<pou pouType=\"program\" name=\"main\"><interface><localVars>"
        "<variable name=\"T1\"><type><derived name=\"TON\"/></type></variable>"
        "<variable name=\"x\"><type><INT/></type></variable></localVars></interface>"
        "<body><LDD><blockTitle title=\"\"><comment/></blockTitle></LDD><ST/></body></pou>"));
    std::unique_ptr<PlcPou> pou(PlcPou::createFromXml(doc.documentElement(), nullptr, &factory));
    ASSERT_TRUE(pou);
    auto *m = dynamic_cast<LdManager *>(pou->bodyManager());
    ASSERT_TRUE(m);
    m->setBlockCatalogue(&c.store);
    m->appendNewNetwork();
    LdNetwork *n = m->networkAt(0);
    ASSERT_TRUE(n);
    Prompt prompt(prompts);
    // x is an INT: asked again; T1 is a TON: reused, nothing declared.
    prompt.answers = QStringList{QStringLiteral("x"), QStringLiteral("T1")};
    const int variables = pou->variableNames().size();
    ASSERT_TRUE(n->editWithUndo(&LdNetwork::insertBlockBefore, QStringLiteral("TON"), n->leftRail()->outputs.first(), false));
    EXPECT_EQ(prompt.shown, (QStringList{"TON_0", "x"}));
    EXPECT_EQ(pou->variableNames().size(), variables);
    // A free name is declared with the block type; the undo leaves the declaration.
    prompt.answers = QStringList{QStringLiteral("T9")};
    n = m->networkAt(0);
    LdFcFBElementBase *first = n->blockCalls().first();
    BlockNodeInterface *open = first->outputPins().first()->pinBlock()->rightNode()->outputs.first();
    ASSERT_TRUE(n->editWithUndo(&LdNetwork::insertBlockBefore, QStringLiteral("TON"), open, false));
    EXPECT_TRUE(pou->variableNames().contains(QStringLiteral("T9")));
    m->undo();
    EXPECT_TRUE(pou->variableNames().contains(QStringLiteral("T9")));
    EXPECT_EQ(m->networkAt(0)->blockCalls().size(), 1);
}

TEST(LadderBlocks, DropsByFormatAndTarget)
{
    Catalogue c;
    Editor e;
    e.manager->setBlockCatalogue(&c.store);
    // A function needs no prompt; "StandardFc" carries the name as text.
    dropBlock(e, e.item(firstEmpty(e.net())), QStringLiteral("AND3"), QStringLiteral("StandardFc"));
    LdFcFBElementBase *call = onlyCall(e.net());
    ASSERT_TRUE(call);
    EXPECT_EQ(call->elementType(), LdElementTypeInterface::FcCall);
    EXPECT_EQ(call->outputPins().at(1)->pinName(), QStringLiteral("OUT"));
    const QString oneCall = e.lddBytes();
    const int steps = e.steps();
    // The special marker on a junction inserts nothing but is one step.
    ParallelNodeInterface *j = call->outputPins().first()->pinBlock()->rightNode();
    dropBlock(e, e.item(dynamic_cast<LdElementTypeInterface *>(j)), QStringLiteral("AND3"), QStringLiteral("StandardFb"), true);
    EXPECT_EQ(e.steps(), steps + 1);
    EXPECT_EQ(e.lddBytes(), oneCall);
    // On an output pin a block records an unchanged step.
    dropBlock(e, e.item(onlyCall(e.net())->outputPins().first()), QStringLiteral("AND3"), QStringLiteral("UserFc"));
    EXPECT_EQ(e.steps(), steps + 2);
    EXPECT_EQ(e.lddBytes(), oneCall);
    // A contact dropped on EN goes before the call, on ENO after it.
    call = onlyCall(e.net());
    e.drop(e.item(call->inputPins().first()), QStringLiteral("Contact"), QStringLiteral("-||-"));
    call = onlyCall(e.net());
    e.drop(e.item(call->outputPins().first()), QStringLiteral("Contact"), QStringLiteral("-|/|-"));
    call = onlyCall(e.net());
    EXPECT_EQ(call->inputPins().first()->pinBlock()->leftNode()->inputs.first()->blockKind(), BlockNodeInterface::ContactKind);
    EXPECT_EQ(call->outputPins().first()->pinBlock()->rightNode()->outputs.first()->blockKind(),
              BlockNodeInterface::ContactKind);
    EXPECT_EQ(e.steps(), steps + 4);
    // An unwired pin takes no drop.
    dropBlock(e, e.item(call->inputPins().at(2)), QStringLiteral("AND3"), QStringLiteral("UserFc"));
    EXPECT_EQ(e.steps(), steps + 4);
}

TEST(LadderBlocks, PinTextsAreTypedAfterASecondClick)
{
    Catalogue c;
    Editor e;
    e.manager->setBlockCatalogue(&c.store);
    Prompt prompt(e.prompts);
    prompt.answers = QStringList{QStringLiteral("T1")};
    dropBlock(e, e.item(firstEmpty(e.net())), QStringLiteral("TON"));
    const auto pinText = [&e](int index) -> LdVariableTextItem * {
        LdElementItem *pin = e.item(onlyCall(e.net())->inputPins().at(index));
        for (QGraphicsItem *i : pin->childItems()) {
            if (auto *t = dynamic_cast<LdVariableTextItem *>(i))
                return t;
        }
        return nullptr;
    };
    const auto type = [&e, &pinText](int index, const QString &text) {
        e.click(e.item(onlyCall(e.net())->inputPins().at(index)));
        LdVariableTextItem *t = pinText(index);
        ASSERT_TRUE(t && t->isVisible());
        e.click(t);
        ASSERT_TRUE(t->isEditing());
        QTest::keyClick(e.view->viewport(), Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
        else
            QTest::keyClicks(e.view->viewport(), text);
        QTest::keyClick(e.view->viewport(), Qt::Key_Return);
    };
    // A new pin shows the placeholder; EN is wired and shows no text.
    EXPECT_EQ(pinText(2)->toPlainText(), QStringLiteral("<??.?>"));
    EXPECT_FALSE(pinText(0)->isVisible());
    const int steps = e.steps();
    type(2, QStringLiteral("T#100ms"));
    EXPECT_EQ(e.steps(), steps + 1);
    EXPECT_EQ(pinText(2)->toPlainText(), QStringLiteral("\"T#100ms\""));
    e.lddBytes();
    EXPECT_TRUE(e.storedText().contains(QStringLiteral("PT:=T#100ms"))) << e.storedText().toStdString();
    // An invalid text is refused: no step, the old text again.
    type(2, QStringLiteral("a b"));
    EXPECT_EQ(e.steps(), steps + 1);
    EXPECT_EQ(pinText(2)->toPlainText(), QStringLiteral("\"T#100ms\""));
    // An empty text leaves the parameter out.
    type(2, QString());
    EXPECT_EQ(e.steps(), steps + 2);
    EXPECT_EQ(pinText(2)->toPlainText(), QStringLiteral("<??.?>"));
    e.manager->undo();
    EXPECT_EQ(pinText(2)->toPlainText(), QStringLiteral("\"T#100ms\""));
}

namespace {
// L -> a -> V; L -> b -> V: (a OR b), then the outputs of V.
QString junctionNetwork(int inputs, int outputs)
{
    QString basics, leftOuts, vin, vout, rin;
    int id = 10;
    for (int i = 0; i < inputs; ++i, ++id) {
        basics += contact(id, QStringLiteral("i%1").arg(i));
        leftOuts += out(id);
        vin += in(id);
    }
    for (int i = 0; i < outputs; ++i, ++id) {
        basics += coil(id, QStringLiteral("q%1").arg(i));
        vout += out(id);
        rin += in(id);
    }
    return network(basics, {}, 1, leftOuts, 2, rin, line(3, vin, vout));
}
} // namespace

TEST(LadderBlocks, DeletingAJunctionSplitsOrRehangsItsBranches)
{
    struct Case
    {
        int inputs, outputs;
        int junctionsAfter;  // simple and open ones
        int leftOutputsAfter;
        int emptiesAfter;
    };
    const Case cases[] = {
        {2, 2, 2, 2, 0}, // pairwise
        {1, 3, 1, 3, 0}, // the extra outputs hang on the left line after the path
        {3, 1, 3, 3, 2}, // the extra inputs end open
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.inputs << " x " << k.outputs);
        Editor e(junctionNetwork(k.inputs, k.outputs));
        const QString before = e.lddBytes();
        LdOrElement *v = e.net()->findVerticalLine(3);
        ASSERT_TRUE(v);
        ASSERT_TRUE(e.item(v)->canDelete());
        ASSERT_TRUE(e.item(v)->deleteWithUndo());
        LdNetwork *n = e.net();
        EXPECT_FALSE(n->findVerticalLine(3));
        EXPECT_EQ(n->verticalLines().size(), k.junctionsAfter);
        EXPECT_EQ(n->leftRail()->outputs.size(), k.leftOutputsAfter);
        int empties = 0;
        for (LdBlockElement *b : n->basicBlocks())
            empties += b->blockKind() == BlockNodeInterface::EmptyKind;
        EXPECT_EQ(empties, k.emptiesAfter);
        for (LdOrElement *j : n->verticalLines())
            EXPECT_TRUE(isSimpleJunction(j));
        // First input to first output.
        EXPECT_EQ(n->findBasicElement(10)->rightNode(), n->findBasicElement(10 + k.inputs)->leftNode());
        e.manager->undo();
        EXPECT_EQ(e.lddBytes(), before);
    }
    // A simple junction between two contacts is not deleted, and offers no menu.
    Editor e(network(contact(10, "a") + contact(11, "b") + empty(12), {}, 1, out(10), 2, {},
                     line(3, in(10), out(11)) + line(4, in(11), out(12))));
    EXPECT_FALSE(e.item(e.net()->findVerticalLine(3))->canDelete());
}

TEST(LadderBlocks, DeletingACallClosesTheRungAndReleasesItsInputs)
{
    Catalogue c;
    Editor e;
    e.manager->setBlockCatalogue(&c.store);
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdBasicBlock *a = basic(e.net(), "-||-");
    ASSERT_TRUE(a);
    // The function behind the contact; a branch below the contact feeds its second input.
    LdEmptyBlock *end = firstEmpty(e.net());
    dropBlock(e, e.item(end), QStringLiteral("AND3"), QStringLiteral("UserFc"));
    e.clickElement(basic(e.net(), "-||-"));
    e.manager->insertBranch();
    LdEmptyBlock *branch = nullptr;
    for (LdBlockElement *b : e.net()->basicBlocks()) {
        if (b->blockKind() == BlockNodeInterface::EmptyKind && b->leftNode() == e.net()->leftRail())
            branch = static_cast<LdEmptyBlock *>(b);
    }
    ASSERT_TRUE(branch);
    e.clickElement(branch);
    e.manager->insertContact(QStringLiteral("-||-"));
    LdEmptyBlock *open = nullptr;
    for (LdBlockElement *b : e.net()->basicBlocks()) {
        if (b->blockKind() == BlockNodeInterface::EmptyKind && b->leftNode() != e.net()->leftRail()
            && isSimpleJunction(b->leftNode()) && b->leftNode()->inputs.first()->blockKind() == BlockNodeInterface::ContactKind)
            open = static_cast<LdEmptyBlock *>(b);
    }
    ASSERT_TRUE(open);
    // The drag offers the free BOOL inputs; the drop on IN2 wires it.
    InputLdPin *in2 = onlyCall(e.net())->inputPins().at(2);
    QList<int> states;
    e.pressAndDrag(e.item(open), [&](QDrag *d) {
        for (LdElementItem *i : e.offered())
            states << i->connectState();
        e.dropDragOn(d, e.item(in2));
    });
    EXPECT_TRUE(states.contains(1));
    ASSERT_TRUE(in2->isRungConnected());
    EXPECT_TRUE(e.item(in2)->canDelete());
    EXPECT_FALSE(e.item(onlyCall(e.net())->inputPins().first())->canDelete());
    const QString wired = e.lddBytes();
    // "Delete" on the wired input leaves its branch open again.
    ASSERT_TRUE(e.item(in2)->deleteWithUndo());
    EXPECT_FALSE(onlyCall(e.net())->inputPins().at(2)->isRungConnected());
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), wired);
    // Delete key on the selected call: the contact meets the open end again, the branch ends open.
    const int index = e.manager->undoStack()->index();
    e.click(e.item(onlyCall(e.net())));
    QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
    EXPECT_EQ(e.manager->undoStack()->index(), index + 1);
    LdNetwork *n = e.net();
    EXPECT_TRUE(n->blockCalls().isEmpty());
    for (ParallelNodeInterface *p : n->parallelNodes()) {
        for (BlockNodeInterface *b : p->inputs + p->outputs)
            EXPECT_TRUE(b->blockKind() != BlockNodeInterface::InputPinKind && b->blockKind() != BlockNodeInterface::OutputPinKind);
    }
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), wired);
}

TEST(LadderBlocks, ConnectDragsJoinAnOpenBranchAndAJunction)
{
    Editor e;
    buildExample9(e);
    if (HasFatalFailure())
        return;
    e.lddBytes();
    ASSERT_TRUE(e.storedText().endsWith(Example9));
    LdBasicBlock *motor = basic(e.net(), "-||-", QStringLiteral("motor"));
    ASSERT_TRUE(motor);
    // "Delete" on the right pin cuts the contact's output from the shared line: one step.
    const int steps = e.steps();
    ASSERT_TRUE(e.item(motor)->detachOutputWithUndo());
    EXPECT_EQ(e.steps(), steps + 1);
    motor = basic(e.net(), "-||-", QStringLiteral("motor"));
    ParallelNodeInterface *cut = motor->rightNode();
    ASSERT_TRUE(isSimpleJunction(cut));
    EXPECT_EQ(cut->outputs.first()->blockKind(), BlockNodeInterface::EmptyKind);
    // Dropped outside any offered target: nothing happens.
    LdEmptyBlock *open = static_cast<LdEmptyBlock *>(cut->outputs.first());
    e.pressAndDrag(e.item(open), [&](QDrag *d) { e.dropDragOn(d, e.scene()->headers().first()); });
    EXPECT_EQ(e.steps(), steps + 1);
    // The open end dragged onto the junction above: the branch closes there again.
    QList<LdElementItem *> offered;
    open = static_cast<LdEmptyBlock *>(basic(e.net(), "-||-", QStringLiteral("motor"))->rightNode()->outputs.first());
    e.pressAndDrag(e.item(open), [&](QDrag *d) {
        offered = e.offered();
        ASSERT_FALSE(offered.isEmpty());
        EXPECT_EQ(offered.first()->connectState(), 2);
        e.dropDragOn(d, offered.first());
    });
    EXPECT_EQ(e.steps(), steps + 2);
    e.lddBytes();
    EXPECT_TRUE(e.storedText().endsWith(Example9)) << e.storedText().toStdString();
    // Cut again and drag the junction itself up: the two lines merge.
    motor = basic(e.net(), "-||-", QStringLiteral("motor"));
    ASSERT_TRUE(e.item(motor)->detachOutputWithUndo());
    motor = basic(e.net(), "-||-", QStringLiteral("motor"));
    LdOrElement *dragged = static_cast<LdOrElement *>(motor->rightNode());
    const int before = e.steps();
    e.pressAndDrag(e.item(dragged), [&](QDrag *d) {
        offered = e.offered();
        ASSERT_FALSE(offered.isEmpty());
        e.dropDragOn(d, offered.first());
    });
    EXPECT_EQ(e.steps(), before + 1);
    motor = basic(e.net(), "-||-", QStringLiteral("motor"));
    LdBasicBlock *start = basic(e.net(), "-||-", QStringLiteral("start"));
    EXPECT_EQ(motor->rightNode(), start->rightNode());
    EXPECT_EQ(motor->rightNode()->inputs.size(), 2);
}

namespace {
QByteArray clipboardElements() { return QApplication::clipboard()->mimeData()->data(QStringLiteral("CopyMultiLdItems")); }

void setClipboardElements(const QByteArray &payload)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("CopyMultiLdItems"), payload);
    QApplication::clipboard()->setMimeData(mime);
}
} // namespace

TEST(LadderClipboard, CopiedElementsPasteInSeriesWithNewIds)
{
    Editor from;
    buildExample9(from);
    if (HasFatalFailure())
        return;
    const QString source = from.lddBytes();
    const int sourceLastId = from.manager->lastLocalId();
    from.clickElement(basic(from.net(), "-||-", QStringLiteral("start")));
    from.clickElement(basic(from.net(), "-|/|-"), Qt::ControlModifier);
    ASSERT_TRUE(from.scene()->canCopy());
    QTest::keyClick(from.view->viewport(), Qt::Key_C, Qt::ControlModifier);
    const QByteArray payload = clipboardElements();
    ASSERT_FALSE(payload.isEmpty());
    // The copy leaves its network alone; its stand-ins for the pruned coil take new ids.
    EXPECT_EQ(from.lddBytes(), source);
    EXPECT_GE(from.manager->lastLocalId(), sourceLastId);

    Editor to;
    const QString before = to.lddBytes();
    const int index = to.manager->undoStack()->index();
    const int lastId = to.manager->lastLocalId();
    to.clickElement(firstEmpty(to.net()));
    ASSERT_TRUE(to.scene()->canPaste());
    QTest::keyClick(to.view->viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(to.manager->undoStack()->index(), index + 1);
    LdNetwork *n = to.net();
    auto *start = dynamic_cast<LdBasicBlock *>(n->leftRail()->outputs.first());
    ASSERT_TRUE(start);
    EXPECT_EQ(start->upperText(), QStringLiteral("start"));
    ASSERT_TRUE(isSimpleJunction(start->rightNode()));
    auto *stop = dynamic_cast<LdBasicBlock *>(start->rightNode()->outputs.first());
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->instructionName(), QStringLiteral("-|/|-"));
    EXPECT_EQ(stop->upperText(), QStringLiteral("stop"));
    EXPECT_GT(start->localId(), lastId);
    EXPECT_GT(stop->localId(), lastId);
    EXPECT_EQ(to.manager->lastLocalId(), n->maxLocalId());
    // No coil came along.
    EXPECT_FALSE(basic(n, "-()-"));
    // A second paste gets ids of its own.
    const int afterFirst = to.manager->lastLocalId();
    to.clickElement(firstEmpty(to.net()));
    QTest::keyClick(to.view->viewport(), Qt::Key_V, Qt::ControlModifier);
    int newer = 0;
    for (LdBlockElement *b : to.net()->basicBlocks())
        newer += b->localId() > afterFirst && b->blockKind() == BlockNodeInterface::ContactKind;
    EXPECT_EQ(newer, 2);
    to.manager->undo();
    to.manager->undo();
    EXPECT_EQ(to.lddBytes(), before);
}

TEST(LadderClipboard, ElementPasteRefusesBadPayloadsAndCoils)
{
    Editor e;
    buildExample9(e);
    if (HasFatalFailure())
        return;
    const QByteArray good = e.net()->copyElements({basic(e.net(), "-||-", QStringLiteral("start"))->localId()}, {});
    ASSERT_FALSE(good.isEmpty());
    const QString before = e.lddBytes();
    const int index = e.manager->undoStack()->index();
    const int lastId = e.manager->lastLocalId();
    const QByteArray bad[] = {
        QByteArray("not xml"),
        QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><tempNetwork>&a;</tempNetwork>"),
        QByteArray("<LdSelectedNets/>"),
        QByteArray("<tempNetwork/>"),
        // A network whose link names no element: not a sound rung.
        QByteArray(good).replace("refLocalId=\"", "refLocalId=\"9"),
        QByteArray(16 * 1024 * 1024 + 1, ' '),
        // Nested far past the reader's limit.
        "<tempNetwork>" + QByteArray("<network>").repeated(30000) + QByteArray("</network>").repeated(30000)
            + "</tempNetwork>",
    };
    for (const QByteArray &payload : bad) {
        setClipboardElements(payload);
        e.clickElement(basic(e.net(), "-||-", QStringLiteral("start")));
        QTest::keyClick(e.view->viewport(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e.manager->undoStack()->index(), index);
        EXPECT_EQ(e.manager->lastLocalId(), lastId);
        EXPECT_EQ(e.lddBytes(), before);
    }
    // A coil is no place to paste at.
    setClipboardElements(good);
    e.clickElement(basic(e.net(), "-()-"));
    EXPECT_FALSE(e.scene()->canPaste() && e.scene()->elementPasteAnchor());
}

TEST(LadderCatalogueItems, CompareContactShowsTwoOperandsAndItsDataType)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("EQ"));
    LdBasicBlock *eq = basic(e.net(), "EQ");
    ASSERT_TRUE(eq);
    EXPECT_TRUE(eq->hasDataType());
    EXPECT_TRUE(e.textOf(eq, LdBasicBlock::UpperText));
    EXPECT_TRUE(e.textOf(eq, LdBasicBlock::LowerText));
    e.clickElement(firstEmpty(e.net()));
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Coil"), QStringLiteral("-(S)-"));
    ASSERT_TRUE(basic(e.net(), "-(S)-"));
    e.clickElement(basic(e.net(), "EQ"));
    // Both are drawn (selected, with the chooser markers) without complaint.
    const QImage image = e.view->grab().toImage();
    EXPECT_FALSE(image.isNull());
    e.typeText(basic(e.net(), "EQ"), QStringLiteral("a"));
    e.typeText(basic(e.net(), "-(S)-"), QStringLiteral("q"));
    EXPECT_EQ(basic(e.net(), "EQ")->upperText(), QStringLiteral("a"));
    EXPECT_EQ(basic(e.net(), "-(S)-")->upperText(), QStringLiteral("q"));
}

// The chooser markers of a selected compare contact: orange triangles in the symbol's
// top and bottom right corners, the rest of their squares left to the symbol.
TEST(LadderCatalogueItems, ChooserMarkersAreTrianglesInTheSymbolsCorners)
{
    Editor e;
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("EQ"));
    e.clickElement(basic(e.net(), "EQ"));
    LdElementItem *item = e.item(basic(e.net(), "EQ"));
    ASSERT_TRUE(item && item->isSelected());
    const QRectF r = item->symbolRect();
    ASSERT_EQ(r.size(), QSizeF(70, 32));
    QImage image(71, 33, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.translate(-r.topLeft());
        const QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
    }
    const QColor marker(255, 164, 0);
    struct Pixel
    {
        const char *where;
        int x, y;
        bool orange;
    };
    const QList<Pixel> pixels = {
        {"in the top right corner", 68, 0, true},
        {"below the top triangle's slant", 64, 5, false},
        {"in the bottom right corner", 68, 31, true},
        {"above the bottom triangle's slant", 64, 26, false},
    };
    for (const Pixel &p : pixels)
        EXPECT_EQ(image.pixelColor(p.x, p.y) == marker, p.orange) << p.where;
}

namespace {
// Analog_Amplifier as the special-function library gives it: Gain and Offset are its settings.
struct SpecialCatalogue
{
    PouInterfaceStore store;
    SpecialCatalogue()
    {
        FuncBlockPara amp;
        amp.name = QStringLiteral("Analog_Amplifier");
        amp.isLogoFB = true;
        amp.inputs = {{QStringLiteral("Ax"), QStringLiteral("INT")},
                      {QStringLiteral("Gain"), QStringLiteral("REAL"), QString(), true, QStringLiteral("1.00")},
                      {QStringLiteral("Offset"), QStringLiteral("INT"), QString(), true, QStringLiteral("0")}};
        amp.outputs = {{QStringLiteral("AQ"), QStringLiteral("INT")}};
        store.addLibraryBlocks({amp}, false);
    }
};

// Answers the next "Set Param" dialog: the change is made on its widgets, then OK or Cancel.
void answerParameterDialog(Editor &e, std::function<void(LogoParamSettingDialog *)> change, bool accept,
                           bool *nameReadOnly)
{
    e.prompts.onExec = [=](QDialog *dialog) {
        auto *d = qobject_cast<LogoParamSettingDialog *>(dialog);
        EXPECT_TRUE(d);
        if (!d)
            return int(QDialog::Rejected);
        *nameReadOnly = d->nameEdit()->isReadOnly();
        change(d);
        if (accept)
            d->accept();
        else
            d->reject();
        return d->result();
    };
}
} // namespace

TEST(LadderBlocks, SpecialFunctionSettingsByDoubleClickAreOneStep)
{
    SpecialCatalogue c;
    Editor e;
    e.manager->setBlockCatalogue(&c.store);
    Prompt prompt(e.prompts);
    prompt.answers = QStringList{QStringLiteral("amp1")};
    dropBlock(e, e.item(firstEmpty(e.net())), QStringLiteral("Analog_Amplifier"));
    auto *call = dynamic_cast<LdLogoFbElement *>(onlyCall(e.net()));
    ASSERT_TRUE(call);
    // A new block holds its settings in the dialog's form; each is drawn beside its pin.
    EXPECT_EQ(call->initValues(), (QMap<QString, QString>{{"Gain", "1.00"}, {"Offset", "0"}}));
    EXPECT_EQ(call->inputPinLabel(call->findInputPin(QStringLiteral("Gain"))), QStringLiteral("Gain(1.00)"));
    const QString before = e.lddBytes();
    const int steps = e.steps();

    bool readOnly = false;
    answerParameterDialog(e, [](LogoParamSettingDialog *d) {
        d->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_Gain"))->setValue(1.5);
    }, true, &readOnly);
    QTest::mouseDClick(e.view->viewport(), Qt::LeftButton, Qt::NoModifier, e.at(e.item(call), QPointF(10, -20)));
    EXPECT_TRUE(readOnly);
    call = dynamic_cast<LdLogoFbElement *>(onlyCall(e.net()));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->initValues().value(QStringLiteral("Gain")), QStringLiteral("1.50"));
    EXPECT_EQ(call->instanceName(), QStringLiteral("amp1"));
    EXPECT_EQ(e.steps(), steps + 1);
    const QString after = e.lddBytes();
    // The saved body holds the new value (attribute order is not fixed).
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(after));
    QStringList stored;
    const QDomNodeList values = saved.elementsByTagName(QStringLiteral("initValue"));
    for (int i = 0; i < values.size(); ++i)
        stored << values.at(i).toElement().attribute(QStringLiteral("paramName")) + QLatin1Char('=')
                + values.at(i).toElement().attribute(QStringLiteral("value"));
    EXPECT_EQ(stored, (QStringList{"Gain=1.50", "Offset=0"}));
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), before);
    e.manager->redo();
    EXPECT_EQ(e.lddBytes(), after);

    // Cancel, or OK with the same values, is no step.
    for (bool accept : {false, true}) {
        call = dynamic_cast<LdLogoFbElement *>(onlyCall(e.net()));
        answerParameterDialog(e, [accept](LogoParamSettingDialog *d) {
            if (!accept)
                d->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_Gain"))->setValue(3);
        }, accept, &readOnly);
        EXPECT_FALSE(e.item(call)->editSpecialParameters());
        EXPECT_EQ(e.steps(), steps + 1);
        EXPECT_EQ(e.lddBytes(), after);
    }
}
