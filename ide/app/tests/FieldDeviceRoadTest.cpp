// A field device that stops answering, on the assembled IDE, for every model of
// the catalogue with an Ethernet port: a generic Modbus device made through the
// configuration tree's menu and its page, pointed at a device the test serves on
// a free port; "Simulation mode" runs the program; the device's diagnosis
// variables, dragged from the programming tree's "Modbus Diagnosis" branch into
// the watch window, show it answering, then failing while it is silent (the
// flag set, the failures counted, the code of no reply in time), then the
// recovery once it answers again (the flag cleared, the count held, the code
// the last failure's).
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "RoadConfig.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"
#include "RoadOnline.h"
#include "RoadTemplate.h"

#include "app/ApplicationAssembly.h"
#include "compile/CompileStateLable.h"
#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/FieldVarSelectDialog.h"
#include "modbus/FieldVarWidget.h"
#include "modbus/FieldTableView.h"
#include "modbus/ModbusTreeViews.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/TcpConfigWidget.h"
#include "online/WatchWindowView.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/SimulatorSession.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include "testslave.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

using namespace road;

namespace {

class FieldDeviceRoad : public catalogue::ModelTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ModelTest::SetUp());
        Answers::clear();
        ASSERT_TRUE(simulatorOnAFreePort());
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        MainProcessControl *control = assembly()->control();
        assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
        ASSERT_TRUE(control->isProjectOpen());
        ASSERT_NO_FATAL_FAILURE(switchModel(model));
        device = std::make_unique<TestSlave>();
        ASSERT_GT(device->port(), 0);
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    void showPage(int tab)
    {
        QTabBar *tabs = window()->tabWidget()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
        ASSERT_EQ(window()->currentPage(), tab);
    }

    std::unique_ptr<TestSlave> device;
};

// The watch window's cells as the failure's message shows them.
QString cells(QAbstractItemModel *rows)
{
    QStringList texts;
    for (int r = 0; r < rows->rowCount(); ++r)
        texts << rows->index(r, 0).data().toString() + QLatin1Char('=') + rows->index(r, 1).data().toString();
    return texts.join(QLatin1Char(' '));
}

} // namespace

TEST_P(FieldDeviceRoad, ItsDiagnosisInTheWatchWindowShowsTheFailureLiveAndTheRecovery)
{
    // A field variable for the register, from the page of a field table the tree's menu made.
    ASSERT_NO_FATAL_FAILURE(showPage(0));
    fromConfigMenu(QStringLiteral("Field(Config)"), QStringLiteral("Add filed"));
    clickConfigItem(QStringLiteral("Field1"));
    FieldVarWidget *fields = visibleConfigPage<FieldVarWidget>();
    ASSERT_TRUE(fields);
    QTest::mouseClick(fields->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    ASSERT_EQ(fields->tableView()->model()->rowCount(), 1);
    const QString variable = fields->tableView()->model()->index(0, 0).data().toString();
    ASSERT_FALSE(variable.isEmpty());

    // The Ethernet port as a client, a generic device on it at the test's device, reading a holding register.
    GenericModbusWidget *page = addEthernetDevice(QStringLiteral("127.0.0.1"), device->port(), 1);
    ASSERT_TRUE(page);
    // The tab of its blocks and registers.
    ModbusGenericView *view = page->treeView();
    auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(view))
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(addHoldingRegistersBlock(page));
    // Its register of the variable's type, bound to it through the chooser its label cell opens.
    QAbstractItemModel *blocks = view->model();
    const QModelIndex block = blocks->index(0, 0);
    ASSERT_TRUE(block.isValid());
    view->expand(block);
    ASSERT_EQ(blocks->rowCount(block), 1);
    const QModelIndex type = blocks->index(0, 3, block);
    view->scrollTo(type);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(type).center());
    QTest::keyClick(view, Qt::Key_F2);
    QComboBox *types = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (types = view->viewport()->findChild<QComboBox *>()) && types->isVisible(); }, 5000));
    const QString variableType = fields->tableView()->model()->index(0, 1).data().toString();
    const int typeRow = types->findText(variableType);
    ASSERT_GE(typeRow, 0) << variableType.toStdString();
    types->setCurrentIndex(typeRow);
    QTest::keyClick(types, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return type.data().toString() == variableType; }, 5000))
        << type.data().toString().toStdString() << " for " << variableType.toStdString();
    const QModelIndex label = blocks->index(0, 4, block);
    view->scrollTo(label);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(label).center());
    QTest::keyClick(view, Qt::Key_F2);
    FieldVarSelectDialog *chooser = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (FieldVarSelectDialog *d : page->findChildren<FieldVarSelectDialog *>())
            if (d->isVisible())
                chooser = d;
        return chooser != nullptr;
    }, 5000)) << "flags " << int(label.flags()) << " rect " << view->visualRect(label).x() << "," << view->visualRect(label).y()
               << " " << view->visualRect(label).width() << " current " << view->currentIndex().row() << ","
               << view->currentIndex().column() << " "
               << label.data().toString().toStdString() << " type " << blocks->index(0, 3, block).data().toString().toStdString();
    QAbstractItemModel *offered = chooser->listView()->model();
    for (int row = 0; row < offered->rowCount(); ++row)
        if (offered->index(row, 0).data().toString().contains(variable))
            QTest::mouseClick(chooser->listView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              chooser->listView()->visualRect(offered->index(row, 0)).center());
    ASSERT_TRUE(chooser->listView()->currentIndex().isValid()) << variable.toStdString();
    clickOk(chooser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks->index(0, 4, block).data().toString() == variable; }, 5000))
        << blocks->index(0, 4, block).data().toString().toStdString();

    // Simulated, and polling the device.
    ASSERT_NO_FATAL_FAILURE(showPage(1));
    QStringList hostLines;
    QObject lines;
    QObject::connect(assembly()->control()->getAppManager()->buildAndRunManager()->simulator(),
                     &SimulatorSession::hostOutputLine, &lines, [&hostLines](const QString &line) { hostLines << line; });
    const int from = outputText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    ASSERT_TRUE(QTest::qWaitFor([] { return window()->runStateLabel()->text() == QLatin1String("run"); }, 20000))
        << outputText().mid(from).toStdString();
    // Live debugging reads the watch window's values.
    press(QStringLiteral("action_live_debug"));
    ASSERT_TRUE(window()->liveDebugAction()->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->requests > 0; }, 20000)) << "the device was never asked:\n" << hostLines.filter(QStringLiteral("odbus")).join('\n').toStdString()
        << "\ntable " << fileBytes(dir.filePath(QStringLiteral("build/modbusTcp.bin"))).toHex().toStdString() << "\n"
        << QString::fromUtf8(fileBytes(dir.filePath(QStringLiteral("build/plc.st")))).split('\n').filter(QStringLiteral("TCPNode")).join('\n').toStdString();

    // The device's four diagnosis variables from the tree into the watch window.
    const QStringList names = {QStringLiteral("errcodeModbusTCPNode0"), QStringLiteral("missModbusTCPNode0"),
                               QStringLiteral("missCntModbusTCPNode0"), QStringLiteral("switchModbusTCPNode0")};
    WatchWindowView *watch = shownWatchView();
    ASSERT_TRUE(watch && watch->model());
    QAbstractItemModel *rows = watch->model();
    QTreeWidget *tree = projectTree();
    for (const QString &name : names) {
        QTreeWidgetItem *leaf = treeItem(name);
        ASSERT_TRUE(leaf) << name.toStdString();
        for (QTreeWidgetItem *up = leaf->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree->scrollToItem(leaf);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->itemAt(tree->visualItemRect(leaf).center()) == leaf; }, 5000))
            << name.toStdString() << " is not shown";
        // Pressed on the leaf and moved on with the button held: the view takes the first move as the drag's start.
        EXPECT_EQ(dragIntoWatch(watch, [&] {
            const QPoint from = tree->visualItemRect(leaf).center();
            QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, from);
            for (int step = 1; step <= 3; ++step) {
                const QPoint at = from + QPoint(step * QApplication::startDragDistance(), 0);
                QMouseEvent move(QEvent::MouseMove, at, tree->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(tree->viewport(), &move);
            }
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        }), 1) << name.toStdString();
    }
    const auto value = [&](const QString &name) {
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->index(r, 0).data().toString().endsWith(name, Qt::CaseInsensitive))
                return rows->index(r, 1).data().toString();
        return QStringLiteral("(no row)");
    };
    // A number as the watch window writes it, a BYTE as an IEC literal of base 16.
    const auto number = [&](const QString &name) {
        const QString text = value(name);
        bool ok = false;
        const int n = text.startsWith(QLatin1String("16#")) ? text.mid(3).toInt(&ok, 16) : text.toInt(&ok);
        return ok ? n : -1;
    };

    // Answering: no failure, the switch on.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return value(names[1]) == QLatin1String("FALSE") && number(names[0]) == 0 && number(names[2]) >= 0
               && value(names[3]) == QLatin1String("TRUE");
    }, 20000)) << cells(rows).toStdString() << "\n"
                 << QString::fromUtf8(fileBytes(dir.filePath(QStringLiteral("build/VARIABLES.csv"))))
                        .split('\n').filter(QStringLiteral("TCPNODE"), Qt::CaseInsensitive).join('\n').toStdString();
    const int failedBefore = number(names[2]);

    // Silent: the flag set, a failure code, the failures counted, and counting on.
    device->silent = true;
    int failed = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        failed = number(names[2]);
        // 16#2: no reply in time.
        return value(names[1]) == QLatin1String("TRUE") && number(names[0]) == 2 && failed > failedBefore;
    }, 30000)) << cells(rows).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return number(names[2]) > failed; }, 30000)) << cells(rows).toStdString();

    // Answering again: the flag cleared, the count held where it stopped, the code the last failure's.
    const int code = number(names[0]);
    const int answeredBefore = device->answered;
    device->silent = false;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return value(names[1]) == QLatin1String("FALSE") && device->answered > answeredBefore;
    }, 30000)) << cells(rows).toStdString();
    EXPECT_EQ(number(names[0]), code);
    const int afterRecovery = number(names[2]);
    EXPECT_GT(afterRecovery, failedBefore);
    const int answers = device->answered;
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->answered > answers + 3; }, 20000));
    EXPECT_EQ(number(names[2]), afterRecovery) << cells(rows).toStdString();
    EXPECT_EQ(value(names[1]), QStringLiteral("FALSE"));
}

// Every model of the catalogue with an Ethernet port, where a field device is polled.
INSTANTIATE_TEST_SUITE_P(Catalogue, FieldDeviceRoad,
                         ::testing::ValuesIn(catalogue::modelParams([](const catalogue::Front &f) { return f.ethernet > 0; })),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return catalogue::testName(QString::fromStdString(info.param));
                         });
