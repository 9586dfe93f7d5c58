// A controller's expansion bus fault on the assembled IDE, for every model of the
// catalogue: a controller of the model linked through the link dialog and the
// toolbar reports a module's bus fault; the IDE tells it once, in a notice that
// does not block while the link polls on, and the error label follows the fault.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "CommissioningTestSupport.h"
#include "RoadDialogs.h"

#include "app/ApplicationAssembly.h"
#include "compile/Workbench.h"
#include "foundation/PublicResource.h"
#include "foundation/SharedTables.h"
#include "online/ModbusController.h"
#include "shell/LinkControl.h"
#include "online/ModbusWorker.h"
#include "online/tests/OnlineTestSlave.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace road;

namespace {

ModbusController *link() { return workbench().getModbusController(); }

// The controller's error register: the code the IDE polls and shows.
constexpr int errorRegister = 10801;

class BusErrorRoad : public catalogue::ModelTest
{
protected:
    void SetUp() override
    {
        catalogue::ModelTest::SetUp();
        Answers::clear();
        ASSERT_GT(slave.port(), 0);
        slave.actAsController(model.toStdString(), "V1.17.2");
    }
    void TearDown() override { EXPECT_TRUE(unlinkController()); }

    // The error label shows the text, as the polls bring it.
    bool labelShows(const QString &text)
    {
        QLabel *label = window()->errorLabel();
        return waitUntil([label, text] { return label->text() == text; }, 30000);
    }

    OnlineTestSlave slave{OnlineTestSlave::Tcp};
};

} // namespace

TEST_P(BusErrorRoad, AModuleBusFaultIsToldOnceWhileTheLinkPollsOn)
{
    ASSERT_TRUE(linkControllerAt(quint16(slave.port())));
    EXPECT_EQ(assembly()->control()->link()->getConnectedModel(), model);
    ASSERT_TRUE(labelShows(QStringLiteral("no error")));

    // Module 4's bus fault: one notice, which the user closes.
    const QString fault = controllerCodeTexts.value(113);
    QStringList told;
    Answers::push(QStringLiteral("bus error notice"), clickButton(QMessageBox::Ok, &told));
    slave.holding[errorRegister] = 113;
    ASSERT_TRUE(labelShows(fault));
    ASSERT_TRUE(waitUntil([&told] { return !told.isEmpty(); }, 30000));
    EXPECT_EQ(told, QStringList(fault + QStringLiteral("\nCommunication bus error. Reboot PLC.")));
    EXPECT_EQ(window()->errorLabel()->styleSheet(), QStringLiteral("background-color: red;"));
    // The polls that bring the same fault again tell nothing more: a notice with no step fails the test.
    const int polled = slave.requests;
    ASSERT_TRUE(waitUntil([this, polled] { return slave.requests >= polled + 6; }, 30000));
    EXPECT_EQ(link()->modbusState(), 1);

    // Module 8's fault is not among the bus faults told; the fault gone, the label clears.
    slave.holding[errorRegister] = 117;
    ASSERT_TRUE(labelShows(controllerCodeTexts.value(117)));
    slave.holding[errorRegister] = 0;
    ASSERT_TRUE(labelShows(QStringLiteral("no error")));
    EXPECT_EQ(window()->errorLabel()->styleSheet(), QStringLiteral("background-color: transparent;"));
    EXPECT_TRUE(Answers::isEmpty()) << Answers::pending().join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryModel, BusErrorRoad, ::testing::ValuesIn(catalogue::modelParams()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return catalogue::testName(QString::fromStdString(info.param));
                         });
