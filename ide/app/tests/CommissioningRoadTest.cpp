// The commissioning page of the assembled IDE against the simulator: a copy of
// the Blinker template open, the link set in its dialog and connected from the
// toolbar, the local outputs opened from the page's tree. A value typed into the
// table reaches the controller, and one the controller changes shows on the page.
#include "AssembledApp.h"
#include "CommissioningTestSupport.h"
#include "RoadDialogs.h"

#include "app/ApplicationAssembly.h"
#include "compile/Workbench.h"
#include "config/CommisioningMainWindow.h"
#include "config/CommissioningManager.h"
#include "config/CommissioningMdiArea.h"
#include "config/CommissioningTableView.h"
#include "config/CommissioningTreeWidget.h"
#include "foundation/PublicResource.h"
#include "online/ModbusController.h"
#include "shell/AppManager.h"
#include "shell/DisplayPreferences.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <modbus/modbus.h>

using namespace road;

namespace {

// What the controller holds, asked by a client of its own beside the IDE's link.
struct OtherClient
{
    explicit OtherClient(int port) : ctx(modbus_new_tcp("127.0.0.1", port)) {}
    ~OtherClient()
    {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    bool connect() { return ctx && modbus_connect(ctx) == 0; }
    int coil(int address)
    {
        uint8_t v = 0;
        return modbus_read_bits(ctx, address, 1, &v) == 1 ? v : -1;
    }
    bool setCoil(int address, bool on) { return modbus_write_bit(ctx, address, on ? 1 : 0) == 1; }
    modbus_t *ctx;
};

// A click on the button of a page's toolbar that shows the action.
void clickToolButton(QMainWindow *page, QAction *a)
{
    for (QToolBar *bar : page->findChildren<QToolBar *>()) {
        if (QWidget *button = bar->widgetForAction(a)) {
            if (button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    }
    ADD_FAILURE() << "no visible button for " << a->text().toStdString();
}

class CommissioningRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        ASSERT_TRUE(simulator.start()) << simulator.host.readAll().toStdString();
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
        period = assembly()->control()->preferences()->getLiveDebugRefreshTime();
        assembly()->control()->preferences()->setLiveDebugRefreshTime(200);
    }
    void TearDown() override
    {
        ModbusController *link = road::workbench().getModbusController();
        if (link->modbusState() == 1) {
            press(QStringLiteral("action_modbus_connect"));
            EXPECT_TRUE(waitUntil([link] { return link->modbusState() == 3; }, 30000));
        }
        assembly()->control()->preferences()->setLiveDebugRefreshTime(period);
        closeWithoutSaving();
        simulator.host.kill();
        simulator.host.waitForFinished(30000);
    }

    QTemporaryDir dir;
    KordaviewOnFreePort simulator;
    int period = 0;
};

} // namespace

TEST_F(CommissioningRoad, AnOutputTypedOnThePageReachesTheControllerAndItsChangeComesBack)
{
    MainWindow *w = window();
    CommisioningMainWindow *page = w->commissioningWindow();
    QTabBar *tabs = w->tabWidget()->tabBar();
    int tab = -1;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        if (w->tabWidget()->widget(i)->isAncestorOf(page) || w->tabWidget()->widget(i) == page)
            tab = i;
    ASSERT_GE(tab, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->isVisible(); }, 5000));
    clickToolButton(page, page->pageActions().at(CommissioningManager::AutoRefreshAction));
    ASSERT_TRUE(page->pageActions().at(CommissioningManager::AutoRefreshAction)->isChecked());

    // The link: its dialog from the connection button, then connected from the toolbar.
    Answers::push(QStringLiteral("link settings"), linkDialogTo(simulator.port));
    QTest::mouseClick(w->connectionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 10000)) << Answers::pending().join(", ").toStdString();
    EXPECT_EQ(w->connectionButton()->text(), QStringLiteral("127.0.0.1"));
    ModbusController *link = road::workbench().getModbusController();
    press(QStringLiteral("action_modbus_connect"));
    ASSERT_TRUE(waitUntil([link] { return link->modbusState() == 1; }, 60000));

    // The local IO's values, opened from the page's tree.
    CommissioningTreeWidget *tree = page->treeWidget();
    QTreeWidgetItem *local = tree->findItems(QStringLiteral("Local"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(local);
    for (QTreeWidgetItem *p = local->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(local);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(local).center());
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->mdiArea()->tableView() && page->mdiArea()->tableView()->isVisible(); }, 5000));
    CommissioningTableView *table = page->mdiArea()->tableView();
    QAbstractItemModel *rows = table->model();
    int do0 = -1;
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, ConfigParamModel::NameColumn).data().toString() == QLatin1String("DO0"))
            do0 = r;
    ASSERT_GE(do0, 0);
    const QModelIndex value = rows->index(do0, ConfigParamModel::ValueColumn);
    EXPECT_TRUE(waitUntil([&] { return value.data().toString() == "0"; }, 30000)) << value.data().toString().toStdString();

    // "1" typed into DO0's value: the controller's coil 0 is on, and the page reads it back.
    OtherClient other(simulator.port);
    ASSERT_TRUE(other.connect());
    table->scrollTo(value);
    const QPoint cell = table->visualRect(value).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QWidget *editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = QApplication::focusWidget()) && table->isAncestorOf(editor); }, 5000));
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int one = box->findText(QStringLiteral("1"));
        ASSERT_GE(one, 0);
        box->setCurrentIndex(one);
    } else {
        auto *line = qobject_cast<QLineEdit *>(editor);
        ASSERT_TRUE(line) << editor->metaObject()->className();
        retype(line, QStringLiteral("1"));
    }
    // The editor goes once the edit ends.
    const bool chosen = qobject_cast<QComboBox *>(editor) != nullptr;
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return other.coil(0) == 1; }, 30000)) << other.coil(0);
    EXPECT_TRUE(waitUntil([&] { return value.data().toString() == "1" && !value.data(Qt::ForegroundRole).isValid(); }, 30000))
        << value.data().toString().toStdString();

    // The controller switches it off: the refreshing page shows 0.
    ASSERT_TRUE(other.setCoil(0, false));
    EXPECT_TRUE(waitUntil([&] { return value.data().toString() == "0"; }, 30000)) << value.data().toString().toStdString();

    // A value the output cannot take: the page's status line says why, and nothing is written.
    if (!chosen) {
        ASSERT_NO_FATAL_FAILURE(typeIntoCell(table, value, QStringLiteral("2")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !table->indexWidget(value); }, 5000));
        EXPECT_EQ(page->statusBar()->currentMessage(), QStringLiteral("DO0: \"2\" is outside the range 0 to 1"));
        EXPECT_EQ(other.coil(0), 0);
        EXPECT_TRUE(waitUntil([&] { return value.data().toString() == "0"; }, 30000)) << value.data().toString().toStdString();
    }
}
