// The simulate action end to end: the Blinker template is saved, built for the
// simulator and the device, the host is started, the link connects to it and
// downloads the images, live debug shows the counter rising in the watch
// window, the download action sets the clock and leaves the program stopped,
// PLC run runs and stops it and a written value reaches it, and pressing
// simulate again ends the host. Beside it: a download cancelled or asked
// without a build, a compile while simulating that succeeds and one that
// fails, and Simulation mode ended before its link is up.
#include "AtRest.h"
#include "ShellFixture.h"

#include "cfc/CFCManager.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CfcVarElement.h"
#include "compile/Workbench.h"

#include "project/BodyManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/LiveDebugControl.h"
#include "shell/SimulatorSession.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "project/plc_pou.h"
#include "compile/CompileStateLable.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "online/Montior.h"
#include "compile/OutputWidget.h"
#include "shell/ProgrammingMainWindow.h"
#include "foundation/PublicResource.h"
#include "project/ui/TaskTimeMainWindow.h"
#include "project/ui/TaskTimeModel.h"
#include "online/VarCsvToMap.h"
#include "online/WatchWindowManager.h"
#include "onlineclient.h"
#include "simsession.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QStringList files = QDir(from).entryList(QDir::Files);
    for (const QString &f : files)
        if (!QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f))
            return false;
    return !files.isEmpty();
}

// The Blinker template copied, opened (prepare, when given, changes it then) and
// simulated: both builds done, the host started and the images downloaded.
void simulateBlinker(MainProcessControl *control, const QString &base, BuildAndRunManager **started,
                     const std::function<void()> &prepare = {})
{
    const QString folder = base + QStringLiteral("/Blinker");
    ASSERT_TRUE(copyFolder(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), folder));
    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(freePort()));
    answerFiles([folder](const QString &, const QString &, const QString &, bool) {
        return folder + QStringLiteral("/Blinker.vantrelprj");
    });
    control->openProject();
    ASSERT_TRUE(control->isProjectOpen());
    if (prepare)
        prepare();
    BuildAndRunManager *manager = control->getAppManager()->buildAndRunManager();
    ASSERT_NE(manager, nullptr);
    MainWindow *w = ShellEnv::window;
    EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Uncompiled"));
    EXPECT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Undownload"));

    // The output window is shared by the tests of this program: only what this run printed counts.
    const int from = ShellEnv::workbench().getOutputWidget()->toPlainText().size();
    w->simulationAction()->trigger();
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationStarting);
    EXPECT_FALSE(w->simulationAction()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->downloadStateLabel()->state() == LabelSucceeded
                                             || w->downloadStateLabel()->state() == LabelFailed
                                             || manager->simulationState() == BuildAndRunManager::SimulationOff; },
                                240000))
        << ShellEnv::workbench().getOutputWidget()->toPlainText().toStdString();
    const QString log = ShellEnv::workbench().getOutputWidget()->toPlainText().mid(from);
    ASSERT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Success!")) << log.toStdString();
    EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Success!"));
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationRunning);
    EXPECT_TRUE(w->simulationAction()->isChecked());
    EXPECT_EQ(log.count(QStringLiteral("Successed to compile program.")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("/simulation/Kordaview ")));
    // The link waited for the host to listen: no failed attempt before it.
    EXPECT_FALSE(log.contains(QStringLiteral("Connection failed"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Total code size:")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/buildx86/plc.dll")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/build/prog.bin")));
    EXPECT_EQ(manager->modbusController()->modbusState(), int(ModbusWorker::Connected));
    *started = manager;
}

} // namespace

TEST_F(ShellTest, SimulateBuildsStartsTheHostDownloadsAndShowsLiveValues)
{
    // The download options answered are the user's choices, which the IDE keeps.
    const rest::KeptSettings keptSettings;
    BuildAndRunManager *manager = nullptr;
    simulateBlinker(control, dir.path(), &manager);
    ASSERT_NE(manager, nullptr);
    MainWindow *w = ShellEnv::window;

    // Live debug: the blinker's counter rises in the watch window.
    ASSERT_TRUE(w->liveDebugAction()->isEnabled());
    w->liveDebugAction()->trigger();
    EXPECT_TRUE(manager->liveDebug()->isOn());
    EXPECT_FALSE(w->downloadAction()->isEnabled());
    WatchWindowManager *watch = control->getAppManager()->getWatchManager();
    QString counterPath;
    for (auto it = control->getAppManager()->compiledVariables()->varsByName.constBegin(); it != control->getAppManager()->compiledVariables()->varsByName.constEnd();
         ++it)
        if (it.key().endsWith(QLatin1String(".COUNT")))
            counterPath = it.key();
    ASSERT_FALSE(counterPath.isEmpty());
    watch->addVariable(counterPath);
    watch->resolveVariableIndices();
    const qint32 index = watch->lookupVarIndex(counterPath);
    ASSERT_GE(index, 0);
    bool first = false;
    int start = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        watch->requestValues();
        bool ok = false;
        const int value = watch->valueText(index).toInt(&ok);
        if (!ok)
            return false;
        if (!first) {
            first = true;
            start = value;
            return false;
        }
        return value > start;
    }, 20000)) << watch->valueText(index).toStdString();
    w->liveDebugAction()->trigger();
    EXPECT_FALSE(manager->liveDebug()->isOn());

    // The download's options dialog cancelled: nothing is built or sent.
    {
        const int from = ShellEnv::workbench().getOutputWidget()->toPlainText().size();
        ShellEnv::prompts->onDialog.insert("DownloadFileDialog", [](QDialog *d) { return closeDialog(d, false); });
        ASSERT_TRUE(w->downloadAction()->isEnabled());
        w->downloadAction()->trigger();
        EXPECT_FALSE(manager->compiler()->isBusy());
        EXPECT_EQ(manager->pendingTransfers(), 0);
        EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Success!"));
        EXPECT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Success!"));
        EXPECT_TRUE(w->downloadAction()->isEnabled());
        EXPECT_FALSE(ShellEnv::workbench().getOutputWidget()->toPlainText().mid(from).contains(
            QStringLiteral("compile program")));
    }
    // Nothing built since: a download asks first, and Yes builds for the device
    // (with no save) and then sends what it built, which the simulator refuses.
    {
        const int from = ShellEnv::workbench().getOutputWidget()->toPlainText().size();
        ShellEnv::questions.clear();
        ShellEnv::answers = {QMessageBox::Yes};
        manager->downloadCodeClick();
        EXPECT_EQ(ShellEnv::questions,
                  QStringList("This project has not been compiled. Do you want to compile it and then download it?"));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !manager->compiler()->isBusy() && w->downloadStateLabel()->state() == LabelFailed;
        }, 240000)) << ShellEnv::workbench().getOutputWidget()->toPlainText().mid(from).toStdString();
        const QString log = ShellEnv::workbench().getOutputWidget()->toPlainText().mid(from);
        EXPECT_EQ(log.count(QStringLiteral("Successed to compile program.")), 1) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Download file successfully!"))) << log.toStdString();
        EXPECT_EQ(manager->pendingTransfers(), 0);
        EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Success!"));
        EXPECT_EQ(manager->buildResult(), BuildAndRunManager::BuildSucceeded);
        EXPECT_EQ(takeWarnings(),
                  QStringList("Download|The program was built for a NOXA-2DE-16124 controller, but the connected "
                              "controller is the simulator. \"Simulation mode\" builds the program for the simulator "
                              "and runs it there."));
        EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationRunning);
    }
    // The download action: options answered, a device build, the images sent with
    // the clock set from the PC and the program left stopped after loading.
    answerDownloadOptions(true, true, false);
    ASSERT_TRUE(w->downloadAction()->isEnabled());
    w->downloadAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->pendingTransfers() == 0
                                             && w->downloadStateLabel()->state() != LabelBusy; },
                                120000));
    EXPECT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Success!"))
        << ShellEnv::workbench().getOutputWidget()->toPlainText().toStdString();
    // Loaded: the new program's counter is back at its initial 0, where a run
    // would raise it in the next cycle, and the controller reports stop.
    {
        OnlineClient c;
        ASSERT_TRUE(c.connectTo(qEnvironmentVariableIntValue("NOXA_SIM_MODBUS_PORT")));
        std::vector<std::vector<uint8_t>> v;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return readVariables(c, {uint32_t(index)}, v) && v.size() == 1 && v[0].size() == 2 && v[0][0] == 0
                && v[0][1] == 0;
        }, 10000));
        std::vector<uint8_t> info;
        ASSERT_TRUE(c.command(31, {}, info));
        ASSERT_EQ(info.size(), 123u);
        EXPECT_EQ(info[92], 0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->runStateLabel()->text() == QLatin1String("stop"); }, 5000))
        << w->runStateLabel()->text().toStdString();
    QByteArray clock;
    QObject::connect(manager->modbusController(), &ModbusController::readRegisterComplete,
                     [&clock](bool ok, int addr, QByteArray value) {
                         if (ok && addr == 10600)
                             clock = value;
                     });
    manager->modbusController()->readRegister(10600, 14);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock.isEmpty(); }, 5000));
    // Year, month, day, weekday, hour, minute, second.
    ASSERT_EQ(clock.size(), 14);
    const auto word = [&clock](int i) { return int(quint8(clock.at(2 * i))) | int(quint8(clock.at(2 * i + 1))) << 8; };
    const QDateTime read(QDate(word(0), word(1), word(2)), QTime(word(4), word(5), word(6)));
    EXPECT_EQ(word(3), read.date().dayOfWeek() % 7);
    EXPECT_LE(qAbs(read.secsTo(QDateTime::currentDateTime())), 3) << clock.toHex().toStdString();
    ShellEnv::prompts->onExec = nullptr;

    // PLC run from the programming window: the stopped program runs, its counter
    // rises, a written 0 lowers a later read, a text that is no INT sends nothing,
    // and the action stops it again.
    QAction *run = w->programmingWindow()->plcRun()->plcRunAction();
    ASSERT_TRUE(run->isEnabled());
    run->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->runStateLabel()->text() == QLatin1String("run"); }, 5000))
        << w->runStateLabel()->text().toStdString();
    EXPECT_EQ(run->text(), QStringLiteral("PLC stop"));

    // The task timing window shows the running program's task with its period,
    // and its cycle count rises from one reading to the next.
    TaskTimeMainWindow *timing = w->programmingWindow()->taskTimeWindow();
    ASSERT_NE(timing, nullptr);
    timing->handleActiontriggedStart();
    const auto cycles = [timing] {
        const TaskTimeModel *model = timing->model();
        if (model->rowCount() != 1 || model->index(0, 0).data().toString() != QLatin1String("task0"))
            return -1LL;
        bool ok = false;
        const qlonglong n = model->index(0, 3).data().toString().toLongLong(&ok);
        return ok ? n : -1LL;
    };
    qlonglong firstCount = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (firstCount = cycles()) > 0; }, 5000)) << firstCount;
    // The last period measured: about the task's 20 ms, later on a loaded machine.
    const int period = timing->model()->index(0, 2).data().toString().toInt();
    EXPECT_GE(period, 10);
    EXPECT_LE(period, 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cycles() > firstCount; }, 5000));
    timing->handleActiontriggedStop();
    EXPECT_FALSE(timing->readTimer()->isActive());
    w->liveDebugAction()->trigger();
    ASSERT_TRUE(manager->liveDebug()->isOn());
    const auto counter = [&] {
        watch->requestValues();
        bool ok = false;
        const int value = watch->valueText(index).toInt(&ok);
        return ok ? value : -1;
    };
    int before = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (before = counter()) >= 100; }, 10000)) << before;
    Montior *monitor = control->getAppManager()->getMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->writeVariableValue(index, QStringLiteral("abc")), -1);
    watch->writeValue(index, QStringLiteral("0"));
    int after = -1;
    EXPECT_TRUE(QTest::qWaitFor([&] { after = counter(); return after >= 0 && after < before; }, 5000))
        << before << " then " << after;
    w->liveDebugAction()->trigger();
    run->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->runStateLabel()->text() == QLatin1String("stop"); }, 5000))
        << w->runStateLabel()->text().toStdString();
    EXPECT_EQ(run->text(), QStringLiteral("PLC run"));

    // Pressed again: the host ends.
    QProcess *host = manager->simulator()->simulatorProcess();
    ASSERT_NE(host, nullptr);
    w->simulationAction()->trigger();
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationOff);
    EXPECT_EQ(manager->simulator()->simulatorProcess(), nullptr);
    EXPECT_FALSE(w->simulationAction()->isChecked());
    // Saved by its build and unchanged since: closing asks nothing.
    control->menuColseProject();
    qunsetenv("NOXA_SIM_MODBUS_PORT");
}

TEST_F(ShellTest, ClosingTheProjectWhileTheDownloadWaitsLeavesNothingBehind)
{
    // The download options answered are the user's choices, which the IDE keeps.
    const rest::KeptSettings keptSettings;
    BuildAndRunManager *started = nullptr;
    simulateBlinker(control, dir.path(), &started);
    ASSERT_NE(started, nullptr);
    QPointer<BuildAndRunManager> manager(started);
    MainWindow *w = ShellEnv::window;
    answerDownloadOptions(false, false, false);
    // The manager waits a second for the link before it sends the images; the
    // user closes the project in that second.
    bool closed = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (closed || !manager || manager->pendingTransfers() != 2)
            return;
        closed = true;
        // Saved by its build and unchanged since: closing asks nothing.
        control->menuColseProject();
    });
    poll.start();
    ASSERT_TRUE(w->downloadAction()->isEnabled());
    w->downloadAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 120000))
        << ShellEnv::workbench().getOutputWidget()->toPlainText().toStdString();
    poll.stop();
    EXPECT_FALSE(control->isProjectOpen());
    EXPECT_TRUE(manager.isNull());
    // The answers of the link find nobody waiting for them: the worker answers
    // in order, so the answer of a later request comes after all of them.
    QObject receiver;
    bool answered = false;
    ModbusController *link = ShellEnv::workbench().getModbusController();
    QObject::connect(link, &ModbusController::readRegisterComplete, &receiver,
                     [&answered](bool, int addr, QByteArray) { answered = answered || addr == 0; });
    link->readRegister(0, 251); // more than one request carries: answered at once
    ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 10000));
    EXPECT_FALSE(control->isProjectOpen());
    ShellEnv::prompts->onExec = nullptr;
    qunsetenv("NOXA_SIM_MODBUS_PORT");
}

// Compiled while the simulator runs: both builds, then the new images go to the
// running simulator as a download with a run after loading, and it runs the new
// program (its retained data as after any download of a program).
TEST_F(ShellTest, CompileWhileSimulatingRunsTheNewProgram)
{
    PlcPou *main = nullptr;
    BuildAndRunManager *manager = nullptr;
    simulateBlinker(control, dir.path(), &manager, [&] {
        main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    });
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(main, nullptr);
    MainWindow *w = ShellEnv::window;
    QString countPath;
    for (auto it = control->getAppManager()->compiledVariables()->varsByName.constBegin(); it != control->getAppManager()->compiledVariables()->varsByName.constEnd();
         ++it)
        if (it.key().endsWith(QLatin1String(".COUNT")))
            countPath = it.key();
    ASSERT_FALSE(countPath.isEmpty());
    const uint32_t index = uint32_t(control->getAppManager()->compiledVariables()->varsByName.value(countPath).index);
    const int port = qEnvironmentVariableIntValue("NOXA_SIM_MODBUS_PORT");
    const auto count = [&] {
        OnlineClient c;
        std::vector<std::vector<uint8_t>> v;
        if (!c.connectTo(port) || !readVariables(c, {index}, v) || v.size() != 1 || v[0].size() != 2)
            return -1;
        return int(int16_t(v[0][0] | v[0][1] << 8));
    };
    int before = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (before = count()) >= 50; }, 20000)) << before;

    // The counter now steps by 5: the constant changed in the diagram the CFC editor keeps.
    auto *diagram = dynamic_cast<CFCManager *>(main->bodyManager());
    ASSERT_NE(diagram, nullptr);
    CfcVarElement *step = nullptr;
    for (QGraphicsItem *item : diagram->scene()->items())
        if (auto *v = dynamic_cast<CfcConstantElement *>(item))
            if (v->localId() == 2)
                step = v;
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->name(), QStringLiteral("1"));
    step->setName(QStringLiteral("5"));

    const qint64 firstHost = manager->simulator()->simulatorProcess()->processId();
    const int from = ShellEnv::workbench().getOutputWidget()->toPlainText().size();
    ASSERT_TRUE(w->compileAction()->isEnabled());
    w->compileAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return manager->simulator()->simulatorProcess() && manager->simulator()->simulatorProcess()->processId() == firstHost
            && manager->modbusController()->modbusState() == int(ModbusWorker::Connected)
            && manager->pendingTransfers() == 0 && w->downloadStateLabel()->state() == LabelSucceeded
            && w->compileStateLabel()->state() == LabelSucceeded;
    }, 240000)) << ShellEnv::workbench().getOutputWidget()->toPlainText().mid(from).toStdString();
    const QString log = ShellEnv::workbench().getOutputWidget()->toPlainText().mid(from);
    EXPECT_EQ(log.count(QStringLiteral("Successed to compile program.")), 2) << log.toStdString();
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationRunning);
    EXPECT_TRUE(w->simulationAction()->isChecked());

    // The new program: in steps of 5, from the start value a download gives it.
    int first = -1, second = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (first = count()) >= 0; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { second = count(); return second > first; }, 20000)) << first;
    EXPECT_EQ((second - first) % 5, 0) << first << " then " << second;
    EXPECT_EQ(first % 5, 0) << first;

    // A compile that fails while the simulator runs: nothing is loaded, nothing put
    // in front, and the simulator runs the last program on.
    step->setName(QStringLiteral("Nowhere"));
    const int failedFrom = ShellEnv::workbench().getOutputWidget()->toPlainText().size();
    ASSERT_TRUE(w->compileAction()->isEnabled());
    w->compileAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !manager->compiler()->isBusy() && w->compileStateLabel()->state() != LabelBusy;
    }, 240000));
    const QString failedLog = ShellEnv::workbench().getOutputWidget()->toPlainText().mid(failedFrom);
    EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Failed!")) << failedLog.toStdString();
    EXPECT_FALSE(failedLog.contains(QStringLiteral("Successed to compile program."))) << failedLog.toStdString();
    EXPECT_EQ(manager->pendingTransfers(), 0);
    EXPECT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Success!"));
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationRunning);
    EXPECT_TRUE(w->simulationAction()->isChecked());
    EXPECT_EQ(manager->simulator()->simulatorProcess()->processId(), firstHost);
    const int running = count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() > running; }, 20000)) << running;

    w->simulationAction()->trigger();
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationOff);
    // Saved by its build and unchanged since: closing asks nothing.
    control->menuColseProject();
    qunsetenv("NOXA_SIM_MODBUS_PORT");
}

// Simulation mode stopped, and the project closed, once the host has started and
// before the link to it is up: the link does not open, nothing is sent, and the
// host ends.
TEST_F(ShellTest, SimulationEndedBeforeItsLinkIsUpSendsNothing)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "the project closed" : "Simulation mode pressed again");
        const QString folder = dir.path() + (close ? QStringLiteral("/Closed") : QStringLiteral("/Stopped"));
        ASSERT_TRUE(copyFolder(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), folder));
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(freePort()));
        control->openProjectFile(folder + QStringLiteral("/Blinker.vantrelprj"));
        ASSERT_TRUE(control->isProjectOpen());
        QPointer<BuildAndRunManager> manager(control->getAppManager()->buildAndRunManager());
        MainWindow *w = ShellEnv::window;
        OutputWidget *output = ShellEnv::workbench().getOutputWidget();
        w->simulationAction()->trigger();
        // The host runs and has not said yet that it listens: the link waits for it.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return manager->simulationState() != BuildAndRunManager::SimulationStarting;
        }, 240000)) << output->toPlainText().toStdString();
        ASSERT_EQ(manager->simulationState(), BuildAndRunManager::SimulationRunning) << output->toPlainText().toStdString();
        ASSERT_TRUE(manager->simulator()->isRunning());
        ASSERT_FALSE(manager->simulator()->isListening());
        QPointer<QProcess> host(manager->simulator()->simulatorProcess());
        const int from = output->toPlainText().size();
        if (close) {
            ShellEnv::answers = {QMessageBox::No};
            control->menuColseProject();
            ShellEnv::answers.clear();
            EXPECT_FALSE(control->isProjectOpen());
            EXPECT_TRUE(manager.isNull());
        } else {
            w->simulationAction()->trigger();
            EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationOff);
            EXPECT_FALSE(w->simulationAction()->isChecked());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.isNull() || host->state() == QProcess::NotRunning; }, 20000));
        const QString log = output->toPlainText().mid(from);
        EXPECT_FALSE(log.contains(QStringLiteral("Modbus TCP connecting"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Download file"))) << log.toStdString();
        EXPECT_EQ(w->downloadStateLabel()->state(), close ? LabelBlank : LabelIdle);
        EXPECT_NE(ShellEnv::workbench().getModbusController()->modbusState(), int(ModbusWorker::Connected));
        if (!close) {
            EXPECT_EQ(manager->pendingTransfers(), 0);
            ShellEnv::answers = {QMessageBox::No};
            control->menuColseProject();
            ShellEnv::answers.clear();
        }
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }
}
