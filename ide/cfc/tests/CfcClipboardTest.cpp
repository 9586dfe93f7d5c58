// Copy, cut and paste through the keys of the view, the paste command's
// placement, ids, pair indices, branch tidying and instance names, and drops
// from the library tree and the variable tables.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDataStream>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTimer>

#include "cfc/CfcClipboard.h"
#include "CfcEditorSupport.h"
#include "cfc/CfcLineCommands.h"
#include "cfc/CfcPasteItemsCommand.h"
#include "project/plc_pou.h"

using namespace cfctest;

namespace {
// Runs f on each dialog the editor asks; the dialog's result is the answer.
void whenDialogOpens(Editor &ed, std::function<void(QDialog *)> f)
{
    // The handler stays installed until another one replaces it. It holds a copy of f, but
    // whatever f captures by reference must still be alive when a dialog opens.
    ed.prompts.onExec = [f](QDialog *d) {
        f(d);
        return d->result();
    };
}

// The clipboard takes ownership of the MIME object, so nothing is deleted here.
void setClipboard(const QString &text) { QGuiApplication::clipboard()->setMimeData(CfcClipboard::mimeData(text)); }

QString clipboardText()
{
    QString text;
    CfcClipboard::payloadText(QGuiApplication::clipboard()->mimeData(), &text);
    return text;
}

// The cast is unchecked, so T must be the class that the manager's items of this type really have.
// The result follows the order of the item map, which callers should not take for the order of
// creation.
template<class T> QList<T *> itemsOf(const Editor &ed, int type)
{
    QList<T *> out;
    for (CfcElementWithLocalId *e : ed.body.manager->itemMap()) {
        if (e->elementType() == type)
            out.append(static_cast<T *>(e));
    }
    return out;
}

// Each string is written in QDataStream's own format, so the drop handler has to read the strings
// back in the same order. The caller owns the returned object; dropAt deletes what it is given.
QMimeData *dragData(const QString &format, const QStringList &strings)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const QString &s : strings)
        out << s;
    auto *data = new QMimeData;
    data->setData(format, bytes);
    return data;
}

// Enters, moves over the point and drops there, through the viewport.
void dropAt(Editor &ed, const QPoint &scenePoint, QMimeData *data)
{
    // Drag events reach a scroll area through its viewport and carry viewport coordinates, hence
    // the conversion from the scene point.
    const QPoint p = ed.toView(scenePoint);
    QDragEnterEvent enter(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ed.view->viewport(), &enter);
    QDragMoveEvent move(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ed.view->viewport(), &move);
    QDropEvent drop(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ed.view->viewport(), &drop);
    // sendEvent returns only after the event is handled, and the events hold just a pointer to
    // data. It can therefore be freed here, but not before the drop has been sent.
    delete data;
}
} // namespace

TEST(CfcClipboard, CtrlCAndCtrlVPasteOnceAtTheMouseOnTheGrid)
{
    Editor ed;
    CfcVarElement *v = ed.var(CfcGraphicsObject::InputVarType, QPoint(140, 60), QStringLiteral("a"));
    CfcVarElement *o = ed.var(CfcGraphicsObject::OutputVarType, QPoint(200, 100), QStringLiteral("b"));
    ed.scene->pushUndoCommand(CfcInsertLineCommand::create(ed.scene, v->localId(), VarOut, o->localId(), VarIn, {}));
    // A known payload makes it visible that the plain C key leaves the clipboard alone and that
    // only Ctrl+C replaces it.
    setClipboard(QStringLiteral("<cfcClipboard/>"));
    v->setSelected(true);
    o->setSelected(true);
    pressKey(ed.view->viewport(), Qt::Key_C);
    EXPECT_EQ(clipboardText(), QStringLiteral("<cfcClipboard/>"));
    pressKey(ed.view->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboardText().contains(QStringLiteral("inVariable")));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasText());

    ed.move(QPoint(413, 287));
    // The index before the paste serves twice: exactly one more step proves that the key was
    // handled once, and the same number is the position of the new command on the stack.
    const int index = ed.stack()->index();
    pressKey(ed.view->viewport(), Qt::Key_V);
    EXPECT_EQ(ed.stack()->index(), index);
    pressKey(ed.view->viewport(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ed.stack()->index(), index + 1);
    auto *paste = dynamic_cast<const CfcPasteItemsCommand *>(ed.stack()->command(index));
    ASSERT_TRUE(paste);
    // This is a copy of the ids, so that the list the command reports after undo and redo can be
    // compared with it.
    const QList<int> ids = paste->elementIds();
    ASSERT_EQ(ids.size(), 2);
    // The clipboard keeps the order of the selection list, whatever it is.
    CfcElementWithLocalId *pastedIn = ed.body.manager->itemById(ids[0]);
    CfcElementWithLocalId *pastedOut = ed.body.manager->itemById(ids[1]);
    if (pastedIn->elementType() != CfcGraphicsObject::InputVarType)
        std::swap(pastedIn, pastedOut);
    // The mouse at (413, 287) snaps to (400, 280), which becomes the place of the upper left item.
    // The other one keeps its distance of (60, 40) from the original layout and lands on (460,
    // 320).
    EXPECT_EQ(roundedPoint(pastedIn->pos()), QPoint(400, 280));
    EXPECT_EQ(roundedPoint(pastedOut->pos()), QPoint(460, 320));
    ASSERT_EQ(paste->lineIds().size(), 1);
    CfcLineElement *l = ed.body.manager->lineById(paste->lineIds().first());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->startItem(), pastedIn);
    EXPECT_EQ(roundedPoint(l->pos()), Editor::pinPoint(l->startItem(), VarOut));
    ed.expectConsistent();

    ed.stack()->undo();
    // Delivers pending deleteLater requests, since no event loop runs between the steps of a test.
    // Without it, items due for deletion could still exist during the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ed.body.manager->itemById(ids[0]));
    EXPECT_EQ(ed.body.manager->lineMap().size(), 1);
    ed.stack()->redo();
    // Redo has to bring the elements back under their old ids, because commands refer to elements
    // by local id, as the line command above does.
    EXPECT_EQ(paste->elementIds(), ids);
    EXPECT_TRUE(ed.body.manager->itemById(ids[0]) && ed.body.manager->itemById(ids[1]));
    EXPECT_TRUE(ed.body.manager->lineById(paste->lineIds().first()));
    ed.expectConsistent();

    // A second paste is an independent copy.
    ed.scene->pasteItems(QPoint(600, 600));
    // Two originals and two copies of two make 6 items; one original line and two copies make 3.
    EXPECT_EQ(ed.body.manager->itemMap().size(), 6);
    EXPECT_EQ(ed.body.manager->lineMap().size(), 3);
    ed.expectConsistent();
}

TEST(CfcClipboard, OnlyBothEndsOfAPairAreCopiedAndPairsGetNewIndices)
{
    Editor ed;
    CfcBlockElement *a = ed.block(QStringLiteral("ADD"), QPoint(100, 100));
    CfcBlockElement *b = ed.block(QStringLiteral("ADD"), QPoint(400, 100));
    ed.scene->pushUndoCommand(CfcInsertLineCommand::create(ed.scene, a->localId(), Out0, b->localId(), In0, {}));
    // Separating the line puts a connector and its partner in its place, which gives the test a
    // real pair to copy.
    ed.body.manager->lineMap().first()->separate();
    CfcBreakOutBlock *connector = itemsOf<CfcBreakOutBlock>(ed, CfcGraphicsObject::ConnectorType).first();
    connector->setSelected(true);
    ed.scene->copyItems();
    EXPECT_FALSE(clipboardText().contains(QStringLiteral("connector")));
    // The connector is still selected from before, so now both ends are in the selection.
    connector->partner()->setSelected(true);
    ed.scene->copyItems();
    EXPECT_TRUE(clipboardText().contains(QStringLiteral("connector")));
    EXPECT_TRUE(clipboardText().contains(QStringLiteral("continuation")));

    const QString pairs = QStringLiteral(
        "<cfcClipboard>"
        "<connector localId=\"1\" name=\"C5\" myIndex=\"5\"><position x=\"0\" y=\"0\"/></connector>"
        "<continuation localId=\"2\" name=\"C5\" myIndex=\"5\"><position x=\"100\" y=\"0\"/></continuation>"
        "<connector localId=\"3\" name=\"C2\" myIndex=\"2\"><position x=\"0\" y=\"40\"/></connector>"
        "<continuation localId=\"4\" name=\"C2\" myIndex=\"2\"><position x=\"100\" y=\"40\"/></continuation>"
        "</cfcClipboard>");
    // nextPairIndex returns a reference, so the test can set the counter. Two pasted pairs take 7
    // and 8 and leave it at 9.
    ed.body.manager->nextPairIndex() = 7;
    setClipboard(pairs);
    ed.scene->pasteItems(QPoint(600, 400));
    EXPECT_EQ(ed.body.manager->nextPairIndex(), 9);
    for (CfcBreakOutBlock *c : itemsOf<CfcBreakOutBlock>(ed, CfcGraphicsObject::ConnectorType)) {
        // The connector made by separate() got its index before the counter was set, so it is left
        // out of the check. Of the pasted pairs, the one stored with 2 is expected to get 7 and
        // the one stored with 5 to get 8, although 5 comes first in the payload.
        if (c == connector)
            continue;
        ASSERT_TRUE(c->partner());
        EXPECT_EQ(c->partner()->myIndex(), c->myIndex());
        // The pair stored with 2 lay at y 40 below the one stored with 5.
        EXPECT_EQ(c->myIndex(), roundedPoint(c->pos()).y() == 440 ? 7 : 8);
    }
}

TEST(CfcClipboard, ABranchPointPastedWithOneBranchBecomesOneLine)
{
    Editor ed;
    // The branch point has one line in from element 1 and a single line out to element 3, so it no
    // longer splits anything. The two lines of the payload should end up as one direct line.
    const QString text = QStringLiteral(
        "<cfcClipboard>"
        "<inVariable localId=\"1\"><position x=\"0\" y=\"0\"/><connectionPointOut/><expression>a</expression>"
        "</inVariable>"
        "<branchPoint localId=\"2\"><position x=\"100\" y=\"10\"/><connectionPointIn><connection refLocalId=\"1\"/>"
        "</connectionPointIn></branchPoint>"
        "<outVariable localId=\"3\"><position x=\"200\" y=\"0\"/><connectionPointIn><connection refLocalId=\"2\"/>"
        "</connectionPointIn><expression>b</expression></outVariable>"
        "</cfcClipboard>");
    setClipboard(text);
    ed.scene->pasteItems(QPoint(100, 100));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(itemsOf<CfcBranchConnectPoint>(ed, CfcGraphicsObject::BranchPointType).isEmpty());
    ASSERT_EQ(ed.body.manager->lineMap().size(), 1);
    CfcLineElement *l = ed.body.manager->lineMap().first();
    EXPECT_EQ(l->startItem()->elementType(), int(CfcGraphicsObject::InputVarType));
    EXPECT_EQ(l->endItem()->elementType(), int(CfcGraphicsObject::OutputVarType));
    ed.expectConsistent();
    // A single undo must empty the scene, which shows that removing the branch point and joining
    // its lines belong to the same step as the paste.
    ed.stack()->undo();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ed.body.manager->itemMap().isEmpty());
    EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
    ed.stack()->redo();
    EXPECT_EQ(ed.body.manager->lineMap().size(), 1);
    ed.expectConsistent();
}

TEST(CfcClipboard, RefusedPayloadsPasteNothing)
{
    Editor ed;
    // The payloads are a declared document type, markup cut off inside a tag, an empty string, and
    // comment elements nested 30000 deep.
    for (const QString &text : {QStringLiteral("<!DOCTYPE x [<!ENTITY e \"y\">]><cfcClipboard><comment "
                                               "localId=\"1\"><position x=\"0\" y=\"0\"/></comment></cfcClipboard>"),
                                QStringLiteral("<cfcClipboard><inVariable"), QString(),
                                QStringLiteral("<cfcClipboard>") + QStringLiteral("<comment>").repeated(30000)
                                    + QStringLiteral("</comment>").repeated(30000) + QStringLiteral("</cfcClipboard>")}) {
        setClipboard(text);
        ed.scene->pasteItems(QPoint(100, 100));
        EXPECT_TRUE(ed.body.manager->itemMap().isEmpty()) << text.toStdString();
    }
    // setText offers the markup as plain text only, without the clipboard's own MIME type. Pasting
    // it must not even leave an empty step on the undo stack.
    QGuiApplication::clipboard()->setText(QStringLiteral("<cfcClipboard/>"));
    const int index = ed.stack()->index();
    ed.scene->pasteItems(QPoint(100, 100));
    EXPECT_EQ(ed.stack()->index(), index);
}

TEST(CfcClipboard, CtrlXCutsAsOneDeleteStep)
{
    Editor ed;
    CfcVarElement *v = ed.var(CfcGraphicsObject::InputVarType, QPoint(140, 60), QStringLiteral("a"));
    // The id is taken before the cut because v may no longer be used once the element has been
    // deleted.
    const int id = v->localId();
    v->setSelected(true);
    const int index = ed.stack()->index();
    pressKey(ed.view->viewport(), Qt::Key_X, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ed.stack()->index(), index + 1);
    EXPECT_FALSE(ed.body.manager->itemById(id));
    // Matching the angle brackets finds the letter as the whole content of an element, not as part
    // of some tag name.
    EXPECT_TRUE(clipboardText().contains(QStringLiteral(">a<")));
    // The payload has to stand on its own: the element it came from is already gone when it is
    // pasted.
    ed.scene->pasteItems(QPoint(0, 0));
    EXPECT_EQ(ed.body.manager->itemMap().size(), 1);
}

TEST(CfcClipboard, PastedInstancesGetUniqueDeclaredNames)
{
    Editor ed(true);
    PlcPou *pou = ed.body.pou.get();
    ASSERT_TRUE(pou);
    dropAt(ed, QPoint(200, 200), dragData(QStringLiteral("newBlock"), {QStringLiteral("TON")}));
    dropAt(ed, QPoint(200, 400), dragData(QStringLiteral("newBlock"), {QStringLiteral("TON")}));
    QList<CfcBlockElement *> blocks = itemsOf<CfcBlockElement>(ed, CfcGraphicsObject::BlockType);
    ASSERT_EQ(blocks.size(), 2);
    QStringList names {blocks[0]->instanceName(), blocks[1]->instanceName()};
    // Sorting makes the comparison independent of the order in which the item map lists the two
    // blocks.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("TON_0"), QStringLiteral("TON_1")}));
    EXPECT_TRUE(pou->isVariableNameUsed(QStringLiteral("TON_0")) && pou->isVariableNameUsed(QStringLiteral("TON_1")));

    // One instance: asked once, with the unique proposal; OK takes the entered name.
    ed.scene->clearSelection();
    blocks[0]->setSelected(true);
    ed.scene->copyItems();
    const QString original = blocks[0]->instanceName();
    int asked = 0;
    QString proposal;
    whenDialogOpens(ed, [&](QDialog *d) {
        ++asked;
        // An ASSERT in a lambda leaves only the lambda, not the test, and needs it to return void.
        ASSERT_TRUE(d);
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("lineEdit_new_instanceName"));
        proposal = edit->text();
        edit->setText(QStringLiteral("Timer"));
        d->accept();
    });
    ed.scene->pasteItems(QPoint(600, 200));
    EXPECT_EQ(asked, 1);
    // The proposal appends a suffix to the full name of the copied block, so a copy of TON_0 is
    // offered as TON_0_0.
    EXPECT_EQ(proposal, original + QStringLiteral("_0"));
    EXPECT_TRUE(pou->isVariableNameUsed(QStringLiteral("Timer")));
    // A name is tracked in two places, as a variable of the POU and as an instance name in the
    // manager, and both have to agree after each step.
    EXPECT_TRUE(ed.body.manager->isInstanceNameUsed(QStringLiteral("Timer")));
    // Undo and redo keep the name.
    ed.stack()->undo();
    ed.stack()->redo();
    EXPECT_TRUE(ed.body.manager->isInstanceNameUsed(QStringLiteral("Timer")));

    // Cancel keeps the proposal, declared.
    whenDialogOpens(ed, [&](QDialog *d) {
        ++asked;
        d->reject();
    });
    ed.scene->pasteItems(QPoint(600, 400));
    EXPECT_EQ(asked, 2);
    // The same proposal is expected as in the first dialog: Timer was entered there instead, so
    // the proposed name was still free.
    EXPECT_TRUE(ed.body.manager->isInstanceNameUsed(proposal));
    EXPECT_TRUE(pou->isVariableNameUsed(proposal));

    // Two blocks: no question; each takes a unique declared name.
    blocks = itemsOf<CfcBlockElement>(ed, CfcGraphicsObject::BlockType);
    // The earlier pastes left their new blocks in the scene, so the selection is cleared first to
    // get exactly two blocks into the payload.
    ed.scene->clearSelection();
    blocks[0]->setSelected(true);
    blocks[1]->setSelected(true);
    ed.scene->copyItems();
    const int before = pou->variableNames().size();
    ed.scene->pasteItems(QPoint(900, 200));
    // The count is still 2 from the pastes before, so this one opened no dialog.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(pou->variableNames().size(), before + 2);
    QSet<QString> seen;
    for (CfcBlockElement *b : itemsOf<CfcBlockElement>(ed, CfcGraphicsObject::BlockType)) {
        // Names are compared in upper case because two that differ only in case count as the same
        // name.
        EXPECT_FALSE(seen.contains(b->instanceName().toUpper())) << b->instanceName().toStdString();
        seen.insert(b->instanceName().toUpper());
        EXPECT_TRUE(pou->isVariableNameUsed(b->instanceName()));
    }
}

TEST(CfcClipboard, RenameInstanceRefusesIllegalAndRepeatedNamesIgnoringCase)
{
    Editor ed(true);
    dropAt(ed, QPoint(200, 200), dragData(QStringLiteral("newBlock"), {QStringLiteral("TON")}));
    CfcBlockElement *b = itemsOf<CfcBlockElement>(ed, CfcGraphicsObject::BlockType).first();
    struct Case
    {
        QString name;
        bool accepted;
    };
    // The order matters. The block is called TON_0 until the last case, which is why ton_0
    // collides by case alone, and the one accepted name comes last because it changes the block.
    for (const Case &c : {Case {QString(), false}, Case {QStringLiteral(" T"), false}, Case {QStringLiteral("1T"), false},
                          Case {QStringLiteral("ton_0"), false}, Case {QStringLiteral("Timer"), true}}) {
        int warnings = 0;
        // A refusal shows one warning and leaves the dialog open; the user then cancels.
        ed.prompts.onWarning = [&warnings](const QString &, const QString &) { ++warnings; };
        whenDialogOpens(ed, [&](QDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("lineEdit_new_instanceName"));
            EXPECT_TRUE(edit->text().isEmpty());
            edit->setText(c.name);
            // The result is preset to Rejected so that it stands if the dialog refuses the name
            // and accept() does not close it. When the name is taken, accept() overwrites it with
            // Accepted.
            d->setResult(QDialog::Rejected);
            d->accept();
        });
        const int index = ed.stack()->index();
        b->renameInstance();
        QCoreApplication::processEvents();
        EXPECT_EQ(ed.stack()->index() - index, c.accepted ? 1 : 0) << c.name.toStdString();
        EXPECT_EQ(warnings, c.accepted ? 0 : 1) << c.name.toStdString();
    }
    EXPECT_EQ(b->instanceName(), QStringLiteral("Timer"));
    EXPECT_TRUE(ed.body.pou->isVariableNameUsed(QStringLiteral("Timer")));
    // One undo is enough to get TON_0 back, since the refused names pushed no commands. The
    // declaration in the POU has to follow the block's name.
    ed.stack()->undo();
    EXPECT_EQ(b->instanceName(), QStringLiteral("TON_0"));
    EXPECT_TRUE(ed.body.pou->isVariableNameUsed(QStringLiteral("TON_0")));
}

TEST(CfcClipboard, VariableDroppedOnAFreePinConnectsAsOneStepElseAsksItsKind)
{
    Editor ed(true);
    CfcBlockElement *b = ed.block(QStringLiteral("ADD"), QPoint(400, 200));
    const QPoint pin = Editor::inPin(b, In0);
    const int index = ed.stack()->index();
    dropAt(ed, pin, dragData(QStringLiteral("variable"), {QStringLiteral("speed")}));
    // Creating the variable and connecting it must count as one step, so that a single undo
    // removes both.
    EXPECT_EQ(ed.stack()->index(), index + 1);
    ASSERT_EQ(b->linesAt(In0).size(), 1);
    auto *v = dynamic_cast<CfcVarElement *>(b->linesAt(In0).first()->startItem());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->elementType(), int(CfcGraphicsObject::InputVarType));
    // The variable is placed so that its output pin lies exactly on the block's input pin.
    EXPECT_EQ(Editor::pinPoint(v, VarOut), Editor::pinPoint(b, In0));
    // The block marked as the drop target while dragging must be released once the drop is done.
    EXPECT_FALSE(ed.scene->dropTargetBlock());
    ed.stack()->undo();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b->linesAt(In0).isEmpty());
    // Only the ADD block is left after the undo.
    EXPECT_EQ(ed.body.manager->itemMap().size(), 1);

    // On empty space the kind is asked: OK without a click gives an input, InOut an in-out variable.
    struct Case
    {
        QString button;
        int type;
    };
    for (const Case &c : {Case {QString(), CfcGraphicsObject::InputVarType},
                          Case {QStringLiteral("radioButton_3"), CfcGraphicsObject::InOutVarType}}) {
        whenDialogOpens(ed, [&c](QDialog *d) {
            ASSERT_TRUE(d);
            // An empty button name means that no radio button is clicked, which tests the dialog's
            // preselected kind.
            if (!c.button.isEmpty())
                d->findChild<QRadioButton *>(c.button)->click();
            d->accept();
        });
        const int count = ed.body.manager->itemMap().size();
        dropAt(ed, QPoint(100, 500), dragData(QStringLiteral("variable"), {QStringLiteral("x")}));
        ASSERT_EQ(ed.body.manager->itemMap().size(), count + 1);
        // This relies on the map's order putting the newest element at the end.
        EXPECT_EQ(ed.body.manager->itemMap().last()->elementType(), c.type);
    }
    // While values are shown nothing is dropped.
    ed.scene->setMonitoring(true);
    ed.scene->setMonitorInstances({QStringLiteral("MAIN")});
    // Counted after monitoring is switched on, so that the comparison covers the drop alone.
    const int count = ed.body.manager->itemMap().size();
    dropAt(ed, QPoint(300, 600), dragData(QStringLiteral("newBlock"), {QStringLiteral("ADD")}));
    EXPECT_EQ(ed.body.manager->itemMap().size(), count);
}

TEST(CfcClipboard, UndoToTheStartSavesAnEmptyBodyAndRedoAllSavesTheSameBytes)
{
    Editor ed(true);
    dropAt(ed, QPoint(300, 100), dragData(QStringLiteral("newBlock"), {QStringLiteral("TON")}));
    dropAt(ed, QPoint(300, 300), dragData(QStringLiteral("newBlock"), {QStringLiteral("ADD")}));
    QList<CfcBlockElement *> blocks = itemsOf<CfcBlockElement>(ed, CfcGraphicsObject::BlockType);
    ASSERT_EQ(blocks.size(), 2);
    // The blocks are told apart by type name, as the map's order says nothing about which one was
    // dropped first.
    CfcBlockElement *ton = blocks[0]->typeName() == QLatin1String("TON") ? blocks[0] : blocks[1];
    CfcBlockElement *add = ton == blocks[0] ? blocks[1] : blocks[0];
    dropAt(ed, Editor::inPin(ton, In0), dragData(QStringLiteral("variable"), {QStringLiteral("go")}));
    CfcVarElement *q = ed.var(CfcGraphicsObject::OutputVarType, QPoint(700, 100), QStringLiteral("q"));
    CfcVarElement *r = ed.var(CfcGraphicsObject::OutputVarType, QPoint(700, 260), QStringLiteral("r"));
    const QPoint s = Editor::pinPoint(ton, Out0);
    // The first click starts a line at the output pin, the second sets a point 100 to the right
    // and the third ends it on q's input.
    ed.click(Editor::inPin(ton, Out0));
    ed.click(s + QPoint(100, 0));
    ed.click(Editor::inPin(q, VarIn));
    ASSERT_EQ(q->linesAt(VarIn).size(), 1);
    CfcLineElement *l = q->linesAt(VarIn).first();
    // The line's position is its start, so 40 to the right lies on the first stretch, well before
    // the point set at 100.
    const QPoint branchAt = roundedPoint(l->pos()) + QPoint(40, 0);
    ed.click(Editor::inPin(r, VarIn));
    ed.move(branchAt);
    // The line has to be hovered before the click, because that click is meant to end the new line
    // on it as a branch.
    ASSERT_TRUE(l->hasBranchHover());
    ed.click(branchAt);
    ASSERT_EQ(r->linesAt(VarIn).size(), 1);
    // Splitting the branch into a connector pair brings pair indices into the saved text as well.
    r->linesAt(VarIn).first()->separate();
    ed.scene->pushUndoCommand(new CfcReverseBlockPinNegateCommand(ed.scene, ton, In0));
    ed.scene->clearSelection();
    // enableEnEno takes no block, it works on the selection, so only the ADD block may be selected
    // here.
    add->setSelected(true);
    ed.view->enableEnEno();
    // The grip is at half the block's width and 30 below its top, so that the drag takes hold of
    // the body and not of a pin at the side.
    const QPoint grip = roundedPoint(add->pos()) + QPoint(add->width() / 2, 30);
    ed.drag(grip, {grip + QPoint(40, 40)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ed.expectConsistent();

    const QString full = ed.body.savedText();
    EXPECT_TRUE(full.contains(QStringLiteral("connector")));
    EXPECT_TRUE(full.contains(QStringLiteral("negated=\"true\"")));
    // The number of steps is read before undoing, as setIndex(0) takes everything back and
    // setIndex(steps) replays it all.
    const int steps = ed.stack()->index();
    ed.stack()->setIndex(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ed.body.manager->itemMap().isEmpty());
    EXPECT_TRUE(ed.body.manager->lineMap().isEmpty());
    // With no localId in the text, the saved body contains no elements, which checks the written
    // form as well as the maps.
    EXPECT_FALSE(ed.body.savedText().contains(QStringLiteral("localId")));
    ed.stack()->setIndex(steps);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comparing the whole text catches differences in ids, pair indices, positions or order that
    // the counts above would miss.
    EXPECT_EQ(ed.body.savedText(), full);
    ed.expectConsistent();
}
