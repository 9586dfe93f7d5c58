// The simulate action end to end: the Blinker template is saved, built for the
// simulator and the device, the host is started, the link connects to it and
// downloads the images, live debug shows the counter rising in the watch
// window, and pressing simulate again ends the host.
#include "ShellFixture.h"

#include "BuildAndRunManager.h"
#include "CompileStateLable.h"
#include "ModbusController.h"
#include "ModbusWorker.h"
#include "OutputWidget.h"
#include "PublicResource.h"
#include "VarCsvToMap.h"
#include "WatchWindowManager.h"
#include "onlineclient.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Copies the files directly in the folder, not its subfolders. QFile::copy does not overwrite, so
// a name already present in the target gives false, as does an empty or missing source.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QStringList files = QDir(from).entryList(QDir::Files);
    for (const QString &f : files)
        if (!QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f))
            return false;
    return !files.isEmpty();
}

} // namespace

TEST_F(ShellTest, SimulateBuildsStartsTheHostDownloadsAndShowsLiveValues)
{
    const QString folder = dir.path() + QStringLiteral("/Blinker");
    ASSERT_TRUE(copyFolder(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), folder));
    // Set before the simulation starts, since a child process gets its environment when it is
    // launched.
    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(freePort()));
    control->dialogs().openFile = [folder](const QString &) { return folder + QStringLiteral("/Blinker.vantrelprj"); };
    control->openProject();
    ASSERT_TRUE(control->isProjectOpen());
    BuildAndRunManager *manager = control->getAppManager()->buildAndRunManager();
    ASSERT_NE(manager, nullptr);
    MainWindow *w = ShellEnv::window;
    EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Uncompiled"));
    EXPECT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Undownload"));

    w->simulationAction()->trigger();
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationStarting);
    EXPECT_FALSE(w->simulationAction()->isEnabled());
    // The wait runs the event loop for up to 240000 ms, four minutes. It also ends on a failed
    // download or when the simulation goes off, so a broken build is reported at once with the
    // output text; success itself is checked below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->downloadStateLabel()->state() == LabelSucceeded
                                             || w->downloadStateLabel()->state() == LabelFailed
                                             || manager->simulationState() == BuildAndRunManager::SimulationOff; },
                                240000))
        << shellResource()->getOutputWidget()->toPlainText().toStdString();
    const QString log = shellResource()->getOutputWidget()->toPlainText();
    ASSERT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Success!")) << log.toStdString();
    EXPECT_EQ(w->compileStateLabel()->text(), QStringLiteral("Success!"));
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationRunning);
    EXPECT_TRUE(w->simulationAction()->isChecked());
    // One success line for each of the two builds, whose results are checked below: plc.dll for
    // the simulator and prog.bin for the device.
    EXPECT_EQ(log.count(QStringLiteral("Successed to compile program.")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("/simulation/Kordaview ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Total code size:")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/buildx86/plc.dll")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/build/prog.bin")));
    EXPECT_EQ(manager->modbusController()->modbusState(), int(ModbusWorker::Connected));

    // Live debug: the blinker's counter rises in the watch window.
    ASSERT_TRUE(w->liveDebugAction()->isEnabled());
    w->liveDebugAction()->trigger();
    EXPECT_TRUE(manager->isLiveDebugOn());
    EXPECT_FALSE(w->downloadAction()->isEnabled());
    WatchWindowManager *watch = control->getAppManager()->getWatchManager();
    QString counterPath;
    // The key is matched by its ending, so the test need not know the path in front of it; with
    // several matches the last one in map order is used.
    for (auto it = VarCsvToMap::instance()->varsByName.constBegin(); it != VarCsvToMap::instance()->varsByName.constEnd();
         ++it)
        if (it.key().endsWith(QLatin1String(".COUNT")))
            counterPath = it.key();
    ASSERT_FALSE(counterPath.isEmpty());
    // The variable has to be in the watch list before indices are resolved, and the lookup comes
    // after that; a negative index stops the test here.
    watch->addVariable(counterPath);
    watch->resolveVariableIndices();
    const qint32 index = watch->lookupVarIndex(counterPath);
    ASSERT_GE(index, 0);
    bool first = false;
    int start = 0;
    // Each poll asks for values again and reads the current text, which may not be a number yet.
    // The first number only sets the base: with 5 read first, another 5 keeps waiting and 6 ends
    // the wait. Comparing with a base shows that the value moves, not just that one arrived.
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
    EXPECT_FALSE(manager->isLiveDebugOn());

    // Pressed again: the host ends.
    QProcess *host = manager->simulatorProcess();
    // Checked while the host runs, so that the null pointer expected after the stop shows a real
    // change.
    ASSERT_NE(host, nullptr);
    // No wait follows, so the stop has to be complete, with the state off and the process pointer
    // cleared, by the time trigger returns.
    w->simulationAction()->trigger();
    EXPECT_EQ(manager->simulationState(), BuildAndRunManager::SimulationOff);
    EXPECT_EQ(manager->simulatorProcess(), nullptr);
    EXPECT_FALSE(w->simulationAction()->isChecked());
    // The project is closed here while its temporary folder still exists, with No ready for a
    // question on closing.
    ShellEnv::answers = {QMessageBox::No};
    control->menuColseProject();
    // The variable belongs to the whole process and would otherwise carry over to later tests.
    qunsetenv("NOXA_SIM_MODBUS_PORT");
}
