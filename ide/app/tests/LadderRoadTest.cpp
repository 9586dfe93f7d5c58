// The ladder road of a new user in the assembled IDE: a project from the
// wizard, a ladder program from the tree's menu, the self-holding rung drawn
// with the toolbar, its variables in the table, a TON from the library, the
// program in the task, save, close and open again; and every ladder edit
// undone and redone with the toolbar.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"

#include "app/ApplicationAssembly.h"
#include "ladder/ContactPinElement.h"
#include "ladder/ContactSelectCombo.h"
#include "ladder/LdSideItem.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdNetwork.h"
#include "tree/library/LibraryTree.h"
#include "tree/library/LibraryTreeModel.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "project/ui/PlcPouEditor.h"
#include "shell/ProgrammingMainWindow.h"
#include "ladder/InputLdPin.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdLogoFbElement.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "ladder/LdEmptyBlock.h"
#include "ladder/LdParallelElement.h"
#include "ladder/OutputLdPin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDrag>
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
#include <QSpinBox>
#include <QStandardPaths>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>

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

LdElementItem *emptyBranch(LdGraphicsView *view, int network)
{
    LdNetwork *n = managerOf(view)->networkAt(network);
    return itemWhere(view, network, [n](LdElementItem *i) {
        return i->elementType() == LdElementTypeInterface::EmptyBlock && i->element() != n->endBlock();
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
    closeBranchBehind(view, emptyBranch(view, 0), instruction(view, 0, QStringLiteral("-||-"), QStringLiteral("start")));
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
        road::closeWithoutSaving();
    }

    // File > New project through the wizard, then a ladder program from the tree's menu, opened.
    LdGraphicsView *newLadderProgram(const QString &pou, const QString &model = QStringLiteral("NOXA-2DE-16124"),
                                     const QString &project = QStringLiteral("Conveyor"))
    {
        Answers::push(QStringLiteral("wizard"), road::newProjectWizard(project, dir.path(), model));
        press(QStringLiteral("action_new_project"));
        EXPECT_TRUE(settle()) << Answers::pending().join(',').toStdString();
        if (!road::assembly()->control()->isProjectOpen())
            return nullptr;
        QTreeWidgetItem *root = projectTree()->topLevelItem(0);
        EXPECT_TRUE(root);
        if (!root)
            return nullptr;
        Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New program")));
        Answers::push(QStringLiteral("new POU"), newPouAnswer(pou));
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

TEST_F(LadderRoad, SelfHoldingRungIsDrawnSavedAndReadBack)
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
        // The new row in view, its name open for typing; a double click there, on what the user
        // sees at that place (the open editor, or the cell), keeps it so.
        EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(cell)));
        const QPoint at = table->visualRect(cell).center();
        QWidget *under = table->viewport()->childAt(at);
        QTest::mouseDClick(under ? under : table->viewport(), Qt::LeftButton, Qt::NoModifier,
                           under ? under->mapFrom(table->viewport(), at) : at);
        auto *edit = qobject_cast<QLineEdit *>(table->indexWidget(cell));
        ASSERT_TRUE(edit && edit->isVisible());
        retype(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return table->model()->index(rows, nameColumn).data().toString() == name; }))
            << name.toStdString();
    }

    // A TON from the library in a network of its own, its time pin filled.
    clickItem(view, view->ldScene()->headers().at(0), QPointF(100, 10));
    press(QStringLiteral("action_insert_network"));
    ASSERT_EQ(managerOf(view)->networks().size(), 2);
    std::unique_ptr<QMimeData> mime = libraryDrag(QStringLiteral("TON"));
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
    Answers::push(QStringLiteral("add program"), addProgramAnswer(QStringLiteral("Conveyor_LD")));
    contextMenuOn(task);
    ASSERT_TRUE(settle());

    press(QStringLiteral("action_save_project"));
    const QString saved = readText(plcXml());
    EXPECT_TRUE(saved.contains(QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("motor := MSV[0];")));
    EXPECT_TRUE(saved.contains(QStringLiteral("typeName=\"Conveyor_LD\"")));

    // Closed (saved just now: nothing is asked) and opened again: rung, variables and task read back.
    press(QStringLiteral("Close Project"));
    ASSERT_FALSE(road::assembly()->control()->isProjectOpen());
    Answers::push(QStringLiteral("open"), openFile(projectFile()));
    press(QStringLiteral("action_open_project"));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(road::assembly()->control()->isProjectOpen());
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

TEST_F(LadderRoad, EveryEditIsUndoneAndRedoneWithTheToolbar)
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
    ASSERT_EQ(states.size(), 12);
    for (int i = 1; i < states.size(); ++i)
        EXPECT_NE(states.at(i), states.at(i - 1)) << "edit " << i << " changed nothing";

    for (int i = states.size() - 2; i >= 0; --i) {
        press(QStringLiteral("actionUndo"));
        EXPECT_EQ(bodyRecord(view), states.at(i)) << "undo to " << i;
        // An undo keeps the rung's start in view.
        EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->minimum()) << "undo to " << i;
    }
    // The new body's network is its first step: undone, the body is empty and nothing is left to undo.
    press(QStringLiteral("actionUndo"));
    EXPECT_TRUE(managerOf(view)->networks().isEmpty());
    EXPECT_FALSE(action(QStringLiteral("actionUndo"))->isEnabled());
    press(QStringLiteral("actionRedo"));
    EXPECT_EQ(bodyRecord(view), states.at(0));
    for (int i = 1; i < states.size(); ++i) {
        press(QStringLiteral("actionRedo"));
        EXPECT_EQ(bodyRecord(view), states.at(i)) << "redo to " << i;
    }
    EXPECT_FALSE(action(QStringLiteral("actionRedo"))->isEnabled());
    managerOf(view)->generateST();
    EXPECT_TRUE(managerOf(view)->stText().contains(QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];")))
        << managerOf(view)->stText().toStdString();
}

namespace {
// The contacts of a network from left to right.
QList<LdElementItem *> contactsOf(LdGraphicsView *view, int network)
{
    auto *scene = static_cast<LdGraphicsScene *>(view->scene());
    QList<LdElementItem *> found;
    for (LdElementItem *i : scene->headers().at(network)->canvas()->elementItems())
        if (i->elementType() == LdElementTypeInterface::Contact)
            found << i;
    std::sort(found.begin(), found.end(),
              [](LdElementItem *a, LdElementItem *b) { return a->scenePos().x() < b->scenePos().x(); });
    return found;
}

// Where the view shows a point of the item, which must be in sight: a user clicks what he sees.
QPoint seenAt(LdGraphicsView *view, QGraphicsItem *item, const QPointF &local)
{
    const QPoint p = view->mapFromScene(item->mapToScene(local));
    EXPECT_TRUE(view->viewport()->rect().contains(p)) << p.x() << "," << p.y();
    return p;
}
} // namespace

// Three operands typed in a row into contacts near the bottom edge of the view,
// in a user's two window sizes, for every model of the catalogue: each edit
// leaves the view where the user had it, so that every click lands where it was
// aimed and each operand goes into its own contact.
TEST_F(LadderRoad, OperandEditsKeepTheViewWhereTheUserHadIt)
{
    const QSize windowSize = window()->size();
    int models = 0;
    for (const QString &model : catalogue::models()) {
        SCOPED_TRACE(model.toStdString());
        LdGraphicsView *view = newLadderProgram(QStringLiteral("Ops_LD"), model, QStringLiteral("Ops%1").arg(models++));
        ASSERT_TRUE(view);
        auto *scene = static_cast<LdGraphicsScene *>(view->scene());
        // Networks until the last one lies below the view's first screen; three contacts in it.
        for (int i = 0; i < 20 && scene->headers().last()->scenePos().y() < view->viewport()->height(); ++i)
            press(QStringLiteral("action_insert_network"));
        const int last = int(scene->headers().size()) - 1;
        ASSERT_GE(scene->headers().last()->scenePos().y(), view->viewport()->height());
        for (int i = 0; i < 3; ++i) {
            clickElement(view, endBlock(view, last));
            press(QStringLiteral("action_insert_contact"));
        }
        ASSERT_EQ(contactsOf(view, last).size(), 3);
        for (const QSize &size : {QSize(1600, 1000), QSize(1366, 768)}) {
            window()->resize(size);
            QCoreApplication::sendPostedEvents();
            // The user scrolls the rung down to the bottom edge, within the margin a view keeps when it must move.
            QScrollBar *down = view->verticalScrollBar();
            QScrollBar *across = view->horizontalScrollBar();
            const QRect first = view->mapFromScene(contactsOf(view, last).first()->sceneBoundingRect()).boundingRect();
            down->setValue(down->value() + first.bottom() - (view->viewport()->height() - 20));
            ASSERT_NEAR(view->mapFromScene(contactsOf(view, last).first()->sceneBoundingRect()).boundingRect().bottom(),
                        view->viewport()->height() - 20, 1);
            for (int k = 0; k < 3; ++k) {
                const QString operand = QStringLiteral("op%1_%2").arg(size.height()).arg(k);
                SCOPED_TRACE(operand.toStdString());
                const int downBefore = down->value(), acrossBefore = across->value();
                LdElementItem *contact = contactsOf(view, last).at(k);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, seenAt(view, contact, QPointF(55, 0)));
                ASSERT_TRUE(contact->isSelected());
                LdVariableTextItem *text = variableText(contact);
                ASSERT_TRUE(text);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  seenAt(view, text, text->boundingRect().center()));
                ASSERT_TRUE(text->isEditing());
                QTest::keyClicks(view->viewport(), operand);
                QTest::keyClick(view->viewport(), Qt::Key_Return);
                ASSERT_TRUE(QTest::qWaitFor([&] { return basicOf(contactsOf(view, last).at(k))->upperText() == operand; }));
                EXPECT_EQ(down->value(), downBefore) << "the view moved down by " << down->value() - downBefore;
                EXPECT_EQ(across->value(), acrossBefore);
                // The edited contact and its text in sight.
                LdElementItem *edited = contactsOf(view, last).at(k);
                const QRect seen = view->viewport()->rect();
                EXPECT_TRUE(seen.contains(view->mapFromScene(edited->sceneBoundingRect()).boundingRect()));
                EXPECT_TRUE(seen.contains(view->mapFromScene(variableText(edited)->sceneBoundingRect()).boundingRect()));
            }
        }
        window()->resize(windowSize);
        road::closeWithoutSaving();
        ASSERT_FALSE(road::assembly()->control()->isProjectOpen());
    }
    EXPECT_GE(models, 2);
}

namespace {

// The pointer as the window system reports it: through the main window, so that Qt
// itself makes the enter, hover and leave events from it.
void systemMouseMove(QWidget *widget, const QPoint &at)
{
    QTest::mouseMove(widget->window()->windowHandle(), widget->mapTo(widget->window(), at));
}

// Press, release, press, release at one place: the second press is the double click.
void systemDoubleClick(QWidget *widget, const QPoint &at)
{
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       widget->mapTo(widget->window(), at));
}

// The library item of a catalogue instruction, in the pane's folder of contacts and coils.
QModelIndex libraryInstruction(LibraryTree *library, const QString &name)
{
    LibTreeStandardItem *folder = library->topFolder(QStringLiteral("Contacts and coils"));
    for (int row = 0; folder && row < folder->rowCount(); ++row) {
        if (folder->child(row)->text() == name)
            return folder->child(row)->index();
    }
    return QModelIndex();
}

// The list of a chooser's combo box: the entry reached with the arrow keys, Return.
void chooseListEntry(QAbstractItemView *list, const QString &entry)
{
    const QModelIndexList hits =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, entry, 1, Qt::MatchExactly);
    if (hits.isEmpty()) {
        ADD_FAILURE() << "no entry " << entry.toStdString();
        QTest::keyClick(list, Qt::Key_Escape);
        return;
    }
    const int row = hits.first().row();
    for (int guard = 0; list->currentIndex().row() != row && guard < list->model()->rowCount(); ++guard)
        QTest::keyClick(list, list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
}

} // namespace

// The instruction and data-type choosers open where a user points and double-clicks
// on a selected symbol; each choice is one step the toolbar undoes and redoes. The
// compare contact comes from the library pane, dragged as the pane makes its drag.
TEST_F(LadderRoad, ChoosersSwitchInstructionsAndDataTypesUndoneWithTheToolbar)
{
    LdGraphicsView *view = newLadderProgram(QStringLiteral("Conveyor_LD"));
    ASSERT_TRUE(view);
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_contact"));
    auto *library = window()->findChild<LibraryTree *>();
    ASSERT_TRUE(library);
    const QModelIndex eq = libraryInstruction(library, QStringLiteral("EQ"));
    ASSERT_TRUE(eq.isValid());
    EXPECT_TRUE(eq.flags() & Qt::ItemIsDragEnabled);
    {
        std::unique_ptr<QMimeData> mime(library->libraryModel()->mimeData({eq}));
        ASSERT_TRUE(mime);
        dropOn(view, endBlock(view, 0), mime.get());
    }
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_coil"));
    ASSERT_TRUE(instruction(view, 0, QStringLiteral("EQ"), QString()));
    ASSERT_EQ(basicOf(instruction(view, 0, QStringLiteral("EQ"), QString()))->dataType(), QStringLiteral("INT"));

    struct Case
    {
        const char *what;
        const char *instruction;
        bool hover;
        // A point of the symbol's area, from its top left corner.
        QPointF point;
        bool dataType;
        const char *choice;
    };
    const QList<Case> cases = {
        {"the pointer rests on a contact's top right corner", "-||-", true, QPointF(66, 3), false, "-|/|-"},
        {"a double click in a coil's top band", "-()-", false, QPointF(20, 3), false, "-(/)-"},
        {"a double click in a compare contact's bottom band", "EQ", false, QPointF(20, 28), true, "REAL"},
        {"the pointer rests on a compare contact's bottom right corner", "EQ", true, QPointF(66, 28), true, "DINT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LdElementItem *item = instruction(view, 0, QLatin1String(c.instruction), QString());
        ASSERT_TRUE(item);
        clickElement(view, item);
        ASSERT_TRUE(item->isSelected());
        const QRectF symbol = item->symbolRect();
        const QPoint at = viewPoint(view, item, symbol.topLeft() + c.point);
        ContactSelectCombo *chooser = c.dataType ? view->ldScene()->dataTypeCombo() : view->ldScene()->instructionCombo();
        ASSERT_FALSE(chooser->isVisible());
        if (c.hover) {
            systemMouseMove(view->viewport(), viewPoint(view, item, symbol.center()));
            systemMouseMove(view->viewport(), at);
        } else {
            systemDoubleClick(view->viewport(), at);
        }
        ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->isVisible(); }, 5000));
        EXPECT_EQ(chooser->target(), item);
        const QString before = bodyRecord(view);
        // The chooser opened by a click; its list opens inside the view, the entry taken from it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(chooser->sceneBoundingRect().center()));
        QAbstractItemView *list = chooser->combo()->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
        chooseListEntry(list, QLatin1String(c.choice));
        EXPECT_FALSE(list->isVisible());
        // The pointer leaves the element: its corners open nothing more.
        systemMouseMove(view->viewport(), QPoint(2, 2));
        EXPECT_FALSE(chooser->isVisible());
        const QString after = bodyRecord(view);
        ASSERT_NE(after, before);
        auto changed = [&] {
            if (!c.dataType)
                return instruction(view, 0, QLatin1String(c.choice), QString()) != nullptr;
            LdElementItem *e = instruction(view, 0, QLatin1String(c.instruction), QString());
            return e && basicOf(e)->dataType() == QLatin1String(c.choice);
        };
        EXPECT_TRUE(changed());
        press(QStringLiteral("actionUndo"));
        EXPECT_EQ(bodyRecord(view), before);
        EXPECT_FALSE(changed());
        press(QStringLiteral("actionRedo"));
        EXPECT_EQ(bodyRecord(view), after);
        EXPECT_TRUE(changed());
        if (!c.dataType) {
            // Back to the first instruction for the cases that follow.
            press(QStringLiteral("actionUndo"));
        }
    }
}

// A special-function block in a ladder body: an on-delay from the library pane, its
// "Set Param" dialog opened by a double click, the seconds typed, OK. The saved body
// holds the new value; the toolbar's Undo brings the old one back.
TEST_F(LadderRoad, SetParamChangesTheBlockSavedAndUndone)
{
    LdGraphicsView *view = newLadderProgram(QStringLiteral("Delays_LD"));
    ASSERT_TRUE(view);
    {
        std::unique_ptr<QMimeData> mime = libraryDrag(QStringLiteral("On-delay"));
        ASSERT_TRUE(mime);
        Answers::push(QStringLiteral("instance name"), textPrompt(QStringLiteral("delay1")));
        dropOn(view, endBlock(view, 0), mime.get());
        ASSERT_TRUE(settle()) << Answers::pending().join(',').toStdString();
    }
    auto block = [view] {
        return itemWhere(view, 0, [](LdElementItem *i) { return dynamic_cast<LdLogoFbElement *>(i->element()) != nullptr; });
    };
    auto timeValue = [&block] {
        LdElementItem *i = block();
        return i ? dynamic_cast<LdLogoFbElement *>(i->element())->initValues().value(QStringLiteral("T")) : QStringLiteral("gone");
    };
    ASSERT_EQ(timeValue(), QStringLiteral("T#0h0m0s0ms"));
    // Every stored value of the parameter T in the project's program file.
    auto saved = [this] {
        QDomDocument d;
        d.setContent(readText(plcXml()));
        QStringList values;
        const QDomNodeList all = d.elementsByTagName(QStringLiteral("initValue"));
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).toElement().attribute(QStringLiteral("paramName")) == QLatin1String("T"))
                values << all.at(i).toElement().attribute(QStringLiteral("value"));
        return values;
    };

    bool nameLocked = false;
    Answers::push(QStringLiteral("Set Param"), answer<LogoParamSettingDialog>([&nameLocked](LogoParamSettingDialog *dialog) {
        nameLocked = dialog->nameEdit()->isReadOnly();
        auto *seconds = dialog->settingFrame()->findChild<QSpinBox *>(QStringLiteral("spinBox_s"));
        ASSERT_TRUE(seconds);
        QTest::mouseClick(seconds, Qt::LeftButton);
        QTest::keyClick(seconds, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(seconds, QStringLiteral("7"));
        QTest::keyClick(seconds, Qt::Key_Tab);
        clickOk(dialog);
    }));
    LdElementItem *item = block();
    ASSERT_TRUE(item);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(view, item, QPointF(10, -20)));
    ASSERT_TRUE(settle()) << Answers::pending().join(',').toStdString();
    EXPECT_TRUE(nameLocked);
    EXPECT_EQ(timeValue(), QStringLiteral("T#0h0m7s0ms"));

    press(QStringLiteral("action_save_project"));
    EXPECT_EQ(saved(), QStringList(QStringLiteral("T#0h0m7s0ms")));
    press(QStringLiteral("actionUndo"));
    EXPECT_EQ(timeValue(), QStringLiteral("T#0h0m0s0ms"));
    press(QStringLiteral("action_save_project"));
    EXPECT_EQ(saved(), QStringList(QStringLiteral("T#0h0m0s0ms")));
    press(QStringLiteral("actionRedo"));
    EXPECT_EQ(timeValue(), QStringLiteral("T#0h0m7s0ms"));
}
