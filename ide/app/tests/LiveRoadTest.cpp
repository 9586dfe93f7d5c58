// Live debugging on the assembled IDE, on a copy of the Blinker template with
// a watch list of its own: the simulator started with the program's diagram
// open, live debug switched on from the toolbar. No toolbar button moves when
// the mode shows its refresh button, so a click aimed at "Simulation mode"
// stops the simulation; every watch row, loaded or dragged in, shows its value,
// also a value that never changes and that the monitor already holds for the
// diagram or another row.
#include "AssembledApp.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"
#include "RoadOnline.h"

#include "app/ApplicationAssembly.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CFCgraphicsView.h"
#include "cfc/CfcVarElement.h"
#include "compile/CompileStateLable.h"
#include "compile/OutputWidget.h"
#include "compile/Workbench.h"
#include "core/CustomInputDialog.h"
#include "core/MdiSubWindowWithComponent.h"
#include "foundation/PublicResource.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "online/WatchWindowView.h"
#include "online/WatchWindowWidget.h"
#include "project/Project.h"
#include "project/plc_pou.h"
#include "project/ui/PlcPouEditor.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "tree/ProjectManager.h"
#include "variables/LocalVarTableManager.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace road;

namespace {


// Three rows of the program's variables: a counter that rises, a lamp that
// blinks and a preset time that never changes.
const char *const watchList = R"(<Watch>
 <varItem name="main.Count"><varIndex>-1</varIndex><varName>main.Count</varName><varCanWrite>true</varCanWrite></varItem>
 <varItem name="main.Lamp"><varIndex>-1</varIndex><varName>main.Lamp</varName><varCanWrite>true</varCanWrite></varItem>
 <varItem name="main.Timer.PT"><varIndex>-1</varIndex><varName>main.Timer.PT</varName><varCanWrite>true</varCanWrite></varItem>
</Watch>
)";

// The places of the toolbar's buttons, by action.
QMap<QAction *, QRect> buttonPlaces(QToolBar *bar)
{
    QMap<QAction *, QRect> places;
    for (QAction *a : bar->actions()) {
        QWidget *button = bar->widgetForAction(a);
        if (button && button->isVisible())
            places.insert(a, button->geometry());
    }
    return places;
}

// The value cells of the watch rows of that name, groups' members included.
QList<QModelIndex> valueCells(QAbstractItemModel *rows, const QString &name, const QModelIndex &parent = QModelIndex())
{
    QList<QModelIndex> found;
    for (int r = 0; r < rows->rowCount(parent); ++r) {
        const QModelIndex at = rows->index(r, 0, parent);
        if (at.data().toString() == name)
            found << rows->index(r, 1, parent);
        found << valueCells(rows, name, at);
    }
    return found;
}

bool allShown(const QList<QModelIndex> &cells)
{
    for (const QModelIndex &cell : cells)
        if (cell.data().toString().isEmpty())
            return false;
    return !cells.isEmpty();
}

QString texts(const QList<QModelIndex> &cells)
{
    QStringList t;
    for (const QModelIndex &cell : cells)
        t << QLatin1Char('"') + cell.data().toString() + QLatin1Char('"');
    return t.join(QLatin1Char(' '));
}

class LiveRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        QFile watch(dir.filePath(QStringLiteral("watch.xml")));
        ASSERT_TRUE(watch.open(QIODevice::WriteOnly));
        watch.write(watchList);
        watch.close();
        ASSERT_NO_FATAL_FAILURE(prepare());
        const quint16 port = freePort();
        ASSERT_NE(port, 0);
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
        window()->setCurrentPage(1);
        assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    // The project's files made ready before it opens.
    virtual void prepare() {}

    QTemporaryDir dir;
};

// The program with an array and a variable of each kind of literal the user writes in words.
class LiveValuesRoad : public LiveRoad
{
protected:
    void prepare() override
    {
        QFile plc(dir.filePath(QStringLiteral("plc.xml")));
        ASSERT_TRUE(plc.open(QIODevice::ReadOnly));
        QByteArray text = plc.readAll();
        plc.close();
        const QByteArray at("<localVars>");
        ASSERT_TRUE(text.contains(at));
        text.replace(at, at + R"(
      <variable name="Levels"><type><array><dimension lower="1" upper="3"/><baseType><INT/></baseType></array></type></variable>
      <variable name="Span"><type><TIME/></type></variable>
      <variable name="Ratio"><type><REAL/></type></variable>
      <variable name="Timers"><type><array><dimension lower="1" upper="2"/><baseType><derived name="TON"/></baseType></array></type></variable>)");
        ASSERT_TRUE(plc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        plc.write(text);
        plc.close();
    }
};

} // namespace

TEST_F(LiveRoad, ButtonsStayAndEveryWatchRowShowsItsValue)
{
    MainWindow *w = window();
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000));
    CFCgraphicsScene *scene = currentCfcView()->cfcScene();
    PlcPouEditor *editor = currentEditor();
    BuildAndRunManager *manager = assembly()->control()->getAppManager()->buildAndRunManager();

    const int from = outputText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000));

    // Live debug switched on: its refresh button shows, and no other button moves for it.
    QToolBar *bar = nullptr;
    for (QToolBar *b : w->findChildren<QToolBar *>())
        if (b->actions().contains(w->simulationAction()))
            bar = b;
    ASSERT_TRUE(bar);
    QAction *refresh = w->refreshLiveDebugAction();
    ASSERT_TRUE(bar->actions().contains(refresh));
    ASSERT_FALSE(refresh->isVisible());
    const QMap<QAction *, QRect> before = buttonPlaces(bar);
    const QPoint simulationAt = before.value(w->simulationAction()).center();
    ASSERT_FALSE(simulationAt.isNull());
    press(QStringLiteral("action_live_debug"));
    ASSERT_TRUE(QTest::qWaitFor([refresh, bar] { return refresh->isVisible() && bar->widgetForAction(refresh)
                                                      && bar->widgetForAction(refresh)->isVisible(); }, 5000));
    const QMap<QAction *, QRect> during = buttonPlaces(bar);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        EXPECT_EQ(during.value(it.key()), it.value()) << it.key()->objectName().toStdString();
    // It stands behind every other button, on their row.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        EXPECT_GT(during.value(refresh).left(), it.value().left()) << it.key()->objectName().toStdString();
    EXPECT_EQ(during.value(refresh).top(), before.value(w->simulationAction()).top());
    ASSERT_TRUE(QTest::qWaitFor([scene] { return !scene->monitoredInstance().isEmpty(); }, 5000));

    // The rows loaded with the project show their values, the steady preset too.
    auto *dock = w->programmingWindow()->findChild<QDockWidget *>(QStringLiteral("watchDockWidget"));
    ASSERT_TRUE(dock);
    if (!dock->isVisible())
        dock->toggleViewAction()->trigger();
    WatchWindowView *watch = road::workbench().getWatchWindowWidget()->view();
    ASSERT_TRUE(QTest::qWaitFor([watch] { return watch->isVisible(); }, 5000));
    QAbstractItemModel *rows = watch->model();
    ASSERT_TRUE(rows);
    for (const char *name : {"main.Count", "main.Lamp", "main.Timer.PT"}) {
        const QList<QModelIndex> cells = valueCells(rows, QLatin1String(name));
        ASSERT_EQ(cells.size(), 1) << name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return allShown(cells); }, 20000)) << name << " " << texts(cells).toStdString();
    }
    const QString preset = valueCells(rows, QStringLiteral("main.Timer.PT")).value(0).data().toString();
    ASSERT_FALSE(preset.isEmpty());

    // The timer dragged from the program's table, twice: the monitor holds its
    // preset for the loaded row, and the value never changes, yet both groups show it.
    auto *table = qobject_cast<QTableView *>(editor->varTableView());
    ASSERT_TRUE(table);
    for (int drop = 0; drop < 2; ++drop)
        ASSERT_NO_FATAL_FAILURE(dropFromVarTable(table, watch, QStringLiteral("Timer")));
    const QList<QModelIndex> presets = valueCells(rows, QStringLiteral("PT"));
    ASSERT_EQ(presets.size(), 2) << "the timer's members in two groups";
    EXPECT_TRUE(QTest::qWaitFor([&] { return allShown(presets); }, 20000)) << texts(presets).toStdString();
    for (const QModelIndex &cell : presets)
        EXPECT_EQ(cell.data().toString(), preset);
    for (const char *member : {"IN", "Q", "ET"}) {
        const QList<QModelIndex> cells = valueCells(rows, QLatin1String(member));
        EXPECT_EQ(cells.size(), 2) << member;
        EXPECT_TRUE(QTest::qWaitFor([&] { return allShown(cells); }, 20000)) << member << " " << texts(cells).toStdString();
    }

    // A click where "Simulation mode" stood before live debug: it stops the simulation, nothing is built.
    EXPECT_EQ(bar->childAt(simulationAt), bar->widgetForAction(w->simulationAction()));
    const int beforeStop = outputText().size();
    const int compiled = w->compileStateLabel()->state();
    QTest::mouseClick(bar->childAt(simulationAt), Qt::LeftButton, Qt::NoModifier,
                      bar->childAt(simulationAt)->mapFrom(bar, simulationAt));
    ModbusController *link = manager->modbusController();
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager->simulationState() == BuildAndRunManager::SimulationOff
                                             && link->modbusState() == int(ModbusWorker::Unconnected); }, 20000));
    EXPECT_FALSE(w->simulationAction()->isChecked());
    EXPECT_EQ(w->compileStateLabel()->state(), compiled);
    EXPECT_FALSE(outputText().mid(beforeStop).contains(QLatin1String("ownload"))) << outputText().mid(beforeStop).toStdString();
    // Live debug off again: its refresh button goes, the others keep their places.
    EXPECT_TRUE(QTest::qWaitFor([refresh] { return !refresh->isVisible(); }, 5000));
    const QMap<QAction *, QRect> after = buttonPlaces(bar);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key()->objectName().toStdString();
}

// A refresh the data types' cycle refuses ends at once: its button comes back and
// live debug stays on; with the cycle gone the refresh builds, loads and switches back on.
TEST_F(LiveRoad, RefreshRefusedByADataTypeCycleEndsAndLiveDebugStays)
{
    MainWindow *w = window();
    // A function block of the user's, at first without any variable.
    Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New function block")));
    Answers::push(QStringLiteral("new POU"), newPouAnswer(QStringLiteral("Loop")));
    contextMenuOn(projectTree()->topLevelItem(0));
    ASSERT_TRUE(waitForAnswers());
    ASSERT_TRUE(treeItem(QStringLiteral("Loop")));
    PlcPou *loop = assembly()->control()->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("Loop"));
    ASSERT_TRUE(loop);

    const int from = outputText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000));
    QAction *refresh = w->refreshLiveDebugAction();
    QAction *live = w->liveDebugAction();
    press(QStringLiteral("action_live_debug"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return live->isChecked() && refresh->isVisible() && refresh->isEnabled(); }, 5000));

    // The block holds an instance of itself: the refresh shows the cycle and builds nothing.
    loop->addVariable(QStringLiteral("inner"), QStringLiteral("Loop"));
    QStringList texts;
    Answers::push(QStringLiteral("cycle"), clickButton(QMessageBox::Ok, &texts));
    const int beforeRefused = outputText().size();
    const int compiled = w->compileStateLabel()->state();
    press(QStringLiteral("action_up_live_debug"));
    ASSERT_TRUE(waitForAnswers());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first(),
              QStringLiteral("Cycular dependency in data types!\nLoop->Loop;\nPlease resolve this issue first!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh->isEnabled(); }, 5000));
    EXPECT_TRUE(refresh->isVisible());
    EXPECT_TRUE(live->isChecked());
    EXPECT_TRUE(w->compileAction()->isEnabled());
    EXPECT_EQ(w->compileStateLabel()->state(), compiled);
    EXPECT_FALSE(outputText().mid(beforeRefused).contains(QLatin1String("ownload")))
        << outputText().mid(beforeRefused).toStdString();

    // The cycle gone, the refresh goes through to the end.
    LocalVarTableManager *vars = loop->variableTableManager();
    const int row = vars->variableNames().indexOf(QStringLiteral("inner"));
    ASSERT_GE(row, 0);
    vars->removeVariableAt(row);
    const int beforeRefresh = outputText().size();
    press(QStringLiteral("action_up_live_debug"));
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return refresh->isEnabled() && live->isChecked(); }, 60000))
        << outputText().mid(beforeRefresh).toStdString();
    EXPECT_TRUE(outputText().mid(beforeRefresh).contains(QLatin1String("ownload")))
        << outputText().mid(beforeRefresh).toStdString();
}

// Written from the watch window and from the diagram's value box as a user types:
// the array's elements as rows, live and writable; every value the variable cannot
// hold refused with the reason in words; the box's OK on the offered text writes nothing.
TEST_F(LiveValuesRoad, ElementsAreRowsAndARefusedWriteSaysWhy)
{
    MainWindow *w = window();
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000));
    CFCgraphicsView *view = currentCfcView();
    CFCgraphicsScene *scene = view->cfcScene();
    PlcPouEditor *editor = currentEditor();
    const int from = outputText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000));
    press(QStringLiteral("action_live_debug"));
    ASSERT_TRUE(QTest::qWaitFor([scene] { return !scene->monitoredInstance().isEmpty(); }, 5000));

    WatchWindowView *watch = shownWatchView();
    QAbstractItemModel *rows = watch->model();
    ASSERT_TRUE(rows);
    auto *table = qobject_cast<QTableView *>(editor->varTableView());
    ASSERT_TRUE(table);
    for (const char *name : {"Levels", "Span", "Ratio", "Timers"})
        ASSERT_NO_FATAL_FAILURE(dropFromVarTable(table, watch, QLatin1String(name)));

    // The array: one row per element, each with its live value.
    const QList<QModelIndex> groups = valueCells(rows, QStringLiteral("main.Levels"));
    ASSERT_EQ(groups.size(), 1);
    const QModelIndex group = groups.first().sibling(groups.first().row(), 0);
    ASSERT_EQ(rows->rowCount(group), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names << rows->index(r, 0, group).data().toString();
    EXPECT_EQ(names, (QStringList {"[1]", "[2]", "[3]"}));
    // An array of blocks: each element's members, live like the rest.
    const QList<QModelIndex> blocks = valueCells(rows, QStringLiteral("main.Timers"));
    ASSERT_EQ(blocks.size(), 1);
    const QModelIndex timers = blocks.first().sibling(blocks.first().row(), 0);
    QStringList members;
    for (int r = 0; r < rows->rowCount(timers); ++r)
        members << rows->index(r, 0, timers).data().toString();
    for (const char *member : {"[1].IN", "[1].PT", "[1].Q", "[1].ET", "[2].IN", "[2].PT", "[2].Q", "[2].ET"})
        EXPECT_TRUE(members.contains(QLatin1String(member))) << member << " of " << members.join(' ').toStdString();
    const QModelIndex preset = rows->index(members.indexOf(QStringLiteral("[2].PT")), 1, timers);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preset.data().toString() == QLatin1String("T#0d"); }, 20000))
        << preset.data().toString().toStdString();
    const QModelIndex second = rows->index(1, 1, group);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.data().toString() == QLatin1String("0"); }, 20000))
        << second.data().toString().toStdString();

    struct Write
    {
        QModelIndex cell;
        const char *typed;
        const char *told; // empty: written, and shown as `shown`
        const char *shown;
    };
    const QModelIndex span = valueCells(rows, QStringLiteral("main.Span")).value(0);
    const QModelIndex ratio = valueCells(rows, QStringLiteral("main.Ratio")).value(0);
    ASSERT_TRUE(span.isValid() && ratio.isValid());
    const Write writes[] = {
        {second, "40000", "MAIN.LEVELS[2]: \"40000\" is outside the range of INT, -32768 to 32767", "0"},
        {second, "-7", "", "-7"},
        {span, "T#1h90m", "main.Span: \"T#1h90m\": 90m is more than 59m; only the first unit may exceed its range", ""},
        {span, "T#-5s", "", "T#-0d0h0m5s"},
        {ratio, "1e-50", "main.Ratio: \"1e-50\" is too small for REAL, it would be held as 0: its largest magnitude is "
                          "3.4028235E38, the smallest 1.0E-45", ""},
        {ratio, "1.0E-7", "", "1.0E-7"},
    };
    for (const Write &write : writes) {
        QStringList told;
        if (*write.told)
            Answers::push(QStringLiteral("refused write"), clickButton(QMessageBox::Ok, &told));
        ASSERT_NO_FATAL_FAILURE(writeWatchCell(watch, write.cell, QLatin1String(write.typed)));
        if (*write.told) {
            ASSERT_TRUE(waitForAnswers()) << write.typed;
            EXPECT_EQ(told, QStringList {QString::fromUtf8(write.told)});
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return write.cell.data().toString() == QLatin1String(write.shown); }, 20000))
                << write.typed << " shows " << write.cell.data().toString().toStdString();
        }
    }
    EXPECT_EQ(second.data().toString(), QStringLiteral("-7"));

    // The diagram's value box of the counter: OK on the offered value writes nothing, a refused value says why.
    CfcVarElement *count = nullptr;
    for (QGraphicsItem *item : scene->items())
        if (auto *v = dynamic_cast<CfcVarElement *>(item))
            if (v->name() == QLatin1String("Count"))
                count = v;
    ASSERT_TRUE(count);
    const QList<QModelIndex> counted = valueCells(rows, QStringLiteral("main.Count"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(counted); }, 20000));
    QSignalSpy sent(road::workbench().getModbusController(), &ModbusController::requestWriteVar);
    QString offered;
    Answers::push(QStringLiteral("value box"), answer<CustomInputDialog>([&](CustomInputDialog *d) {
        offered = d->lineEdit()->text();
        clickOk(d);
    }));
    const QPoint box = view->mapFromScene(count->sceneBoundingRect().center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    ASSERT_TRUE(waitForAnswers());
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(sent.count(), 0);
    QStringList told;
    Answers::push(QStringLiteral("value box"), answer<CustomInputDialog>([](CustomInputDialog *d) {
        retype(d->lineEdit(), QStringLiteral("70000"));
        clickOk(d);
    }));
    Answers::push(QStringLiteral("refused write"), clickButton(QMessageBox::Ok, &told));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(told, QStringList {QStringLiteral("MAIN.COUNT: \"70000\" is outside the range of INT, -32768 to 32767")});
    EXPECT_EQ(sent.count(), 0);
}
