/*
 * Checks the serial and TCP port settings: their defaults, how catalogue and project XML are read
 * and written, how serial settings are copied to a parameter sink, and how devices are added,
 * moved and removed. A recording sink and a type table with one entry replace the real services,
 * so results can be compared as exact text. The last test writes the same ports by two routes and
 * requires identical bytes.
 */
#include "modbus/ModbusConfigServices.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceDefine.h"
#include "modbus/ModbusItems.h"
#include "modbus/PortConfigs.h"
#include "foundation/Utils.h"
#include "foundation/XmlTextWriter.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Joins name and value with an equals sign. A value may contain one of its own, so
// "Parity_RS485_OB1=1=Odd" is the name Parity_RS485_OB1 with the value "1=Odd".
struct ParameterLog : SystemParameterSink
{
    QStringList calls;
    bool setParamValue(const QString &name, const QString &value) override
    {
        calls << name + '=' + value;
        return true;
    }
};

// Knows one device type, Meter, whose tree has a single code 3 block. findDefine hands out a
// pointer to its own member, so the object must outlive the use of that pointer; other names give
// null.
struct OneType : ModbusDeviceTypes
{
    ModbusDeviceDefine meter;
    OneType()
    {
        meter.name = "Meter";
        meter.createRoot();
        meter.root()->addFunctionCode(3);
    }
    const ModbusDeviceDefine *findDefine(const QString &name) const override
    {
        return name == meter.name ? &meter : nullptr;
    }
};

// The caller supplies the document and keeps it, so the tree behind the returned element stays
// alive while it is read.
QDomElement parse(QDomDocument &doc, const QString &xml)
{
    doc.setContent(xml);
    return doc.documentElement();
}
} // namespace

TEST(RS485Config, DefaultsAndCatalogue)
{
    RS485Config port;
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_EQ(port.parity(), 1);
    EXPECT_TRUE(port.dataBits());
    EXPECT_TRUE(port.stopBit());
    EXPECT_EQ(port.slaveAddress(), 1u);
    EXPECT_FALSE(port.masterOrSlave());
    EXPECT_EQ(port.portName(), "RS485-1");
    struct Case {
        QString attributes;
        bool master;
    };
    // Master mode needs Master='true' without Slave='true'. With both set, or neither, the port is
    // a slave.
    for (const Case &c : {Case{"Master='true' Slave='false'", true}, Case{"Slave='true'", false},
                          Case{"Master='true' Slave='true'", false}, Case{"", false}}) {
        QDomDocument doc;
        RS485Config p;
        // The index counts from 0 but the port name from 1, so index 1 gives RS485-2.
        p.initFromCatalogue(parse(doc, "<RS485 " + c.attributes + "/>"), 1);
        EXPECT_EQ(p.masterOrSlave(), c.master) << c.attributes.toStdString();
        EXPECT_EQ(p.portName(), "RS485-2");
    }
}

TEST(RS485Config, MirrorsSettingsByIndex)
{
    // Declared before the port so that it is destroyed after it.
    ParameterLog log;
    RS485Config port;
    port.setParity(2);
    port.setBaudRate(4800);
    EXPECT_TRUE(log.calls.isEmpty());
    // Attaching the sink sends the whole current state at once, including changes made before.
    // Parity 2 goes out as "1=Odd", and 4800 baud goes out with an empty value.
    port.setNormalConfigManager(&log);
    EXPECT_EQ(log.calls, QStringList({"Baud_RS485_OB1=", "StopBit_RS485_OB1=1", "DataBit_RS485_OB1=8",
                                      "Proto_RS485_OB1=0=Modbus Slave", "Parity_RS485_OB1=1=Odd", "Addr_RS485_OB1=1"}));
    log.calls.clear();
    // Changing the index sends nothing by itself; it picks the suffix for later calls, OB1 for
    // index 0 and OB2 for index 1. Parity 1 is sent as "2=Even".
    port.setIndex(1);
    port.setParity(1);
    EXPECT_EQ(log.calls, QStringList("Parity_RS485_OB2=2=Even"));
    // At index 2 the new baud rate is not sent, so the log still holds just the parity entry.
    port.setIndex(2);
    port.setBaudRate(9600);
    EXPECT_EQ(log.calls.size(), 1);
    QSignalSpy spy(&port, &RS485Config::masterOrSlaveChanged);
    port.setMasterOrSlave(true);
    // The second call sets the value already held, so it emits nothing.
    port.setMasterOrSlave(true);
    EXPECT_EQ(spy.count(), 1);
}

TEST(RS485Config, XmlReadsTheVocabularyAndDevicesInOrder)
{
    QDomDocument doc;
    RS485Config port;
    // Capital 'EVEN' reads as parity 0, not as the 1 that the sink receives as even. '7.0' and
    // '1.5' turn their flags off. The unknown element x is skipped, and the second device is named
    // from its type and index, T_2.
    port.readXml(parse(doc, "<rs485 index='1' masterOrSlave='master' baudRate='4800' parity='EVEN' dataBits='7.0' "
                            "stopBit='1.5'><deviceList><genericModbusDevice name='A'/><x/>"
                            "<userModbusDevice modbusDeviceTypeName='T' index='2'/></deviceList></rs485>"));
    EXPECT_EQ(port.index(), 1u);
    EXPECT_TRUE(port.masterOrSlave());
    EXPECT_EQ(port.baudRate(), 4800);
    EXPECT_EQ(port.parity(), 0);
    EXPECT_FALSE(port.dataBits());
    EXPECT_FALSE(port.stopBit());
    // A missing address leaves the default of 1, whereas an attribute that is present but empty
    // reads as 0, as the end of the test shows.
    EXPECT_EQ(port.slaveAddress(), 1u);
    ASSERT_EQ(port.deviceList().size(), 2);
    EXPECT_EQ(port.deviceList()[0]->name(), "A");
    EXPECT_EQ(port.deviceList()[1]->name(), "T_2");
    EXPECT_TRUE(port.deviceList()[0]->isRtu());

    QDomDocument out;
    QDomElement e = out.createElement("rs485");
    out.appendChild(e);
    port.setParity(2);
    port.writeXml(e);
    EXPECT_EQ(e.attribute("parity"), "odd");
    EXPECT_EQ(e.attribute("baudRate"), "4800");
    EXPECT_EQ(e.firstChildElement("deviceList").firstChildElement().tagName(), "genericModbusDevice");
    EXPECT_EQ(e.firstChildElement("deviceList").lastChildElement().tagName(), "userModbusDevice");

    QDomDocument empty;
    RS485Config noAddress;
    noAddress.readXml(parse(empty, "<rs485 slaveAddress=''/>"));
    EXPECT_EQ(noAddress.slaveAddress(), 0u);
}

TEST(PortConfigs, DevicesAreCreatedMovedAndDeleted)
{
    OneType types;
    RS485Config rs;
    // An unknown type gives null and leaves the device list as it was.
    EXPECT_EQ(rs.addUserDefinedDevice(&types, "Missing", 1), nullptr);
    ModbusDevice *a = rs.addGenericDevice("A");
    ModbusDevice *b = rs.addUserDefinedDevice(&types, "Meter", 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), "Meter_4");
    EXPECT_EQ(b->root()->childCount(), 1);
    rs.moveDeviceUp(b);
    EXPECT_EQ(rs.deviceList(), QList<ModbusDevice *>({b, a}));
    rs.removeDevice(b);
    EXPECT_EQ(rs.deviceList(), QList<ModbusDevice *>({a}));

    TcpConfig tcp;
    QSignalSpy spy(&tcp, &TcpConfig::isClientChanged);
    // A new port is not a client, so setting false changes nothing and sends no signal.
    tcp.setIsClient(false);
    EXPECT_EQ(spy.count(), 0);
    ModbusDeviceGenericTcp *g = tcp.addGenericDevice("G");
    EXPECT_EQ(g->modbusAddress(), 255);
    tcp.addUserDefinedDevice(&types, "Meter", 1);
    tcp.setIsClient(true);
    QDomDocument doc;
    QDomElement e = doc.createElement("tcp");
    doc.appendChild(e);
    tcp.writeXml(e);
    TcpConfig back;
    back.readXml(e);
    EXPECT_TRUE(back.isClient());
    ASSERT_EQ(back.deviceList().size(), 2);
    EXPECT_EQ(back.deviceList()[0]->name(), "G");
    EXPECT_EQ(back.deviceList()[1]->name(), "Meter_1");
    EXPECT_FALSE(back.deviceList()[1]->isRtu());

    QDomDocument cat;
    TcpConfig fromCatalogue;
    // 'TRUE' in capitals is not accepted as true.
    fromCatalogue.initFromCatalogue(parse(cat, "<TCP AllowClient='TRUE'/>"), 0);
    EXPECT_FALSE(fromCatalogue.allowClient());
}

// The register lists written as prepared text make the same project text as the
// elements would, for every kind of device and for a block without registers.
TEST(PortConfigs, PreparedRegisterListsWriteTheSameText)
{
    OneType types;
    RS485Config rs;
    ModbusDeviceGenericRtu *a = rs.addGenericDevice("A \"quoted\" <&>");
    // Blocks 0 and 1 have code 3 and start at 0 and 10; block 2 has code 1 and starts at 20. In
    // each block the even registers get a null label, the odd ones F1 and F3, and register 3 is
    // marked invalid.
    for (int b = 0; b < 3; ++b) {
        ModbusFunctionCodeItem *block = a->root()->addFunctionCode(b == 2 ? 1 : 3);
        block->setStartAddress(10 * b);
        for (int r = 0; r < 4; ++r) {
            ModbusRegsiterItem *reg = block->addRegister(nullptr);
            // addRegister may return null, and such an entry is skipped.
            if (!reg)
                continue;
            reg->setLabel(r % 2 ? QStringLiteral("F%1").arg(r) : QString());
            reg->setDataBlock(QStringLiteral("%MW0.%1").arg(r));
            // Line breaks, tabs, quotes, "&", "]]>" and non-ASCII letters are where two XML
            // writers could most easily differ.
            reg->setDescription(QStringLiteral("line\none\ttab & \"q\" ]]> Grüße"));
            reg->setInvalidVar(r == 3);
        }
    }
    a->root()->addFunctionCode()->setFunctionCode(4); // no register
    rs.addUserDefinedDevice(&types, "Meter", 2);
    rs.addGenericDevice("Empty")->root()->clear();
    TcpConfig tcp;
    tcp.addGenericDevice("G")->root()->addFunctionCode(16);
    tcp.addUserDefinedDevice(&types, "Meter", 1);

    // Runs twice over the same ports, once building every element and once with the register lists
    // put aside in prepared. Writing must leave the ports unchanged, or the two results could not
    // match.
    auto project = [&](XmlPreparedChildren *prepared) {
        QDomDocument doc;
        QDomElement root = doc.createElement("project");
        doc.appendChild(root);
        QDomElement configuration = doc.createElement("configuration");
        root.appendChild(configuration);
        rs.writeXml(xmlCreateElement(xmlCreateElement(configuration, "rs485List"), "rs485"), prepared);
        tcp.writeXml(xmlCreateElement(xmlCreateElement(configuration, "tcpList"), "tcp"), prepared);
        return doc;
    };
    const QByteArray expected = xmlDocumentBytes(project(nullptr));
    XmlPreparedChildren prepared(1);
    const QDomDocument light = project(&prepared);
    EXPECT_FALSE(prepared.isEmpty());
    // Shows that a list was really left out of the element tree; otherwise the comparison below
    // would prove nothing about prepared text.
    EXPECT_TRUE(light.toByteArray(1).contains("<functionCodeList/>"));
    XmlTextWriter writer(light, 1);
    ASSERT_TRUE(writer.writeDocument(light, &prepared));
    EXPECT_EQ(writer.toUtf8(), expected);
    // Guards against the two texts matching only because neither holds a register.
    EXPECT_TRUE(expected.contains("register"));
}
