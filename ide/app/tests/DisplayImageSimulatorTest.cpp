// End to end: the display image the IDE writes for a project's page (a writable SETP
// field and a button inverting LAMP) rides in prog.bin over function code 101 beside
// a program built by the chain; the keys of the headless host open the custom page,
// the button switches LAMP on and an edit on the LCD writes SETP. A project with a
// display page and a configuration, simulated by the IDE, brings both to the
// simulated controller, each from its own file.
#include "hmi/tests/HmiFixture.h"
#include "HmiSimulatorSupport.h"
#include "compile/Workbench.h"

#include "shell/BuildAndRunManager.h"
#include "shell/SimulatorSession.h"
#include "foundation/CompileErrors.h"
#include "compile/CompileStateLable.h"
#include "config/ConfigManager.h"
#include "hmi/DisplayGraphicsButton.h"
#include "hmi/DisplayGraphicsText.h"
#include "hmi/DisplayGraphicsVariable.h"
#include "config/IoMapping.h"
#include "compile/OutputWidget.h"
#include "foundation/PublicResource.h"
#include "online/VarCsvToMap.h"

#include <QAction>
#include <QTest>

#include <modbus/modbus.h>

#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <thread>

namespace {
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// The program as the converter writes a project's: the globals in the resource.
const char *const panelProgram = R"(PROGRAM main
  VAR
    ticks : DINT;
  END_VAR
  VAR_EXTERNAL
    LAMP : BOOL;
    SETP : INT;
  END_VAR
  ticks := ticks + 1;
END_PROGRAM

CONFIGURATION config0
  RESOURCE res0 ON PLC
    VAR_GLOBAL
      LAMP : BOOL;
      SETP : INT := 42;
    END_VAR
    TASK task0(INTERVAL := T#10ms, PRIORITY := 1);
    PROGRAM instance0 WITH task0 : main;
  END_RESOURCE
END_CONFIGURATION
)";

// The dark pixels of the screen's rectangle, from the host's `lcd` dump.
int darkPixels(HeadlessHost &host, int x, int y, int w, int h)
{
    const hmisim::Rows rows = hmisim::lcdRows(host);
    if (rows.size() < 64)
        return -1;
    int dark = 0;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c)
            dark += rows[size_t(r)][size_t(c)] == '#';
    return dark;
}

int16_t asInt16(const Bytes &b)
{
    int16_t v = 0;
    std::memcpy(&v, b.data(), std::min<size_t>(2, b.size()));
    return v;
}
} // namespace

TEST_F(HmiTest, ADisplayWrittenByTheIdeRunsOnTheSimulatorsLcd)
{
    ASSERT_TRUE(haveBuildChain()) << "the build chain is not in the program folder";
    DisplayManager *d = newLcdProject(QStringLiteral("Panel"));
    ASSERT_NE(d, nullptr);
    // The display binds the names the build numbered, as after a compile.
    QString B;
    ASSERT_TRUE(hmisim::buildIntoSimulatorFolder(folder, QStringLiteral("panel.st"), panelProgram, B,
                                                 *control->getAppManager()->compiledVariables()));
    const int lamp = debugIndex((B + "/VARIABLES.csv").toStdString(), "CONFIG0.RES0.LAMP");
    const int setp = debugIndex((B + "/VARIABLES.csv").toStdString(), "CONFIG0.RES0.SETP");
    ASSERT_GE(lamp, 0);
    ASSERT_GE(setp, 0);

    DisplayGraphicsScene *page = d->pages().first();
    auto *field = placeItem<DisplayGraphicsVariable>(page, QPointF(0, 16), 4);
    field->setVariable(QStringLiteral("SETP"));
    field->setDataType(QStringLiteral("INT"));
    field->setFontType(DisplayGraphicsObject::EWP2_8x16);
    field->setCharCount(5);
    field->setFormatType(DisplayGraphicsObject::BASE_FORMAT);
    field->setFormat(QStringLiteral("%5d"));
    field->setWrAccess(DisplayGraphicsObject::RW);
    field->setAlignment(DisplayGraphicsObject::AlignLeft); // the digits from the first column
    auto *button = placeItem<DisplayGraphicsButton>(page, QPointF(96, 16), 5);
    button->setPictureWidth(16);
    button->setPictureHeight(16);
    button->setAction(DisplayGraphicsObject::InvertBooL);
    button->setActionPar(QStringLiteral("LAMP"));
    ASSERT_TRUE(d->writeDisplayImage());
    EXPECT_FALSE(compileWarningLists.displayFlag) << compileWarningLists.displayMessages.join('\n').toStdString();
    const QByteArray lcd = readAll(folder + QStringLiteral("/build/lcd.bin"));
    ASSERT_FALSE(lcd.isEmpty());

    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa2", B.toStdString(), port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }, 10000ms)) << sim.output();
    ASSERT_TRUE(eventually([&] { return startupLoadEnded(c); }, 10000ms)) << sim.output();
    ASSERT_TRUE(hmisim::downloadDisplayImage(c, lcd)) << sim.output();
    std::vector<Bytes> v;
    ASSERT_TRUE(eventually([&] { return readVariables(c, {uint32_t(setp)}, v) && asInt16(v[0]) == 42; }))
        << sim.output();

    hmisim::openCustomPages(sim);
    // The field shows 42 (selected, so drawn inverted over its 40 x 16 pixels).
    EXPECT_TRUE(eventually([&] { return darkPixels(sim, 0, 16, 40, 16) > 0; }, 5000ms)) << sim.output();
    EXPECT_EQ(sim.output().find("not custom page"), std::string::npos) << sim.output();

    hmisim::press(sim, 2); // Down to the button, OK inverts LAMP
    hmisim::press(sim, 512);
    EXPECT_TRUE(eventually([&] { return readVariables(c, {uint32_t(lamp)}, v) && v[0].at(0) == 1; }, 5000ms))
        << sim.output();

    hmisim::press(sim, 1); // back on SETP: OK, Right, Up, OK edits its second digit
    hmisim::press(sim, 512);
    hmisim::press(sim, 8);
    hmisim::press(sim, 1);
    hmisim::press(sim, 512);
    EXPECT_TRUE(eventually([&] { return readVariables(c, {uint32_t(setp)}, v) && asInt16(v[0]) == 43; }, 5000ms))
        << "SETP " << (v.empty() ? -1 : asInt16(v[0]));
    sim.stop();
    control->closeProject();
}

TEST_F(HmiTest, ASimulatedProjectBringsItsDisplayAndItsConfigurationToTheController)
{
    ASSERT_TRUE(haveBuildChain()) << "the build chain is not in the program folder";
    DisplayManager *d = newLcdProject(QStringLiteral("Both"));
    ASSERT_NE(d, nullptr);
    auto *text = placeItem<DisplayGraphicsText>(d->pages().first(), QPointF(8, 24), 4);
    text->setText(QStringLiteral("HELLO"));
    // The IO node: DO0 goes to 1 whenever the program stops.
    ConfigManager *config = control->getAppManager()->configManager();
    IoMapping *local = config->localIoMapping();
    const int do0 = local->findChannel(QStringLiteral("DO0"));
    ASSERT_GE(do0, 0);
    local->records()[do0].defaultValue = 1;
    config->setSystemStopOut(1);

    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(freePort()));
    BuildAndRunManager *manager = control->getAppManager()->buildAndRunManager();
    MainWindow *w = ShellEnv::window;
    w->simulationAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->downloadStateLabel()->state() == LabelSucceeded
                                             || w->downloadStateLabel()->state() == LabelFailed
                                             || manager->simulationState() == BuildAndRunManager::SimulationOff; },
                                240000))
        << ShellEnv::workbench().getOutputWidget()->toPlainText().toStdString();
    ASSERT_EQ(w->downloadStateLabel()->text(), QStringLiteral("Success!"))
        << ShellEnv::workbench().getOutputWidget()->toPlainText().toStdString();
    // Each image in its own file, the same in both build folders.
    const QByteArray image = readAll(folder + QStringLiteral("/build/config.bin"));
    const QByteArray lcd = readAll(folder + QStringLiteral("/build/lcd.bin"));
    ASSERT_FALSE(image.isEmpty());
    ASSERT_FALSE(lcd.isEmpty());
    EXPECT_NE(image, lcd);
    EXPECT_EQ(readAll(folder + QStringLiteral("/buildx86/config.bin")), image);
    EXPECT_EQ(readAll(folder + QStringLiteral("/buildx86/lcd.bin")), lcd);
    const QStringList command = manager->simulator()->simulatorCommand();
    w->simulationAction()->trigger();
    ASSERT_EQ(manager->simulationState(), BuildAndRunManager::SimulationOff);
    qunsetenv("NOXA_SIM_MODBUS_PORT");

    // The controller the IDE downloaded to, started again on what it stored.
    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(command.at(1).toStdString(), command.at(3).toStdString(), port));
    {
        OnlineClient c;
        ASSERT_TRUE(eventually([&] { return c.connectTo(port); }, 10000ms)) << sim.output();
        ASSERT_TRUE(eventually([&] { return startupLoadEnded(c); }, 10000ms)) << sim.output();
        std::vector<uint8_t> reply;
        ASSERT_TRUE(c.command(4, {0}, reply)); // PLC stop
    }
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_NE(ctx, nullptr);
    uint8_t coil = 0;
    EXPECT_TRUE(modbus_connect(ctx) == 0
                && eventually([&] { return modbus_read_bits(ctx, 0, 1, &coil) == 1 && coil == 1; }, 5000ms))
        << sim.output();
    modbus_close(ctx);
    modbus_free(ctx);

    hmisim::openCustomPages(sim);
    EXPECT_TRUE(eventually([&] { return darkPixels(sim, 0, 8, 64, 32) > 0; }, 5000ms)) << sim.output();
    EXPECT_EQ(sim.output().find("not custom page"), std::string::npos) << sim.output();
    sim.stop();
    control->closeProject();
}
