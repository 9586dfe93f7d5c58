// The commissioning page of an open project: its tree over the project's system
// parameters and IO channels, the IO branch reloaded after a module is added, its
// table, the page emptied when the project closes, and auto refresh against the
// simulator host on a free port.
#include "CommissioningTestSupport.h"
#include "ShellFixture.h"
#include "compile/Workbench.h"

#include "config/CommisioningMainWindow.h"
#include "config/CommissioningCategoryNode.h"
#include "config/CommissioningManager.h"
#include "config/CommissioningMdiArea.h"
#include "config/CommissioningTableView.h"
#include "config/CommissioningTreeWidget.h"
#include "config/ConfigManager.h"
#include "config/ConfigTree.h"
#include "config/ConfigParam.h"
#include "config/ConfigParamComponent.h"
#include "config/ConfigParamModel.h"
#include "config/ExtendIoMappingRootComponent.h"
#include "online/ModbusController.h"
#include "shell/ModbusSetting.h"
#include "shell/ProjectPages.h"
#include "foundation/PublicResource.h"

#include <QPushButton>
#include <QAction>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <modbus/modbus.h>

#include <functional>

namespace {
// A null item gives an empty list instead of a crash, so a missing branch shows up as a failed
// comparison. The texts come from column 0 in child order, which makes a comparison with a
// QStringList sensitive to order as well as content.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

class CommissioningPageTest : public ShellTest
{
protected:
    // Asked of the shared window at each call, so the fixture keeps no pointer of its own to the
    // page.
    CommisioningMainWindow *page() const { return ShellEnv::window->commissioningWindow(); }
};
} // namespace

TEST_F(CommissioningPageTest, AProjectFillsTheTreeAndClosingEmptiesIt)
{
    newProject(QStringLiteral("Commissioning"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    CommissioningManager *manager = control->getAppManager()->pages()->commissioningManager();
    ASSERT_NE(manager, nullptr);
    // The poll follows the live-debug period the shell holds, read anew each time.
    const int period = control->preferences()->getLiveDebugRefreshTime();
    // The offset just has to make the new period differ from the stored one: a stored 200 becomes
    // 521. The manager is not told of the change, so a match shows that it asks the preferences
    // itself.
    control->preferences()->setLiveDebugRefreshTime(period + 321);
    EXPECT_EQ(manager->refreshPeriod(), period + 321);
    // Put back at once, because the preferences outlast this check; the second comparison shows
    // the manager following in both directions.
    control->preferences()->setLiveDebugRefreshTime(period);
    EXPECT_EQ(manager->refreshPeriod(), period);
    CommissioningTreeWidget *tree = page()->treeWidget();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "System parameters");
    EXPECT_TRUE(childTexts(tree->topLevelItem(0)).contains("Serial ports"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "I/O Values");
    // An exact match, not a contains: with no module configured there must be no "Extend" branch
    // yet.
    EXPECT_EQ(childTexts(tree->topLevelItem(1)), QStringList("Local"));
    const QTreeWidgetItem *local = tree->topLevelItem(1)->child(0);
    EXPECT_EQ(local->childCount(), 0);

    // The local channels are the rows of "Local", with the addresses the configuration gave them.
    ConfigParamComponent *io = manager->ioValuesComponent();
    ConfigParamModel *localModel = io->children().at(0)->model();
    ASSERT_GT(localModel->rowCount(), 0);
    EXPECT_EQ(localModel->index(0, ConfigParamModel::NameColumn).data(), "DI0");
    EXPECT_EQ(localModel->index(0, ConfigParamModel::AddressColumn).data(), "1x1");

    // A module added on the configuration page shows after "Load Extend IO".
    control->getAppManager()->configManager()->tree()->extendRootNode()->addModule("NX-E8DI");
    // The reload rebuilds the IO branch, so the items and components taken from it earlier,
    // `local`, `io` and `localModel`, must not be used past this point. The checks below start
    // again from the top-level item.
    page()->pageActions().at(CommissioningManager::LoadExtendIoAction)->trigger();
    EXPECT_EQ(childTexts(tree->topLevelItem(1)), QStringList({"Local", "Extend"}));
    EXPECT_EQ(childTexts(tree->topLevelItem(1)->child(1)), QStringList("NX-E8DI"));

    // The branch is a new one.
    io = manager->ioValuesComponent();
    // Called directly in place of a mouse double click on the tree; it opens the component in the
    // MDI area, where its model becomes the table's model.
    io->doubleClicked();
    ASSERT_EQ(page()->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(page()->mdiArea()->subWindowList().first()->windowTitle(), "I/O Values");
    EXPECT_EQ(page()->mdiArea()->tableView()->model(), io->model());

    // The close runs inside the callback, so a question it raises is answered with No while it is
    // still in progress and the test does not hang on a modal box.
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    ASSERT_FALSE(control->isProjectOpen());
    // Objects released with deleteLater() live until their DeferredDelete event is delivered, and
    // no event loop runs between the close and the checks. A null receiver delivers those events
    // for all objects, so the counts below see the page after the deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(page()->mdiArea()->subWindowList().isEmpty());
    // The area must also forget the component it was showing, which belonged to the closed
    // project.
    EXPECT_EQ(page()->mdiArea()->currentComponent(), nullptr);
}

namespace {

// A second Modbus TCP client of the simulator, beside the IDE's link.
struct SecondClient
{
    // modbus_new_tcp just allocates the context; no connection is made until connect(). It returns
    // null on failure, which connect() and the destructor both check.
    explicit SecondClient(int port) : ctx(modbus_new_tcp("127.0.0.1", port)) {}
    ~SecondClient()
    {
        // Closing comes before freeing, since modbus_free releases the context without closing its
        // socket.
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    bool connect() { return ctx && modbus_connect(ctx) == 0; }
    // Returns the register as an unsigned word, 0 to 65535, so -1 is free to mean a failed read.
    // Inside waitUntil a failed read merely counts as "not yet" and is tried again. The address
    // goes to libmodbus as it is, counted from zero.
    int holding(int address)
    {
        uint16_t v = 0;
        return modbus_read_registers(ctx, address, 1, &v) == 1 ? v : -1;
    }
    // Gives 0 or 1, or -1 when the read fails, so a lost connection cannot pass for a coil that is
    // off.
    int coil(int address)
    {
        uint8_t v = 0;
        return modbus_read_bits(ctx, address, 1, &v) == 1 ? v : -1;
    }
    // Owned by this object and freed in its destructor; the tests hold the client as a local and
    // do not copy it.
    modbus_t *ctx;
};
} // namespace

TEST_F(CommissioningPageTest, AutoRefreshFollowsTheSimulatorAndWritesReachIt)
{
    KordaviewOnFreePort simulator;
    ASSERT_TRUE(simulator.start()) << simulator.host.readAll().toStdString();
    const quint16 port = simulator.port;
    QProcess &host = simulator.host;

    newProject(QStringLiteral("Live"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    const int period = control->preferences()->getLiveDebugRefreshTime();
    // The old period is kept in `period` and restored at the end, because the preferences are
    // shared with the tests that follow.
    control->preferences()->setLiveDebugRefreshTime(200);
    CommissioningManager *manager = control->getAppManager()->pages()->commissioningManager();
    ASSERT_NE(manager, nullptr);
    ShellEnv::window->show();
    // The page in front, as the user sees it: the rows in view are the ones polled.
    ShellEnv::window->setCurrentPage(3);
    ASSERT_TRUE(waitUntil([&] { return page()->isVisible(); }, 5000));
    // Switched on before there is a link, so the polling has to begin by itself once the
    // connection is up.
    page()->pageActions().at(CommissioningManager::AutoRefreshAction)->setChecked(true);

    MainWindow *w = ShellEnv::window;
    // Stands in for the user in the link dialog, so it must be set before the click that opens
    // that dialog. It stays in place until it is reset to null at the end.
    ShellEnv::dialogs.linkSettings = tcpLinkTo(port);
    w->connectionButton()->click();
    ModbusController *controller = ShellEnv::workbench().getModbusController();
    // One action serves both ways: this trigger connects and is awaited as state 1, the trigger at
    // the end disconnects and is awaited as state 3.
    w->connectAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return controller->modbusState() == 1; }, 60000));
    EXPECT_TRUE(manager->isOnline());

    // RS485-1's registers fill the rows of its table in view.
    ConfigParamComponent *serial = componentNamed(manager->parameterRootComponent(), QStringLiteral("RS485-1"));
    ASSERT_NE(serial, nullptr);
    serial->doubleClicked();
    ConfigParamModel *model = serial->model();
    const int baud = rowNamed(model, QStringLiteral("Baud_RS485_OB1"));
    ASSERT_GE(baud, 0);
    const QModelIndex baudValue = model->index(baud, ConfigParamModel::ValueColumn);
    QTableView *table = page()->mdiArea()->tableView();
    // Rows out of view are not polled, so without the scroll the baud rate row might never get a
    // value.
    table->scrollTo(model->index(baud, 0));
    // Declared outside the lambda but reset on each call, so it counts the rows of a single pass.
    int inView = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            inView = 0;
            for (int r = 0; r < model->rowCount(); ++r) {
                // A row that is partly visible counts as in view; one that is scrolled away is
                // skipped, as an empty value there proves nothing.
                if (!table->visualRect(model->index(r, 0)).intersects(table->viewport()->rect()))
                    continue;
                ++inView;
                if (model->index(r, ConfigParamModel::ValueColumn).data().toString().isEmpty())
                    return false;
            }
            // Without this condition a table with no visible row would pass at once, having
            // checked nothing.
            return inView > 0;
        },
        30000));
    EXPECT_TRUE(waitUntil([&] { return !baudValue.data().toString().isEmpty(); }, 30000));

    // "0=9600" is written to holding register 10305, which a second client reads back.
    SecondClient other(port);
    ASSERT_TRUE(other.connect());
    ASSERT_TRUE(model->setData(baudValue, QStringLiteral("0=9600"), Qt::EditRole));
    EXPECT_TRUE(waitUntil([&] { return other.holding(10305) == 0; }, 30000));
    // The text alone is not enough: the cell must also have lost its foreground colour, and both
    // must hold in the same check.
    EXPECT_TRUE(waitUntil([&] { return baudValue.data() == "0=9600" && !model->data(baudValue, Qt::ForegroundRole).isValid(); }, 30000));

    // DO0 of the local IO: written and read back.
    ConfigParamComponent *local = componentNamed(manager->ioValuesComponent(), QStringLiteral("Local"));
    ASSERT_NE(local, nullptr);
    local->doubleClicked();
    ConfigParamModel *io = local->model();
    const int do0 = rowNamed(io, QStringLiteral("DO0"));
    ASSERT_GE(do0, 0);
    // The table now shows the rows of "Local", and DO0 has to be in view for its value to be read
    // back.
    page()->mdiArea()->tableView()->scrollTo(io->index(do0, 0));
    const QModelIndex do0Value = io->index(do0, ConfigParamModel::ValueColumn);
    ASSERT_TRUE(io->setData(do0Value, QStringLiteral("1"), Qt::EditRole));
    EXPECT_TRUE(waitUntil([&] { return other.coil(0) == 1; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return do0Value.data() == "1" && !io->data(do0Value, Qt::ForegroundRole).isValid(); }, 30000));

    // Disconnected while the simulator still runs, so state 3 comes from the action and not from a
    // connection that broke.
    w->connectAction()->trigger();
    EXPECT_TRUE(waitUntil([&] { return controller->modbusState() == 3; }, 30000));
    EXPECT_FALSE(manager->isOnline());
    // Auto refresh is still checked here; the timer has to stop because the link is gone.
    EXPECT_FALSE(manager->readTimerRunning());
    host.kill();
    host.waitForFinished(30000);
    ShellEnv::dialogs.linkSettings = nullptr;
    control->preferences()->setLiveDebugRefreshTime(period);
    ShellEnv::window->hide();
    control->closeProject();
}

namespace {
// Every section of the commissioning tree below the component, in tree order.
void collectSections(ConfigParamComponent *from, QList<ConfigParamComponent *> &out)
{
    // A section is a leaf that has rows. A component with children is not listed itself, even if
    // it has rows, and an empty leaf is left out. Results are appended, so the caller passes in an
    // empty list.
    if (from->children().isEmpty() && from->node()->rowCount() > 0)
        out << from;
    for (ConfigParamComponent *c : from->children())
        collectSections(c, out);
}
} // namespace

TEST_F(CommissioningPageTest, EveryServedParameterIsReadAndEachKindIsWrittenAndReadBack)
{
    KordaviewOnFreePort simulator;
    ASSERT_TRUE(simulator.start()) << simulator.host.readAll().toStdString();
    newProject(QStringLiteral("Params"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    const int period = control->preferences()->getLiveDebugRefreshTime();
    control->preferences()->setLiveDebugRefreshTime(200);
    CommissioningManager *manager = control->getAppManager()->pages()->commissioningManager();
    ASSERT_NE(manager, nullptr);
    ShellEnv::window->show();
    // The page in front, as the user sees it: its table has rows in view to poll.
    ShellEnv::window->setCurrentPage(3);
    ASSERT_TRUE(waitUntil([&] { return page()->isVisible(); }, 5000));
    page()->pageActions().at(CommissioningManager::AutoRefreshAction)->setChecked(true);
    MainWindow *w = ShellEnv::window;
    ShellEnv::dialogs.linkSettings = tcpLinkTo(simulator.port);
    w->connectionButton()->click();
    ModbusController *controller = ShellEnv::workbench().getModbusController();
    w->connectAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return controller->modbusState() == 1; }, 60000));

    // Read all: a served parameter gets the controller's value; one it does not
    // serve cannot be edited and says why.
    QList<ConfigParamComponent *> sections;
    collectSections(manager->parameterRootComponent(), sections);
    // A lower bound on what was collected, so the loop below cannot pass by having nothing to go
    // through.
    ASSERT_GE(sections.size(), 8);
    int served = 0;
    for (ConfigParamComponent *section : qAsConst(sections)) {
        // Opening the section puts its rows into the table, which is what gets them polled.
        section->doubleClicked();
        ConfigParamModel *model = section->model();
        CommissioningCategoryNode *node = section->node();
        // The node and the model number their rows alike: row r is parameterAt(r) in the one and
        // index(r, ...) in the other.
        for (int r = 0; r < node->rowCount(); ++r) {
            ConfigParam *p = node->parameterAt(r);
            const QModelIndex value = model->index(r, ConfigParamModel::ValueColumn);
            // A negative address marks a parameter the controller does not serve. There is no
            // value to wait for, so the row is checked for its flags and description and then
            // skipped.
            if (p->address() < 0) {
                EXPECT_FALSE(model->flags(value) & Qt::ItemIsEditable) << p->name().toStdString();
                EXPECT_TRUE(model->index(r, ConfigParamModel::DescriptionColumn).data().toString()
                                .startsWith(QLatin1String("Not served by the controller")))
                    << p->name().toStdString();
                continue;
            }
            ++served;
            page()->mdiArea()->tableView()->scrollTo(value);
            // Looks at the value received from the device, not at the cell's text. The check is
            // not fatal, so a parameter that stays unread is named and the loop goes on to the
            // next.
            EXPECT_TRUE(waitUntil([&] { return p->deviceValue().isValid(); }, 30000)) << p->name().toStdString();
        }
    }
    // Guards against a run in which nearly every parameter was skipped as not served.
    EXPECT_GE(served, 20);
    // The version text the firmware serves among the input registers reads as the text it is.
    ConfigParamComponent *firmware = componentNamed(manager->parameterRootComponent(), QStringLiteral("Firmware"));
    ASSERT_NE(firmware, nullptr);
    firmware->doubleClicked();
    const QModelIndex version =
        firmware->model()->index(rowNamed(firmware->model(), QStringLiteral("FirmwareVersion")), ConfigParamModel::ValueColumn);
    EXPECT_TRUE(waitUntil([&] { return version.data().toString() == QLatin1String("V1.17"); }, 30000))
        << version.data().toString().toStdString();

    // One of each kind written: it reaches the register, and the read-back shows it.
    struct Write
    {
        // `text` is both what is typed and what the cell must show afterwards, while `raw` is the
        // register as an unsigned word. For an option the number before "=" is sent, so "2=Even"
        // arrives as 2. A negative number arrives in two's complement: -60 becomes 65536 - 60 =
        // 65476.
        const char *section, *name, *text;
        int reg, raw;
    };
    const Write writes[] = {
        {"RS485-1", "Parity_RS485_OB1", "2=Even", 10304, 2}, // UINT8 option
        {"RS485-2", "Addr_RS485_OB2", "7", 10401, 7},        // UINT8 number
        {"LCD", "Backlight", "80", 10702, 80},               // UINT16
        {"Remote service", "TimeZone", "-60", 10567, 65476}, // INT16
    };
    SecondClient other(simulator.port);
    ASSERT_TRUE(other.connect());
    for (const Write &c : writes) {
        ConfigParamComponent *section = componentNamed(manager->parameterRootComponent(), QLatin1String(c.section));
        ASSERT_NE(section, nullptr) << c.section;
        section->doubleClicked();
        ConfigParamModel *model = section->model();
        const int row = rowNamed(model, QLatin1String(c.name));
        ASSERT_GE(row, 0) << c.name;
        const QModelIndex value = model->index(row, ConfigParamModel::ValueColumn);
        ASSERT_TRUE(model->flags(value) & Qt::ItemIsEditable) << c.name;
        ASSERT_TRUE(model->setData(value, QLatin1String(c.text), Qt::EditRole)) << c.name;
        // The controller is asked first through the second client, so the write is proved
        // independently of what the page displays.
        EXPECT_TRUE(waitUntil([&] { return other.holding(c.reg) == c.raw; }, 30000)) << c.name;
        // The cell has to keep the typed form after the write, "2=Even" with its label and not a
        // bare 2.
        EXPECT_TRUE(waitUntil([&] { return value.data().toString() == QLatin1String(c.text); }, 30000))
            << c.name << ": " << value.data().toString().toStdString();
    }
    // The controller's clock set from its page: the six values, then Apply; the clock reads back the new date.
    ConfigParamComponent *clock = componentNamed(manager->parameterRootComponent(), QStringLiteral("Clock"));
    ASSERT_NE(clock, nullptr);
    clock->doubleClicked();
    ConfigParamModel *clockModel = clock->model();
    struct Field
    {
        const char *name, *text;
    };
    // Written in array order, so SetClock_Apply must stay last: the values have to be in place
    // when it is set.
    const Field setting[] = {{"SetClock_Year", "2031"}, {"SetClock_Month", "2"},  {"SetClock_Day", "3"},
                             {"SetClock_Hour", "4"},    {"SetClock_Minute", "5"}, {"SetClock_Second", "6"},
                             {"SetClock_Apply", "1=Apply"}};
    for (const Field &v : setting) {
        const int row = rowNamed(clockModel, QLatin1String(v.name));
        ASSERT_GE(row, 0) << v.name;
        ASSERT_TRUE(clockModel->setData(clockModel->index(row, ConfigParamModel::ValueColumn), QLatin1String(v.text),
                                        Qt::EditRole))
            << v.name;
    }
    // Just the date is compared, since the time of day runs on and may have passed 4:05:06 before
    // it is read.
    const Field readBack[] = {{"Clock_Year", "2031"}, {"Clock_Month", "2"}, {"Clock_Day", "3"}};
    for (const Field &v : readBack) {
        const QModelIndex shown = clockModel->index(rowNamed(clockModel, QLatin1String(v.name)), ConfigParamModel::ValueColumn);
        EXPECT_TRUE(waitUntil([&] { return shown.data().toString() == QLatin1String(v.text); }, 30000))
            << v.name << ": " << shown.data().toString().toStdString();
    }

    // The run state is shown, not written.
    ConfigParamComponent *status = componentNamed(manager->parameterRootComponent(), QStringLiteral("Run state"));
    ASSERT_NE(status, nullptr);
    status->doubleClicked();
    const int runState = rowNamed(status->model(), QStringLiteral("RunState"));
    ASSERT_GE(runState, 0);
    // The read-only rule is checked on the item flags, which is what keeps a view from opening an
    // editor.
    EXPECT_FALSE(status->model()->flags(status->model()->index(runState, ConfigParamModel::ValueColumn))
                 & Qt::ItemIsEditable);

    w->connectAction()->trigger();
    EXPECT_TRUE(waitUntil([&] { return controller->modbusState() == 3; }, 30000));
    simulator.host.kill();
    simulator.host.waitForFinished(30000);
    // The dialog answer, the period and the window are shared by the tests, so they are put back
    // before the project is closed.
    ShellEnv::dialogs.linkSettings = nullptr;
    control->preferences()->setLiveDebugRefreshTime(period);
    ShellEnv::window->hide();
    control->closeProject();
}
