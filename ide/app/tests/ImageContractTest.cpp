// One contract between the IDE's download image and the controller's check of
// it: for every model of the catalogue, with no Modbus device and with a device
// polling a field variable on each port the model can be master on, the image
// the IDE assembles after a build (its tables as a save writes them, the display
// image, the device program) is what the firmware's own check takes, its
// configuration image too, and each master binds the table of its port: none
// where the model has no table, the one device where it has.
#include "CatalogueModels.h"
#include "ShellFixture.h"

#include "compile/ProgramCompiler.h"
#include "config/ConfigFieldTables.h"
#include "config/ConfigManager.h"
#include "config/ConfigPorts.h"
#include "foundation/CompileErrors.h"
#include "hmi/DisplayManager.h"
#include "modbus/FieldTable.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusItems.h"
#include "modbus/PortConfigs.h"

#include "fwtestsupport.h"
extern "C" {
#include "mbmaster.h"
}

#include <QFileInfo>

#include <cstring>

namespace {

// A register of the port's new generic device reads the field variable: function code 3, one word.
void pollInto(ModbusDevice *device, const FieldVariableRecord &var)
{
    ASSERT_TRUE(device);
    ModbusFunctionCodeItem *read = device->root()->addFunctionCode(3);
    ASSERT_TRUE(read && read->childCount() == 1);
    ASSERT_TRUE(read->setStartAddress(10));
    ModbusRegsiterItem *reg = read->child(0);
    reg->setDataType(var.dataType);
    reg->setLabel(var.name);
    reg->setDataBlock(var.address);
}

std::vector<uint8_t> bytesOf(const QByteArray &a) { return std::vector<uint8_t>(a.begin(), a.end()); }

} // namespace

TEST_F(ShellTest, TheImageOfEveryModelIsTakenByTheControllersCheckAndItsTablesBind)
{
    const QStringList models = catalogue::models();
    ASSERT_FALSE(models.isEmpty());
    int projects = 0;
    for (const QString &model : models) {
        const catalogue::Front front = catalogue::frontOf(model);
        for (const bool devices : {false, true}) {
            SCOPED_TRACE(model.toStdString() + (devices ? ", a device on each port" : ", no devices"));
            const QString path = newProject(QStringLiteral("Image%1").arg(++projects), model);
            ASSERT_TRUE(control->isProjectOpen());
            ConfigManager *config = control->getAppManager()->configManager();
            ASSERT_EQ(config->ports()->rs485().size(), front.rs485);
            ASSERT_EQ(config->ports()->tcp().size(), front.ethernet);
            // Devices by port, as the masters number them: 0 Ethernet, 1 and 2 the serial ports.
            int expected[3] = {0, 0, 0};
            if (devices) {
                FieldTable *table = config->fields()->tables().isEmpty() ? config->fields()->add()
                                                                         : config->fields()->tables().first();
                FieldVariableRecord var;
                var.name = QStringLiteral("Level");
                var.dataType = 3;
                ASSERT_TRUE(table->allocateAddress(var, {}, 0));
                table->appendVariable(var);
                for (TcpConfig *port : config->ports()->tcp()) {
                    if (!port->allowClient())
                        continue;
                    port->setIsClient(true);
                    ModbusDeviceGenericTcp *device = config->ports()->addGenericDevice(port);
                    ASSERT_TRUE(device && device->tcp().setIpText(QStringLiteral("127.0.0.1")));
                    ASSERT_NO_FATAL_FAILURE(pollInto(device, var));
                    ++expected[0];
                }
                for (int i = 0; i < config->ports()->rs485().size() && i < 2; ++i) {
                    RS485Config *port = config->ports()->rs485().at(i);
                    if (!port->allowMaster())
                        continue;
                    port->setMasterOrSlave(true);
                    ASSERT_NO_FATAL_FAILURE(pollInto(config->ports()->addGenericDevice(port), var));
                    ++expected[1 + i];
                }
            }
            clearCompileWarnings();
            ASSERT_TRUE(control->saveOpenProject());
            ASSERT_FALSE(compileWarningLists.modbusFlag) << compileWarningLists.modbusMessages.join(' ').toStdString();

            // The end of a device build: its program, the display image, the download image.
            const QString folder = QFileInfo(path).absolutePath();
            {
                QFile program(folder + QStringLiteral("/build/plc.bin"));
                ASSERT_TRUE(program.open(QIODevice::WriteOnly));
                program.write(QByteArray(256, '\x3C'));
            }
            if (DisplayManager *display = control->getAppManager()->displayManager())
                ASSERT_TRUE(display->writeDisplayImage(folder));
            QString error;
            ASSERT_TRUE(ProgramCompiler::assembleDownloadImage(folder, true, &error)) << error.toStdString();
            const std::vector<uint8_t> image = bytesOf(readAll(folder + QStringLiteral("/build/prog.bin")));
            const std::vector<uint8_t> configuration = bytesOf(readAll(folder + QStringLiteral("/build/config.bin")));
            ASSERT_FALSE(configuration.empty());

            // The controller's own checks, as its online service runs them on a download.
            fwtest::startFirmware();
            fwtest::stageDownload(configuration);
            EXPECT_EQ(ConfigImageCheck(FLASH_STAGING, uint32_t(configuration.size())), CONF_OK);
            fwtest::stageDownload(image);
            ProgramImageRefusal refusal;
            std::memset(&refusal, 0, sizeof refusal);
            EXPECT_EQ(ProgramImageCheck(FLASH_STAGING, uint32_t(image.size()), &refusal), 0)
                << "part '" << refusal.part << "': " << refusal.reason;

            // Stored and loaded, each master binds its port's table.
            fwtest::storeDownload(FILE_TYPE_PROGRAM, image);
            EXPECT_EQ(LoadProFileParts(), 0);
            for (uint8_t port = 0; port < 3; ++port) {
                ModbusMaster master = {};
                master.port = port;
                master.capacity = MB_MASTER_CAPACITY;
                EXPECT_EQ(ParsesModbusMasterConfig(&master), 0) << "port " << int(port);
                EXPECT_EQ(int(master.deviceCount), expected[port]) << "port " << int(port);
            }
            // Of a model without a second serial port the image has the part, empty: no table.
            if (front.rs485 < 2) {
                uint32_t length = 1;
                EXPECT_EQ(ModbusMasterPartTable(ProgramPart('e', &length), length), nullptr);
            }
            ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
            ASSERT_FALSE(control->isProjectOpen());
        }
    }
}
