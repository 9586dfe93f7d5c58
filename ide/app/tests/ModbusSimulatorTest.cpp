// End to end: a NOXA-2 project whose Ethernet port polls a generic TCP device
// (the commtests TestSlave) is saved by the IDE, its plc.xml built for the
// simulator (pouconv, iec2c, Tabwright, gcc), and its master table downloaded
// in prog.bin by function code 101 into Kordaview: the controller's master
// brings the slave's registers into the field variables and writes the
// holding variable's initial value to the slave.
#include "ShellFixture.h"
#include "SimulatorBuild.h"

#include "foundation/CompileErrors.h"
#include "config/ConfigManager.h"
#include "config/ConfigPorts.h"
#include "config/ConfigFieldTables.h"
#include "modbus/FieldTable.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusItems.h"
#include "modbus/PortConfigs.h"

#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"
#include "testslave.h"

#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

const std::string A = NOXA_DIST_DIR;

FieldVariableRecord field(const QString &name, int type, bool input, const QString &init = QString())
{
    FieldVariableRecord r;
    r.name = name;
    r.dataType = type;
    r.isInput = input;
    r.defaultValue = init;
    return r;
}

// Ties a register to a field variable by copying its type, name and address. The address must have
// been allocated before, as the record is read once here and not followed later.
void bind(ModbusRegsiterItem *reg, const FieldVariableRecord &var)
{
    reg->setDataType(var.dataType);
    reg->setLabel(var.name);
    reg->setDataBlock(var.address);
}


Bytes toBytes(const QByteArray &a) { return Bytes(a.begin(), a.end()); }

} // namespace

TEST_F(ShellTest, EthernetDeviceOfASavedProjectIsPolledBySimulatorMaster)
{
    TestSlave slave;
    // The wider values lie high word first: 1 and 0x86A0 make 0x000186A0, which is 100000, and
    // 0x4148 and 0 make 0x41480000, which is 12.5 as a float. With 1234 in front they fill
    // registers 10 to 14.
    const uint16_t held[5] = {1234, 1, 0x86A0, 0x4148, 0};
    for (int i = 0; i < 5; ++i)
        slave.mapping()->tab_registers[10 + i] = held[i];

    const QString path = newProject(QStringLiteral("Poll"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ConfigManager *config = control->getAppManager()->configManager();
    ASSERT_EQ(config->ports()->tcp().size(), 1);
    TcpConfig *port = config->ports()->tcp().first();
    port->setIsClient(true);
    ASSERT_EQ(config->fields()->tables().size(), 1);
    FieldTable *table = config->fields()->tables().first();
    QList<FieldVariableRecord> vars = {field("Temp", 3, true), field("Count", 4, true), field("Level", 10, true),
                                       field("Out", 3, false, "777")};
    // The loop runs by reference, so the allocated address stays in vars, where bind reads it
    // later.
    for (FieldVariableRecord &v : vars) {
        ASSERT_TRUE(table->allocateAddress(v, {}, 0));
        table->appendVariable(v);
    }
    ModbusDeviceGenericTcp *device = config->ports()->addGenericDevice(port);
    ASSERT_TRUE(device->tcp().setIpText("127.0.0.1"));
    ASSERT_TRUE(device->tcp().setIpPort(slave.port()));
    ASSERT_TRUE(device->setModbusAddress(1));
    ASSERT_TRUE(device->setByteOrder(3));
    // A new function code already has one register, so two additions give the three that the input
    // variables need.
    ModbusFunctionCodeItem *read = device->root()->addFunctionCode(3);
    read->addRegister(nullptr);
    read->addRegister(nullptr);
    ASSERT_EQ(read->childCount(), 3);
    read->setStartAddress(10);
    read->setPollingTime(100);
    for (int i = 0; i < 3; ++i)
        bind(read->child(i), vars[i]);
    // The start address and the types are set by now, and the registers are laid out again from
    // them. Temp takes one register and Count and Level two each: 10, 11 and 13, as the slave
    // holds them.
    read->recalculateAddresses();
    ModbusFunctionCodeItem *write = device->root()->addFunctionCode(16);
    write->setStartAddress(20);
    write->setPollingTime(0);
    bind(write->child(0), vars[3]);

    // The warning lists are global, so they are emptied first. The flag checked after the save
    // then speaks for this project only.
    clearCompileWarnings();
    ASSERT_TRUE(control->saveOpenProject());
    ASSERT_FALSE(compileWarningLists.modbusFlag) << compileWarningLists.modbusMessages.join(' ').toStdString();
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray tcpTable = readAll(folder + "/build/modbusTcp.bin");
    // The table must be the same for device and simulator, as the copy read from build is the one
    // sent to the simulator below.
    ASSERT_EQ(tcpTable, readAll(folder + "/buildx86/modbusTcp.bin"));
    ASSERT_EQ(tcpTable.left(20).toHex(), "1000000030000000100000000000000006000000");

    const std::string B = (folder + "/buildx86").toStdString();
    ASSERT_NO_FATAL_FAILURE(simbuild::buildForSimulator((folder + "/plc.xml").toStdString(), B));
    std::vector<uint32_t> indices;
    // The field variables are globals of the resource (CONFIG0.RES0.x) as the program model declares them.
    for (const char *name : {"TEMP", "COUNT", "LEVEL"}) {
        // The names are looked up in upper case, though the project spells them Temp, Count and
        // Level. A negative index means that the path is not listed.
        int i = debugIndex(B + "/VARIABLES.csv", std::string("CONFIG0.") + name);
        if (i < 0)
            i = debugIndex(B + "/VARIABLES.csv", std::string("CONFIG0.RES0.") + name);
        ASSERT_GE(i, 0) << name << "\n" << readAll(QString::fromStdString(B + "/plc.st")).toStdString();
        indices.push_back(uint32_t(i));
    }

    const int simPort = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(A + "/simulation/noxa2", B, simPort));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(simPort); }, 10000ms)) << sim.output();
    // The start-up load finds no program (alarm 30) before the download.
    Bytes reply;
    ASSERT_TRUE(eventually([&] { return c.command(31, {}, reply) && reply.size() == 123; }, 10000ms));
    ASSERT_TRUE(eventually([&] { return startupLoadEnded(c); }, 10000ms)) << sim.output();
    ASSERT_TRUE(sendFile(c, 3, toBytes(readAll(folder + "/buildx86/config.bin")))) << sim.output();
    const Bytes device32(32, 0x5A);
    // The master table travels inside the program image as section c, next to the 32 bytes of
    // section a, and not as a file of its own.
    const Bytes image = flashimage::programImage({{'a', device32}, {'c', toBytes(tcpTable)}});
    ASSERT_TRUE(sendFile(c, 1, image)) << sim.output();
    // The time is taken for the failure message only. The limit is the 3000 ms given to
    // eventually.
    const auto sent = std::chrono::steady_clock::now();

    std::vector<Bytes> v;
    const bool polled = eventually(
        [&] {
            // The sizes are checked before the bytes are copied: 2 for Temp, 4 each for Count and
            // Level. An incomplete answer counts as not polled yet and is tried again.
            if (!readVariables(c, indices, v) || v[0].size() != 2 || v[1].size() != 4 || v[2].size() != 4)
                return false;
            int16_t temp;
            int32_t count;
            float level;
            std::memcpy(&temp, v[0].data(), 2);
            std::memcpy(&count, v[1].data(), 4);
            std::memcpy(&level, v[2].data(), 4);
            // All four must hold in the same pass. The first three show the reading direction, and
            // register 20 of the slave shows that the initial value 777 of Out was written. 12.5
            // has an exact binary form, so comparing with == is exact.
            return temp == 1234 && count == 100000 && level == 12.5f && slave.mapping()->tab_registers[20] == 777;
        },
        3000ms);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    EXPECT_TRUE(polled) << "after " << took.count() << " ms; register 20 = " << slave.mapping()->tab_registers[20]
                        << "\n"
                        << sim.output();
    // The host is stopped while the slave still exists and before the project, whose build folder
    // it runs from, is closed.
    sim.stop();
    control->closeProject();
}
