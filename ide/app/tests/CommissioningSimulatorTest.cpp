// End to end: a saved NOXA-2DE-16124 project's program, built with the tool chain, runs
// in Kordaview; the commissioning page, linked to the simulator and refreshing by
// itself, shows the local input DI0 follow the simulator's `di 0 1` and `di 0 0`.
#include "CommissioningTestSupport.h"
#include "ShellFixture.h"
#include "SimulatorBuild.h"
#include "compile/Workbench.h"

#include "config/CommisioningMainWindow.h"
#include "config/CommissioningCategoryNode.h"
#include "config/CommissioningManager.h"
#include "config/ConfigParamComponent.h"
#include "config/ConfigParamModel.h"
#include "online/ModbusController.h"
#include "shell/ModbusSetting.h"
#include "shell/ProjectPages.h"
#include "foundation/PublicResource.h"

#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

TEST_F(ShellTest, TheCommissioningPageShowsALocalInputOfTheRunningProgramFollowTheSimulator)
{
    const QString path = newProject(QStringLiteral("Inputs"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    // The build below reads plc.xml from the project's folder, so the project has to be on disk
    // first.
    ASSERT_TRUE(control->saveOpenProject());
    const QString folder = QFileInfo(path).absolutePath();
    const std::string B = (folder + "/buildx86").toStdString();
    // The build's output folder B is also what the simulator is started with. The wrapper is
    // needed because a fatal failure inside a helper returns from that helper alone and would let
    // this test run on.
    ASSERT_NO_FATAL_FAILURE(simbuild::buildForSimulator((folder + "/plc.xml").toStdString(), B));

    // The inputs are scanned only while a program runs: it is downloaded first.
    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(simbuild::A + "/simulation/noxa1", B, port));
    {
        OnlineClient c;
        // Retried, because the simulator may not be listening yet right after its start.
        ASSERT_TRUE(eventually([&] { return c.connectTo(port); }, 10000ms)) << sim.output();
        std::vector<uint8_t> reply;
        // A reply of any other length counts as not ready, and the file is not sent until one of
        // 123 bytes has come.
        ASSERT_TRUE(eventually([&] { return c.command(31, {}, reply) && reply.size() == 123; }, 10000ms));
        ASSERT_TRUE(sendFile(c, 1, flashimage::programImage({{'a', std::vector<uint8_t>(32, 0x5A)}}))) << sim.output();
        // A completed transfer is not enough: the test waits for the simulator to report the
        // change to Run, as the inputs are not scanned before that. The client `c` ends with this
        // block, before the IDE makes its own link.
        ASSERT_TRUE(eventually([&] { return sim.output().find("From Stop to Run") != std::string::npos; }, 10000ms))
            << sim.output();
    }

    const int period = control->preferences()->getLiveDebugRefreshTime();
    control->preferences()->setLiveDebugRefreshTime(200);
    CommissioningManager *manager = control->getAppManager()->pages()->commissioningManager();
    ASSERT_NE(manager, nullptr);
    CommisioningMainWindow *page = ShellEnv::window->commissioningWindow();
    ShellEnv::window->show();
    page->pageActions().at(CommissioningManager::AutoRefreshAction)->setChecked(true);
    MainWindow *w = ShellEnv::window;
    // Set before the click, since it answers the dialog the connection button opens.
    ShellEnv::dialogs.linkSettings = tcpLinkTo(port);
    w->connectionButton()->click();
    ModbusController *controller = ShellEnv::workbench().getModbusController();
    w->connectAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return controller->modbusState() == 1; }, 60000));

    ConfigParamComponent *local = componentNamed(manager->ioValuesComponent(), QStringLiteral("Local"));
    ASSERT_NE(local, nullptr);
    local->doubleClicked();
    ConfigParamModel *io = local->model();
    const int di0 = rowNamed(io, QStringLiteral("DI0"));
    ASSERT_GE(di0, 0);
    const QModelIndex value = io->index(di0, ConfigParamModel::ValueColumn);
    // The starting value has to be read as "0" first, so that the "1" below is a change that came
    // over the link.
    EXPECT_TRUE(waitUntil([&] { return value.data().toString() == "0"; }, 30000)) << value.data().toString().toStdString();
    ASSERT_TRUE(sim.send("di 0 1"));
    EXPECT_TRUE(waitUntil([&] { return value.data().toString() == "1"; }, 30000))
        << value.data().toString().toStdString() << sim.output();
    // Switching back shows that the page keeps refreshing and did not merely pick up a single new
    // value.
    ASSERT_TRUE(sim.send("di 0 0"));
    EXPECT_TRUE(waitUntil([&] { return value.data().toString() == "0"; }, 30000))
        << value.data().toString().toStdString();

    // The link is taken down before the simulator stops, so state 3 is the result of the action
    // and not of a lost host.
    w->connectAction()->trigger();
    EXPECT_TRUE(waitUntil([&] { return controller->modbusState() == 3; }, 30000));
    sim.stop();
    // These settings are shared with other tests and are put back as they were found.
    ShellEnv::dialogs.linkSettings = nullptr;
    control->preferences()->setLiveDebugRefreshTime(period);
    ShellEnv::window->hide();
    control->closeProject();
}
