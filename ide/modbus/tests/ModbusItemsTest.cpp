/*
 * Builds the Modbus item tree of root, function-code blocks and registers directly, with no window
 * or device around it. Blocks come from the root, their registers are typed and bound, and the
 * outcome is read back as addresses, XML, binary records or validity marks. prepareBinaryRecord
 * runs before the block's record is read, since the record depends on the running data and
 * register counters passed to it. Messages land in the global compileWarningLists, so the test
 * that reads them clears it before and after.
 */
#include "foundation/CompileErrors.h"
#include "modbus/ModbusItems.h"

#include <QDomDocument>
#include <QVector>
#include <gtest/gtest.h>

namespace {
// Builds a block whose registers are exactly the listed types. addFunctionCode() without a code
// starts with no register, unlike addFunctionCode(6), which already holds one, so child(i) matches
// types[i]. The start address goes in last, so the tests see the numbering with both types and
// start in place.
ModbusFunctionCodeItem *blockWith(ModbusRootItem &root, int code, int start, const QList<int> &types)
{
    ModbusFunctionCodeItem *b = root.addFunctionCode();
    b->setFunctionCode(code);
    for (int t : types) {
        ModbusRegsiterItem *r = b->addRegister(nullptr);
        r->setDataType(t);
    }
    b->setStartAddress(start);
    return b;
}

QByteArray recordOf(const ModbusRegsiterItem *r)
{
    QByteArray out;
    r->writeBinaryRecord(out);
    return out;
}
} // namespace

TEST(ModbusItems, AddressesFollowTheDataTypes)
{
    ModbusRootItem root;
    // Each address is the previous one plus what the earlier type takes: 100 + 1 = 101, + 2 = 103,
    // + 4 = 107, + 1 = 108. Type 12 takes nothing, so the last two share 108. The text counts from
    // 1, which turns 100 into 4x0101.
    ModbusFunctionCodeItem *b = blockWith(root, 3, 100, {18, 4, 11, 1, 12, 18});
    const QList<int> addresses = {100, 101, 103, 107, 108, 108};
    const QStringList texts = {"4x0101", "4x0102", "4x0104", "4x0108", "4x0109", "4x0109"};
    for (int i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(b->child(i)->modbusAddress(), addresses[i]) << i;
        EXPECT_EQ(b->child(i)->addressText(), texts[i]) << i;
    }
    EXPECT_EQ(blockWith(root, 2, 0, {})->modbusAddressText(), "1x0001");
    // 65535 is the last start address accepted, shown as 65536 in the text. A refused value leaves
    // the old one in place: 100 here, and the polling time's initial 100 after -1.
    EXPECT_FALSE(b->setStartAddress(65536));
    EXPECT_EQ(b->startAddress(), 100);
    EXPECT_TRUE(b->setStartAddress(65535));
    EXPECT_EQ(b->modbusAddressText(), "4x65536");
    EXPECT_FALSE(b->setPollingTime(-1));
    EXPECT_EQ(b->pollingTime(), 100);
}

TEST(ModbusItems, AddingRegistersFollowsTheCode)
{
    ModbusRootItem root;
    ModbusFunctionCodeItem *single = root.addFunctionCode(6);
    QString error;
    // Code 6 came with its one register, so a second is refused with null and a message, and the
    // block stays as it was.
    EXPECT_EQ(single->addRegister(&error), nullptr);
    EXPECT_EQ(error, "This function code allows only one register to be added!");
    EXPECT_EQ(single->childCount(), 1);
    ModbusRegsiterItem *coil = root.addFunctionCode(15)->addRegister(&error);
    ASSERT_NE(coil, nullptr);
    EXPECT_EQ(coil->name(), "Coil");
    EXPECT_EQ(coil->dataType(), 1);
    EXPECT_EQ(root.addFunctionCode(2)->child(0)->name(), "input");
    EXPECT_EQ(root.addFunctionCode(16)->child(0)->dataType(), 18);
}

TEST(ModbusItems, XmlKeepsTypesByNameAndReadsDefaults)
{
    ModbusRootItem root;
    ModbusFunctionCodeItem *b = blockWith(root, 4, 7, {18, 10});
    b->child(1)->setLabel("Level");
    b->child(1)->setDataBlock("%ID11.0");
    b->child(1)->setInvalidVar(true);
    QDomDocument doc;
    QDomElement top = doc.createElement("device");
    doc.appendChild(top);
    root.writeFunctionCodeList(top);
    ModbusRootItem back;
    // The count returned is the one block that was written. Its second register ends up at 8, one
    // past the start of 7, because type 18 takes a single address.
    EXPECT_EQ(back.readFunctionCodeList(top), 1);
    ModbusFunctionCodeItem *r = back.child(0);
    EXPECT_EQ(r->functionCode(), 4);
    EXPECT_EQ(r->startAddress(), 7);
    EXPECT_EQ(r->child(0)->dataType(), 18);
    EXPECT_EQ(r->child(1)->label(), "Level");
    EXPECT_EQ(r->child(1)->dataBlock(), "%ID11.0");
    EXPECT_EQ(r->child(1)->modbusAddress(), 8);
    EXPECT_EQ(r->child(1)->addressText(), "3x0009");
    EXPECT_TRUE(r->child(1)->isInvalidVar());

    QDomDocument other;
    other.setContent(QStringLiteral("<d><functionCodeList><functionCode code='FC_99'><register dataType='WORDX'/>"
                                    "<other/></functionCode></functionCodeList></d>"));
    ModbusRootItem odd;
    // Unknown names do not stop the reading: FC_99 gives code 0 and WORDX gives type 0, while the
    // foreign element adds no register. A missing description reads as empty, although a freshly
    // made register has the text "description".
    odd.readFunctionCodeList(other.documentElement());
    EXPECT_EQ(odd.child(0)->functionCode(), 0);
    EXPECT_EQ(odd.child(0)->childCount(), 1);
    EXPECT_EQ(odd.child(0)->child(0)->dataType(), 0);
    EXPECT_EQ(odd.child(0)->child(0)->description(), "");
    EXPECT_EQ(ModbusRegsiterItem().description(), "description");
}

TEST(ModbusItems, RegisterRecords)
{
    ModbusRootItem root;
    ModbusFunctionCodeItem *b = blockWith(root, 3, 0, {18, 12, 4});
    EXPECT_EQ(recordOf(b->child(0)).toHex(), "17ffff00");
    EXPECT_EQ(recordOf(b->child(1)).toHex(), "07ffff00");
    b->child(2)->setLabel("Count");
    b->child(2)->setDataBlock("%QD11.300");
    quint32 data = 0, regs = 0;
    b->prepareBinaryRecord(data, regs);
    // From %QD11.300, the 11 becomes 0b, and 300, which is 0x012c, becomes 2c01 with the low byte
    // first.
    EXPECT_EQ(recordOf(b->child(2)).toHex(), "210b2c01");
    EXPECT_EQ(b->binaryRecord().at(20), 3); // the TIME register takes no word
}

TEST(ModbusItems, InvalidBindingsGoAsUnboundWithAMessage)
{
    clearCompileWarnings();
    ModbusRootItem root;
    ModbusFunctionCodeItem *b = blockWith(root, 3, 0, {18, 18});
    b->setDeviceName("Meter_1");
    b->child(0)->setLabel("Gone");
    b->child(0)->setDataBlock("%IW11.0");
    b->child(0)->setInvalidVar(true);
    b->child(1)->setLabel("Odd");
    // Without the leading % and an offset this address cannot be used, so the register goes out as
    // unbound although nobody marked it invalid.
    b->child(1)->setDataBlock("IW11");
    quint32 data = 0, regs = 0;
    b->prepareBinaryRecord(data, regs);
    QByteArray out;
    // Two passes give four records, yet each of the two messages is listed once.
    b->writeRegisterRecords(out);
    b->writeRegisterRecords(out);
    EXPECT_EQ(out.toHex(), "17ffff0017ffff0017ffff0017ffff00");
    EXPECT_TRUE(compileWarningLists.modbusFlag);
    EXPECT_EQ(compileWarningLists.modbusMessages,
              QStringList({"error: modbus \"Meter_1.FC_03:Gone\" is undefined variable!",
                           "error: modbus \"Meter_1.FC_03:Odd\" is undefined variable!"}));
    clearCompileWarnings();
}

TEST(ModbusItems, DataOffsets)
{
    struct Case {
        int code;
        int polling;
        bool bound;
        quint32 offset;
        quint32 counterAfter;
    };
    // The two types take 3 words, 6 bytes. An unpolled write block (15 or 16) reserves them even
    // when unbound: 10 to 16. A polled read block takes 4 bytes once a register is bound, 10 to
    // 14. A read block lacking polling or a binding gets 0xFFFFFFFF and leaves the counter alone.
    const Case cases[] = {
        {16, 0, false, 10, 16}, {3, 0, true, 0xFFFFFFFF, 10}, {3, 100, true, 10, 14},
        {3, 100, false, 0xFFFFFFFF, 10}, {15, 0, false, 10, 16},
    };
    for (const Case &c : cases) {
        ModbusRootItem root;
        ModbusFunctionCodeItem *b = blockWith(root, c.code, 0, {18, 4});
        b->setPollingTime(c.polling);
        if (c.bound) {
            b->child(0)->setLabel("x");
            b->child(0)->setDataBlock("%MW0.0");
        }
        quint32 data = 10, regs = 5;
        b->prepareBinaryRecord(data, regs);
        const QByteArray r = b->binaryRecord();
        // Puts the little-endian offset together. The quint8 casts keep a byte such as 0xFF from
        // turning negative where char is signed, and the top byte is widened before its shift by
        // 24 so that it does not reach the sign bit of an int.
        EXPECT_EQ(quint32(quint8(r[4]) | quint8(r[5]) << 8 | quint8(r[6]) << 16 | quint32(quint8(r[7])) << 24), c.offset)
            << c.code << " " << c.polling;
        EXPECT_EQ(data, c.counterAfter) << c.code << " " << c.polling;
        // Both registers are counted whether or not the block got an offset: 5 + 2.
        EXPECT_EQ(regs, 7u);
    }
}

TEST(ModbusItems, RequestsTheControllerCannotSendAreInvalid)
{
    struct Case {
        int code;
        QList<int> types;
        bool valid;
    };
    auto repeated = [](int n, int type) { return QVector<int>(n, type).toList(); };
    const QList<int> words126 = repeated(126, 18), words125 = repeated(125, 18), words124 = repeated(124, 18),
                     words123 = repeated(123, 18);
    const QList<int> bits256 = repeated(256, 1), bits255 = repeated(255, 1);
    // Reads stop at 125 words, code 16 at 123, and bit blocks at 255 bits. Code 16 refuses the bit
    // type 1, and code 1 refuses the word type 18. Code 6 takes a type of one address, so type 4,
    // which needs two, fails. An empty block and the codes 0 and 7 fail as well.
    const Case cases[] = {
        {3, words125, true}, {3, words126, false}, {4, words126, false}, {16, words123, true},
        {16, words124, false}, {1, bits255, true}, {2, bits256, false}, {15, bits256, false},
        {3, {17}, false}, {3, {2}, false}, {16, {1}, false}, {1, {18}, false}, {5, {}, false},
        {6, {3}, true}, {6, {7}, true}, {6, {4}, false}, {6, {10}, false}, {5, {1}, true},
        {0, {18}, false}, {7, {18}, false}, {3, {4, 10, 11}, true},
    };
    for (const Case &c : cases) {
        ModbusRootItem root;
        ModbusFunctionCodeItem *b = root.addFunctionCode();
        b->setFunctionCode(c.code);
        for (int t : c.types) {
            // Goes in through insertRegister and not addRegister, which applies limits of its own
            // and could refuse before isValidRequest is asked.
            auto *r = new ModbusRegsiterItem(b);
            r->setDataType(t);
            b->insertRegister(b->childCount(), r);
        }
        EXPECT_EQ(b->isValidRequest(), c.valid) << c.code << " " << c.types.size();
    }
    ModbusRootItem root;
    QDomDocument doc;
    doc.setContent(QStringLiteral("<d><functionCodeList><functionCode code='FC_03' startAddress='70000'/>"
                                  "<functionCode code='FC_03' timeOut='-5'/></functionCodeList></d>"));
    root.readFunctionCodeList(doc.documentElement());
    EXPECT_FALSE(root.child(0)->isValidRequest());
    EXPECT_FALSE(root.child(1)->isValidRequest());
}

// A binding holds when one field variable has the label, the address and the data type;
// both forms of the field variables give every register the same mark.
TEST(ModbusItems, BindingsAreRevalidatedAgainstTheFieldVariables)
{
    struct Binding {
        const char *label;
        const char *address;
        int type;
        bool invalid;
    };
    const Binding cases[] = {
        {"Speed", "%MW0.0", 3, false},  // all three match
        {"Speed", "%MW0.2", 3, true},   // another address
        {"Speed", "%MW0.0", 4, true},   // another type
        {"speed", "%MW0.0", 3, true},   // letter case counts
        {"Level", "%MW0.4", 4, false},  // a second variable of its own
        {"Twice", "%MW0.8", 3, false},  // one of two variables of the name
        {"Twice", "%MW0.9", 3, false},
        {"Gone", "%MW0.6", 3, true},    // no such variable
        {"", "%MW0.0", 3, false},       // unbound: never marked
    };
    const QList<QPair<QString, QPair<QString, int>>> variables = {
        {"Speed", {"%MW0.0", 3}}, {"Level", {"%MW0.4", 4}}, {"Twice", {"%MW0.8", 3}}, {"Twice", {"%MW0.9", 3}}};
    QSet<QString> keys;
    FieldBindingIndex index;
    for (const auto &v : variables) {
        keys.insert(bindingKey(v.first, v.second.first, v.second.second));
        // Twice is inserted with two addresses and the index has to keep both: if the second
        // replaced the first, the binding to %MW0.8 would come out invalid.
        index.insert(v.first, v.second);
    }
    for (int form = 0; form < 2; ++form) {
        ModbusRootItem root;
        ModbusFunctionCodeItem *b = root.addFunctionCode();
        b->setFunctionCode(3);
        for (const Binding &c : cases) {
            ModbusRegsiterItem *r = b->addRegister(nullptr);
            r->setLabel(c.label);
            r->setDataBlock(c.address);
            r->setDataType(c.type);
            // An unbound register starts cleared, so the test fails if revalidating sets its mark.
            r->setInvalidVar(!c.invalid && !QString(c.label).isEmpty()); // the opposite, to see it change
        }
        if (form == 0)
            root.revalidateBindings(keys);
        else
            root.revalidateBindings(index);
        for (int i = 0; i < b->childCount(); ++i)
            EXPECT_EQ(b->child(i)->isInvalidVar(), cases[i].invalid) << "form " << form << " case " << i;
    }
}
