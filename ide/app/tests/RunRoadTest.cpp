// The run road of a user in the assembled IDE, on a copy of the Blinker
// template: a build that fails names the POU and the network of its error and
// a double click opens the editor there; the simulator started from the
// toolbar, a variable of the program dragged from its table into the watch
// window shows its live value, the editor offers the program's instance, a
// value written from the watch window reads back and stays readable; the
// simulation stopped, nothing is shown as live any more.
#include "AssembledApp.h"
#include "RoadLadder.h"
#include "RoadOnline.h"
#include "compile/Workbench.h"

#include "shell/AppManager.h"
#include "app/ApplicationAssembly.h"
#include "shell/BuildAndRunManager.h"
#include "shell/SimulatorSession.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CFCgraphicsView.h"
#include "cfc/CfcVarElement.h"
#include "compile/CompileStateLable.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdNetwork.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "ladder/ContactPinElement.h"
#include "online/VarCsvToMap.h"
#include "online/Montior.h"
#include "core/MdiSubWindowWithComponent.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "compile/OutputWidget.h"
#include "project/ui/PlcPouEditor.h"
#include "shell/ProgrammingMainWindow.h"
#include "foundation/PublicResource.h"
#include "online/WatchWindowView.h"
#include "online/WatchWindowWidget.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdEmptyBlock.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QDrag>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTreeView>
#include <QProcess>

#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace road;

namespace {

bool settle() { return QTest::qWaitFor([] { return Answers::isEmpty(); }, 5000); }

LdElementItem *coilOf(LdGraphicsView *view, int network)
{
    for (LdElementItem *i : view->ldScene()->headers().at(network)->canvas()->elementItems()) {
        auto *b = dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(i->element()));
        if (b && b->instructionName() == QLatin1String("-()-"))
            return i;
    }
    return nullptr;
}

// The lines the output window got since it held `from` characters.
QStringList outputSince(int from)
{
    return outputText().mid(from).split(QLatin1Char('\n'));
}


class RunRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        window()->setCurrentPage(1);
        assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
        ASSERT_TRUE(road::assembly()->control()->isProjectOpen());
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(RunRoad, BuildErrorNamesItsNetworkAndOpensIt)
{
    Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New program")));
    Answers::push(QStringLiteral("new POU"), newPouAnswer(QStringLiteral("Rung")));
    contextMenuOn(projectTree()->topLevelItem(0));
    ASSERT_TRUE(settle()) << Answers::pending().join(',').toStdString();
    ASSERT_TRUE(treeItem(QStringLiteral("Rung")));
    if (!activeLadderView())
        doubleClick(treeItem(QStringLiteral("Rung")));
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() && activeLadderView()->isVisible(); }, 5000));
    LdGraphicsView *view = activeLadderView();

    // The first network as it came; a second one with a coil on a name nothing declares.
    clickItem(view, view->ldScene()->headers().at(0), QPointF(100, 10));
    press(QStringLiteral("action_insert_network"));
    ASSERT_EQ(managerOf(view)->networks().size(), 2);
    clickElement(view, endBlock(view, 1));
    press(QStringLiteral("action_insert_coil"));
    ASSERT_TRUE(coilOf(view, 1));
    typeText(view, coilOf(view, 1), QStringLiteral("ghost"));
    if (HasFatalFailure())
        return;

    // Another editor in front, then the build.
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000));
    const int from = road::workbench().getOutputWidget()->toPlainText().size();
    press(QStringLiteral("actioncompile_project"));
    ASSERT_TRUE(QTest::qWaitFor([] { return window()->compileStateLabel()->state() == LabelFailed
                                            || window()->compileStateLabel()->state() == LabelSucceeded; },
                                120000));
    const QStringList lines = outputSince(from);
    ASSERT_EQ(window()->compileStateLabel()->state(), LabelFailed) << lines.join('\n').toStdString();
    QStringList named;
    for (const QString &l : lines) {
        if (l.contains(QLatin1String("ghost")) && l.contains(QLatin1String("error")))
            named << l;
        // Every line of the compiler that can be mapped is shown by its place.
        EXPECT_FALSE(l.contains(QLatin1String("plc.st:")) && l.contains(QLatin1String(": error:"))) << l.toStdString();
    }
    ASSERT_EQ(named.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(named.first().startsWith(QLatin1String("error: pou[Rung] network[2] "))) << named.first().toStdString();

    // A double click on that line opens the ladder editor at the network.
    ASSERT_NO_FATAL_FAILURE(doubleClickOutputLine(named.first()));
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() != nullptr; }, 5000));
    view = activeLadderView();
    ASSERT_EQ(view->ldScene()->headers().size(), 2);
    EXPECT_TRUE(view->ldScene()->headers().at(1)->isSelected());
    EXPECT_FALSE(view->ldScene()->headers().at(0)->isSelected());
    EXPECT_TRUE(view->visibleSceneRect().intersects(view->ldScene()->headers().at(1)->sceneBoundingRect().toRect()));
}

TEST_F(RunRoad, SimulatedVariableIsWatchedAndGoesOfflineWhenStopped)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000));
    PlcPouEditor *editor = currentEditor();
    CFCgraphicsScene *scene = currentCfcView()->cfcScene();

    MainWindow *w = window();
    const int from = road::workbench().getOutputWidget()->toPlainText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    if (HasFatalFailure())
        return;
    ModbusController *link = road::assembly()->control()->getAppManager()->buildAndRunManager()->modbusController();
    ASSERT_EQ(link->modbusState(), int(ModbusWorker::Connected));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000));
    EXPECT_EQ(action(QStringLiteral("action_plc_run"))->text(), QStringLiteral("PLC stop"));

    press(QStringLiteral("action_live_debug"));
    // The editor offers the program's own instance and shows it.
    ASSERT_TRUE(QTest::qWaitFor([scene] { return !scene->monitoredInstance().isEmpty(); }, 5000));
    EXPECT_EQ(scene->monitoredInstance(), QStringLiteral("MAIN"));

    // Count dragged from the program's table into the watch window.
    auto *table = qobject_cast<QTableView *>(editor->varTableView());
    ASSERT_TRUE(table);
    WatchWindowView *watch = shownWatchView();
    ASSERT_TRUE(watch && watch->isVisible());
    ASSERT_NO_FATAL_FAILURE(dropFromVarTable(table, watch, QStringLiteral("Count")));
    QAbstractItemModel *rows = watch->model();
    ASSERT_TRUE(rows);
    QModelIndex value;
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, 0).data().toString() == QLatin1String("main.Count"))
            value = rows->index(r, 1);
    ASSERT_TRUE(value.isValid());
    // The counter's live value, rising.
    bool ok = false;
    int first = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        first = value.data().toString().toInt(&ok);
        return ok;
    }, 20000)) << value.data().toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return value.data().toString().toInt(&ok) > first && ok; }, 20000))
        << value.data().toString().toStdString();

    // The lamp's value dragged off the diagram: its row follows the program's lamp.
    CfcVarElement *lamp = nullptr;
    for (QGraphicsItem *i : scene->items()) {
        auto *v = dynamic_cast<CfcVarElement *>(i);
        if (v && v->name() == QLatin1String("Lamp") && v->varKind() == 4)
            lamp = v;
    }
    ASSERT_TRUE(lamp);
    CFCgraphicsView *cfcView = currentCfcView();
    ASSERT_TRUE(cfcView);
    cfcView->ensureVisible(lamp);
    const QPointF lampAt = lamp->scenePos();
    EXPECT_EQ(dragIntoWatch(watch, [&] {
        dragGesture(cfcView->viewport(), cfcView->mapFromScene(lamp->mapToScene(lamp->boundingRect().center())));
    }), 1);
    QModelIndex lampValue;
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, 0).data().toString() == QLatin1String("MAIN.Lamp"))
            lampValue = rows->index(r, 1);
    ASSERT_TRUE(lampValue.isValid());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QString t = lampValue.data().toString();
        return t == QLatin1String("TRUE") || t == QLatin1String("FALSE");
    }, 20000)) << lampValue.data().toString().toStdString();
    // Online the drag took the value, not the item.
    EXPECT_EQ(lamp->scenePos(), lampAt);

    // A value written from the watch window reads back; the row goes on showing
    // values and the output window gets nothing for the write.
    const int beforeWrite = road::workbench().getOutputWidget()->toPlainText().size();
    const int seen = value.data().toString().toInt();
    ASSERT_NO_FATAL_FAILURE(writeWatchCell(watch, value, QStringLiteral("-20000")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const int now = value.data().toString().toInt(&ok);
        return ok && now < seen - 10000;
    }, 20000)) << value.data().toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The cell is drawn with its text, not left blank.
        const QImage cell = watch->viewport()->grab(watch->visualRect(value)).toImage();
        // Inside the cell's border lines.
        const QRgb ground = cell.pixel(3, 3);
        int inked = 0;
        for (int x = 3; x < cell.width() - 3; ++x)
            for (int y = 3; y < cell.height() - 3; ++y)
                inked += cell.pixel(x, y) != ground;
        return inked > 10;
    }, 5000));
    for (const QString &l : outputSince(beforeWrite))
        EXPECT_FALSE(l.startsWith(QLatin1String("##"))) << l.toStdString();

    // Simulation stopped: the link goes, and with it every sign of a live
    // controller, without waiting for the host: one that cannot end just now
    // (stopped by a signal) does not hold up the window.
    BuildAndRunManager *manager = road::assembly()->control()->getAppManager()->buildAndRunManager();
    ASSERT_TRUE(manager->simulator()->simulatorProcess());
    const pid_t host = pid_t(manager->simulator()->simulatorProcess()->processId());
    ASSERT_GT(host, 0);
    ASSERT_EQ(::kill(host, SIGSTOP), 0);
    struct Resume
    {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{host};
    press(QStringLiteral("action_simulation"));
    EXPECT_EQ(manager->simulationState(), int(BuildAndRunManager::SimulationOff));
    EXPECT_FALSE(w->simulationAction()->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([link] { return link->modbusState() == int(ModbusWorker::Unconnected); }, 20000));
    // Still there, asked to end: it ends once it can.
    EXPECT_EQ(::kill(host, 0), 0);
    ::kill(host, SIGCONT);
    EXPECT_TRUE(QTest::qWaitFor([host] { return ::kill(host, 0) != 0; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("stop")
                                             && w->runStateLabel()->styleSheet().isEmpty(); }, 5000))
        << w->runStateLabel()->text().toStdString() << " " << w->runStateLabel()->styleSheet().toStdString();
    EXPECT_EQ(action(QStringLiteral("action_plc_run"))->text(), QStringLiteral("PLC run"));
    EXPECT_TRUE(value.data().toString().isEmpty()) << value.data().toString().toStdString();
    EXPECT_TRUE(scene->monitoredInstance().isEmpty());
}

// A host that cannot listen (the port taken by a socket that does not listen)
// ends with an error: the output window says why, the IDE is offline and no
// connection is tried.
TEST_F(RunRoad, HostThatCannotListenEndsAndIsReported)
{
    const int blocker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(blocker, 0);
    const std::unique_ptr<int, void (*)(int *)> closer(new int(blocker), [](int *fd) {
        ::close(*fd);
        delete fd;
    });
    sockaddr_in any = {};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
    socklen_t length = sizeof any;
    ASSERT_EQ(::getsockname(blocker, reinterpret_cast<sockaddr *>(&any), &length), 0);
    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(ntohs(any.sin_port)));

    MainWindow *w = window();
    BuildAndRunManager *manager = road::assembly()->control()->getAppManager()->buildAndRunManager();
    const int from = road::workbench().getOutputWidget()->toPlainText().size();
    press(QStringLiteral("action_simulation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->simulationState() != BuildAndRunManager::SimulationStarting; },
                                240000));
    const auto reported = [from] {
        return outputSince(from).filter(QStringLiteral("Kordaview ended with an error")).join('\n');
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported().isEmpty(); }, 60000)) << outputSince(from).join('\n').toStdString();
    EXPECT_TRUE(reported().contains(QLatin1String("cannot listen on 127.0.0.1:"))) << reported().toStdString();
    EXPECT_TRUE(reported().contains(QLatin1String("Address already in use"))) << reported().toStdString();
    EXPECT_EQ(manager->simulationState(), int(BuildAndRunManager::SimulationOff));
    EXPECT_FALSE(w->simulationAction()->isChecked());
    EXPECT_TRUE(w->simulationAction()->isEnabled());
    EXPECT_EQ(manager->modbusController()->modbusState(), int(ModbusWorker::Unconnected));
    EXPECT_EQ(outputSince(from).filter(QStringLiteral("Connection failed")).size(), 0);
    EXPECT_NE(w->downloadStateLabel()->state(), LabelSucceeded);
}

// A host that ends by itself (its window closed): the IDE goes offline at once
// and says so, without waiting for the link's watchdog.
TEST_F(RunRoad, HostThatEndsByItselfTakesTheIdeOffline)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
    MainWindow *w = window();
    const int from = road::workbench().getOutputWidget()->toPlainText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000));
    BuildAndRunManager *manager = road::assembly()->control()->getAppManager()->buildAndRunManager();
    ModbusController *link = manager->modbusController();
    ASSERT_TRUE(manager->simulator()->simulatorProcess());
    manager->simulator()->simulatorProcess()->write("quit\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !outputSince(from).filter(QStringLiteral("Kordaview ended.")).isEmpty(); },
                                20000));
    EXPECT_EQ(manager->simulationState(), int(BuildAndRunManager::SimulationOff));
    EXPECT_FALSE(w->simulationAction()->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([link] { return link->modbusState() == int(ModbusWorker::Unconnected); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("stop"); }, 5000));
    // Started again, it builds, downloads and runs as before.
    press(QStringLiteral("action_simulation"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return manager->simulationState() == BuildAndRunManager::SimulationRunning && manager->pendingTransfers() == 0
               && w->runStateLabel()->text() == QLatin1String("run");
    }, 240000)) << outputSince(from).join('\n').toStdString();
}

// The latch on the controller's own IO beside the counting CFC program: the
// simulator's inputs set through its own input, the ladder editor shows DO1
// holding after DI0 is released and dropping at DI1, and the counter written
// from its value box in the CFC editor reads back.
TEST_F(RunRoad, LatchOnTheSimulatorsInputsAndACounterWrittenFromItsValueBox)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
    Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New program")));
    Answers::push(QStringLiteral("new POU"), newPouAnswer(QStringLiteral("Latch")));
    contextMenuOn(projectTree()->topLevelItem(0));
    ASSERT_TRUE(settle()) << Answers::pending().join(',').toStdString();
    if (!activeLadderView())
        doubleClick(treeItem(QStringLiteral("Latch")));
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() && activeLadderView()->isVisible(); }, 5000));
    LdGraphicsView *view = activeLadderView();
    // DO1, since the template's main blinks DO0.
    drawLatch(view, QStringLiteral("DI0"), QStringLiteral("DI1"), QStringLiteral("DO1"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(instruction(view, 0, QStringLiteral("-()-"), QStringLiteral("DO1")));

    // The program in the project's task, beside main.
    Answers::push(QStringLiteral("task menu"), chooseMenuEntry(QStringLiteral("Add program")));
    Answers::push(QStringLiteral("add program"), addProgramAnswer(QStringLiteral("Latch")));
    contextMenuOn(treeItem(QStringLiteral("task0")));
    ASSERT_TRUE(settle()) << Answers::pending().join(',').toStdString();

    MainWindow *w = window();
    BuildAndRunManager *manager = road::assembly()->control()->getAppManager()->buildAndRunManager();
    const int from = road::workbench().getOutputWidget()->toPlainText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000));
    press(QStringLiteral("action_live_debug"));

    // The ladder editor in front shows the latch's values.
    doubleClick(treeItem(QStringLiteral("Latch")));
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() != nullptr; }, 5000));
    view = activeLadderView();
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->ldScene()->instancePrefix().isEmpty(); }, 5000));
    const auto shown = [&view](const char *instructionName, const char *text) {
        return liveText(view, 0, QLatin1String(instructionName), QLatin1String(text));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("-()-", "DO1") == QLatin1String("FALSE"); }, 20000))
        << shown("-()-", "DO1").toStdString() << " for " << view->ldScene()->instancePrefix().toStdString();

    // DI0 set and released through the simulator's own input.
    QProcess *host = manager->simulator()->simulatorProcess();
    ASSERT_TRUE(host);
    host->write("di 0 1\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("-()-", "DO1") == QLatin1String("TRUE"); }, 20000))
        << shown("-()-", "DO1").toStdString();
    host->write("di 0 0\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("-||-", "DI0") == QLatin1String("FALSE"); }, 20000));
    // The cycle that saw DI0 released kept DO1.
    EXPECT_EQ(shown("-()-", "DO1"), QStringLiteral("TRUE"));
    EXPECT_EQ(shown("-||-", "DO1"), QStringLiteral("TRUE"));
    host->write("di 1 1\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("-()-", "DO1") == QLatin1String("FALSE"); }, 20000))
        << shown("-()-", "DO1").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("-|/|-", "DI1") == QLatin1String("TRUE"); }, 20000));

    // The counter written from its value box in the CFC editor reads back.
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000));
    CFCgraphicsView *cfc = currentCfcView();
    ASSERT_TRUE(QTest::qWaitFor([cfc] { return cfc->cfcScene()->isMonitoringActive(); }, 5000));
    CfcVarElement *count = nullptr;
    for (QGraphicsItem *i : cfc->cfcScene()->items()) {
        auto *v = dynamic_cast<CfcVarElement *>(i);
        if (v && v->name() == QLatin1String("Count") && v->varKind() == 4)
            count = v;
    }
    ASSERT_TRUE(count);
    const int index
        = road::assembly()->control()->getAppManager()->compiledVariables()->indexOf(QStringLiteral("MAIN.COUNT"));
    Montior *monitor = road::assembly()->control()->getMonitor();
    ASSERT_TRUE(monitor);
    // A value must have been read before the box offers to write it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor->valueOf(index).missing; }, 20000));
    Answers::push(QStringLiteral("write prompt"), [](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        if (!edit)
            return false;
        retype(edit, QStringLiteral("-30000"));
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    });
    cfc->ensureVisible(count);
    QTest::mouseDClick(cfc->viewport(), Qt::LeftButton, Qt::NoModifier,
                       cfc->mapFromScene(count->mapToScene(count->boundingRect().center())));
    ASSERT_TRUE(settle()) << Answers::pending().join(',').toStdString();
    bool ok = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->valueOf(index).text.toInt(&ok) < -20000 && ok; }, 20000))
        << monitor->valueOf(index).text.toStdString();
}
