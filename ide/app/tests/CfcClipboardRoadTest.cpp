// Copy and paste in the CFC editor of the assembled IDE, as a user moves parts of
// a diagram: items framed with the mouse and copied with Ctrl+C, pasted with
// Ctrl+V where the pointer stands in another program's body and from the menu of
// an empty place in the same body; each paste one step of the toolbar's Undo, its
// lines rebuilt between the pasted items, the pasted items new ones. A single
// function block pasted asks for its instance name, checked by the dialog itself.
#include "AssembledApp.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"
#include "RoadTemplate.h"

#include "cfc/CFCManager.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CFCgraphicsView.h"
#include "cfc/CfcBlockElement.h"
#include "cfc/CfcLineElement.h"
#include "cfc/CfcVarElement.h"
#include "cfc/RenameInstanceDialog.h"
#include "project/plc_pou.h"
#include "project/ui/PlcPouEditor.h"
#include "shell/MainWindow.h"

#include <QClipboard>
#include <QDomDocument>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>

using namespace road;

namespace {

CFCgraphicsScene *sceneOf(CFCgraphicsView *view) { return view ? view->cfcScene() : nullptr; }

// One element as the user sees it: its kind and name at its place.
QString described(CfcElementWithLocalId *e)
{
    QString what;
    if (auto *v = dynamic_cast<CfcVarElement *>(e))
        what = v->name();
    else if (auto *b = dynamic_cast<CfcBlockElement *>(e))
        what = b->typeName() + (b->instanceName().isEmpty() ? QString() : QLatin1Char(' ') + b->instanceName());
    else
        what = QString::number(e->elementType());
    return QStringLiteral("%1@%2,%3").arg(what).arg(e->pos().x()).arg(e->pos().y());
}

// The body's elements by local id.
QMap<int, QString> elements(CFCgraphicsView *view)
{
    QMap<int, QString> found;
    const QMap<int, CfcElementWithLocalId *> &items = sceneOf(view)->manager()->itemMap();
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        found.insert(it.key(), described(it.value()));
    return found;
}

// "a@x,y.OUT->b@x,y.IN1" for each line, sorted.
QStringList lines(CFCgraphicsView *view)
{
    QStringList found;
    for (CfcLineElement *l : sceneOf(view)->manager()->lineMap())
        found << described(l->startItem()) + QLatin1Char('.') + l->startPinName() + QStringLiteral("->")
                     + described(l->endItem()) + QLatin1Char('.') + l->endPinName();
    found.sort();
    return found;
}

// The elements of `now` that `before` does not have, described.
QStringList added(const QMap<int, QString> &now, const QMap<int, QString> &before)
{
    QStringList found;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!before.contains(it.key()))
            found << it.value();
    found.sort();
    return found;
}

QPoint toView(CFCgraphicsView *view, const QPointF &scenePoint)
{
    view->ensureVisible(QRectF(scenePoint, QSizeF(1, 1)), 20, 20);
    return view->mapFromScene(scenePoint);
}

// A frame dragged with the left button from one empty place of the sheet to another.
void frame(CFCgraphicsView *view, const QPointF &from, const QPointF &to)
{
    QWidget *sheet = view->viewport();
    const QPoint a = toView(view, from);
    const QPoint b = view->mapFromScene(to);
    QTest::mousePress(sheet, Qt::LeftButton, Qt::NoModifier, a);
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = a + (b - a) * step / 4;
        QMouseEvent move(QEvent::MouseMove, p, sheet->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &move);
    }
    QTest::mouseRelease(sheet, Qt::LeftButton, Qt::NoModifier, b);
}

// A key with Ctrl, typed where the user types: the editor's view.
void ctrlKey(CFCgraphicsView *view, Qt::Key key)
{
    view->setFocus();
    QTest::keyClick(view, key, Qt::ControlModifier);
}

// The pointer moved over the sheet to the place, then Ctrl+V: the paste lands there.
void pasteAt(CFCgraphicsView *view, const QPointF &scenePoint)
{
    movePointer(view->viewport(), toView(view, scenePoint));
    ctrlKey(view, Qt::Key_V);
}

// The tags of the elements of a POU's body in the saved plc.xml, sorted ("block ADD", "inVariable Count").
QStringList savedBody(const QString &plcXml, const QString &pou)
{
    QDomDocument d;
    d.setContent(fileText(plcXml));
    const QDomNodeList pous = d.elementsByTagName(QStringLiteral("pou"));
    QStringList found;
    for (int i = 0; i < pous.size(); ++i) {
        const QDomElement p = pous.at(i).toElement();
        if (p.attribute(QStringLiteral("name")) != pou)
            continue;
        const QDomElement fbd = p.firstChildElement(QStringLiteral("body")).firstChildElement(QStringLiteral("FBD"));
        for (QDomElement e = fbd.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString name = e.hasAttribute(QStringLiteral("typeName")) ? e.attribute(QStringLiteral("typeName"))
                                                                           : e.firstChildElement(QStringLiteral("expression")).text();
            found << e.tagName() + QLatin1Char(' ') + name;
        }
    }
    found.sort();
    return found;
}

class CfcClipboardRoad : public TemplateRoad
{
protected:
    void SetUp() override
    {
        TemplateRoad::SetUp();
        window()->setCurrentPage(1);
        main = openMain();
        ASSERT_TRUE(main);
    }
    CFCgraphicsView *openMain()
    {
        doubleClick(treeItem(QStringLiteral("main")));
        EXPECT_TRUE(QTest::qWaitFor([] {
            return currentCfcView() && currentCfcView()->isVisible() && currentEditor()->pou()->name() == QLatin1String("main");
        }, 5000));
        return currentCfcView();
    }

    CFCgraphicsView *main = nullptr;
};

} // namespace

TEST_F(CfcClipboardRoad, AFramedGroupIsPastedWithItsLinesInAnotherBodyAndInItsOwn)
{
    // The adder of the example: the counter and the constant into ADD, its sum back to the counter.
    const QMap<int, QString> source = elements(main);
    ASSERT_EQ(source.size(), 10);
    frame(main, QPointF(20, 20), QPointF(370, 125));
    QStringList framed;
    for (QGraphicsItem *i : sceneOf(main)->selectedItems())
        if (auto *e = dynamic_cast<CfcElementWithLocalId *>(i))
            framed << described(e);
    framed.sort();
    ASSERT_EQ(framed, QStringList({"1@40,90", "ADD@160,40", "Count@290,55", "Count@40,40"}));
    ctrlKey(main, Qt::Key_C);
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clip && clip->hasFormat(QStringLiteral("CfcCopyItemList")));
    // Copying changed nothing.
    EXPECT_EQ(elements(main), source);
    EXPECT_FALSE(action(QStringLiteral("actionUndo"))->isEnabled());

    // Into a new program at the pointer: the group's top left on the grid point below it, the lines between its items.
    ASSERT_TRUE(newProgram(QStringLiteral("Copy"), QStringLiteral("cfcRadioButton")));
    CFCgraphicsView *copy = currentCfcView();
    ASSERT_TRUE(copy && copy != main);
    ASSERT_TRUE(elements(copy).isEmpty());
    pasteAt(copy, QPointF(213, 287));
    const QStringList group = {"1@200,330", "ADD@320,280", "Count@200,280", "Count@450,295"};
    EXPECT_EQ(added(elements(copy), {}), group);
    const QStringList wired = {"1@200,330.->ADD@320,280.IN2", "ADD@320,280.OUT->Count@450,295.",
                               "Count@200,280.->ADD@320,280.IN1"};
    EXPECT_EQ(lines(copy), wired);
    // One undo takes the whole paste back, one redo brings it again with the same items.
    const QMap<int, QString> pasted = elements(copy);
    press(QStringLiteral("actionUndo"));
    EXPECT_TRUE(elements(copy).isEmpty());
    EXPECT_TRUE(lines(copy).isEmpty());
    press(QStringLiteral("actionRedo"));
    EXPECT_EQ(elements(copy), pasted);
    EXPECT_EQ(lines(copy), wired);

    // Into its own body from the menu of an empty place: new items beside the old ones.
    ASSERT_EQ(openMain(), main);
    // A click there first: the group copied from it is still selected, and a selection has no sheet menu.
    const QPoint empty = toView(main, QPointF(47, 407));
    movePointer(main->viewport(), empty);
    QTest::mouseClick(main->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    ASSERT_TRUE(sceneOf(main)->selectedItems().isEmpty());
    Answers::push(QStringLiteral("sheet menu"), chooseMenuEntry(QStringLiteral("Paste")));
    QTest::mousePress(main->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    QTest::mouseRelease(main->viewport(), Qt::RightButton, Qt::NoModifier, empty);
    ASSERT_TRUE(waitForAnswers());
    const QMap<int, QString> doubled = elements(main);
    EXPECT_EQ(doubled.size(), 14);
    EXPECT_EQ(added(doubled, source), QStringList({"1@40,450", "ADD@160,400", "Count@290,415", "Count@40,400"}));
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        EXPECT_EQ(doubled.value(it.key()), it.value()) << it.key();
    press(QStringLiteral("actionUndo"));
    EXPECT_EQ(elements(main), source);

    // Saved: the copy's body holds the pasted group.
    press(QStringLiteral("action_save_project"));
    EXPECT_EQ(savedBody(dir.filePath(QStringLiteral("plc.xml")), QStringLiteral("Copy")),
              QStringList({"block ADD", "inVariable 1", "inVariable Count", "outVariable Count"}));
}

TEST_F(CfcClipboardRoad, ASingleFunctionBlockIsPastedUnderTheInstanceNameTheUserGives)
{
    CfcBlockElement *timer = nullptr;
    for (CfcElementWithLocalId *e : sceneOf(main)->manager()->itemMap())
        if (auto *b = dynamic_cast<CfcBlockElement *>(e))
            timer = b->typeName() == QLatin1String("TON") ? b : timer;
    ASSERT_TRUE(timer);
    const QMap<int, QString> source = elements(main);
    // A click on the block's middle selects it alone.
    const QPoint middle = toView(main, timer->sceneBoundingRect().center());
    QTest::mouseClick(main->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_EQ(sceneOf(main)->selectedItems(), QList<QGraphicsItem *>({timer}));
    ctrlKey(main, Qt::Key_C);

    // The dialog proposes a free name; a taken one (in any letter case) is refused by its OK, another taken.
    QString proposed;
    QStringList refusals;
    Answers::push(QStringLiteral("instance name"), answer<RenameInstanceDialog>([&](RenameInstanceDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("lineEdit_new_instanceName"));
        ASSERT_TRUE(edit);
        proposed = edit->text();
        retype(edit, QStringLiteral("timer"));
        clickOk(d);
        EXPECT_TRUE(d->isVisible());
        retype(edit, QStringLiteral("Pulse"));
        clickOk(d);
    }));
    Answers::push(QStringLiteral("taken name"), clickButton(QMessageBox::Ok, &refusals));
    pasteAt(main, QPointF(505, 405));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(proposed, QStringLiteral("Timer_0"));
    EXPECT_EQ(refusals, QStringList("Repeat name!"));
    EXPECT_EQ(added(elements(main), source), QStringList("TON Pulse@500,400"));
    EXPECT_TRUE(currentEditor()->pou()->variableNames().contains(QStringLiteral("Pulse")));
    // Its inputs were not copied with it: no line reaches the new block.
    for (const QString &l : lines(main))
        EXPECT_FALSE(l.contains(QLatin1String("Pulse"))) << l.toStdString();

    press(QStringLiteral("actionUndo"));
    EXPECT_EQ(elements(main), source);
    press(QStringLiteral("action_save_project"));
    EXPECT_EQ(savedBody(dir.filePath(QStringLiteral("plc.xml")), QStringLiteral("main")).count(QStringLiteral("block TON")), 1);
}
