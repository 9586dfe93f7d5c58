// End to end: a NOXA-3DY-16120 project with two expansion modules, its local IO set
// on the configuration (AI0 read as a DI, DO0 and AO0 with stop values, outputs
// restored on stop) and RS485-1 a master at 38400 Bd, is saved by the IDE; its
// config.bin and program go into Kordaview, which applies the local IO of its CPU,
// reports the modules, runs DO2 := DI2 OR EXT1_DI0 and serves the values by Modbus.
#include "ShellFixture.h"
#include "SimulatorBuild.h"

#include "config/ConfigManager.h"
#include "config/ConfigPorts.h"
#include "variables/GlobalVariableTableManager.h"
#include "variables/Variable.h"
#include "project/VarBranchManagers.h"
#include "config/IoMapping.h"
#include "modbus/PortConfigs.h"
#include "tree/ProjectManager.h"
#include "project/BodyManager.h"
#include "project/Project.h"
#include "project/plc_pou.h"

#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"

#include <QFileInfo>

#include <modbus/modbus.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Copies the Qt byte array into the vector type that sendFile and the flash image helpers take.
Bytes toBytes(const QByteArray &a) { return Bytes(a.begin(), a.end()); }

// Parses the XML text in a throwaway document and imports a deep copy into the document that owns
// parent, since a node can only be used in the document it belongs to. The result is not attached
// yet: the caller appends it where it belongs.
QDomElement fbdElement(const QDomElement &parent, const QString &text)
{
    QDomDocument fragment;
    fragment.setContent(text);
    return parent.ownerDocument().importNode(fragment.documentElement(), true).toElement();
}

// The externals the save declared in the POU's interface for the globals its body uses, sorted.
QStringList savedExternals(const QString &plcXml, const QString &pou)
{
    // Reads the file as it lies on disk after the save, so the test sees what the build will get
    // and not the state of the open project.
    QStringList names;
    const QDomElement pous = readXml(plcXml).documentElement().firstChildElement("types").firstChildElement("pous");
    for (QDomElement p = pous.firstChildElement("pou"); !p.isNull(); p = p.nextSiblingElement("pou")) {
        if (p.attribute("name") != pou)
            continue;
        const QDomElement iface = p.firstChildElement("interface");
        // An interface may hold several externalVars lists. Only those whose Type is usedGlobals
        // count here, so externals declared in another list do not reach the result.
        for (QDomElement l = iface.firstChildElement("externalVars"); !l.isNull(); l = l.nextSiblingElement("externalVars"))
            if (l.attribute("Type") == QLatin1String("usedGlobals"))
                for (QDomElement v = l.firstChildElement("variable"); !v.isNull(); v = v.nextSiblingElement("variable"))
                    names << v.attribute("name");
    }
    // Sorting makes the result independent of the order in which the save wrote the variables, so
    // callers compare with an alphabetical list such as DI2, DO2, EXT1_DI0. An unknown POU gives
    // an empty list.
    names.sort();
    return names;
}

// Returns a reference, so that a test can set the option or stop value of a channel in place. The
// index from findChannel is used unchecked, so the name has to exist in the mapping.
IoMappingRecord &channel(IoMapping *mapping, const QString &name)
{
    return mapping->records()[mapping->findChannel(name)];
}

// One Modbus TCP client of the host, closed with it.
struct ModbusLink
{
    // Creating the context opens no connection yet. connect() has to succeed before one of the
    // read methods is called.
    explicit ModbusLink(int port) : ctx(modbus_new_tcp("127.0.0.1", port)) {}
    ~ModbusLink()
    {
        // modbus_new_tcp returns null when it fails, and then there is nothing to close or free.
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    bool connect() { return ctx && modbus_connect(ctx) == 0; }
    // Gives the register's value, 0 to 65535, or -1 when the read fails. The int result keeps the
    // two apart, so a failed read inside eventually simply counts as not there yet.
    int inputRegister(int address)
    {
        uint16_t v = 0;
        return modbus_read_input_registers(ctx, address, 1, &v) == 1 ? v : -1;
    }
    // Gives either exactly count values or an empty vector. A failed read therefore never equals
    // an expected list, and the caller's retry goes on.
    std::vector<int> holding(int address, int count)
    {
        std::vector<uint16_t> v(size_t(count), 0);
        if (modbus_read_registers(ctx, address, count, v.data()) != count)
            return {};
        return std::vector<int>(v.begin(), v.end());
    }
    // Gives 0 or 1 for the coil and -1 for a failed read, so a lost connection is not taken for an
    // output that is off.
    int coil(int address)
    {
        uint8_t v = 0;
        return modbus_read_bits(ctx, address, 1, &v) == 1 ? v : -1;
    }
    modbus_t *ctx;
};
} // namespace

TEST_F(ShellTest, LocalIoAndModulesOfASavedProjectRunInTheSimulator)
{
    const QString path = newProject(QStringLiteral("LocalIo"), QStringLiteral("NOXA-3DY-16120"), {"NX-E8DI", "NX-E4AI"});
    ASSERT_TRUE(control->isProjectOpen());
    ConfigManager *config = control->getAppManager()->configManager();
    // The order of the modules matters further down: the first one is reached as EXT1 in the
    // program and is reported by the host as MODULE 1.
    ASSERT_EQ(config->extendModuleNames(), QStringList({"NX-E8DI", "NX-E4AI"}));
    IoMapping *local = config->localIoMapping();
    ASSERT_EQ(local->records().size(), 8 + 8 + 8 + 4);
    EXPECT_EQ(channel(local, "DI0").kind, 4); // DI(FDI)
    EXPECT_EQ(channel(local, "DO1").kind, 10); // DO(FDO)
    // The option is checked before it is chosen, so that a missing DI choice fails here and not
    // later as a register that never changes.
    ASSERT_TRUE(channel(local, "AI0").options.contains("DI"));
    channel(local, "AI0").currentOption = QStringLiteral("DI");
    // The program below writes neither DO0 nor AO0, so the stop values set here can be told from
    // program results at the end of the test.
    channel(local, "DO0").defaultValue = 1;
    channel(local, "AO0").defaultValue = 700;
    config->setSystemStopOut(1); // "Restore default value"
    RS485Config *port = config->ports()->rs485().first();
    port->setMasterOrSlave(true);
    port->setBaudRate(38400);
    port->setParity(0);

    PlcPou *main = control->getAppManager()->getProjectManager()->project()->findPou(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    QDomElement fbd = main->bodyManager()->bodyElement();
    ASSERT_EQ(fbd.tagName(), QStringLiteral("FBD"));
    // The localId numbers wire the network: block 3 takes its inputs from 1 and 2, and outVariable
    // 4 takes the OUT pin of 3. The executionOrderId values put the OR (1) before the assignment
    // to DO2 (2).
    fbd.appendChild(fbdElement(fbd, QStringLiteral(
        "<inVariable localId=\"1\" height=\"30\" width=\"60\"><position x=\"40\" y=\"40\"/>"
        "<connectionPointOut><relPosition x=\"60\" y=\"15\"/></connectionPointOut><expression>DI2</expression></inVariable>")));
    fbd.appendChild(fbdElement(fbd, QStringLiteral(
        "<inVariable localId=\"2\" height=\"30\" width=\"60\"><position x=\"40\" y=\"90\"/>"
        "<connectionPointOut><relPosition x=\"60\" y=\"15\"/></connectionPointOut><expression>EXT1_DI0</expression>"
        "</inVariable>")));
    fbd.appendChild(fbdElement(fbd, QStringLiteral(
        "<block localId=\"3\" typeName=\"OR\" height=\"60\" width=\"90\" executionOrderId=\"1\"><position x=\"160\" y=\"40\"/>"
        "<inputVariables><variable formalParameter=\"IN1\"><connectionPointIn><relPosition x=\"0\" y=\"20\"/>"
        "<connection refLocalId=\"1\"/></connectionPointIn></variable><variable formalParameter=\"IN2\">"
        "<connectionPointIn><relPosition x=\"0\" y=\"40\"/><connection refLocalId=\"2\"/></connectionPointIn></variable>"
        "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\"><connectionPointOut>"
        "<relPosition x=\"90\" y=\"20\"/></connectionPointOut></variable></outputVariables></block>")));
    fbd.appendChild(fbdElement(fbd, QStringLiteral(
        "<outVariable localId=\"4\" height=\"30\" width=\"60\" executionOrderId=\"2\"><position x=\"300\" y=\"45\"/>"
        "<connectionPointIn><relPosition x=\"0\" y=\"15\"/><connection refLocalId=\"3\" formalParameter=\"OUT\"/>"
        "</connectionPointIn><expression>DO2</expression></outVariable>")));
    // A fatal assertion inside a helper leaves only the helper. The surrounding macro ends the
    // test as well, so a body that was not taken over is never saved and built.
    ASSERT_NO_FATAL_FAILURE(reopenWithEditedBody(control, QStringLiteral("main"), fbd));
    ASSERT_TRUE(control->saveOpenProject());

    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray image = readAll(folder + "/buildx86/config.bin");
    // The save writes the configuration for the device and for the simulator. Both must be
    // identical, as the image sent below is the simulator's copy.
    ASSERT_EQ(image, readAll(folder + "/build/config.bin"));
    // main reaches the three channels as externals, which the save declares for the globals it uses.
    EXPECT_EQ(savedExternals(folder + "/plc.xml", "main"), QStringList({"DI2", "DO2", "EXT1_DI0"}));
    const std::string B = (folder + "/buildx86").toStdString();
    ASSERT_NO_FATAL_FAILURE(simbuild::buildForSimulator((folder + "/plc.xml").toStdString(), B));

    // One port serves both protocols of the host: the online client connects to it here and the
    // Modbus client further down.
    const int simPort = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(simbuild::A + "/simulation/noxa3", B, simPort));
    OnlineClient c;
    // The host needs a moment before it listens, so the connection is tried again until it
    // succeeds or ten seconds have passed.
    ASSERT_TRUE(eventually([&] { return c.connectTo(simPort); }, 10000ms)) << sim.output();
    Bytes reply;
    // An accepted connection does not yet show that the controller answers. The test waits for a
    // complete reply of 123 bytes before it relies on further commands.
    ASSERT_TRUE(eventually([&] { return c.command(31, {}, reply) && reply.size() == 123; }, 10000ms));
    // The host first runs its own load at start-up. Files are sent only after that has ended, so
    // the download does not overlap with it.
    ASSERT_TRUE(eventually([&] { return startupLoadEnded(c); }, 10000ms)) << sim.output();
    // The first number selects what is sent: 3 goes with config.bin, 1 with the program image. The
    // configuration goes first, then the program that uses its channels.
    ASSERT_TRUE(sendFile(c, 3, toBytes(image))) << sim.output();
    ASSERT_TRUE(sendFile(c, 1, flashimage::programImage({{'a', Bytes(32, 0x5A)}}))) << sim.output();
    // Both lines are looked for in one copy of the output. Waiting for the second module too means
    // that the checks below run after the modules have been reported and not halfway through.
    ASSERT_TRUE(eventually([&] {
        const std::string out = sim.output();
        return out.find("FW conf parse ok") != std::string::npos && out.find("MODULE 2 33") != std::string::npos;
    }, 10000ms)) << sim.output();
    const std::string started = sim.output();
    EXPECT_NE(started.find("MODULE 1 17"), std::string::npos) << started;
    // The absence of an error says something only because the successful parse was awaited first.
    // On an earlier copy of the output this would hold for any configuration.
    EXPECT_EQ(started.find("local io config info error"), std::string::npos) << started;

    // The module's first input reaches the program through EXT1_DI0.
    ASSERT_TRUE(sim.send("di 8 1"));
    // DI2 has not been switched on, so DO2 can follow only through the second input of the OR,
    // which is EXT1_DI0.
    EXPECT_TRUE(eventually([&] { return sim.output().find("DO 2 1") != std::string::npos; }, 5000ms)) << sim.output();

    ModbusLink modbus(simPort);
    ASSERT_TRUE(modbus.connect());
    // AI0 reads DI0.
    ASSERT_TRUE(sim.send("di 0 1"));
    // Read as a DI, AI0 yields a digital state in its input register: 1 once DI0 is on, not a
    // converted analog value.
    EXPECT_TRUE(eventually([&] { return modbus.inputRegister(0) == 1; }, 5000ms)) << sim.output();
    // The system registers follow the applied configuration within a second.
    EXPECT_TRUE(eventually([&] { return modbus.holding(10300, 6) == std::vector<int>({1, 1, 8, 1, 0, 2}); }, 5000ms));
    // Stopped, the outputs take their defaults.
    ASSERT_TRUE(c.command(4, {0}, reply));
    // Coil 0 is DO0 and holding register 0 is AO0. The values 1 and 700 are the stop values set in
    // the IDE, so they have passed through the save, config.bin and the download.
    EXPECT_TRUE(eventually([&] { return modbus.coil(0) == 1 && modbus.holding(0, 1) == std::vector<int>{700}; }, 5000ms))
        << sim.output();
    // The host runs from the project's buildx86 folder, so it is stopped before the project is
    // closed.
    sim.stop();
    control->closeProject();
}

// A NOXA-2DE-16124 project: the simulator takes the model's own local IO (16 DI,
// 12 DO, 4 AI, 2 AO) from its config.bin, and the program, which names the
// IO-mapping globals DI15 and DO11 and a variable of GVL_1, drives them.
TEST_F(ShellTest, TheModelsOwnLocalIoRunsInTheSimulator)
{
    const QString path = newProject(QStringLiteral("ModelIo"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    IoMapping *local = control->getAppManager()->configManager()->localIoMapping();
    // Channels count from 0, so DI15 and DO11 are the last of the 16 inputs and 12 outputs. Their
    // presence shows that the mapping has the model's full size.
    ASSERT_GE(local->findChannel("DI15"), 0);
    ASSERT_GE(local->findChannel("DO11"), 0);
    Project *project = control->getAppManager()->getProjectManager()->project();
    GlobalVariableTableManager *gvl = project->globalRootManager()->tables().first();
    Variable *latch = gvl->createVariable(QStringLiteral("Latch"));
    // Name and type are set before the variable goes into the table, so it is inserted complete.
    latch->setName(QStringLiteral("Latch"));
    latch->setType(QStringLiteral("BOOL"));
    gvl->insertVariable(latch, -1);

    // DI15 -> Latch, Latch -> DO11.
    PlcPou *main = project->findPou(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    QDomElement fbd = main->bodyManager()->bodyElement();
    // Appends one variable element to the body. With from at 0 it is a source with an output
    // connector at x 40, otherwise a sink at x 200 wired to the element with that id. For example,
    // id 2 with from 1 and order 1 lands at x 200, y 140 (40 + 50 * 2), refers to localId 1 and
    // runs first.
    const auto variable = [&](const char *kind, int id, int from, const char *name, int order) {
        const QString connection = from ? QStringLiteral("<connectionPointIn><relPosition x=\"0\" y=\"15\"/>"
                                                         "<connection refLocalId=\"%1\"/></connectionPointIn>").arg(from)
                                        : QStringLiteral("<connectionPointOut><relPosition x=\"60\" y=\"15\"/>"
                                                         "</connectionPointOut>");
        // An order of 0 leaves the attribute out, as for the inVariable elements, which only
        // supply a value.
        const QString orderText = order ? QStringLiteral(" executionOrderId=\"%1\"").arg(order) : QString();
        // Each arg call fills the lowest numbered marker left, so the calls must keep the order of
        // the markers. The marker %1 occurs twice and is replaced in both places, which keeps the
        // opening and closing tags alike.
        fbd.appendChild(fbdElement(fbd, QStringLiteral("<%1 localId=\"%2\" height=\"30\" width=\"60\"%3>"
                                                       "<position x=\"%4\" y=\"%5\"/>%6<expression>%7</expression></%1>")
                                            .arg(QLatin1String(kind)).arg(id).arg(orderText).arg(from ? 200 : 40)
                                            .arg(40 + 50 * id).arg(connection, QLatin1String(name))));
    };
    variable("inVariable", 1, 0, "DI15", 0);
    variable("outVariable", 2, 1, "Latch", 1);
    // Latch is read back by an element of its own with no wire from the first pair, so the value
    // has to pass through the global. Order 1 before 2 writes Latch before DO11 takes it.
    variable("inVariable", 3, 0, "Latch", 0);
    variable("outVariable", 4, 3, "DO11", 2);
    ASSERT_NO_FATAL_FAILURE(reopenWithEditedBody(control, QStringLiteral("main"), fbd));
    ASSERT_TRUE(control->saveOpenProject());
    const QString folder = QFileInfo(path).absolutePath();
    // The variable of the global table has to be declared just like the two mapping globals.
    // Without its external the POU could not name it.
    EXPECT_EQ(savedExternals(folder + "/plc.xml", "main"), QStringList({"DI15", "DO11", "Latch"}));
    const std::string B = (folder + "/buildx86").toStdString();
    ASSERT_NO_FATAL_FAILURE(simbuild::buildForSimulator((folder + "/plc.xml").toStdString(), B));

    const int simPort = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(simbuild::A + "/simulation/noxa2", B, simPort));
    // Before its configuration the host has the series' default, the model's counts.
    ASSERT_TRUE(eventually([&] { return sim.output().find("LOCALIO ai 4 di 16 ao 2 do 12") != std::string::npos; },
                           10000ms)) << sim.output();
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(simPort); }, 10000ms)) << sim.output();
    Bytes reply;
    ASSERT_TRUE(eventually([&] { return c.command(31, {}, reply) && reply.size() == 123; }, 10000ms));
    ASSERT_TRUE(eventually([&] { return startupLoadEnded(c); }, 10000ms)) << sim.output();
    ASSERT_TRUE(sendFile(c, 3, toBytes(readAll(folder + "/buildx86/config.bin")))) << sim.output();
    ASSERT_TRUE(sendFile(c, 1, flashimage::programImage({{'a', Bytes(32, 0x5A)}}))) << sim.output();
    // The local node is taken: the firmware reports the counts it applied.
    ASSERT_TRUE(eventually([&] {
        // The counts were already printed once before the download, so one match proves nothing.
        // The search for a second one starts at first + 1, and first is compared with npos
        // beforehand because npos + 1 would wrap to 0 and find the old line.
        const std::string out = sim.output();
        const size_t first = out.find("LOCALIO ai 4 di 16 ao 2 do 12");
        return out.find("FW conf parse ok") != std::string::npos && first != std::string::npos
            && out.find("LOCALIO ai 4 di 16 ao 2 do 12", first + 1) != std::string::npos;
    }, 10000ms)) << sim.output();
    EXPECT_EQ(sim.output().find("local io config info error"), std::string::npos) << sim.output();

    ASSERT_TRUE(sim.send("di 15 1"));
    EXPECT_TRUE(eventually([&] { return sim.output().find("DO 11 1") != std::string::npos; }, 5000ms)) << sim.output();
    // The output only grows, and an earlier DO 11 0 could already stand in it. The length is taken
    // before the input is switched off, so the search sees only what follows and cannot miss a
    // quick answer.
    const size_t mark = sim.output().size();
    ASSERT_TRUE(sim.send("di 15 0"));
    EXPECT_TRUE(eventually([&] { return sim.output().find("DO 11 0", mark) != std::string::npos; }, 5000ms))
        << sim.output();
    sim.stop();
    control->closeProject();
}
