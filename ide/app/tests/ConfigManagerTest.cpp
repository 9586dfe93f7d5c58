/*
 * Takes projects through the shell's create, save, close and reopen steps and checks what the
 * configuration leaves behind: binary Modbus tables, project XML, compile messages and warnings.
 * The fixture's control leads to the ConfigManager, whose ports hold devices with function codes
 * and registers and whose fields hold the variable tables; registers are bound to variables by
 * name, type and address, and a save checks those bindings. Compile messages and the recorded
 * prompts are shared state, so they are cleared or taken before they are compared. Device-type
 * files and the matching of saved ports are tested as well.
 */
#include "ShellFixture.h"

#include "foundation/CompileErrors.h"
#include "config/ConfigManager.h"
#include "config/ConfigPorts.h"
#include "config/ConfigFieldTables.h"
#include "modbus/FieldTable.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceDefineManager.h"
#include "modbus/ModbusItems.h"
#include "modbus/PortConfigs.h"
#include "foundation/PublicResource.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QTableWidget>

namespace {
// The address is left unset here; a field table fills it in through allocateAddress or
// applyAddress before the record is appended.
FieldVariableRecord field(const QString &name, int type, bool input, const QString &init = QString())
{
    FieldVariableRecord r;
    r.name = name;
    r.dataType = type;
    r.isInput = input;
    r.defaultValue = init;
    return r;
}

// A device-type file of the user's own, in the user's folder while it lives; gone with
// the folder it made, and the library read again, when it ends.
struct OwnDeviceType
{
    // The initialisers run in the order the members are declared, so folderExisted is read before
    // the body can create the folder. An existing file of the same name is neither overwritten
    // nor, since written stays false, removed at the end. The constructor does not reload the
    // library; a test does that itself once the file is there.
    OwnDeviceType(const QString &name, const QByteArray &bytes)
        : folder(modbusDevicesDir()), folderExisted(QFileInfo::exists(folder)), path(folder + '/' + name)
    {
        QFile file(path);
        written = !QFileInfo::exists(path) && QDir().mkpath(folder) && file.open(QIODevice::WriteOnly)
                  && file.write(bytes) == bytes.size();
    }
    ~OwnDeviceType()
    {
        if (written)
            QFile::remove(path);
        // rmdir removes a folder only when it is empty, so files put there by others keep it in
        // place.
        if (!folderExisted)
            QDir().rmdir(folder);
        // The shared resource outlives the test, so it has to drop the type whose file has just
        // gone.
        ShellEnv::resource().reloadModbusDeviceDefinitions(ShellEnv::prompts);
    }
    QString folder;
    bool folderExisted;
    QString path;
    bool written = false;
};

// The register gets its own type, label and address, so a later change to either side can make
// them disagree; the save reports that as an undefined variable.
void bind(ModbusRegsiterItem *reg, const FieldVariableRecord &var)
{
    reg->setDataType(var.dataType);
    reg->setLabel(var.name);
    reg->setDataBlock(var.address);
}
} // namespace

// Ethernet client with one generic TCP device polling Temp, Count and Level and writing Out.
TEST_F(ShellTest, SaveWritesTheEthernetMasterTableIntoBothBuildFolders)
{
    const QString path = newProject(QStringLiteral("Tcp"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ConfigManager *config = control->getAppManager()->configManager();
    ASSERT_EQ(config->ports()->tcp().size(), 1);
    // The model has two serial ports and one Ethernet port, which is why modbusRtu2.bin is
    // expected further down.
    ASSERT_EQ(config->ports()->rs485().size(), 2);
    TcpConfig *port = config->ports()->tcp().first();
    EXPECT_TRUE(port->allowClient());
    port->setIsClient(true);
    // A new project starts with its first field table.
    ASSERT_EQ(config->fields()->tables().size(), 1);
    FieldTable *table = config->fields()->tables().first();
    EXPECT_EQ(table->name(), "Field1");
    QList<FieldVariableRecord> vars = {field("Temp", 3, true), field("Count", 4, true), field("Level", 10, true),
                                       field("Out", 3, false, "777")};
    // The loop takes references because allocateAddress writes the address into the record, and
    // bind needs those addresses later.
    for (FieldVariableRecord &v : vars) {
        ASSERT_TRUE(table->allocateAddress(v, {}, 0));
        table->appendVariable(v);
    }
    // Temp takes word 0 of the inputs, which lies inside double word 0, so Count gets the next
    // free one, %ID11.1. Out starts again at 0 because outputs are counted apart from inputs.
    EXPECT_EQ(table->variableAt(1).address, "%ID11.1");
    EXPECT_EQ(table->variableAt(3).address, "%QW11.0");

    ModbusDeviceGenericTcp *device = config->ports()->addGenericDevice(port);
    EXPECT_EQ(device->name(), "Generic Modbus_1");
    ASSERT_TRUE(device->tcp().setIpText("127.0.0.1"));
    device->tcp().setIpPort(1502);
    device->setModbusAddress(1);
    device->setByteOrder(3);
    ModbusFunctionCodeItem *read = device->root()->addFunctionCode(3);
    // A new function code already has one register, so two more make room for the three inputs;
    // the write block below uses just the one it came with.
    read->addRegister(nullptr);
    read->addRegister(nullptr);
    read->setStartAddress(10);
    read->setPollingTime(100);
    for (int i = 0; i < 3; ++i)
        bind(read->child(i), vars[i]);
    // Called after binding, since the registers' addresses depend on the types they now hold.
    read->recalculateAddresses();
    ModbusFunctionCodeItem *write = device->root()->addFunctionCode(16);
    write->setStartAddress(20);
    write->setPollingTime(0);
    bind(write->child(0), vars[3]);

    clearCompileWarnings();
    // A save succeeds even when the Modbus check finds errors, so the flag has to be looked at
    // separately.
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_FALSE(compileWarningLists.modbusFlag) << compileWarningLists.modbusMessages.join(' ').toStdString();
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray device1 = readAll(folder + "/build/modbusTcp.bin");
    EXPECT_EQ(device1, readAll(folder + "/buildx86/modbusTcp.bin"));
    // Five little-endian 32-bit numbers: 16, 48, 16, 0 and 6. The first three are the sizes of the
    // parts that follow, giving 20 + 16 + 48 + 16 = 100 bytes in all, and the last equals
    // getModbusDataSize().
    EXPECT_EQ(device1.left(20).toHex(), "1000000030000000100000000000000006000000");
    EXPECT_EQ(device1.size(), 20 + 16 + 48 + 16);
    EXPECT_EQ(device1.mid(20, 16).toHex(), "000000007f000001de05000103020000");
    EXPECT_EQ(control->getAppManager()->getModbusDataSize(), 6);
    // A serial port without devices still gets a table, a header of 20 zero bytes.
    EXPECT_EQ(readAll(folder + "/build/modbusRtu2.bin"), QByteArray(20, '\0'));

    // The file keeps the configuration; a binding that no longer fits its variable stops the build.
    const QDomElement configuration = readXml(path).documentElement().firstChildElement("configuration");
    EXPECT_EQ(configuration.firstChildElement("fieldsIoMapping").firstChildElement("fieldIoMapping").attribute("name"),
              "Field1");
    const QDomElement tcp = configuration.firstChildElement("tcpList").firstChildElement("tcp");
    EXPECT_EQ(tcp.attribute("isClient"), "true");
    EXPECT_EQ(tcp.firstChildElement("deviceList").firstChildElement("genericModbusDevice").attribute("ipAddress"),
              "127.0.0.1");
    // Count is of type 4, so giving its register type 8 breaks the binding although name and
    // address still match.
    read->child(1)->setDataType(8);
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_TRUE(compileWarningLists.modbusFlag);
    EXPECT_EQ(compileWarningLists.modbusMessages,
              QStringList("error: modbus \"Generic Modbus_1.FC_03:Count\" is undefined variable!"));
    // The messages are global and would otherwise still be there when later ones are compared.
    clearCompileWarnings();

    // Reopened, the configuration reads back the same.
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    ASSERT_FALSE(control->isProjectOpen());
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    // Fetched again from the reopened project; the pointers taken before the close must not be
    // used any more.
    config = control->getAppManager()->configManager();
    ASSERT_EQ(config->ports()->tcp().value(0)->deviceList().size(), 1);
    ASSERT_EQ(config->fields()->tables().size(), 1);
    EXPECT_EQ(config->fields()->variableMap().value("Out"), "%QW11.0");
    EXPECT_TRUE(config->ports()->isVariableBound("Temp", "%IW11.0"));
    // "Generic Modbus_1" was read back from the file, so the next free number is 2.
    EXPECT_EQ(config->ports()->newGenericDeviceName(), "Generic Modbus_2");

    // The user deletes a bound field variable (and says Yes to the question): the next save
    // names its register once, in the Modbus messages, however many saves before.
    ShellEnv::questions.clear();
    // The answer is queued before the call, because removeVariableAsking asks when the variable is
    // bound to a register.
    ShellEnv::answers = {QMessageBox::Yes};
    table = config->fields()->tables().first();
    ASSERT_EQ(table->variableAt(2).name, "Level");
    EXPECT_TRUE(table->removeVariableAsking(2));
    EXPECT_EQ(ShellEnv::questions, QStringList("This variable has already bound to Resigter.Are you sure delete it?"));
    // Two saves with the messages cleared between them: a list built up across saves, or a
    // register named twice, would make the exact comparison fail.
    for (int save = 0; save < 2; ++save) {
        clearCompileWarnings();
        ASSERT_TRUE(control->saveOpenProject());
        EXPECT_TRUE(compileWarningLists.modbusFlag);
        // Count's binding was left of the wrong type before the reopen.
        EXPECT_EQ(compileWarningLists.modbusMessages.join('\n').toStdString(),
                  "error: modbus \"Generic Modbus_1.FC_03:Count\" is undefined variable!\n"
                  "error: modbus \"Generic Modbus_1.FC_03:Level\" is undefined variable!");
    }
    clearCompileWarnings();
    control->closeProject();
}

// This model has one serial port, so a table for port 2 can only be left over. The save must
// delete it and still write the empty table of port 1.
TEST_F(ShellTest, TheTableOfASerialPortTheModelLacksIsRemoved)
{
    const QString path = newProject(QStringLiteral("One"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(control->isProjectOpen());
    const QString stale = QFileInfo(path).absolutePath() + "/build/modbusRtu2.bin";
    QFile file(stale);
    // QFile does not create folders, so this also relies on the new project having made its build
    // folder.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stale table");
    // Closed before the save, which has to delete the file; Windows refuses that for a file still
    // open.
    file.close();
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(readAll(QFileInfo(path).absolutePath() + "/build/modbusRtu1.bin"), QByteArray(20, '\0'));
    control->closeProject();
}

// A move between field tables leaves one command on each table's stack; each undoes alone.
TEST_F(ShellTest, MovingAFieldVariableBetweenTablesIsUndoneOnEachTable)
{
    newProject(QStringLiteral("Move"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ConfigManager *config = control->getAppManager()->configManager();
    FieldTable *first = config->fields()->tables().value(0);
    ASSERT_NE(first, nullptr);
    FieldTable *second = config->fields()->add();
    EXPECT_EQ(second->name(), "Field2");
    FieldVariableRecord speed = field("Speed", 4, false, "5");
    // The comma is there on purpose: the text has to come back whole after the move and the undo.
    speed.description = "belt, fast";
    // The address is given rather than allocated, so the test can see that the move keeps it.
    ASSERT_TRUE(first->applyAddress(speed, "%QD11.2", false, -1));
    first->appendVariable(speed);

    // The variable is found by name and address together, and the target table is passed as the
    // last argument.
    config->fields()->moveVariables("Speed", "%QD11.2", second);
    EXPECT_EQ(first->rowCount(), 0);
    ASSERT_EQ(second->rowCount(), 1);
    EXPECT_EQ(second->variableAt(0).address, "%QD11.2");
    // One command although appendVariable ran on this table too: appending directly does not go
    // onto the undo stack.
    EXPECT_EQ(first->undoStack()->count(), 1);
    EXPECT_EQ(second->undoStack()->count(), 1);
    EXPECT_EQ(config->fields()->variableMap().value("Speed"), "%QD11.2");

    // Between the two undos the variable is in neither table; the first table gets it back, with
    // its address, description and default value, from its own command.
    second->undoStack()->undo();
    EXPECT_EQ(second->rowCount(), 0);
    first->undoStack()->undo();
    ASSERT_EQ(first->rowCount(), 1);
    EXPECT_EQ(first->variableAt(0).address, "%QD11.2");
    EXPECT_EQ(first->variableAt(0).description, "belt, fast");
    EXPECT_EQ(first->variableAt(0).defaultValue, "5");
    control->closeProject();
}

// Saves one project that says it has an LCD, then reopens it with other model names written into
// the file. A model in the catalogue decides for itself; for an unknown one the file's value
// counts and a warning is given. The display manager exists exactly when the LCD does.
TEST_F(ShellTest, TheLcdFollowsTheCatalogueOrForAModelItLacksTheProjectFile)
{
    const QString path = newProject(QStringLiteral("Panel"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_TRUE(control->getAppManager()->configManager()->hasLcd());
    EXPECT_NE(control->getAppManager()->displayManager(), nullptr);
    ASSERT_TRUE(control->saveOpenProject());
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    const QByteArray saved = readAll(path);
    // Guards the cases below: if the file did not say "true", the second could pass without the
    // catalogue having overruled anything.
    ASSERT_TRUE(saved.contains("<LCD IsAvailable=\"true\"/>"));
    struct Case
    {
        const char *model;
        bool lcd;
        bool warned;
    };
    // The file says "true" in each case.
    const Case cases[] = {
        {"NOXA-2DE-16124", true, false},
        {"NOXA-1DN-08042", false, false}, // the catalogue says no LCD
        {"NOXA-9ZZ-00000", true, true},   // not in the catalogue: the file's word
    };
    for (const Case &c : cases) {
        // Starts from the saved bytes each time, so the model name to replace is present whatever
        // the case before wrote.
        QByteArray text = saved;
        text.replace("NOXA-2DE-16124", c.model);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // Cleared before the open, so the filter below sees the warnings of this case alone.
        ShellEnv::warnings.clear();
        control->openProjectFile(path);
        ASSERT_TRUE(control->isProjectOpen()) << c.model << ShellEnv::warnings.join('\n').toStdString();
        EXPECT_EQ(control->getAppManager()->configManager()->hasLcd(), c.lcd) << c.model;
        EXPECT_EQ(control->getAppManager()->displayManager() != nullptr, c.lcd) << c.model;
        EXPECT_EQ(!ShellEnv::warnings.filter(QStringLiteral("Can not find the main controller model of :")).isEmpty(),
                  c.warned)
            << c.model;
        // The project must be closed before the next round rewrites its file and opens it again.
        ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    }
}

// Pump declares RTU but not TCP, so it must show up in the serial list and be absent from the
// Ethernet one, while Meter appears in both.
TEST_F(ShellTest, TheShippedDeviceTypesAndTheUsersOwnReachTheDeviceChooser)
{
    // One type of the user's own beside the shipped ones.
    const OwnDeviceType own(QStringLiteral("Pump.modbusdefine"),
                            "<modbusDeviceDefine name=\"Pump\" version=\"1\" description=\"own\">"
                            "<communication modbusRTU=\"true\" modbusTCP=\"false\"/></modbusDeviceDefine>");
    ASSERT_TRUE(own.written);
    // The object above only wrote the file; the library learns of Pump through this reload, done
    // before the project is made.
    ShellEnv::resource().reloadModbusDeviceDefinitions(ShellEnv::prompts);
    newProject(QStringLiteral("Chooser"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ConfigManager *config = control->getAppManager()->configManager();
    const auto names = [](QWidget *w) {
        QStringList list;
        auto *table = qobject_cast<QTableWidget *>(w);
        // A widget that is not a table makes the cast null and the list empty, so the checks fail
        // with a message instead of crashing.
        for (int r = 0; table && r < table->rowCount(); ++r)
            list << table->item(r, 0)->text();
        return list;
    };
    // Other tests may leave types of their own in the user's folder.
    const QStringList rtu = names(config->ports()->deviceTypeTable(false));
    const QStringList tcp = names(config->ports()->deviceTypeTable(true));
    EXPECT_TRUE(rtu.contains("Meter") && rtu.contains("Pump")) << rtu.join(' ').toStdString();
    EXPECT_TRUE(tcp.contains("Meter") && !tcp.contains("Pump")) << tcp.join(' ').toStdString();
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
}

// A type file of the user's that cannot be taken is told with its path and why, not passed over.
TEST_F(ShellTest, TheUsersDeviceTypeFilesThatCannotBeReadAreTold)
{
    QStringList told, toldAtStart;
    QString broken;
    {
        // The start tag is never closed, so the file cannot be parsed as XML.
        const OwnDeviceType own(QStringLiteral("Broken.modbusdefine"), "<modbusDeviceDefine name=\"Broken\"");
        ASSERT_TRUE(own.written);
        // Copied because own, and its path with it, is gone by the time the message is compared.
        broken = own.path;
        ShellEnv::resource().reloadModbusDeviceDefinitions(ShellEnv::prompts);
        // Taking the warnings also empties the list, so those of the second resource object can be
        // compared on their own.
        told = takeWarnings();
        // As the IDE starts: the resource object tells the same while it is made.
        {
            PublicResource starting(ShellEnv::resource().programDir(), ShellEnv::prompts,
                                    ModbusDeviceDefineManager::factory());
        }
        toldAtStart = takeWarnings();
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("warning|These Modbus device type files were skipped:\n\"")
                                   + QDir::toNativeSeparators(broken) + QStringLiteral("\": not a device type file (")))
        << told[0].toStdString();
    EXPECT_EQ(toldAtStart, told);
    // When own ended, it removed the file and reloaded the library; with the file gone, that
    // reload has nothing to tell.
    EXPECT_TRUE(takeWarnings().isEmpty());
}

// A saved port is taken by its index read as a number: "01" is port 1, an
// index that is no number is port 0, and the first saved port of an index wins.
TEST(ConfigPorts, SavedPortsAreMatchedByTheirIndexAsANumber)
{
    QDomDocument doc;
    // The entry part says which ports the model has, two serial and one Ethernet; the
    // configuration part holds the saved settings to be matched to them.
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<root><entry><RS485List><RS485 Master=\"true\" Slave=\"true\"/><RS485 Master=\"true\" Slave=\"true\"/>"
        "</RS485List><TCPList><TCP AllowClient=\"true\"/></TCPList></entry>"
        "<configuration><rs485List>"
        "<rs485 index=\"01\" masterOrSlave=\"master\" baudRate=\"9600\"/>"
        "<rs485 index=\"first\" masterOrSlave=\"master\" baudRate=\"19200\"/>"
        "<rs485 index=\"0\" masterOrSlave=\"master\" baudRate=\"38400\"/>"
        "</rs485List><tcpList><tcp index=\"none\" isClient=\"true\"/></tcpList></configuration></root>")));
    const QDomElement root = doc.documentElement();
    ConfigPorts ports(nullptr);
    ports.readXml(root.firstChildElement(QStringLiteral("entry")), root.firstChildElement(QStringLiteral("configuration")));
    ASSERT_EQ(ports.rs485().size(), 2);
    // "first" is no number and reads as 0, so port 0 takes 19200; the later entry with index "0"
    // and 38400 comes too late. "01" reads as 1 and gives port 1 its 9600.
    EXPECT_EQ(ports.rs485().at(0)->baudRate(), 19200);
    EXPECT_EQ(ports.rs485().at(1)->baudRate(), 9600);
    ASSERT_EQ(ports.tcp().size(), 1);
    // The index "none" also reads as 0, which is the one Ethernet port there is.
    EXPECT_TRUE(ports.tcp().first()->isClient());
}
