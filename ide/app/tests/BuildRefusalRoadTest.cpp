// What a build must not pass as a success, on every controller model of the
// catalogue, in the assembled IDE: a program larger than the model's data
// memory fails its compile with the area, its use and the model's size, and
// Simulation mode then starts no simulator and puts the failure in front, with
// the keyboard; a ninth Modbus device on a serial port fails the compile; a
// block whose pins the editor shows unset, an open branch, a network without
// coil and a coil on an input are told at the compile, each by its POU and
// network, and a double click on the line opens the network.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "RoadConfig.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"

#include "app/ApplicationAssembly.h"
#include "compile/CompileStateLable.h"
#include "compile/OutputWidget.h"
#include "compile/Workbench.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdLogoFbElement.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdNetwork.h"
#include "modbus/RS485ConfigWidget.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/SimulatorSession.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QTextBlock>
#include <QTreeWidget>

using namespace road;

namespace {

// The model's data memory in bytes, as the device information file gives it ("64KB").
qint64 dataMemoryOf(const QString &model)
{
    const QDomDocument d = catalogue::readDocument(QStringLiteral(NOXA_DIST_DIR "/cfg/DeviceInfo.xml"));
    for (QDomElement e = d.documentElement().firstChildElement(QStringLiteral("DeviceInfo")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("DeviceInfo"))) {
        if (e.attribute(QStringLiteral("norvalt")) != model)
            continue;
        QString text = e.firstChildElement(QStringLiteral("DataMemory")).text();
        if (text.endsWith(QLatin1String("KB")))
            return text.chopped(2).toLongLong() * 1024;
    }
    return 0;
}

BuildAndRunManager *manager() { return assembly()->control()->getAppManager()->buildAndRunManager(); }

// The lines the output window got since it held `from` characters.
QStringList outputSince(int from) { return outputText().mid(from).split(QLatin1Char('\n')); }

// Compile pressed: its end, the state it ended in.
int compileProject()
{
    press(QStringLiteral("actioncompile_project"));
    const bool ended = QTest::qWaitFor([] {
        const int s = window()->compileStateLabel()->state();
        return s == LabelFailed || s == LabelSucceeded;
    }, 120000);
    return ended ? window()->compileStateLabel()->state() : -1;
}

class BuildRefusalRoad : public catalogue::ModelTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ModelTest::SetUp());
        Answers::clear();
        ASSERT_TRUE(simulatorOnAFreePort());
        window()->setCurrentPage(1);
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    // A copy of the Blinker template, its plc.xml changed by `grow`, opened and switched to the model.
    void openBlinkerOnTheModel(const std::function<void(QString &)> &grow = {})
    {
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        if (grow) {
            QFile f(dir.filePath(QStringLiteral("plc.xml")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(f.readAll());
            f.close();
            grow(text);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
        }
        assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
        if (assembly()->control()->getAppManager()->getDeviceTypeName() != model)
            ASSERT_NO_FATAL_FAILURE(switchOpenProjectTo(model));
    }
};

} // namespace

TEST_P(BuildRefusalRoad, AProgramLargerThanTheDataMemoryFailsItsCompileAndItsSimulation)
{
    const qint64 data = dataMemoryOf(model);
    ASSERT_GT(data, 0);
    // An array of 0.6 times the model's data memory: with the copies the debug layer keeps of
    // every variable the program needs more than the model has, and less than the linker's region.
    const qint64 elements = data * 3 / 20;
    ASSERT_NO_FATAL_FAILURE(openBlinkerOnTheModel([elements](QString &plc) {
        const QString big = QStringLiteral("<variable name=\"Big\"><type><array><dimension lower=\"1\" upper=\"%1\"/>"
                                           "<baseType><DINT/></baseType></array></type></variable>")
                                .arg(elements);
        plc.replace(QStringLiteral("<localVars>"), QStringLiteral("<localVars>") + big);
    }));

    int from = outputText().size();
    ASSERT_EQ(compileProject(), LabelFailed) << outputText().mid(from).toStdString();
    const QStringList lines = outputSince(from);
    const QStringList told = lines.filter(QStringLiteral("error: memory RW(Read and Write): the program uses "));
    ASSERT_EQ(told.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(told.first().endsWith(
        QStringLiteral(", the %1 has %2H(%3KB)").arg(model, QString::number(data, 16).toUpper()).arg(data / 1024)))
        << told.first().toStdString();
    // The memory table still shows the use.
    EXPECT_TRUE(QTest::qWaitFor([from] { return outputText().mid(from).contains(QLatin1String("Used code size:")); },
                                20000))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(outputText().mid(from).contains(QLatin1String("Success!")));
    EXPECT_EQ(manager()->buildResult(), BuildAndRunManager::BuildFailed);

    // Simulation mode: both builds run, the second fails; no simulator starts, and the
    // failure stands in front with the keyboard, so that Return answers it.
    QStringList texts;
    bool inFront = false, focused = false;
    Answers::push(QStringLiteral("failed to compile"), [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        texts << box->text();
        inFront = QTest::qWaitForWindowActive(box) && QApplication::activeWindow() == box;
        QWidget *keys = QApplication::focusWidget();
        focused = keys && box->isAncestorOf(keys);
        QTest::keyClick(keys ? keys : box, Qt::Key_Return);
        return true;
    });
    from = outputText().size();
    press(QStringLiteral("action_simulation"));
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 120000)) << outputText().mid(from).toStdString();
    EXPECT_EQ(texts, QStringList{QStringLiteral("This project failed to compile!")});
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(focused);
    EXPECT_EQ(manager()->simulationState(), BuildAndRunManager::SimulationOff);
    EXPECT_EQ(manager()->simulator()->simulatorProcess(), nullptr);
    EXPECT_FALSE(window()->simulationAction()->isChecked());
    EXPECT_EQ(outputSince(from).filter(QStringLiteral("error: memory RW(Read and Write)")).size(), 1);
}

TEST_P(BuildRefusalRoad, ANinthModbusDeviceOnASerialPortFailsTheCompile)
{
    ASSERT_GE(front.rs485, 1);
    ASSERT_NO_FATAL_FAILURE(openBlinkerOnTheModel());
    window()->setCurrentPage(0);
    clickConfigItem(QStringLiteral("RS485-1"));
    RS485ConfigWidget *port = visibleConfigPage<RS485ConfigWidget>();
    ASSERT_TRUE(port);
    clickRadio(port->findChild<QRadioButton *>(QStringLiteral("masterRadioButton")));
    for (int i = 0; i < 9; ++i)
        fromConfigMenu(QStringLiteral("RS485-1"), QStringLiteral("Add Generic Modbus Device"));
    ASSERT_EQ(configItem(QStringLiteral("RS485-1"))->childCount(), 9);

    window()->setCurrentPage(1);
    const int from = outputText().size();
    ASSERT_EQ(compileProject(), LabelFailed) << outputText().mid(from).toStdString();
    const QStringList lines = outputSince(from);
    EXPECT_EQ(lines.filter(QStringLiteral("error: modbus \"RS485-1\" has more than 8 devices!")).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(manager()->buildResult(), BuildAndRunManager::BuildFailed);
}

TEST_P(BuildRefusalRoad, UnsetPinsAndDoubtfulRungsAreToldWhereTheyAre)
{
    Answers::push(QStringLiteral("wizard"), newProjectWizard(QStringLiteral("Pins"), dir.path(), model));
    press(QStringLiteral("action_new_project"));
    ASSERT_TRUE(waitForAnswers());
    ASSERT_TRUE(newProgram(QStringLiteral("Rungs"), QStringLiteral("ldRadioButton")));
    LdGraphicsView *view = activeLadderView();
    ASSERT_TRUE(view);

    // Network 1: an on-delay from the library, its trigger and output left unset, then a coil.
    {
        std::unique_ptr<QMimeData> mime = libraryDrag(QStringLiteral("On-delay"));
        ASSERT_TRUE(mime);
        Answers::push(QStringLiteral("instance name"), textPrompt(QStringLiteral("delay1")));
        dropOn(view, endBlock(view, 0), mime.get());
        ASSERT_TRUE(waitForAnswers());
    }
    ASSERT_TRUE(itemWhere(view, 0, [](LdElementItem *i) { return dynamic_cast<LdLogoFbElement *>(i->element()); }));
    clickElement(view, endBlock(view, 0));
    press(QStringLiteral("action_insert_coil"));
    typeText(view, instruction(view, 0, QStringLiteral("-()-"), QString()), front.digitalOutputs.last());
    // Network 2: a contact with a branch left open and no coil.
    clickItem(view, view->ldScene()->headers().at(0), QPointF(100, 10));
    press(QStringLiteral("action_insert_network"));
    ASSERT_EQ(managerOf(view)->networks().size(), 2);
    clickElement(view, endBlock(view, 1));
    press(QStringLiteral("action_insert_contact"));
    typeText(view, instruction(view, 1, QStringLiteral("-||-"), QString()), front.digitalInputs.last());
    clickElement(view, instruction(view, 1, QStringLiteral("-||-"), front.digitalInputs.last()));
    press(QStringLiteral("action_insert_branch"));
    // Network 3: a coil on the model's first input.
    clickItem(view, view->ldScene()->headers().at(1), QPointF(100, 10));
    press(QStringLiteral("action_insert_network"));
    ASSERT_EQ(managerOf(view)->networks().size(), 3);
    clickElement(view, endBlock(view, 2));
    press(QStringLiteral("action_insert_coil"));
    typeText(view, instruction(view, 2, QStringLiteral("-()-"), QString()), front.digitalInputs.first());
    if (HasFatalFailure())
        return;

    const int from = outputText().size();
    compileProject();
    const QStringList lines = outputSince(from);
    const QString at = QStringLiteral("warning: pou[Rungs] network[%1]: ");
    const QStringList expected = {
        at.arg(1) + QStringLiteral("block On_Delay \"delay1\" pin Trg has no operand"),
        at.arg(1) + QStringLiteral("block On_Delay \"delay1\" pin Q has no operand"),
        at.arg(2) + QStringLiteral("a branch ends open, in an empty element"),
        at.arg(2) + QStringLiteral("the network has no coil"),
    };
    for (const QString &w : expected)
        EXPECT_EQ(lines.count(w), 1) << w.toStdString() << "\n" << lines.join('\n').toStdString();
    const QStringList onInput = lines.filter(at.arg(3) + QStringLiteral("coil -()- \"%1\" writes the input %IX")
                                                              .arg(front.digitalInputs.first()));
    EXPECT_EQ(onInput.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("warning: pou[")).size(), expected.size() + 1) << lines.join('\n').toStdString();

    // A double click on the second network's line opens the editor there.
    view->ldScene()->clearSelection();
    ASSERT_NO_FATAL_FAILURE(doubleClickOutputLine(expected.at(2)));
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() != nullptr; }, 5000));
    view = activeLadderView();
    ASSERT_EQ(view->ldScene()->headers().size(), 3);
    EXPECT_TRUE(view->ldScene()->headers().at(1)->isSelected());
    EXPECT_FALSE(view->ldScene()->headers().at(0)->isSelected());
}

INSTANTIATE_TEST_SUITE_P(EveryModel, BuildRefusalRoad, ::testing::ValuesIn(catalogue::modelParams()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return catalogue::testName(QString::fromStdString(info.param));
                         });
