/*
 * These tests check how a controller's configuration is loaded, edited, saved as project XML and
 * turned into the binary config.bin image. Some drive the whole shell: they create a project,
 * change its ConfigManager, save, then read the files back and often reopen the project. Others
 * build a ConfigManager directly on a small XML element, where loadForDevice must run before
 * channels, modules or ports are read. Warnings, questions and prepared answers pass through the
 * shared ShellEnv, and image errors through the global compileWarningLists, so tests clear these
 * before counting entries.
 */
#include "ShellFixture.h"

#include "ConfigImageReading.h"

#include "foundation/CompileErrors.h"
#include "foundation/XmlTextWriter.h"
#include "config/ConfigManager.h"
#include "config/ConfigBuildFiles.h"
#include "config/ConfigPorts.h"
#include "config/IoMapping.h"
#include "modbus/ModbusDevice.h"
#include "config/NormalConfigManager.h"
#include "modbus/ModbusItems.h"
#include "modbus/PortConfigs.h"

#include <QDomDocument>
#include <QFileInfo>

namespace {
// Only direct child elements are listed, in document order and with duplicates kept. Text and
// comment nodes are skipped, so a comparison checks the element order and not the formatting.
QStringList childTags(const QDomElement &e)
{
    QStringList tags;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        tags << c.tagName();
    return tags;
}

// The result points into the mapping's own record list, so writing through it changes the
// configuration that is saved next. An unknown name gives nullptr; callers here dereference at
// once and must pass the name of an existing channel.
IoMappingRecord *channel(IoMapping *mapping, const QString &name)
{
    const int i = mapping->findChannel(name);
    return i < 0 ? nullptr : &mapping->records()[i];
}
} // namespace

// Covers the full round trip: edit, save, inspect XML and image, save again, reopen, save again.
// The image must stay byte for byte the same throughout, so nothing that varies between runs may
// enter it.
TEST_F(ShellTest, TheConfigurationIsSavedInOrderAndWrittenAsTheSameImageTwice)
{
    const QString path = newProject(QStringLiteral("Image"), QStringLiteral("NOXA-2DE-16124"), {"NX-E8DO", "NX-E2AO"});
    ConfigManager *config = control->getAppManager()->configManager();
    ASSERT_TRUE(config->localIoMapping());
    ASSERT_EQ(config->extendModuleNames(), QStringList({"NX-E8DO", "NX-E2AO"}));
    // Addresses run on from the local IO (12 DO, 2 AO) into the modules.
    EXPECT_EQ(config->extendIoMappings()[0]->records()[0].address, "%QX0.12");
    // Digital and analog outputs are counted separately. The eight digital outputs of the first
    // module therefore do not move the analog module, which starts right after the two local
    // analog outputs.
    EXPECT_EQ(config->extendIoMappings()[1]->records()[0].address, "%QW1.2");
    channel(config->localIoMapping(), "DO0")->defaultValue = 1;
    channel(config->localIoMapping(), "AO0")->defaultValue = 700;
    // Record 1 of the first module is the 14th digital output overall: 12 local ones come first,
    // so its index in the stop values is 12 + 1 = 13.
    config->extendIoMappings()[0]->records()[1].defaultValue = 1;
    config->setSystemStopOut(1);
    config->setDivZeroCtrl(2);
    ASSERT_TRUE(control->saveOpenProject());

    const QDomElement element = readXml(path).documentElement().firstChildElement("configuration");
    EXPECT_EQ(element.attribute("deviceTypeName"), "NOXA-2DE-16124");
    EXPECT_EQ(childTags(element), QStringList({"systemDivZeroCfg", "LCD", "localIoMapping", "ExtendDevicesIoMapping",
                                               "fieldsIoMapping", "rs485List", "tcpList", "normalConfigParams"}));
    EXPECT_EQ(element.firstChildElement("systemDivZeroCfg").firstChildElement("DivZeroCtrl").attribute("content"), "2");
    EXPECT_EQ(element.firstChildElement("LCD").attribute("IsAvailable"), "true");

    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray image = readAll(folder + "/build/config.bin");
    // One save writes the image into both build folders, and the two copies must not differ.
    EXPECT_EQ(image, readAll(folder + "/buildx86/config.bin"));
    // The first four bytes hold the image length less 6 bytes, so an image of 1000 bytes would
    // store 994 there.
    EXPECT_EQ(le(image, 0, 4), quint32(image.size() - 6));
    const QList<QPair<int, QByteArray>> nodes = imageNodes(image);
    QList<int> ids;
    for (const auto &n : nodes)
        ids << n.first;
    // The system parameters of the model (serial ports, network, LCD) before the IO nodes.
    EXPECT_EQ(ids, QList<int>({7, 1, 6, 2, 4, 3, 5, 5, 5, 11}));
    // The assertion ends the test here if nodes are absent, because the lines below index up to
    // node 9.
    ASSERT_EQ(nodes.size(), 10);
    // The three nodes with id 5 describe the IO: first the controller itself with its model name
    // after one leading byte, then each module starting with its position, counted from 1.
    EXPECT_EQ(nodes[6].second.mid(1, 14), QByteArray("NOXA-2DE-16124"));
    EXPECT_EQ(nodes[7].second[0], 1);
    EXPECT_EQ(nodes[8].second[0], 2);
    const QByteArray stop = nodes[9].second;
    ASSERT_EQ(stop.size(), 308);
    // The node opens with the divide-by-zero setting (2) and then the stop output setting (1).
    // They were given different values so that a swap of the two bytes would show.
    EXPECT_EQ(stop.mid(0, 2), QByteArray("\x02\x01", 2));
    // Digital outputs take one byte each from offset 4, local ones first and modules after them.
    // DO0 is at 4 + 0 and the module's second output at 4 + 13.
    EXPECT_EQ(stop[4 + 0], 1);
    EXPECT_EQ(stop[4 + 13], 1);
    // 700 does not fit in one byte, so this also proves that analog values are stored with two
    // bytes.
    EXPECT_EQ(le(stop, 244, 2), 700u);

    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_EQ(readAll(folder + "/build/config.bin"), image);

    // Opened again: the modules, the channel values and the settings come back.
    control->openProjectFile(path);
    // The manager is fetched again after opening, since the pointer from before belongs to the
    // configuration as it was then.
    config = control->getAppManager()->configManager();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->extendModuleNames(), QStringList({"NX-E8DO", "NX-E2AO"}));
    EXPECT_EQ(channel(config->localIoMapping(), "AO0")->defaultValue, 700);
    EXPECT_EQ(config->divZeroCtrl(), 2);
    EXPECT_EQ(config->systemStopOut(), 1);
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_EQ(readAll(folder + "/build/config.bin"), image);
    control->closeProject();
}

// Adding too many modules at once is not refused as a whole: the first seven are kept, the eighth
// is dropped and the user is warned once.
TEST_F(ShellTest, AnEighthModuleIsRefused)
{
    newProject(QStringLiteral("Modules"), QStringLiteral("NOXA-2DE-16124"));
    ConfigManager *config = control->getAppManager()->configManager();
    ShellEnv::warnings.clear();
    QStringList eight;
    for (int i = 0; i < 8; ++i)
        eight << QStringLiteral("NX-E8DI");
    config->addExtendModules(eight);
    EXPECT_EQ(config->extendIoMappings().size(), 7);
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains("At most 7 expansion modules.")) << ShellEnv::warnings.first().toStdString();
    // The model has 16 local digital inputs and each module adds 8, so the seventh module starts
    // at 16 + 6 * 8 = 64.
    EXPECT_EQ(config->extendIoMappings()[6]->records()[0].address, "%IX0.64");
    config->removeExtendModule(config->extendIoMappings()[0]);
    // Addresses depend on the position of a module. Once they are assigned anew, the former second
    // module is first and starts at 16, directly after the local inputs.
    config->assignIoAddresses();
    EXPECT_EQ(config->extendIoMappings()[0]->records()[0].address, "%IX0.16");
    control->closeProject();
}

// The limit of seven is enforced when modules are added and again when the image is built, but not
// when a project is read. A file edited by hand is thus the way to reach the second check.
TEST_F(ShellTest, AnImageTheControllerWouldNotTakeIsNotWritten)
{
    const QString path = newProject(QStringLiteral("Refused"), QStringLiteral("NOXA-2DE-16124"));
    const QString folder = QFileInfo(path).absolutePath();
    // The new project already has an image on disk. Without this check, the later test for a
    // missing file would also pass if none had ever been written.
    ASSERT_TRUE(QFile::exists(folder + "/build/config.bin"));
    // The project is closed before its file is edited, and any question on the way is answered
    // with No.
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    // Eight modules stored by hand: the controller stops reading at module number 8.
    QDomDocument document = readXml(path);
    QDomElement element = document.documentElement().firstChildElement("configuration");
    QDomElement modules = element.firstChildElement("ExtendDevicesIoMapping");
    for (int i = 0; i < 8; ++i) {
        QDomElement m = document.createElement("ExtendDeviceIoMapping");
        m.setAttribute("name", "NX-E8DI");
        m.setAttribute("typeName", "NX-E8DI");
        modules.appendChild(m);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The whole document is written back, so the eight modules are the only change in content.
    // They carry just a name and a type, with no channel records.
    file.write(document.toByteArray(1));
    file.close();

    control->openProjectFile(path);
    ConfigManager *config = control->getAppManager()->configManager();
    ASSERT_EQ(config->extendIoMappings().size(), 8);
    QString reason;
    // An empty result means refusal, and the reason is handed back through the pointer.
    EXPECT_TRUE(config->buildFiles()->buildIoConfigImage(&reason).isEmpty());
    EXPECT_EQ(reason, "more than 7 expansion modules");
    // The warning list is global, so it is cleared here and again at the end to keep messages from
    // leaking between tests.
    compileWarningLists.modbusFlag = false;
    compileWarningLists.modbusMessages.clear();
    // A refused image does not make the save fail, because the project itself is still stored. The
    // old images are removed, so no outdated config.bin stays beside a newer project.
    EXPECT_TRUE(control->saveOpenProject());
    EXPECT_FALSE(QFile::exists(folder + "/build/config.bin"));
    EXPECT_FALSE(QFile::exists(folder + "/buildx86/config.bin"));
    EXPECT_TRUE(compileWarningLists.modbusFlag);
    EXPECT_EQ(compileWarningLists.modbusMessages, QStringList("error: config.bin: more than 7 expansion modules"));
    compileWarningLists.modbusFlag = false;
    compileWarningLists.modbusMessages.clear();
    control->closeProject();
}

// With no localIoMapping element the channels come from the catalogue entry of the model, and
// modules are taken from the older extendModule elements.
TEST_F(ShellTest, AnEarlyFileWithoutLocalIoReadsItsModelsChannelsAndItsModules)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<configuration deviceTypeName=\"NOXA-3DE-24164\"><extendModule type=\"NX-E4AI\"/>"
                                       "</configuration>"));
    ConfigManager config(ShellEnv::resource(), document.documentElement());
    // The prompts are set before loading, because loading can already raise a warning.
    config.setPrompts(&control->prompts());
    config.loadForDevice();
    ASSERT_TRUE(config.localIoMapping());
    EXPECT_EQ(config.localIoMapping()->records().size(), 24 + 16 + 4 + 4);
    EXPECT_EQ(config.extendModuleNames(), QStringList("NX-E4AI"));
    // The module's first analog input follows the four local ones, which have the indexes 0 to 3.
    EXPECT_EQ(config.extendIoMappings()[0]->records()[0].address, "%IW1.4");
    // Switched to a model without modules: the modules go, the local IO becomes the new model's.
    config.readCatalogue(QStringLiteral("NOXA-1DN-08042"));
    EXPECT_TRUE(config.extendModuleNames().isEmpty());
    EXPECT_EQ(config.localIoMapping()->records().size(), 8 + 4 + 2);
    // The manager was given the document's own element, and QDomElement copies share their data,
    // so the effect of the save can be read from the document.
    config.save();
    EXPECT_TRUE(document.documentElement().firstChildElement("ExtendDevicesIoMapping").isNull());
    EXPECT_TRUE(document.documentElement().firstChildElement("extendModule").isNull());
}

// The section list depends on the model: the small one, with a single RS485 port and no TCP port,
// has no sections 6, 2, 4 and 3. Both start with 7 and 1 and end with 5 and 11.
TEST_F(ShellTest, EachModelDownloadsTheParameterSectionsOfItsPorts)
{
    struct Case {
        const char *model;
        QList<int> ids;
    };
    const Case cases[] = {
        {"NOXA-1DN-08042", {7, 1, 5, 11}},
        {"NOXA-2DE-16124", {7, 1, 6, 2, 4, 3, 5, 11}},
    };
    for (const Case &c : cases) {
        // The last five characters of the model go into the project name, giving Ids08042 and
        // Ids16124, so the two rounds do not share a name.
        const QString path = newProject(QStringLiteral("Ids") + QString(c.model).right(5), c.model);
        ConfigManager *config = control->getAppManager()->configManager();
        ASSERT_TRUE(config->systemParameters()) << c.model;
        // RS485-1 as master at 38400 Bd without parity is mirrored into its section.
        RS485Config *port = config->ports()->rs485().first();
        port->setMasterOrSlave(true);
        port->setBaudRate(38400);
        port->setParity(0);
        ASSERT_TRUE(control->saveOpenProject());
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray image = readAll(folder + "/build/config.bin");
        EXPECT_EQ(image, readAll(folder + "/buildx86/config.bin"));
        QList<int> ids;
        for (const auto &n : imageNodes(image))
            ids << n.first;
        EXPECT_EQ(ids, c.ids) << c.model;
        EXPECT_EQ(imageNodes(image)[0].second, QByteArray(1, '\x01')) << c.model; // start in RUN
        // The length is passed explicitly because the data contains a zero byte. Built from the
        // literal alone, the array would end after four bytes.
        EXPECT_EQ(imageNodes(image)[1].second.left(6), QByteArray("\x01\x01\x08\x01\x00\x02", 6)) << c.model;
        // This only restricts the small model. For the other one the second operand is false, so
        // the check passes whether or not the file exists.
        EXPECT_FALSE(QFile::exists(folder + "/build/modbusRtu2.bin") && QString(c.model) == "NOXA-1DN-08042");
        // Saved and reopened, the values stay.
        control->openProjectFile(path);
        ASSERT_TRUE(control->saveOpenProject());
        EXPECT_EQ(readAll(folder + "/build/config.bin"), image) << c.model;
    }
    control->closeProject();
}

// Each channel without a chosen variable gets a generated global name, which must not clash with
// chosen variables, with the globals passed in or with other channels.
TEST_F(ShellTest, IoChannelsBecomeGlobalsWithNamesOfTheirOwn)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<configuration deviceTypeName=\"NOXA-3DE-24164\"><localIoMapping/>"
                                       "<ExtendDevicesIoMapping/></configuration>"));
    ConfigManager config(ShellEnv::resource(), document.documentElement());
    config.setPrompts(&control->prompts());
    config.loadForDevice();
    config.addExtendModules({"NX-E4AI", "NX-E4AI"});
    IoMapping *local = config.localIoMapping();
    channel(local, "DI0")->name = QStringLiteral("DI0(FDI)");
    channel(local, "DI1")->variable = QStringLiteral("DI0");
    channel(local, "DO0")->variable = QStringLiteral("Start");
    EXPECT_EQ(config.usedIoVariableNames(), QStringList({"DI0", "Start"}));

    // The argument lists names already taken by other globals. The result has one group for the
    // local IO and one per module, in module order.
    const QList<IoMappingEntry> groups = config.ioMappingVariables({QStringLiteral("DI2"), QStringLiteral("DI2_1")});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, "Local");
    // Group names count modules from 0 while the generated variables count from 1, so the group
    // NX-E4AI_1 holds names starting with EXT2_.
    EXPECT_EQ(groups[1].first, "NX-E4AI_0");
    EXPECT_EQ(groups[2].first, "NX-E4AI_1");
    const QList<IoMappingVarInfo> &l = groups[0].second;
    EXPECT_EQ(l[0].name, "DI0_1"); // brackets gone, the chosen DI0 avoided
    // The generated name is also kept in the channel record, not only returned.
    EXPECT_EQ(local->records()[0].defaultVariable, "DI0_1");
    EXPECT_EQ(l[1].name, "DI0");
    // Each further suffix is appended to the last candidate instead of replacing it: DI2 is taken,
    // DI2_1 is taken, so DI2_1_2 results.
    EXPECT_EQ(l[2].name, "DI2_1_2"); // another global and its first suffix taken
    EXPECT_EQ(l[2].type, "BOOL");
    EXPECT_EQ(l[2].address, "%IX0.2");
    EXPECT_EQ(groups[2].second[0].name, "EXT2_AI0");
    // Four local analog inputs and four of the first module come before it, so the second module
    // starts at index 8.
    EXPECT_EQ(groups[2].second[0].address, "%IW1.8");
    // DO0 has the chosen variable Start, so no default name is generated for it.
    EXPECT_EQ(channel(local, "DO0")->defaultVariable, QString());
    QSet<QString> names;
    for (const IoMappingEntry &g : groups)
        for (const IoMappingVarInfo &v : g.second)
            names.insert(v.name);
    // A set drops duplicates, so reaching the full count of 56 channels (48 local, 8 in the two
    // modules) proves that no name occurs twice.
    EXPECT_EQ(names.size(), 24 + 16 + 4 + 4 + 8);
}

// The generated names reach the program's global variables with a type that fits the channel, and
// a save stores them in the project file as defaultVariable.
TEST_F(ShellTest, TheProgramSeesTheIoChannelsAsGlobals)
{
    newProject(QStringLiteral("Globals"), QStringLiteral("NOXA-2DE-16124"), {"NX-E8DI"});
    const QMap<QString, QString> globals = control->getGlobalVariables();
    EXPECT_EQ(globals.value(QStringLiteral("DI0")), QStringLiteral("BOOL"));
    EXPECT_EQ(globals.value(QStringLiteral("AI3")), QStringLiteral("INT"));
    EXPECT_EQ(globals.value(QStringLiteral("EXT1_DI7")), QStringLiteral("BOOL"));
    ASSERT_TRUE(control->saveOpenProject());
    const QDomElement local = readXml(control->getProjectFilePath())
                                  .documentElement()
                                  .firstChildElement("configuration")
                                  .firstChildElement("localIoMapping")
                                  .firstChildElement("IO");
    EXPECT_EQ(local.attribute("defaultVariable"), "DI0");
    control->closeProject();
}

// RS485-1 exists on both models, so its settings and its device survive. RS485-2, the TCP ports
// and the expansion module have no place on the smaller model and are dropped.
TEST_F(ShellTest, ASwitchOfModelKeepsThePortsOfTheSameRoleWithTheirDevices)
{
    const QString path = newProject(QStringLiteral("Switched"), QStringLiteral("NOXA-2DE-16124"), {"NX-E8DI"});
    ConfigManager *config = control->getAppManager()->configManager();
    ASSERT_EQ(config->ports()->rs485().size(), 2);
    config->ports()->rs485()[0]->setMasterOrSlave(true);
    config->ports()->rs485()[0]->setBaudRate(38400);
    config->ports()->addGenericDevice(config->ports()->rs485()[0]);
    config->ports()->addGenericDevice(config->ports()->rs485()[1]);
    ASSERT_TRUE(control->saveOpenProject());
    // This replaces the selection dialog: the model is returned through the pointer, and true
    // stands for a confirmed choice.
    ShellEnv::dialogs.switchDevice = [](QString *model) {
        *model = QStringLiteral("NOXA-1DN-08042");
        return true;
    };
    // Save as first: No; what the switch drops is listed, and Yes switches.
    ShellEnv::questions.clear();
    // The answers follow the order of the questions, so a further prompt before the switch
    // question would shift them.
    ShellEnv::answers = {QMessageBox::No, QMessageBox::Yes};
    control->chPlcTarget();
    // Pending events are handled before the questions and the new configuration are examined.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(ShellEnv::questions.size(), 2);
    EXPECT_EQ(ShellEnv::questions[1], "Switching to NOXA-1DN-08042:\n"
                                      "Modbus device Generic Modbus_2 (RS485-2) is deleted\n"
                                      "Expansion module NX-E8DI is deleted\n"
                                      "Switch anyway?");
    config = control->getAppManager()->configManager();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->deviceTypeName(), "NOXA-1DN-08042");
    ASSERT_EQ(config->ports()->rs485().size(), 1);
    ASSERT_EQ(config->ports()->rs485()[0]->deviceList().size(), 1);
    EXPECT_EQ(config->ports()->rs485()[0]->deviceList()[0]->name(), "Generic Modbus_1");
    EXPECT_EQ(config->ports()->rs485()[0]->baudRate(), 38400);
    EXPECT_TRUE(config->extendModuleNames().isEmpty());
    EXPECT_TRUE(config->ports()->tcp().isEmpty());
    // The test does not save after the switch, yet the build folder must already match the new
    // model: no file for the second port, and the short section list.
    const QString folder = QFileInfo(path).absolutePath();
    EXPECT_FALSE(QFile::exists(folder + "/build/modbusRtu2.bin"));
    EXPECT_TRUE(QFile::exists(folder + "/build/modbusRtu1.bin"));
    QList<int> ids;
    for (const auto &n : imageNodes(readAll(folder + "/build/config.bin")))
        ids << n.first;
    EXPECT_EQ(ids, QList<int>({7, 1, 5, 11}));
    control->closeProject();
}

// Without a catalogue entry the configuration element is the only source, so one IO element gives
// one channel and one rs485 element gives one port.
TEST_F(ShellTest, AModelTheCatalogueLacksIsWarnedAndReadOnItsOwn)
{
    QDomDocument document;
    document.setContent(QStringLiteral(
        "<configuration deviceTypeName=\"NOXA-9ZZ\"><localIoMapping>"
        "<IO ioType=\"DI\" name=\"DI0\" variable=\"Start\" type=\"BOOL\"/></localIoMapping>"
        "<rs485List><rs485 index=\"0\"/></rs485List></configuration>"));
    ConfigManager config(ShellEnv::resource(), document.documentElement());
    config.setPrompts(&control->prompts());
    config.loadForDevice();
    // The complete list is compared, so a second warning during loading would fail the test too.
    EXPECT_EQ(ShellEnv::warnings, QStringList("warning!|Can not find the main controller model of :NOXA-9ZZ"));
    ASSERT_TRUE(config.localIoMapping());
    ASSERT_EQ(config.localIoMapping()->records().size(), 1);
    EXPECT_EQ(config.localIoMapping()->records()[0].variable, "Start");
    EXPECT_EQ(config.ports()->rs485().size(), 1);
    // A known model opens without a word.
    ShellEnv::warnings.clear();
    QDomDocument known;
    known.setContent(QStringLiteral("<configuration deviceTypeName=\"NOXA-1DN-08042\"/>"));
    ConfigManager other(ShellEnv::resource(), known.documentElement());
    other.setPrompts(&control->prompts());
    other.loadForDevice();
    EXPECT_TRUE(ShellEnv::warnings.isEmpty());
}

// The devices' register lists go into the project file as prepared text: the file is
// the text the whole configuration element would give.
TEST_F(ShellTest, TheProjectFileIsTheTextOfTheWholeConfigurationElement)
{
    const QString path = newProject(QStringLiteral("Text"), QStringLiteral("NOXA-2DE-16124"), {"NX-E8DI"});
    ConfigManager *config = control->getAppManager()->configManager();
    RS485Config *serial = config->ports()->rs485().first();
    serial->setMasterOrSlave(true);
    ModbusDeviceGenericRtu *rtu = config->ports()->addGenericDevice(serial);
    // Three blocks start at 0, 100 and 200 with five registers each. The descriptions contain
    // characters that XML must escape, where two ways of writing the text would most easily
    // differ.
    for (int b = 0; b < 3; ++b) {
        ModbusFunctionCodeItem *block = rtu->root()->addFunctionCode(3);
        block->setStartAddress(100 * b);
        for (int r = 0; r < 5; ++r)
            if (ModbusRegsiterItem *reg = block->addRegister(nullptr))
                reg->setDescription(QStringLiteral("a \"quoted\" <text> & tab\there %1").arg(r));
    }
    TcpConfig *ethernet = config->ports()->tcp().first();
    ethernet->setIsClient(true);
    // A TCP device is added as well, so both kinds of device are part of the comparison.
    config->ports()->addGenericDevice(ethernet)->root()->addFunctionCode(16);
    ASSERT_TRUE(control->saveOpenProject());
    const QByteArray file = readAll(path);
    // The expected text fixes the escaping: quotes, the opening bracket, the ampersand and the tab
    // are replaced, while the closing bracket stays as it is. The final 4 belongs to the last
    // register of a block.
    ASSERT_TRUE(file.contains("&quot;quoted&quot; &lt;text> &amp; tab&#x9;here 4"));

    // The file was read before this call. Now the configuration is saved into the document's
    // element, and the text of that document must equal the bytes already on disk.
    config->save();
    EXPECT_EQ(xmlDocumentBytes(control->getAppManager()->document()), file);
    control->closeProject();
}
