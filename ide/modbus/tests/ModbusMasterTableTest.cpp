/*
 * Checks, at fixed byte offsets, the table built from a port's devices. ModbusMasterTable takes
 * the device list, a port name and an optional device limit, and lays out a 20-byte header,
 * 16-byte device records, 24-byte block records and 4-byte register records, joined by counts and
 * indices. What it leaves out is reported through the global compileWarningLists.
 */
#include "foundation/CompileErrors.h"
#include "modbus/ModbusDevice.h"
#include "modbus/ModbusItems.h"
#include "modbus/ModbusMasterTable.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
void bind(ModbusRegsiterItem *r, const QString &address)
{
    r->setLabel("v");
    r->setDataBlock(address);
}

// Address 5, byte order 2, FC_03 at 100 polling 1000, time-out 500, wait 10, WORD and DINT bound.
std::unique_ptr<ModbusDeviceGenericRtu> meter()
{
    auto d = std::make_unique<ModbusDeviceGenericRtu>();
    d->initNew("M");
    d->setModbusAddress(5);
    d->setByteOrder(2);
    ModbusFunctionCodeItem *b = d->root()->addFunctionCode(3);
    // addFunctionCode(3) already made the first register, so this adds the second, of type 4.
    b->addRegister(nullptr)->setDataType(4);
    b->setStartAddress(100);
    b->setPollingTime(1000);
    b->setTimeOut(500);
    b->setWaitDeforeSend(10);
    bind(b->child(0), "%MW0.4");
    bind(b->child(1), "%MD0.8");
    return d;
}
} // namespace

TEST(ModbusMasterTable, OneDeviceByteForByte)
{
    auto d = meter();
    ModbusMasterTable table({d.get()}, "RS485-1");
    // Numbers are stored low byte first: polling 1000 is 0x03e8, so e8030000, and time-out 500 is
    // f4010000. The header opens with the section sizes 16, 24 and 8 and ends with the data size
    // 4.
    EXPECT_EQ(table.bytes().toHex(),
              QByteArray("1000000018000000080000000000000004000000"
                         "00000000ffffffffffff00050201" "0000"
                         "e803000000000000f40100000a000000" "03006400030200" "00"
                         "12000400" "22000800"));
    EXPECT_EQ(table.dataSize(), 4u);
}

TEST(ModbusMasterTable, WriteBlockWithoutPollingKeepsItsValues)
{
    auto d = meter();
    d->root()->child(0)->setFunctionCode(16);
    d->root()->child(0)->setPollingTime(0);
    ModbusMasterTable table({d.get()}, "RS485-1");
    const QByteArray bytes = table.bytes();
    // The block record starts after 20 header and 16 device bytes, and its data offset lies 4
    // bytes in. The WORD and the DINT reserve 2 + 4 = 6 bytes.
    EXPECT_EQ(bytes.mid(36 + 4, 4).toHex(), "00000000");
    EXPECT_EQ(table.dataSize(), 6u);
}

TEST(ModbusMasterTable, EveryDeviceHasItsRecordAndIndicesChain)
{
    auto first = meter();
    ModbusDeviceGenericRtu unbound;
    unbound.initNew("U");
    unbound.root()->addFunctionCode(3);
    auto second = std::make_unique<ModbusDeviceGenericRtu>();
    second->initNew("S");
    second->root()->addFunctionCode(3)->addRegister(nullptr);
    ModbusFunctionCodeItem *b2 = second->root()->addFunctionCode(4);
    bind(b2->child(0), "%IW11.0");
    ModbusMasterTable table({first.get(), &unbound, second.get()}, "RS485-1");
    const QByteArray bytes = table.bytes();
    // 3 devices, 2 block records, 2 + 2 + 1 register records; the unbound device writes none.
    EXPECT_EQ(table.header().toHex(), "3000000030000000140000000000000008000000");
    const QByteArray devices = bytes.mid(20, 48);
    EXPECT_EQ(devices.mid(16 + 13, 3).toHex(), "000100"); // no blocks, index 1
    EXPECT_EQ(devices.mid(32 + 13, 3).toHex(), "010100"); // one block, index 1
    const QByteArray blocks = bytes.mid(68, 48);
    // The first block of S has nothing bound and writes no block record, yet its two register
    // records take places 2 and 3, so the next block starts at 4.
    EXPECT_EQ(blocks.mid(24 + 21, 3).toHex(), "010400"); // second block of S: 1 register from index 4
    EXPECT_EQ(bytes.size(), 20 + 48 + 48 + 20);
}

TEST(ModbusMasterTable, TcpDeviceRecord)
{
    ModbusDeviceUserDefinedTcp d;
    ModbusRootItem *root = nullptr;
    // An empty element leaves the device with its defaults and a root, which is fetched
    // afterwards.
    d.readXml(QDomElement());
    root = d.root();
    bind(root->addFunctionCode(3)->child(0), "%IW11.0");
    d.tcp().setIpText("192.168.1.20");
    d.tcp().setIpPort(502);
    d.setModbusAddress(1);
    ModbusMasterTable table({&d}, "Ethernet", 8);
    // The IP address goes in written order as c0a80114, while port 502 is 0x01f6 and goes low byte
    // first as f601.
    EXPECT_EQ(table.bytes().mid(24, 7).toHex(), "c0a80114f60101");
}

TEST(ModbusMasterTable, RefusedBlocksAndDevicesLeaveTheTableConsistent)
{
    clearCompileWarnings();
    auto d = meter();
    ModbusFunctionCodeItem *bad = d->root()->addFunctionCode(6);
    bad->child(0)->setDataType(4);
    bind(bad->child(0), "%MD0.0");
    ModbusMasterTable table({d.get()}, "RS485-1");
    // Type 4 needs two words, which code 6 cannot write, so the block is left out and the header
    // equals that of the good block alone.
    EXPECT_EQ(table.header().toHex(), "1000000018000000080000000000000004000000");
    EXPECT_EQ(compileWarningLists.modbusMessages, QStringList("error: modbus \"M.FC_06\" is not a valid request!"));
    clearCompileWarnings();

    std::vector<std::unique_ptr<ModbusDeviceGenericRtu>> many;
    QList<ModbusDevice *> list;
    for (int i = 0; i < 9; ++i) {
        many.push_back(meter());
        list << many.back().get();
    }
    ModbusMasterTable tcp(list, "Ethernet", 8);
    // Nine devices meet a limit of 8: 0x80 is 128, or 8 records of 16 bytes.
    EXPECT_EQ(tcp.header().left(4).toHex(), "80000000");
    EXPECT_TRUE(compileWarningLists.modbusFlag);
    EXPECT_EQ(compileWarningLists.modbusMessages, QStringList("error: modbus \"Ethernet\" has more than 8 devices!"));
    clearCompileWarnings();
}

TEST(ModbusMasterTable, EmptyPortHasAZeroHeader)
{
    ModbusMasterTable table({}, "RS485-2");
    EXPECT_EQ(table.bytes(), QByteArray(20, '\0'));
}
