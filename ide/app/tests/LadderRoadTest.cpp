// The ladder road of a new user in the assembled IDE: a project from the
// wizard, a ladder program from the tree's menu, the self-holding rung drawn
// with the toolbar, its variables in the table, a TON from the library, the
// program in the task, save, close and open again; and every ladder edit
// undone and redone with the toolbar.
#include "AssembledApp.h"

#include "ApplicationAssembly.h"
#include "CreateNewProjectDialog.h"
#include "LdGraphicsScene.h"
#include "LdManager.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "LibraryTree.h"
#include "LibraryTreeModel.h"
#include "MainProcessControl.h"
#include "MainWindow.h"
#include "MdiSubWindowWithComponent.h"
#include "PlcPouEditor.h"
#include "ProgrammingMainWindow.h"
#include "ld_element.h"

#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

using namespace road;

namespace {

bool settle()
{
    return QTest::qWaitFor([] { return Answers::isEmpty(); }, 5000);
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QPushButton *okButton(QWidget *dialog)
{
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        if (QPushButton *b = box->button(QDialogButtonBox::Ok))
            return b;
    }
    return nullptr;
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The wizard's two pages as the user fills them: name, folder, series, model, next, OK.
Answers::Step wizard(const QString &name, const QString &folder, const QString &model)
{
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<CreateNewProjectDialog *>(w);
        if (!dialog)
            return false;
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_ProjectName")), name);
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_ProjectDir")), folder);
        QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_NOXA_2")), Qt::LeftButton);
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
        QModelIndex row;
        for (int r = 0; table && r < table->model()->rowCount() && !row.isValid(); ++r) {
            for (int c = 0; c < table->model()->columnCount(); ++c) {
                if (table->model()->index(r, c).data().toString() == model)
                    row = table->model()->index(r, c);
            }
        }
        if (!row.isValid()) {
            ADD_FAILURE() << "no row " << model.toStdString();
            dialog->reject();
            return true;
        }
        table->scrollTo(row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(row).center());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_NextPage")), Qt::LeftButton);
        QPushButton *ok = okButton(dialog);
        EXPECT_TRUE(ok && ok->isEnabled());
        if (ok && ok->isEnabled())
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            dialog->reject();
        return true;
    };
}

// The new-POU dialog: the language and the name, OK.
Answers::Step newPouDialog(const QString &name)
{
    return [=](QWidget *w) {
        auto *ld = w->findChild<QRadioButton *>(QStringLiteral("ldRadioButton"));
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        if (!ld || !edit || w->inherits("CreateNewProjectDialog"))
            return false;
        QTest::mouseClick(ld, Qt::LeftButton);
        if (!ld->isChecked()) {
            // The keyboard's way to the same choice.
            ld->setFocus();
            QTest::keyClick(ld, Qt::Key_Space);
        }
        EXPECT_TRUE(ld->isChecked());
        retype(edit, name);
        QTest::mouseClick(okButton(w), Qt::LeftButton);
        return true;
    };
}

// A text prompt (the instance name of a function block): the text, OK.
Answers::Step textPrompt(const QString &text)
{
    return [=](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>();
        QPushButton *ok = okButton(w);
        if (!edit || !ok)
            return false;
        retype(edit, text);
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
}

// The open dialog: the file, accepted.
Answers::Step openFile(const QString &path)
{
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        retype(name, path);
        QTest::keyClick(name, Qt::Key_Return);
        return true;
    };
}

QTreeWidget *projectTree() { return window()->programmingWindow()->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }

QTreeWidgetItem *treeItem(const QString &text)
{
    const QList<QTreeWidgetItem *> found = projectTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

void showItem(QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    projectTree()->scrollToItem(item);
}

void contextMenuOn(QTreeWidgetItem *item)
{
    showItem(item);
    QWidget *viewport = projectTree()->viewport();
    const QPoint p = projectTree()->visualItemRect(item).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
    QApplication::sendEvent(viewport, &event);
}

void doubleClick(QTreeWidgetItem *item)
{
    showItem(item);
    const QPoint p = projectTree()->visualItemRect(item).center();
    QTest::mouseDClick(projectTree()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

LdManager *managerOf(LdGraphicsView *view) { return view && view->ldScene() ? view->ldScene()->manager() : nullptr; }

// The element items of a network, found again after each edit (an edit makes them anew).
LdElementItem *itemWhere(LdGraphicsView *view, int network, const std::function<bool(LdElementItem *)> &test)
{
    LdGraphicsScene *s = view->ldScene();
    if (network >= s->headers().size())
        return nullptr;
    for (LdElementItem *i : s->headers().at(network)->canvas()->elementItems()) {
        if (test(i))
            return i;
    }
    return nullptr;
}

LdBasicBlock *basicOf(LdElementItem *i) { return dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(i->element())); }

LdElementItem *endBlock(LdGraphicsView *view, int network)
{
    LdNetwork *n = managerOf(view)->networkAt(network);
    return view->ldScene()->itemOf(n->endBlock());
}

LdElementItem *emptyBranch(LdGraphicsView *view, int network)
{
    LdNetwork *n = managerOf(view)->networkAt(network);
    return itemWhere(view, network, [n](LdElementItem *i) {
        return i->elementType() == LdElementTypeInterface::EmptyBlock && i->element() != n->endBlock();
    });
}

LdElementItem *instruction(LdGraphicsView *view, int network, const QString &name, const QString &text)
{
    return itemWhere(view, network, [&](LdElementItem *i) {
        LdBasicBlock *b = basicOf(i);
        return b && b->instructionName() == name && b->upperText() == text;
    });
}

// The body as it would be stored: its networks' records.
QString bodyRecord(LdGraphicsView *view)
{
    QDomDocument d;
    QDomElement root = d.createElement(QStringLiteral("LDD"));
    d.appendChild(root);
    for (LdNetwork *n : managerOf(view)->networks())
        n->writeNetworkElement(root);
    return d.toString(-1);
}

// The rung with the toolbar and typed texts: start || motor, a closed stop, the coil motor.
void drawSelfHoldingRung(LdGraphicsView *view, const std::function<void()> &afterEach = {})
{
    auto step = [&] {
        if (afterEach)
            afterEach();
    };
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_contact"));
    step();
    LdElementItem *start = instruction(view, 0, QStringLiteral("-||-"), QString());
    ASSERT_TRUE(start);
    typeText(view, start, QStringLiteral("start"));
    step();
    clickElement(view, instruction(view, 0, QStringLiteral("-||-"), QStringLiteral("start")));
    press(QStringLiteral("action_insert_branch"));
    step();
    ASSERT_TRUE(emptyBranch(view, 0));
    clickElement(view, emptyBranch(view, 0));
    press(QStringLiteral("action_insert_contact"));
    step();
    LdElementItem *motor = instruction(view, 0, QStringLiteral("-||-"), QString());
    ASSERT_TRUE(motor);
    typeText(view, motor, QStringLiteral("motor"));
    step();
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_close_contact"));
    step();
    LdElementItem *stop = instruction(view, 0, QStringLiteral("-|/|-"), QString());
    ASSERT_TRUE(stop);
    typeText(view, stop, QStringLiteral("stop"));
    step();
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_coil"));
    step();
    LdElementItem *coil = instruction(view, 0, QStringLiteral("-()-"), QString());
    ASSERT_TRUE(coil);
    typeText(view, coil, QStringLiteral("motor"));
    step();
}

class LadderRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
    }
    void TearDown() override
    {
        Answers::push(QStringLiteral("save first?"), clickButton(QMessageBox::No));
        MainProcessControl::getInstance()->menuColseProject();
        Answers::clear();
    }

    // File > New project through the wizard, then a ladder program from the tree's menu, opened.
    LdGraphicsView *newLadderProgram(const QString &pou)
    {
        Answers::push(QStringLiteral("wizard"),
                      wizard(QStringLiteral("Conveyor"), dir.path(), QStringLiteral("NOXA-2DE-16124")));
        press(QStringLiteral("action_new_project"));
        EXPECT_TRUE(settle()) << Answers::pending().join(',').toStdString();
        if (!MainProcessControl::getInstance()->isProjectOpen())
            return nullptr;
        QTreeWidgetItem *root = projectTree()->topLevelItem(0);
        EXPECT_TRUE(root);
        if (!root)
            return nullptr;
        Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New program")));
        Answers::push(QStringLiteral("new POU"), newPouDialog(pou));
        contextMenuOn(root);
        EXPECT_TRUE(settle()) << Answers::pending().join(',').toStdString();
        QTreeWidgetItem *item = treeItem(pou);
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        if (!activeLadderView())
            doubleClick(item);
        EXPECT_TRUE(QTest::qWaitFor([] { return activeLadderView() && activeLadderView()->isVisible(); }, 5000));
        return activeLadderView();
    }

    QString projectFile() const { return dir.path() + QStringLiteral("/Conveyor/Conveyor.vantrelprj"); }
    QString plcXml() const { return dir.path() + QStringLiteral("/Conveyor/plc.xml"); }

    QTemporaryDir dir;
};

} // namespace

// Disabled while the table's name cell opens no line editor on a double click.
TEST_F(LadderRoad, DISABLED_SelfHoldingRungIsDrawnSavedAndReadBack)
{
    LdGraphicsView *view = newLadderProgram(QStringLiteral("Conveyor_LD"));
    ASSERT_TRUE(view);
    // The body opens at the top left: the block title and the left rail in view.
    EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->minimum());
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());

    drawSelfHoldingRung(view);
    if (HasFatalFailure())
        return;
    LdNetwork *rung = managerOf(view)->networkAt(0);
    ASSERT_TRUE(rung);
    // Both rails at the rung's ends, the coil against the right one, the view never pushed sideways.
    LdElementItem *coil = instruction(view, 0, QStringLiteral("-()-"), QStringLiteral("motor"));
    LdElementItem *left = view->ldScene()->itemOf(rung->leftRail());
    LdElementItem *right = view->ldScene()->itemOf(rung->rightRail());
    ASSERT_TRUE(coil && left && right);
    EXPECT_EQ(coil->mapToScene(coil->boundingRect().topRight()).x(), right->scenePos().x() + 1);
    EXPECT_EQ(left->sceneBoundingRect().top(), right->sceneBoundingRect().top());
    EXPECT_EQ(left->sceneBoundingRect().bottom(), right->sceneBoundingRect().bottom());
    for (LdElementItem *i : view->ldScene()->headers().at(0)->canvas()->elementItems())
        EXPECT_LE(i->sceneBoundingRect().right(), right->sceneBoundingRect().right()) << i->elementType();
    EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->minimum());

    // The variables in the POU's table.
    auto *editor = qobject_cast<PlcPouEditor *>(window()->programmingWindow()->getMdiArea()->currentSubWindow()->widget());
    ASSERT_TRUE(editor);
    auto *table = qobject_cast<QTableView *>(editor->varTableView());
    ASSERT_TRUE(table);
    int nameColumn = -1;
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        if (table->model()->headerData(c, Qt::Horizontal).toString().compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
            nameColumn = c;
    }
    ASSERT_GE(nameColumn, 0);
    for (const QString &name : {QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("motor")}) {
        const int rows = table->model()->rowCount();
        Answers::push(QStringLiteral("table menu"), chooseMenuEntry(QStringLiteral("Insert")));
        const QPoint p(10, table->viewport()->height() - 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, table->viewport()->mapToGlobal(p));
        QApplication::sendEvent(table->viewport(), &event);
        ASSERT_TRUE(settle());
        ASSERT_EQ(table->model()->rowCount(), rows + 1);
        const QModelIndex cell = table->model()->index(rows, nameColumn);
        table->scrollTo(cell);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(cell).center());
        auto *edit = table->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(edit && edit->isVisible());
        retype(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(table->model()->index(rows, nameColumn).data().toString(), name);
    }

    // A TON from the library in a network of its own, its time pin filled.
    clickItem(view, view->ldScene()->headers().at(0), QPointF(100, 10));
    press(QStringLiteral("action_insert_network"));
    ASSERT_EQ(managerOf(view)->networks().size(), 2);
    auto *library = window()->findChild<LibraryTree *>();
    ASSERT_TRUE(library);
    const QModelIndexList ton = library->libraryModel()->match(library->libraryModel()->index(0, 0), Qt::DisplayRole,
                                                               QStringLiteral("TON"), 1,
                                                               Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(ton.size(), 1);
    std::unique_ptr<QMimeData> mime(library->libraryModel()->mimeData(ton));
    ASSERT_TRUE(mime);
    Answers::push(QStringLiteral("instance name"), textPrompt(QStringLiteral("delay")));
    {
        LdElementItem *target = endBlock(view, 1);
        ASSERT_TRUE(target);
        const QPoint p = viewPoint(view, target, target->boundingRect().center());
        QDragEnterEvent enter(p, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(p, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(p, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
    }
    ASSERT_TRUE(settle());
    ASSERT_EQ(managerOf(view)->networkAt(1)->blockCalls().size(), 1);
    LdElementItem *pt = itemWhere(view, 1, [](LdElementItem *i) {
        return i->pin() && i->pin()->pinName() == QLatin1String("PT");
    });
    ASSERT_TRUE(pt);
    LdVariableTextItem *ptText = nullptr;
    for (QGraphicsItem *c : pt->childItems())
        ptText = ptText ? ptText : dynamic_cast<LdVariableTextItem *>(c);
    ASSERT_TRUE(ptText);
    clickItem(view, ptText, ptText->boundingRect().center());
    if (!ptText->isEditing())
        clickItem(view, ptText, ptText->boundingRect().center());
    ASSERT_TRUE(ptText->isEditing());
    QTest::keyClicks(view->viewport(), QStringLiteral("T#2s"));
    QTest::keyClick(view->viewport(), Qt::Key_Return);

    // The program in the project's task.
    QTreeWidgetItem *task = treeItem(QStringLiteral("task0"));
    ASSERT_TRUE(task);
    Answers::push(QStringLiteral("task menu"), chooseMenuEntry(QStringLiteral("Add program")));
    Answers::push(QStringLiteral("add program"), [](QWidget *w) {
        auto *list = w->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!list)
            return false;
        const QModelIndexList rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("Conveyor_LD"));
        if (!rows.isEmpty())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(rows.first()).center());
        QTest::mouseClick(okButton(w), Qt::LeftButton);
        return true;
    });
    contextMenuOn(task);
    ASSERT_TRUE(settle());

    press(QStringLiteral("action_save_project"));
    const QString saved = readText(plcXml());
    EXPECT_TRUE(saved.contains(QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("motor := MSV[0];")));
    EXPECT_TRUE(saved.contains(QStringLiteral("typeName=\"Conveyor_LD\"")));

    // Closed and opened again: rung, variables and task read back.
    Answers::push(QStringLiteral("save first?"), clickButton(QMessageBox::No));
    press(QStringLiteral("Close Project"));
    ASSERT_FALSE(MainProcessControl::getInstance()->isProjectOpen());
    Answers::clear();
    Answers::push(QStringLiteral("open"), openFile(projectFile()));
    press(QStringLiteral("action_open_project"));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(MainProcessControl::getInstance()->isProjectOpen());
    QTreeWidgetItem *pou = treeItem(QStringLiteral("Conveyor_LD"));
    ASSERT_TRUE(pou);
    doubleClick(pou);
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() != nullptr; }, 5000));
    view = activeLadderView();
    ASSERT_EQ(managerOf(view)->networks().size(), 2);
    EXPECT_TRUE(instruction(view, 0, QStringLiteral("-||-"), QStringLiteral("start")));
    EXPECT_TRUE(instruction(view, 0, QStringLiteral("-||-"), QStringLiteral("motor")));
    EXPECT_TRUE(instruction(view, 0, QStringLiteral("-|/|-"), QStringLiteral("stop")));
    EXPECT_TRUE(instruction(view, 0, QStringLiteral("-()-"), QStringLiteral("motor")));
    EXPECT_EQ(managerOf(view)->networkAt(1)->blockCalls().size(), 1);
    editor = qobject_cast<PlcPouEditor *>(window()->programmingWindow()->getMdiArea()->currentSubWindow()->widget());
    table = qobject_cast<QTableView *>(editor->varTableView());
    QStringList names;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        names << table->model()->index(r, nameColumn).data().toString();
    for (const char *name : {"start", "stop", "motor", "delay"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name << " in " << names.join(',').toStdString();
    QTreeWidgetItem *reopenedTask = treeItem(QStringLiteral("task0"));
    ASSERT_TRUE(reopenedTask);
    bool inTask = false;
    for (int i = 0; i < reopenedTask->childCount(); ++i)
        inTask = inTask || reopenedTask->child(i)->text(0).contains(QStringLiteral("Conveyor_LD"));
    EXPECT_TRUE(inTask);
    managerOf(view)->generateST();
    EXPECT_TRUE(managerOf(view)->stText().contains(QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];")))
        << managerOf(view)->stText().toStdString();
}

// Disabled while the toolbar's Undo stays disabled after a ladder edit.
TEST_F(LadderRoad, DISABLED_EveryEditIsUndoneAndRedoneWithTheToolbar)
{
    LdGraphicsView *view = newLadderProgram(QStringLiteral("Conveyor_LD"));
    ASSERT_TRUE(view);
    QStringList states{bodyRecord(view)};
    drawSelfHoldingRung(view, [&] { states << bodyRecord(view); });
    if (HasFatalFailure())
        return;
    clickItem(view, view->ldScene()->headers().at(0), QPointF(100, 10));
    press(QStringLiteral("action_insert_network"));
    states << bodyRecord(view);
    ASSERT_EQ(states.size(), 11);
    for (int i = 1; i < states.size(); ++i)
        EXPECT_NE(states.at(i), states.at(i - 1)) << "edit " << i << " changed nothing";

    for (int i = states.size() - 2; i >= 0; --i) {
        press(QStringLiteral("actionUndo"));
        EXPECT_EQ(bodyRecord(view), states.at(i)) << "undo to " << i;
        // An undo keeps the rung's start in view.
        EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->minimum()) << "undo to " << i;
    }
    EXPECT_FALSE(action(QStringLiteral("actionUndo"))->isEnabled());
    for (int i = 1; i < states.size(); ++i) {
        press(QStringLiteral("actionRedo"));
        EXPECT_EQ(bodyRecord(view), states.at(i)) << "redo to " << i;
    }
    EXPECT_FALSE(action(QStringLiteral("actionRedo"))->isEnabled());
    managerOf(view)->generateST();
    EXPECT_TRUE(managerOf(view)->stText().contains(QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];")))
        << managerOf(view)->stText().toStdString();
}
