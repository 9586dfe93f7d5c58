// Every controller model of the catalogue on the whole road of a new user, in
// the assembled IDE: a project from the wizard, a latch on the model's own last
// input and output, built for the simulator and the device by "Simulation mode",
// running; the simulator's window shows the model's front (its LCD and keys only
// where it has them, its own IO); the editor shows the coil's value live, the
// output follows the input clicked in the window and holds, a FALSE written from
// the watch window drops it; stopped. And a project switched to the model with
// File > "Switch device type" builds and runs too. The models are read from the
// catalogue's files: a model added there is on this road with no new test.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"
#include "RoadOnline.h"

#include "app/ApplicationAssembly.h"
#include "compile/CompileStateLable.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdNetItems.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "online/WatchWindowView.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/SimulatorSession.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <string>
#include <vector>

using namespace road;

namespace {

class ModelRoad : public catalogue::ModelTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ModelTest::SetUp());
        Answers::clear();
        ASSERT_GE(front.digitalInputs.size(), 2) << "a set and a reset input";
        ASSERT_GE(front.digitalOutputs.size(), 1);
        ASSERT_TRUE(simulatorOnAFreePort());
        window()->setCurrentPage(1);
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    BuildAndRunManager *manager() const { return assembly()->control()->getAppManager()->buildAndRunManager(); }

    // "Simulation mode": both builds, the host started, the program downloaded and running;
    // the host's lines from then on in hostLines.
    void simulateToRun()
    {
        hostLines.clear();
        QObject::connect(manager()->simulator(), &SimulatorSession::hostOutputLine, &lines,
                         [this](const QString &line) { hostLines << line; });
        const int from = outputText().size();
        ASSERT_NO_FATAL_FAILURE(startSimulation(from));
        ASSERT_TRUE(QTest::qWaitFor([] { return window()->runStateLabel()->text() == QLatin1String("run"); }, 20000))
            << window()->runStateLabel()->text().toStdString() << "\n" << outputText().mid(from).toStdString();
    }

    // The simulator's window shows the model's front: the LCD with its ten keys where the
    // model has one, nothing of them where it has none, and the model's own channels.
    void expectTheModelsFront()
    {
        const QString expected = QStringLiteral("SHOWS lcd %1 keys %2 di %3 do %4 ai %5 ao %6")
                                     .arg(front.lcd ? 1 : 0)
                                     .arg(front.lcd ? 10 : 0)
                                     .arg(front.digitalInputs.size())
                                     .arg(front.digitalOutputs.size())
                                     .arg(front.analogInputs)
                                     .arg(front.analogOutputs);
        const auto shown = [this] {
            for (int i = hostLines.size() - 1; i >= 0; --i)
                if (hostLines.at(i).startsWith(QLatin1String("SHOWS ")))
                    return hostLines.at(i);
            return QString();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected; }, 20000))
            << "the window shows \"" << shown().toStdString() << "\", not \"" << expected.toStdString() << "\"";
    }

    bool hostSaid(const QString &line) const { return hostLines.contains(line); }

    void stopSimulation()
    {
        press(QStringLiteral("action_simulation"));
        ModbusController *link = manager()->modbusController();
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager()->simulationState() == BuildAndRunManager::SimulationOff
                                                 && link->modbusState() == int(ModbusWorker::Unconnected); }, 20000));
        EXPECT_FALSE(window()->simulationAction()->isChecked());
    }

    QObject lines;
    QStringList hostLines;
};

} // namespace

TEST_P(ModelRoad, FromTheWizardToAWatchWriteInTheSimulator)
{
    // File > New project: the wizard says whether the model has an LCD.
    QString containsLcd;
    Answers::push(QStringLiteral("wizard"), newProjectWizard(QStringLiteral("Road"), dir.path(), model, &containsLcd));
    press(QStringLiteral("action_new_project"));
    ASSERT_TRUE(waitForAnswers());
    ASSERT_TRUE(assembly()->control()->isProjectOpen());
    EXPECT_EQ(containsLcd, front.lcd ? QStringLiteral("Yes") : QStringLiteral("No"));
    EXPECT_EQ(assembly()->control()->getAppManager()->getDeviceTypeName(), model);

    // A ladder program from the tree's menu: the latch on the last input and output, the first input resetting it.
    const QString set = front.digitalInputs.last(), reset = front.digitalInputs.first();
    const QString coil = front.digitalOutputs.last();
    Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New program")));
    Answers::push(QStringLiteral("new POU"), newPouAnswer(QStringLiteral("Latch")));
    contextMenuOn(projectTree()->topLevelItem(0));
    ASSERT_TRUE(waitForAnswers());
    if (!activeLadderView())
        doubleClick(treeItem(QStringLiteral("Latch")));
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() && activeLadderView()->isVisible(); }, 5000));
    LdGraphicsView *view = activeLadderView();
    drawLatch(view, set, reset, coil);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(instruction(view, 0, QStringLiteral("-()-"), coil));
    Answers::push(QStringLiteral("task menu"), chooseMenuEntry(QStringLiteral("Add program")));
    Answers::push(QStringLiteral("add program"), addProgramAnswer(QStringLiteral("Latch")));
    contextMenuOn(treeItem(QStringLiteral("task0")));
    ASSERT_TRUE(waitForAnswers());

    // Built for the simulator and the device, downloaded, running.
    const QString folder = QFileInfo(assembly()->control()->getProjectFilePath()).absolutePath();
    ASSERT_NO_FATAL_FAILURE(simulateToRun());
    for (const char *file : {"/buildx86/plc.dll", "/build/plc.bin", "/build/prog.bin"})
        EXPECT_GT(QFileInfo(folder + QLatin1String(file)).size(), 0) << file;
    ASSERT_NO_FATAL_FAILURE(expectTheModelsFront());

    // Live, the editor shows the coil off.
    press(QStringLiteral("action_live_debug"));
    doubleClick(treeItem(QStringLiteral("Latch")));
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() != nullptr; }, 5000));
    view = activeLadderView();
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->ldScene()->instancePrefix().isEmpty(); }, 5000));
    const auto shown = [&view](const char *instructionName, const QString &text) {
        return liveText(view, 0, QLatin1String(instructionName), text);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("-()-", coil) == QLatin1String("FALSE"); }, 20000))
        << shown("-()-", coil).toStdString();

    // The set input clicked on and off again in the simulator's window: the output follows and holds.
    QProcess *host = manager()->simulator()->simulatorProcess();
    ASSERT_TRUE(host);
    const int outputChannel = front.digitalOutputs.size() - 1;
    const QString on = QStringLiteral("DO %1 1").arg(outputChannel), off = QStringLiteral("DO %1 0").arg(outputChannel);
    host->write(QStringLiteral("click %1\n").arg(set).toUtf8());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("-()-", coil) == QLatin1String("TRUE") && hostSaid(on); }, 20000))
        << shown("-()-", coil).toStdString() << "\n" << hostLines.join('\n').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("-||-", set) == QLatin1String("TRUE"); }, 20000));
    host->write(QStringLiteral("click %1\n").arg(set).toUtf8());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("-||-", set) == QLatin1String("FALSE"); }, 20000));
    EXPECT_EQ(shown("-()-", coil), QStringLiteral("TRUE"));
    for (const QString &line : hostLines)
        EXPECT_FALSE(line.startsWith(QLatin1String("ERROR"))) << line.toStdString();

    // The coil's value dragged into the watch window and written FALSE there: the latch drops.
    WatchWindowView *watch = shownWatchView();
    ASSERT_TRUE(watch && watch->model());
    const int rows = watch->model()->rowCount();
    LdVariableTextItem *coilText = variableText(instruction(view, 0, QStringLiteral("-()-"), coil));
    ASSERT_TRUE(coilText);
    EXPECT_EQ(dragIntoWatch(watch, [&] {
        dragGesture(view->viewport(), viewPoint(view, coilText, coilText->valueBoxRect().center()));
    }), 1);
    ASSERT_EQ(watch->model()->rowCount(), rows + 1);
    const QModelIndex row = watch->model()->index(rows, 0);
    EXPECT_TRUE(row.data().toString().endsWith(coil, Qt::CaseInsensitive)) << row.data().toString().toStdString();
    const QModelIndex value = watch->model()->index(rows, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return value.data().toString() == QLatin1String("TRUE"); }, 20000))
        << [&] {
               QStringList cells;
               for (int r = 0; r < watch->model()->rowCount(); ++r)
                   for (int c = 0; c < watch->model()->columnCount(); ++c)
                       cells << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(watch->model()->index(r, c).data().toString());
               return cells.join(' ').toStdString();
           }();
    ASSERT_NO_FATAL_FAILURE(writeWatchCell(watch, value, QStringLiteral("FALSE")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("-()-", coil) == QLatin1String("FALSE") && hostSaid(off)
                                             && value.data().toString() == QLatin1String("FALSE"); }, 20000))
        << shown("-()-", coil).toStdString() << " " << value.data().toString().toStdString() << "\n"
        << hostLines.join('\n').toStdString();

    // A value the coil cannot hold: told why, once the edit has closed, and the coil keeps its value.
    QStringList told;
    Answers::push(QStringLiteral("refused write"), clickButton(QMessageBox::Ok, &told));
    ASSERT_NO_FATAL_FAILURE(writeWatchCell(watch, value, QStringLiteral("2")));
    ASSERT_TRUE(waitForAnswers());
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(), row.data().toString() + QStringLiteral(": \"2\" is no BOOL value: TRUE, FALSE, 1 or 0"));
    EXPECT_EQ(value.data().toString(), QStringLiteral("FALSE"));

    stopSimulation();
}

TEST_P(ModelRoad, AProjectSwitchedToTheModelBuildsAndRuns)
{
    ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
    assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
    ASSERT_TRUE(assembly()->control()->isProjectOpen());
    // From another model: the template's own one first goes elsewhere.
    QStringList targets = {model};
    if (assembly()->control()->getAppManager()->getDeviceTypeName() == model) {
        for (const QString &other : catalogue::models())
            if (other != model && targets.size() == 1)
                targets.prepend(other);
        ASSERT_EQ(targets.size(), 2) << "no other model to switch from";
    }
    for (const QString &target : targets)
        ASSERT_NO_FATAL_FAILURE(switchOpenProjectTo(target));
    ASSERT_NO_FATAL_FAILURE(simulateToRun());
    ASSERT_NO_FATAL_FAILURE(expectTheModelsFront());
    stopSimulation();
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ModelRoad, ::testing::ValuesIn(catalogue::modelParams()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return catalogue::testName(QString::fromStdString(info.param));
                         });
