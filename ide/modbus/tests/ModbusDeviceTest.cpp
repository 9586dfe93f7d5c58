/*
 * Checks the values a Modbus device starts with, how it reads attributes that are absent or
 * malformed, and whether writing and reading back loses anything. Devices are filled from XML
 * elements or from a device type, and their register tree is reached through root(). The last test
 * imports registers into a device that already has blocks and compares each one with the set of
 * known variable bindings.
 */
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceDefine.h"
#include "modbus/ModbusItems.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace {
// The document comes from the caller, so the tree stays alive for as long as the returned element
// is used.
QDomElement elementOf(QDomDocument &doc, const QString &xml)
{
    doc.setContent(xml);
    return doc.documentElement();
}
} // namespace

TEST(ModbusDevice, InitialValues)
{
    // The unit address depends on the kind of device: 255 for generic TCP, 1 for user-defined TCP
    // and for generic RTU.
    ModbusDeviceGenericTcp gt;
    EXPECT_EQ(gt.modbusAddress(), 255);
    EXPECT_EQ(gt.tcp().ipText(), "0.0.0.0");
    EXPECT_EQ(gt.tcp().ipPort, 502);
    ModbusDeviceUserDefinedTcp ut;
    EXPECT_EQ(ut.modbusAddress(), 1);
    EXPECT_EQ(ut.tcp().ipPort, 502);
    ModbusDeviceGenericRtu gr;
    EXPECT_EQ(gr.modbusAddress(), 1);
    EXPECT_EQ(gr.nodeNumber(), 0);
    EXPECT_EQ(gr.byteOrder(), 0);
    EXPECT_TRUE(gr.switchFlag());
    // The two literals join into 32 hex digits, so the record of a fresh device is 16 bytes long.
    EXPECT_EQ(gr.deviceRecord().toHex(), "00000000fffffffff6010000000000" "00");
}

TEST(ModbusDevice, ReadingAttributes)
{
    struct Case {
        QString attributes;
        bool switchFlag;
        int byteOrder;
        QString ip;
        int port;
        int address;
    };
    // Reading replaces the constructor's values even where an attribute is absent: with no
    // attributes the port becomes 0, not 502, and the address 0, not 255. A port of 70000 is out
    // of range and gives 502, an address of 256 is cut to 255, and 'x' gives 0. Only the
    // lower-case 'false' clears the switch flag, and an IP text that is not four numbers up to 255
    // becomes 0.0.0.0.
    const Case cases[] = {
        {"", true, 0, "0.0.0.0", 0, 0},
        {"switchFlag='False' byteOrder='bigEndianNotWordSwapped' ipAddress='10.0.0.7'", true, 3, "10.0.0.7", 0, 0},
        {"switchFlag='false' byteOrder='Big endian NOT words swapped' ipAddress='10.0.0'", false, 0, "0.0.0.0", 0, 0},
        {"ipAddress='1a2b3c4' ipPort='502' modbusAddress='7'", true, 0, "0.0.0.0", 502, 7},
        {"ipAddress='300.1.1.1' ipPort='70000' modbusAddress='256'", true, 0, "0.0.0.0", 502, 255},
        {"ipAddress='255.1.2.3' ipPort='65535' modbusAddress='x'", true, 0, "255.1.2.3", 65535, 0},
    };
    for (const Case &c : cases) {
        QDomDocument doc;
        ModbusDeviceGenericTcp d;
        // A new device for each case, so no value is carried over from the case before.
        d.readXml(elementOf(doc, "<genericModbusDevice " + c.attributes + "/>"));
        EXPECT_EQ(d.switchFlag(), c.switchFlag) << c.attributes.toStdString();
        EXPECT_EQ(d.byteOrder(), c.byteOrder) << c.attributes.toStdString();
        EXPECT_EQ(d.tcp().ipText(), c.ip) << c.attributes.toStdString();
        EXPECT_EQ(d.tcp().ipPort, c.port) << c.attributes.toStdString();
        EXPECT_EQ(d.modbusAddress(), c.address) << c.attributes.toStdString();
    }
}

TEST(ModbusDevice, WriteAndReadBackKeepsEverything)
{
    ModbusDeviceUserDefinedTcp d;
    ModbusDeviceDefine type;
    type.name = "Meter";
    type.version = "2.1";
    type.byteOrder = 2;
    type.createRoot();
    type.root()->addFunctionCode(3)->child(0)->setDataType(10);
    type.root()->addFunctionCode(16);
    // Takes the word order and the register tree from the type and builds the name from the type's
    // name and the number, here Meter_2. It comes before the setters, which then change the device
    // and not the type.
    d.initFromDefine(type, 2);
    d.setModbusAddress(9);
    d.setSwitchFlag(false);
    d.tcp().setIpText("192.168.1.20");
    d.root()->child(0)->child(0)->setLabel("Level");
    d.root()->child(0)->child(0)->setDataBlock("%ID11.0");
    d.root()->child(0)->child(0)->setInvalidVar(true);
    EXPECT_EQ(d.name(), "Meter_2");
    EXPECT_EQ(d.byteOrder(), 2);

    QDomDocument doc;
    QDomElement e = doc.createElement("userModbusDevice");
    doc.appendChild(e);
    d.writeXml(e);
    // The name is not an attribute of this element, yet it is there after reading back, as the
    // check on back.name() shows.
    EXPECT_FALSE(e.hasAttribute("name"));
    EXPECT_EQ(e.attribute("byteOrder"), "bigEndianWithWordSwapped");
    EXPECT_EQ(e.attribute("ipAddress"), "192.168.1.20");
    ModbusDeviceUserDefinedTcp back;
    back.readXml(e);
    QDomDocument doc2;
    QDomElement e2 = doc2.createElement("userModbusDevice");
    doc2.appendChild(e2);
    back.writeXml(e2);
    // Comparing the two documents as text also covers written fields that have no check of their
    // own.
    EXPECT_EQ(doc.toString(), doc2.toString());
    EXPECT_TRUE(back.root()->child(0)->child(0)->isInvalidVar());
    EXPECT_EQ(back.name(), "Meter_2");

    type.byteOrder = -1;
    ModbusDeviceUserDefinedRtu fromOdd;
    fromOdd.initFromDefine(type, 1);
    // A type may have no known word order, but a device needs one: -1 becomes 0.
    EXPECT_EQ(fromOdd.byteOrder(), 0);
}

TEST(ModbusDevice, ImportAppendsAndChecksBindings)
{
    ModbusDeviceGenericRtu d;
    d.initNew("Generic Modbus_1");
    d.root()->addFunctionCode(3);
    d.root()->addFunctionCode(4);
    QDomDocument doc;
    const QDomElement file = elementOf(doc,
        "<modbusRegisters><functionCodeList><functionCode code='FC_03'>"
        "<register name='a' dataType='INT' label='Temp' dataBlock='%IW11.0' isInvalidVar='true'/>"
        "<register name='b' dataType='INT' label='Nobody' dataBlock='%IW11.0'/>"
        "<register name='c' dataType='INT' label='Temp' dataBlock='%IW11.1'/>"
        "<register name='d' dataType='DINT' label='Temp' dataBlock='%IW11.0'/>"
        "<register name='e' dataType='INT'/>"
        "</functionCode></functionCodeList></modbusRegisters>");
    // A register is valid if name, address and type all match one key. Register a matches, so its
    // stored isInvalidVar='true' is cleared. The others fail on one part each: b on the name, c
    // because %IW11.1 belongs to Other, d because DINT is not type 3. Register e has no variable
    // at all and is not marked.
    d.importRegisters(file, {bindingKey("Temp", "%IW11.0", 3), bindingKey("Other", "%IW11.1", 3)});
    // The two existing blocks stay in front, so the imported one is at index 2.
    ASSERT_EQ(d.root()->childCount(), 3);
    const QList<ModbusRegsiterItem *> regs = d.root()->child(2)->childItems();
    const QList<bool> invalid = {false, true, true, true, false};
    for (int i = 0; i < regs.size(); ++i)
        EXPECT_EQ(regs[i]->isInvalidVar(), invalid[i]) << i;
}
