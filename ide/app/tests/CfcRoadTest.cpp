// The CFC road on the assembled IDE, built as main() builds it and driven as a
// user drives it: the window's actions and menus, mouse clicks and keys on the
// real views, a block dropped as the library tree drags it, and the message
// boxes answered by one helper. Nothing stands in for an editor.
//
// The program's folder is the program folder: the IDE reads its data, its
// templates and its tools beside itself. The test program therefore starts a
// copy of itself from a folder that holds a link to each entry of dist/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>

#include <unistd.h>

#include "app/ApplicationAssembly.h"
#include "AssembledApp.h"
#include "AtRest.h"
#include "CatalogueModels.h"
#include "RoadDialogs.h"
#include "RoadDrop.h"
#include "RoadTemplate.h"
#include "cfc/CFCManager.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CFCgraphicsView.h"
#include "cfc/CfcBlockElement.h"
#include "cfc/CfcLineElement.h"
#include "cfc/CfcVarElement.h"
#include "cfc/LogoFbElement.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "tree/library/LibraryTree.h"
#include "tree/library/LibraryTreeModel.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "project/ui/NewPouDialog.h"
#include "project/ui/PlcPouEditor.h"
#include "project/PouInterfaceStore.h"
#include "shell/ProgrammingMainWindow.h"
#include "tree/ProjectTreeWidget.h"
#include "compile/CompileStateLable.h"
#include "core/CustomInputDialog.h"
#include "core/MdiSubWindowWithComponent.h"
#include "variables/assistant/VarRenameDialog.h"
#include "variables/LocalVarTableManager.h"
#include "variables/Variable.h"

namespace {

// ---- The IDE as main() assembles it ------------------------------------------------

// main() up to its event loop; the tests run in the loop's place.
struct AssembledIde
{
    AssembledIde() { window->show(); }
    // As main() opens the project named on the command line.
    void open(const QString &path) { assembly.openFromCommandLine(path); }

    ApplicationAssembly assembly{QString(), &road::prompts()};
    MainWindow *window = assembly.window();
    MainProcessControl *control = assembly.control();
};

AssembledIde *ide = nullptr;

// ---- What a user does --------------------------------------------------------------

// The dialogs, menus and message boxes that open are answered in turn (AssembledApp).
using road::Answers;

template <typename T> void whenModal(std::function<void(T *)> act)
{
    Answers::push(QString::fromLatin1(T::staticMetaObject.className()), road::answer<T>(std::move(act)));
}

void whenPopup(std::function<void(QMenu *)> act) { Answers::push(QStringLiteral("menu"), road::answer<QMenu>(std::move(act))); }


using road::clickOk;
using road::clickRadio;

using road::movePointer;

QAction *actionNamed(QWidget *in, const char *objectName)
{
    auto *a = in->findChild<QAction *>(QLatin1String(objectName));
    EXPECT_NE(a, nullptr) << objectName;
    return a;
}

// Clicks the button that shows the action on a toolbar of the window.
void clickToolbar(QMainWindow *window, QAction *action)
{
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action))) {
            ASSERT_TRUE(button->isVisible()) << action->text().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    FAIL() << "no toolbar shows " << action->text().toStdString();
}

bool toolbarEnabled(QMainWindow *window, QAction *action)
{
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (QWidget *button = bar->widgetForAction(action))
            return button->isEnabled();
    return false;
}

// Opens a menu of a menu bar with the mouse and clicks one of its entries.
void clickMenu(QMenuBar *bar, const QString &menuTitle, const QString &entry)
{
    QAction *menuAction = nullptr;
    for (QAction *a : bar->actions())
        if (a->text() == menuTitle)
            menuAction = a;
    ASSERT_NE(menuAction, nullptr) << menuTitle.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    QMenu *menu = menuAction->menu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    for (QAction *a : menu->actions()) {
        if (a->text() == entry) {
            ASSERT_TRUE(a->isEnabled()) << entry.toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    }
    menu->hide();
    FAIL() << "no entry " << entry.toStdString();
}

QTreeWidgetItem *treeItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void clickItem(QTreeWidget *tree, QTreeWidgetItem *item, bool twice = false)
{
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    if (twice)
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
}

ProgrammingMainWindow *page() { return ide->window->programmingWindow(); }

// The CFC editor of the current sub-window of the programming page.
CFCgraphicsView *currentCfcView()
{
    QMdiSubWindow *sub = page()->getMdiArea()->currentSubWindow();
    auto *editor = sub ? qobject_cast<PlcPouEditor *>(sub->widget()) : nullptr;
    return editor ? qobject_cast<CFCgraphicsView *>(editor->bodyView()) : nullptr;
}

struct Cfc
{
    CFCgraphicsView *view;
    CFCgraphicsScene *scene() const { return view->cfcScene(); }
    QPoint toView(const QPointF &scenePoint) const { return view->mapFromScene(scenePoint); }
    void click(const QPointF &scenePoint) const
    {
        movePointer(view->viewport(), toView(scenePoint));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, toView(scenePoint));
    }
    // The middle of a pin's cell, where a user clicks it.
    static QPointF pinPoint(CfcElementVarAndBlockBase *item, const PinTypeAndInex &pin)
    {
        return item->mapToScene(QRectF(item->pinRect(pin)).center());
    }
    template <typename T> QList<T *> items(int type) const
    {
        QList<T *> found;
        for (QGraphicsItem *i : scene()->items())
            if (auto *e = dynamic_cast<T *>(i))
                if (e->elementType() == type)
                    found << e;
        return found;
    }
    CfcBlockElement *block() const
    {
        const QList<CfcBlockElement *> blocks = items<CfcBlockElement>(CfcGraphicsObject::BlockType);
        return blocks.size() == 1 ? blocks.first() : nullptr;
    }
    CfcVarElement *variable(const QString &name) const
    {
        for (int type : {CfcGraphicsObject::InputVarType, CfcGraphicsObject::OutputVarType})
            for (CfcVarElement *v : items<CfcVarElement>(type))
                if (v->name() == name)
                    return v;
        return nullptr;
    }
    // "a->ADD.IN1" for each line, sorted.
    QStringList wires() const
    {
        QStringList out;
        auto name = [](CfcElementWithPins *item, const PinTypeAndInex &pin) {
            if (auto *v = dynamic_cast<CfcVarElement *>(item))
                return v->name();
            auto *b = dynamic_cast<CfcBlockElement *>(item);
            return b ? b->typeName() + QLatin1Char('.') + b->pinName(pin) : QStringLiteral("?");
        };
        for (CfcLineElement *l : items<CfcLineElement>(CfcGraphicsObject::LineType))
            out << name(l->startItem(), l->startPin()) + QStringLiteral("->") + name(l->endItem(), l->endPin());
        out.sort();
        return out;
    }
    // Drops a block of the library pane as its tree drags it.
    void dropFromLibrary(const QString &blockName, const QPointF &scenePoint) const
    {
        auto *library = page()->findChild<LibraryTree *>();
        ASSERT_NE(library, nullptr);
        QAbstractItemModel *model = library->model();
        const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, blockName, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(hits.isEmpty()) << blockName.toStdString();
        std::unique_ptr<QMimeData> data(model->mimeData(hits));
        ASSERT_NE(data, nullptr);
        road::dropOn(view->viewport(), toView(scenePoint), data.get());
    }
    // The toolbar's "Variable", a click on the sheet and the insert dialog filled in.
    void insertVariable(const QString &name, bool output, const QPointF &scenePoint) const
    {
        clickToolbar(page(), actionNamed(page(), "actionVariable"));
        whenModal<QDialog>([name, output](QDialog *dialog) {
            auto *frame = dialog->findChild<VarRenameFrame *>();
            ASSERT_NE(frame, nullptr);
            QTest::keyClicks(frame->lineEdit(), name);
            auto *type = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_dataType"));
            type->setFocus();
            QTest::keyClicks(type, QStringLiteral("INT"));
            if (output)
                clickRadio(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_output")));
            clickOk(dialog);
        });
        click(scenePoint);
    }
    void connect(CfcElementVarAndBlockBase *from, const PinTypeAndInex &fromPin, CfcElementVarAndBlockBase *to,
                 const PinTypeAndInex &toPin) const
    {
        click(pinPoint(from, fromPin));
        click(pinPoint(to, toPin));
    }
};

const PinTypeAndInex VarOut(PinTypeAndInex::VarOutputPin, 0);
const PinTypeAndInex VarIn(PinTypeAndInex::VarInputPin, 0);
PinTypeAndInex input(int i) { return PinTypeAndInex(PinTypeAndInex::InputPin, i); }
const PinTypeAndInex Out0(PinTypeAndInex::OutputPin, 0);

// A copy of the shipped example project, opened as the command line opens it.
struct ProjectCopy
{
    ProjectCopy()
    {
        const QString source = QStringLiteral(NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker");
        for (const QString &name : QDir(source).entryList(QDir::Files))
            QFile::copy(source + QLatin1Char('/') + name, dir.filePath(name));
        path = dir.filePath(QStringLiteral("Blinker.vantrelprj"));
    }
    QTemporaryDir dir;
    QString path;
};

// A new CFC program from the Project menu, opened from the project tree.
Cfc newCfcProgram(const QString &name)
{
    QTreeWidget *tree = page()->getProjectTreeWidget();
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_NE(root, nullptr);
    clickItem(tree, root);
    whenModal<NewPouDialog>([name](NewPouDialog *dialog) {
        clickRadio(dialog->findChild<QRadioButton *>(QStringLiteral("cfcRadioButton")));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit")), name);
        clickOk(dialog);
    });
    clickMenu(page()->menuBar(), QStringLiteral("Project"), QStringLiteral("New program"));
    QTreeWidgetItem *item = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (item = treeItem(tree, name)) != nullptr; }));
    if (!item)
        return {nullptr};
    clickItem(tree, item, true);
    CFCgraphicsView *view = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (view = currentCfcView()) != nullptr && view->isVisible(); }));
    return {view};
}

Cfc openPou(const QString &name)
{
    QTreeWidget *tree = page()->getProjectTreeWidget();
    QTreeWidgetItem *item = treeItem(tree, name);
    EXPECT_NE(item, nullptr);
    if (!item)
        return {nullptr};
    clickItem(tree, item, true);
    CFCgraphicsView *view = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (view = currentCfcView()) != nullptr && view->isVisible(); }));
    return {view};
}

class CfcRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Answers::clear();
        ide->window->setCurrentPage(1);
        // The user works in the main window: it is the active one.
        QApplication::setActiveWindow(ide->window);
        ide->open(project.path);
        ASSERT_TRUE(ide->control->isProjectOpen());
    }
    void TearDown() override
    {
        // Close without saving, whatever the box asks.
        road::closeWithoutSaving();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One toolbar undo and redo around an edit: the state before comes back, then the state after.
    void undoAndRedo(const Cfc &cfc, const std::function<QString()> &state, const QString &before)
    {
        const QString after = state();
        ASSERT_NE(after, before);
        QAction *undo = actionNamed(page(), "actionUndo");
        QAction *redo = actionNamed(page(), "actionRedo");
        ASSERT_TRUE(toolbarEnabled(page(), undo));
        clickToolbar(page(), undo);
        EXPECT_EQ(state(), before);
        ASSERT_TRUE(toolbarEnabled(page(), redo));
        clickToolbar(page(), redo);
        EXPECT_EQ(state(), after);
        (void)cfc;
    }
    ProjectCopy project;
};

QString diagram(const Cfc &cfc)
{
    QStringList parts;
    if (CfcBlockElement *b = cfc.block())
        parts << b->typeName() + QLatin1Char('(') + b->inputs().join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList vars;
    for (int type : {CfcGraphicsObject::InputVarType, CfcGraphicsObject::OutputVarType})
        for (CfcVarElement *v : cfc.items<CfcVarElement>(type))
            vars << v->name();
    vars.sort();
    parts << vars.join(QLatin1Char(',')) << cfc.wires().join(QLatin1Char(' '));
    return parts.join(QLatin1Char('|'));
}

TEST_F(CfcRoad, AddWithThreeInputsWiredByClicksSavedAndReopened)
{
    Cfc cfc = newCfcProgram(QStringLiteral("Adder"));
    ASSERT_NE(cfc.view, nullptr);
    auto state = [&cfc] { return diagram(cfc); };

    // ADD from the library pane.
    QString before = state();
    cfc.dropFromLibrary(QStringLiteral("ADD"), QPointF(300, 200));
    CfcBlockElement *add = cfc.block();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->inputs(), QStringList({"IN1", "IN2"}));
    undoAndRedo(cfc, state, before);
    add = cfc.block();
    ASSERT_NE(add, nullptr);

    // Selected, it lets the toolbar add a pin, not take one away.
    QAction *increase = actionNamed(page(), "actionIncrease_pins");
    QAction *decrease = actionNamed(page(), "actionDecrease_pins");
    cfc.click(add->mapToScene(QPointF(add->textRect().center().x(), add->textRect().top() + 8)));
    ASSERT_TRUE(add->isSelected());
    EXPECT_TRUE(toolbarEnabled(page(), increase));
    EXPECT_FALSE(toolbarEnabled(page(), decrease));
    before = state();
    clickToolbar(page(), increase);
    EXPECT_EQ(add->inputs(), QStringList({"IN1", "IN2", "IN3"}));
    EXPECT_TRUE(toolbarEnabled(page(), decrease));
    undoAndRedo(cfc, state, before);
    add = cfc.block();
    EXPECT_TRUE(toolbarEnabled(page(), decrease));

    // Three inputs and a result, each inserted from the toolbar and wired by clicks.
    const QStringList inputs = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        before = state();
        cfc.insertVariable(inputs[i], false, QPointF(100, 180 + 60 * i));
        ASSERT_NE(cfc.variable(inputs[i]), nullptr) << i;
        undoAndRedo(cfc, state, before);
    }
    before = state();
    cfc.insertVariable(QStringLiteral("sum"), true, QPointF(560, 200));
    ASSERT_NE(cfc.variable(QStringLiteral("sum")), nullptr);
    undoAndRedo(cfc, state, before);
    add = cfc.block();
    for (int i = 0; i < 3; ++i) {
        before = state();
        cfc.connect(cfc.variable(inputs[i]), VarOut, add, input(i));
        undoAndRedo(cfc, state, before);
        add = cfc.block();
    }
    before = state();
    cfc.connect(add, Out0, cfc.variable(QStringLiteral("sum")), VarIn);
    undoAndRedo(cfc, state, before);
    const QString drawn = state();
    EXPECT_EQ(drawn, QStringLiteral("ADD(IN1,IN2,IN3)|a,b,c,sum|ADD.OUT->sum a->ADD.IN1 b->ADD.IN2 c->ADD.IN3"));

    // The table of the POU declares the four variables.
    auto *editor = qobject_cast<PlcPouEditor *>(page()->getMdiArea()->currentSubWindow()->widget());
    ASSERT_NE(editor, nullptr);
    QStringList declared = editor->pou()->variableNames();
    declared.sort();
    EXPECT_EQ(declared, QStringList({"a", "b", "c", "sum"}));

    // Saved from the main toolbar, closed from the File menu, reopened from the recent list.
    clickToolbar(ide->window, actionNamed(ide->window, "action_save_project"));
    const QString plcXml = QFileInfo(project.path).absolutePath() + QStringLiteral("/plc.xml");
    EXPECT_TRUE(QFile::exists(plcXml));
    // Saved just now: closing asks nothing (a question nothing answers fails the test).
    clickMenu(page()->menuBar(), QStringLiteral("File"), QStringLiteral("Close Project"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !ide->control->isProjectOpen(); }));
    QMenu *recent = ide->control->getRecentMenu();
    QMetaObject::invokeMethod(recent, "aboutToShow");
    QAction *entry = nullptr;
    for (QAction *a : recent->actions())
        if (QFileInfo(a->text()) == QFileInfo(project.path))
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return ide->control->isProjectOpen(); }));
    Cfc reopened = openPou(QStringLiteral("Adder"));
    ASSERT_NE(reopened.view, nullptr);
    EXPECT_EQ(diagram(reopened), drawn);
}

// In the shipped example a double click edits a value box as a value and a variable box
// as a variable: the step of the counter becomes 3 and reaches the build's text; the
// variable's dialog cancelled changes nothing.
TEST_F(CfcRoad, TheExamplesValuesAndVariablesAreEditedByADoubleClick)
{
    Cfc cfc = openPou(QStringLiteral("main"));
    ASSERT_NE(cfc.view, nullptr);
    const QList<CfcVarElement *> values = cfc.items<CfcVarElement>(CfcGraphicsObject::ConstantType);
    QStringList texts;
    for (const CfcVarElement *v : values)
        texts << v->name();
    texts.sort();
    ASSERT_EQ(texts, QStringList({"1", "T#500ms"}));
    CfcVarElement *step = values.first()->name() == QLatin1String("1") ? values.first() : values.last();
    const auto doubleClick = [&](CfcVarElement *item) {
        const QPoint at = cfc.toView(item->mapToScene(item->boundingRect().center()));
        movePointer(cfc.view->viewport(), at);
        QTest::mouseDClick(cfc.view->viewport(), Qt::LeftButton, {}, at);
    };
    QString asked;
    whenModal<CustomInputDialog>([&](CustomInputDialog *d) {
        asked = d->windowTitle() + QStringLiteral(": ") + d->lineEdit()->text();
        road::retype(d->lineEdit(), QStringLiteral("3"));
        clickOk(d);
    });
    doubleClick(step);
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }));
    EXPECT_EQ(asked, QStringLiteral("Constant Value: 1"));
    EXPECT_EQ(step->name(), QStringLiteral("3"));

    CfcVarElement *count = cfc.variable(QStringLiteral("Count"));
    ASSERT_NE(count, nullptr);
    whenModal<VarRenameDialog>([&](VarRenameDialog *d) {
        asked = d->windowTitle() + QStringLiteral(": ") + d->variableName();
        d->reject();
    });
    doubleClick(count);
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }));
    EXPECT_EQ(asked, QStringLiteral("Rename Variable: Count"));
    EXPECT_EQ(count->name(), QStringLiteral("Count"));

    clickToolbar(ide->window, ide->window->compileAction());
    const QString st = QFileInfo(project.path).absolutePath() + QStringLiteral("/build/plc.st");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ide->window->compileStateLabel()->text() == QLatin1String("Success!"); },
                                120000));
    QFile built(st);
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    EXPECT_TRUE(built.readAll().contains("ADD(Count, 3)"));
}

namespace {
// The type the POU's variable table gives a variable, "(none)" without it.
QString declaredType(PlcPouEditor *editor, const QString &name)
{
    for (const Variable *v : editor->pou()->variableTableManager()->variablesRef())
        if (v->name() == name)
            return v->type();
    return QStringLiteral("(none)");
}
} // namespace

// Variables placed one after another on a CFC sheet, for every model of the
// catalogue, in a user's two window sizes: each "Insert Variable" box opens with
// the name field in focus and where the last one stood, its type list drops down
// under the field and a click on INT gives INT every time; the sheet stays where
// the user had it in view, whether a box lands near its left, right or bottom edge.
TEST(CfcSheet, PlacedVariablesKeepTheViewAndTheBoxItsPlaceAndChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QSize windowSize = ide->window->size();
    ide->window->setCurrentPage(1);
    QApplication::setActiveWindow(ide->window);
    std::optional<QPoint> boxPlace;
    int placed = 0;
    for (const QString &model : catalogue::models()) {
        SCOPED_TRACE(model.toStdString());
        // Closed before the folder goes, also when a step fails.
        const road::ClosedAtEnd closed;
        const QString path = road::templateProjectOf(dir.filePath(model), model);
        ASSERT_FALSE(path.isEmpty());
        ide->open(path);
        ASSERT_TRUE(ide->control->isProjectOpen());
        Cfc cfc = newCfcProgram(QStringLiteral("Sheet"));
        ASSERT_NE(cfc.view, nullptr);
        auto *editor = qobject_cast<PlcPouEditor *>(page()->getMdiArea()->currentSubWindow()->widget());
        ASSERT_NE(editor, nullptr);
        for (const QSize &size : {QSize(1600, 1000), QSize(1366, 768)}) {
            ide->window->resize(size);
            // The layout the resize posted, done before the view is read.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            const QRect port = cfc.view->viewport()->rect();
            // Near the right edge (on a new sheet the first box there widens the sheet beyond the view),
            // the bottom edge, the left edge and in the middle: in view coordinates.
            const QList<QPoint> spots = {QPoint(port.width() - 90, port.height() / 3),
                                         QPoint(port.width() / 2, port.height() - 40), QPoint(30, port.height() / 3),
                                         port.center()};
            for (const QPoint &spot : spots) {
                SCOPED_TRACE(QStringLiteral("%1x%2 at %3,%4")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(spot.x())
                                 .arg(spot.y())
                                 .toStdString());
                const QString name = QStringLiteral("v%1").arg(++placed);
                const QPointF corner = cfc.view->mapToScene(QPoint(0, 0));
                const int across = cfc.view->horizontalScrollBar()->value();
                const int down = cfc.view->verticalScrollBar()->value();
                const QPointF aimed = cfc.view->mapToScene(spot);
                QString chosen, focused;
                QPoint opened;
                bool listUnder = false;
                clickToolbar(page(), actionNamed(page(), "actionVariable"));
                whenModal<QDialog>([&](QDialog *dialog) {
                    opened = dialog->geometry().topLeft();
                    auto *frame = dialog->findChild<VarRenameFrame *>();
                    ASSERT_NE(frame, nullptr);
                    QWidget *focus = dialog->focusWidget();
                    ASSERT_NE(focus, nullptr);
                    focused = focus->objectName();
                    QTest::keyClicks(focus, name);
                    auto *type = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_dataType"));
                    ASSERT_NE(type, nullptr);
                    QTest::mouseClick(type, Qt::LeftButton, {}, type->rect().center());
                    QAbstractItemView *list = type->view();
                    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
                    // The list's window: below the field, or above it where the screen has no room below.
                    const QRect field(type->mapToGlobal(QPoint(0, 0)), type->size());
                    const QRect popup(list->window()->mapToGlobal(QPoint(0, 0)), list->window()->size());
                    listUnder = popup.top() >= field.bottom() || popup.bottom() <= field.top();
                    const QModelIndex entry = list->model()->index(type->findText(QStringLiteral("INT")), 0);
                    list->scrollTo(entry);
                    // The pointer onto the entry, then a click; the list takes no click in the moment
                    // after it opened (the opening click's release), so the user clicks until it closes.
                    const QPoint at = list->visualRect(entry).center();
                    ASSERT_TRUE(QTest::qWaitFor([list, at] {
                        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                                         Qt::NoButton, Qt::NoModifier);
                        QApplication::sendEvent(list->viewport(), &move);
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                        return !list->isVisible();
                    }));
                    chosen = type->currentText();
                    clickOk(dialog);
                });
                cfc.click(aimed);
                ASSERT_TRUE(road::waitForAnswers());
                EXPECT_EQ(focused, QStringLiteral("lineEdit_varName"));
                EXPECT_TRUE(listUnder);
                EXPECT_EQ(chosen, QStringLiteral("INT"));
                if (boxPlace)
                    EXPECT_EQ(opened, *boxPlace) << "the box opens where it stood last";
                boxPlace = opened;
                CfcVarElement *v = cfc.variable(name);
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(declaredType(editor, name), QStringLiteral("INT"));
                // The view shows what it showed (the scroll bars' numbers may change with their range,
                // the scene point in the corner may not); the box stands where it was clicked.
                EXPECT_EQ(cfc.view->mapToScene(QPoint(0, 0)), corner)
                    << "scroll bars " << across << "," << down << " before, " << cfc.view->horizontalScrollBar()->value()
                    << "," << cfc.view->verticalScrollBar()->value() << " after";
                EXPECT_LE(QLineF(v->scenePos(), aimed).length(), 2.0 * GridSize)
                    << v->scenePos().x() << "," << v->scenePos().y();
            }
        }
        road::closeWithoutSaving();
        ASSERT_FALSE(ide->control->isProjectOpen());
    }
    EXPECT_GE(placed, 8);
    ide->window->resize(windowSize);
}

// The pin actions follow the selection, in the toolbar and in the block's menu.
TEST_F(CfcRoad, PinActionsFollowTheSelectedBlock)
{
    Cfc cfc = newCfcProgram(QStringLiteral("Pins"));
    ASSERT_NE(cfc.view, nullptr);
    QAction *increase = actionNamed(page(), "actionIncrease_pins");
    QAction *decrease = actionNamed(page(), "actionDecrease_pins");
    struct Case
    {
        const char *block;
        bool extensible;
    };
    int x = 100;
    QList<CfcBlockElement *> placed;
    for (const Case &c : {Case{"ADD", true}, Case{"MUL", true}, Case{"AND", true}, Case{"OR", true},
                          Case{"SUB", false}, Case{"TON", false}}) {
        const int count = cfc.items<CfcBlockElement>(CfcGraphicsObject::BlockType).size();
        cfc.dropFromLibrary(QLatin1String(c.block), QPointF(x, 200));
        QList<CfcBlockElement *> blocks = cfc.items<CfcBlockElement>(CfcGraphicsObject::BlockType);
        ASSERT_EQ(blocks.size(), count + 1) << c.block;
        CfcBlockElement *b = nullptr;
        for (CfcBlockElement *e : blocks)
            if (!placed.contains(e))
                b = e;
        placed << b;
        x += 180;
        cfc.click(b->mapToScene(QPointF(b->textRect().center().x(), b->textRect().top() + 8)));
        ASSERT_TRUE(b->isSelected()) << c.block;
        EXPECT_EQ(toolbarEnabled(page(), increase), c.extensible) << c.block;
        EXPECT_FALSE(toolbarEnabled(page(), decrease)) << c.block;
        if (!c.extensible)
            continue;
        clickToolbar(page(), increase);
        EXPECT_EQ(b->inputs().size(), 3) << c.block;
        EXPECT_TRUE(toolbarEnabled(page(), decrease)) << c.block;
        // The block's own menu offers the same two actions, enabled alike.
        QList<bool> offered;
        whenPopup([&](QMenu *menu) {
            offered = {menu->actions().contains(increase) && increase->isEnabled(),
                       menu->actions().contains(decrease) && decrease->isEnabled()};
            menu->close();
        });
        const QPoint title = cfc.toView(b->mapToScene(QPointF(b->textRect().center().x(), b->textRect().top() + 8)));
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, title, cfc.view->viewport()->mapToGlobal(title));
        QApplication::sendEvent(cfc.view->viewport(), &menuEvent);
        EXPECT_EQ(offered, QList<bool>({true, true})) << c.block;
        clickToolbar(page(), decrease);
        EXPECT_EQ(b->inputs().size(), 2) << c.block;
        EXPECT_FALSE(toolbarEnabled(page(), decrease)) << c.block;
    }
    // Two selected blocks: neither action.
    placed[0]->setSelected(true);
    placed[1]->setSelected(true);
    EXPECT_FALSE(toolbarEnabled(page(), increase));
    EXPECT_FALSE(toolbarEnabled(page(), decrease));
}

// A pin under the pointer shows its tip after one second; leaving the block hides it.
TEST_F(CfcRoad, PinTipAfterOneSecondOfHovering)
{
    Cfc cfc = newCfcProgram(QStringLiteral("Tips"));
    ASSERT_NE(cfc.view, nullptr);
    cfc.dropFromLibrary(QStringLiteral("TON"), QPointF(300, 200));
    CfcBlockElement *ton = cfc.block();
    ASSERT_NE(ton, nullptr);
    const QString tip = ide->control->getPouInterfaceStore()->pinToolTip(QStringLiteral("TON"), ton->inputPinName(1));
    ASSERT_FALSE(tip.isEmpty());
    movePointer(cfc.view->viewport(), cfc.toView(Cfc::pinPoint(ton, input(1))));
    ASSERT_NE(ton->tipTimer(), nullptr);
    EXPECT_EQ(ton->tipTimer()->interval(), 1000);
    EXPECT_TRUE(ton->tipTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == tip; }, 10000));
    movePointer(cfc.view->viewport(), cfc.toView(QPointF(40, 40)));
    EXPECT_EQ(ton->tipTimer(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

// The POU's table: "Insert" gives a row in view with its name open for typing,
// and Ctrl+A in a cell editor selects that cell's text, not the table's rows.
TEST_F(CfcRoad, VariableTableInsertAndSelectAllInTheEditor)
{
    Cfc cfc = newCfcProgram(QStringLiteral("Table"));
    ASSERT_NE(cfc.view, nullptr);
    auto *editor = qobject_cast<PlcPouEditor *>(page()->getMdiArea()->currentSubWindow()->widget());
    ASSERT_NE(editor, nullptr);
    auto *table = qobject_cast<QTableView *>(editor->varTableView());
    ASSERT_NE(table, nullptr);
    auto insertRow = [table] {
        whenPopup([](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->text() == QLatin1String("Insert"))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        });
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
    };
    const QStringList names = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota",
                               "kappa", "lambda", "mu"};
    for (const QString &name : names) {
        insertRow();
        const QModelIndex last = table->model()->index(table->model()->rowCount() - 1, 0);
        // The editor is where the window sends the keys: its focus widget.
        QWidget *cellEditor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            cellEditor = table->indexWidget(last);
            return qobject_cast<QLineEdit *>(cellEditor) && table->window()->focusWidget() == cellEditor;
        })) << name.toStdString();
        EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(last))) << name.toStdString();
        QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cellEditor, name);
        QTest::keyClick(cellEditor, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return last.data().toString() == name; })) << name.toStdString();
    }
    // Ctrl+A in the editor of a cell that holds text.
    const QModelIndex first = table->model()->index(0, 0);
    table->setCurrentIndex(first);
    table->setFocus();
    QTest::keyClicks(table, QStringLiteral("x"));
    auto *edit = qobject_cast<QLineEdit *>(table->indexWidget(first));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("yz"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("xyz"));
    EXPECT_LE(table->selectionModel()->selectedRows().size(), 1);
    QTest::keyClicks(edit, QStringLiteral("omega"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.data().toString() == QLatin1String("omega"); }));
    QStringList declared = editor->pou()->variableNames();
    EXPECT_EQ(declared.size(), names.size());
    EXPECT_TRUE(declared.contains(QStringLiteral("omega")));
}

// A special-function block's parameters: the "Set Param" dialog of a double click,
// a time typed into it, OK. The block's element holds the new value once saved,
// and the toolbar's Undo brings the old one back, saved as well.
TEST_F(CfcRoad, SetParamChangesTheBlockSavedAndUndone)
{
    Cfc cfc = newCfcProgram(QStringLiteral("Delays"));
    ASSERT_NE(cfc.view, nullptr);
    cfc.dropFromLibrary(QStringLiteral("On-delay"), QPointF(300, 200));
    auto *delay = dynamic_cast<LogoFbElement *>(cfc.block());
    ASSERT_NE(delay, nullptr);
    const int id = delay->localId();
    auto timeValue = [&cfc, id] {
        auto *b = dynamic_cast<LogoFbElement *>(cfc.scene()->manager()->itemById(id));
        return b ? b->initValues().value(QStringLiteral("T")) : QStringLiteral("gone");
    };
    ASSERT_EQ(timeValue(), QStringLiteral("T#0h0m0s0ms"));
    const QString plcXml = QFileInfo(project.path).absolutePath() + QStringLiteral("/plc.xml");
    // The T value of the Delays body's block as the project file holds it.
    auto savedValue = [plcXml] {
        QFile f(plcXml);
        QDomDocument d;
        if (!f.open(QIODevice::ReadOnly) || !d.setContent(&f))
            return QStringLiteral("unread");
        const QDomNodeList pous = d.elementsByTagName(QStringLiteral("pou"));
        for (int i = 0; i < pous.size(); ++i) {
            const QDomElement pou = pous.at(i).toElement();
            if (pou.attribute(QStringLiteral("name")) != QLatin1String("Delays"))
                continue;
            const QDomElement block = pou.elementsByTagName(QStringLiteral("block")).at(0).toElement();
            if (block.attribute(QStringLiteral("isLogoFB")) != QLatin1String("true"))
                return QStringLiteral("no special block");
            const QDomNodeList values = block.elementsByTagName(QStringLiteral("initValue"));
            for (int v = 0; v < values.size(); ++v)
                if (values.at(v).toElement().attribute(QStringLiteral("paramName")) == QLatin1String("T"))
                    return values.at(v).toElement().attribute(QStringLiteral("value"));
        }
        return QStringLiteral("none");
    };

    // The seconds typed over, OK.
    QString title;
    whenModal<LogoParamSettingDialog>([&title](LogoParamSettingDialog *dialog) {
        title = dialog->windowTitle();
        auto *seconds = dialog->settingFrame()->findChild<QSpinBox *>(QStringLiteral("spinBox_s"));
        ASSERT_NE(seconds, nullptr);
        QTest::mouseClick(seconds, Qt::LeftButton);
        QTest::keyClick(seconds, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(seconds, QStringLiteral("7"));
        QTest::keyClick(seconds, Qt::Key_Tab);
        clickOk(dialog);
    });
    const QPoint body = cfc.toView(delay->sceneBoundingRect().center());
    QTest::mouseDClick(cfc.view->viewport(), Qt::LeftButton, {}, body);
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 10000)) << Answers::pending().join(',').toStdString();
    EXPECT_EQ(title, QStringLiteral("Set Param"));
    EXPECT_EQ(timeValue(), QStringLiteral("T#0h0m7s0ms"));
    undoAndRedo(cfc, timeValue, QStringLiteral("T#0h0m0s0ms"));

    clickToolbar(ide->window, actionNamed(ide->window, "action_save_project"));
    EXPECT_EQ(savedValue(), QStringLiteral("T#0h0m7s0ms"));
    clickToolbar(page(), actionNamed(page(), "actionUndo"));
    EXPECT_EQ(timeValue(), QStringLiteral("T#0h0m0s0ms"));
    clickToolbar(ide->window, actionNamed(ide->window, "action_save_project"));
    EXPECT_EQ(savedValue(), QStringLiteral("T#0h0m0s0ms"));
}

// ---- The main window as a user sees it ----------------------------------------------

// Every action of the main toolbar shows its picture, and at 1600 pixels all of
// them fit: none hides behind the toolbar's extension button.
TEST(MainWindowLook, ToolbarShowsEveryIconAndFitsTheScreen)
{
    MainWindow *w = ide->window;
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("toolBar"));
    ASSERT_NE(bar, nullptr);
    struct Case
    {
        const char *action, *icon;
    };
    for (const Case &c : {Case{"action_open_project", "open_project.png"}, Case{"action_new_project", "new_project.png"},
                          Case{"action_save_project", "save_project.png"},
                          Case{"actioncompile_project", "compile_project.png"},
                          Case{"action_modbus_connect", "modbus_connect.png"},
                          Case{"action_file_download", "download_plc_code.png"},
                          Case{"action_Upload_Project", "prjPLC_to_PC.png"},
                          Case{"action_live_debug", "live_debug_mode.png"},
                          Case{"action_simulation", "simulation.png"},
                          Case{"action_appliction_examples", "template_root.png"}, Case{"action_help", "help.png"}}) {
        QAction *a = actionNamed(w, c.action);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->icon().isNull()) << c.action;
        const QImage shown = a->icon().pixmap(bar->iconSize()).toImage();
        const QImage file = QIcon(QStringLiteral(":/VantrelIcon/") + QLatin1String(c.icon)).pixmap(bar->iconSize()).toImage();
        EXPECT_EQ(shown, file) << c.action;
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr) << c.action;
        EXPECT_TRUE(button->isVisible()) << c.action;
        EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonTextOnly) << c.action;
    }
    EXPECT_FALSE(actionNamed(w, "action_recent_projects")->icon().isNull());
    EXPECT_FALSE(w->securityAction()->icon().isNull());
    EXPECT_FALSE(w->windowIcon().isNull());
    w->resize(1600, 1000);
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->width() == 1600; }));
    QWidget *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    EXPECT_TRUE(!extension || !extension->isVisible());
    EXPECT_TRUE(bar->widgetForAction(actionNamed(w, "action_help"))->isVisible());
}

// "Preferences..." of the Settings menu opens the preferences; Cancel closes them.
TEST(MainWindowLook, PreferencesEntryOpensThePreferencesDialog)
{
    QString title;
    whenModal<QDialog>([&title](QDialog *dialog) {
        title = dialog->windowTitle();
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    clickMenu(page()->menuBar(), QStringLiteral("Settings"), QStringLiteral("Preferences..."));
    EXPECT_EQ(title, QStringLiteral("Preferences"));
}

// The About window opens over the middle of the main window, wherever that stands.
TEST(MainWindowLook, AboutOpensCentredOverTheMainWindow)
{
    MainWindow *w = ide->window;
    QWidget *about = nullptr;
    for (const QPoint &place : {QPoint(0, 0), QPoint(300, 120)}) {
        if (about)
            about->close();
        w->move(place);
        w->resize(1200, 800);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->pos() == place; }));
        w->aboutEntry()->trigger();
        about = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&about] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("VersionInfoAbout") && top->isVisible())
                    about = top;
            return about != nullptr;
        }));
        const QPoint middle = about->frameGeometry().center();
        EXPECT_LE((middle - w->frameGeometry().center()).manhattanLength(), 2) << place.x();
    }
    about->close();
    w->resize(1600, 1000);
}

// The wizard's "Reference" column shows every reference whole.
TEST(MainWindowLook, WizardShowsWholeReferences)
{
    int shortest = -1;
    whenModal<QDialog>([&shortest](QDialog *dialog) {
        clickRadio(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_NOXA_2")));
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
        if (table && table->model()) {
            shortest = 1;
            const QAbstractItemModel *m = table->model();
            for (int row = 0; row < m->rowCount(); ++row) {
                const QString reference = m->index(row, 0).data().toString();
                const int room = table->columnWidth(0) - table->fontMetrics().horizontalAdvance(reference);
                shortest = row == 0 ? room : qMin(shortest, room);
            }
            EXPECT_GT(m->rowCount(), 0);
            EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Reference"));
        }
        dialog->reject();
    });
    clickToolbar(ide->window, actionNamed(ide->window, "action_new_project"));
    // Room for the cell's margins beside the longest text.
    EXPECT_GE(shortest, 6);
}

// ---- The program folder ------------------------------------------------------------

// Starts this program again from a folder beside dist/'s entries and gives back its code.
int runFromProgramFolder(int argc, char **argv)
{
    QCoreApplication launcher(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    const QDir dist(QStringLiteral(NOXA_DIST_DIR));
    for (const QString &entry : dist.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry != QLatin1String("Vantrel"))
            QFile::link(dist.filePath(entry), folder.filePath(entry));
    const QString self = QCoreApplication::applicationFilePath();
    const QString copy = folder.filePath(QFileInfo(self).fileName());
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(copy).constData()) != 0
        && !QFile::copy(self, copy))
        return 2;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NOXA_CFC_ROAD_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    child.start(copy, args);
    if (!child.waitForStarted() || !child.waitForFinished(-1))
        return 2;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 3;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("NOXA_CFC_ROAD_CHILD"))
        return runFromProgramFolder(argc, argv);
    // As main() makes the application.
    const std::unique_ptr<QApplication> app = ApplicationAssembly::makeApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int code = 0;
    {
        AssembledIde assembled;
        ide = &assembled;
        road::setAssembly(&assembled.assembly);
        assembled.window->resize(1600, 1000);
        rest::AtRestCheck::install(road::assembly, road::leftovers);
        code = RUN_ALL_TESTS();
        road::setAssembly(nullptr);
        ide = nullptr;
    }
    return code;
}
