/*
 * Keeps one Modbus slave's settings and register tree, and turns them into project XML and into
 * the binary records of the master tables. The binary path has a fixed order: prepareBinaryRecords
 * fills the device record and marks the blocks that take part, and the write methods then only
 * emit what it left behind. Its counters are passed by reference, so numbering carries on from one
 * call to the next. For XML, the derived classes write their own attributes and share the block
 * list, while reading discards the old tree before filling a new one.
 */
#include "ModbusDevice.h"

#include "foundation/CompileErrors.h"
#include "LittleEndian.h"
#include "ModbusDeviceDefine.h"
#include "ModbusItems.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "ModbusXml.h"

#include <QRegularExpression>

namespace {
// Widths of the device record's block count and of the table's indices.
constexpr quint32 maxBlocksPerDevice = 255;
constexpr quint32 maxTableRecords = 65535;

// Reverse lookup for the texts that both writeXml variants take from byteOrderKeys; text that
// matches no entry gives order 0.
int byteOrderOfKey(const QString &key)
{
    for (auto it = byteOrderKeys.cbegin(); it != byteOrderKeys.cend(); ++it)
        if (it.value() == key)
            return it.key();
    return 0;
}

// Out-of-range numbers keep the value the device had.
void readRanged(const QDomElement &e, const QString &name, int low, int high, int &value)
{
    const int v = decimalAttribute(e, name);
    if (v >= low && v <= high)
        value = v;
}
} // namespace

QString TcpEndpoint::ipText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(ipAddress[0]).arg(ipAddress[1]).arg(ipAddress[2]).arg(ipAddress[3]);
}

bool TcpEndpoint::setIpText(const QString &text)
{
    // At most three digits per group keep toInt far from overflow, so only the upper bound of 255
    // is left to check.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    int octets[4];
    for (int i = 0; i < 4; ++i) {
        octets[i] = match.captured(i + 1).toInt();
        if (octets[i] > 255)
            return false;
    }
    for (int i = 0; i < 4; ++i)
        ipAddress[i] = octets[i];
    return true;
}

bool TcpEndpoint::setIpPort(int port)
{
    if (port < 0 || port > 65535)
        return false;
    ipPort = port;
    return true;
}

void TcpEndpoint::writeXml(QDomElement element) const
{
    xmlSetAttribute(element, QStringLiteral("ipAddress"), ipText());
    xmlSetIntAttribute(element, QStringLiteral("ipPort"), ipPort);
}

// The results of both setters are dropped on purpose of tolerance: an unusable address or port
// leaves that one value as it was, and the other is still taken.
void TcpEndpoint::readXml(const QDomElement &element)
{
    setIpText(element.attribute(QStringLiteral("ipAddress")));
    setIpPort(decimalAttribute(element, QStringLiteral("ipPort")));
}

// ---- device ----

ModbusDevice::ModbusDevice() : m_record(16, '\0')
{
    // State before the first prepareBinaryRecords, which replaces the whole record; the 16 bytes
    // must exist from the start because blockCount reads byte 13 at any time.
    putLe32(m_record, 4, 0xFFFFFFFFu);
    putLe16(m_record, 8, 502);
}

ModbusDevice::~ModbusDevice() { delete m_root; }

// Pointers to the former root dangle after this call, so whoever holds one has to fetch root()
// again.
void ModbusDevice::resetRoot()
{
    delete m_root;
    m_root = new ModbusRootItem;
}

// Record layout as filled here: bytes 4 to 7 IP address, 8 and 9 port, 10 user-defined flag, 11
// slave address, 12 byte order, 13 number of counted blocks, 14 and 15 index of the first one. A
// device without a tree or without an accepted block returns early with a count of 0 and leaves
// blockCounter alone.
void ModbusDevice::prepareBinaryRecords(quint32 &blockCounter, quint32 &dataCounter, quint32 &registerCounter)
{
    m_record = QByteArray(16, '\0');
    if (const TcpEndpoint *tcp = endpoint()) {
        for (int k = 0; k < 4; ++k)
            m_record[4 + k] = char(tcp->ipAddress[k]);
        putLe16(m_record, 8, quint32(tcp->ipPort));
    } else {
        // Without an endpoint, address and port are filled with one bits.
        putLe32(m_record, 4, 0xFFFFFFFFu);
        putLe16(m_record, 8, 0xFFFF);
    }
    m_record[10] = char(isUserDefined() ? 1 : 0);
    m_record[11] = char(modbusAddress() & 0xFF);
    m_record[12] = char(byteOrder());
    // Taken before this device adds its own blocks: if 5 were counted so far, the first block here
    // has index 5.
    putLe16(m_record, 14, blockCounter & 0xFFFF);
    if (!m_root)
        return;
    const QList<ModbusFunctionCodeItem *> blocks = m_root->childItems();
    auto refuse = [this](ModbusFunctionCodeItem *b) {
        compileWarningLists.addModbusWarning(QStringLiteral("error: modbus \"%1.%2\" is not a valid request!")
                                                 .arg(name(), modbusFunctionCodeName(b->functionCode())));
    };
    // First the bound blocks the controller can send; only a device with one takes part.
    QList<ModbusFunctionCodeItem *> accepted;
    for (ModbusFunctionCodeItem *b : blocks) {
        // Clears the mark of an earlier run on every block first; otherwise a block that no longer
        // qualifies would still be written by writeFunctionCodeRecords and writeRegisterRecords.
        b->setInTable(false);
        b->setDeviceName(name());
        if (!b->hasBoundRegister())
            continue;
        // The count has a single byte in the record, so a 256th valid bound block is refused like
        // an invalid one.
        if (b->isValidRequest() && quint32(accepted.size()) < maxBlocksPerDevice)
            accepted << b;
        else
            refuse(b);
    }
    if (accepted.isEmpty())
        return;
    quint32 count = 0;
    for (ModbusFunctionCodeItem *b : blocks) {
        const bool bound = accepted.contains(b);
        // Bound but not accepted means the first pass has already reported it, so it is passed
        // over without a second message.
        if (!bound && b->hasBoundRegister())
            continue;
        // Limits for placing a block: with registerCounter at 65500, a block of 40 registers would
        // reach 65540 and is left out. Only bound blocks also need room in the block numbering,
        // since only they raise count. A bound block that does not fit is reported, an unbound one
        // is dropped silently.
        const bool fits = registerCounter + quint32(b->childCount()) <= maxTableRecords
                          && b->childCount() <= int(maxBlocksPerDevice)
                          && (!bound || blockCounter + count + 1 <= maxTableRecords);
        if (!fits) {
            if (bound)
                refuse(b);
            continue;
        }
        b->prepareBinaryRecord(dataCounter, registerCounter);
        b->setInTable(true);
        count += bound ? 1 : 0;
    }
    // The cap on accepted keeps count at 255 or less, so it fits the byte; blockCounter then moves
    // on by the same number.
    m_record[13] = char(count);
    blockCounter += count;
}

void ModbusDevice::writeBinaryRecord(QByteArray &out) const { out.append(m_record); }

void ModbusDevice::writeFunctionCodeRecords(QByteArray &out) const
{
    if (!m_root)
        return;
    // Walks the tree in the same order as prepareBinaryRecords, so the tree must not be rearranged
    // between preparing and writing.
    for (const ModbusFunctionCodeItem *b : m_root->childItems())
        if (b->inTable())
            b->writeBinaryRecord(out);
}

void ModbusDevice::writeRegisterRecords(QByteArray &out) const
{
    if (!m_root)
        return;
    for (ModbusFunctionCodeItem *b : m_root->childItems()) {
        b->setDeviceName(name());
        if (b->inTable())
            b->writeRegisterRecords(out);
    }
}

void ModbusDevice::writeCommonXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    if (m_root)
        m_root->writeFunctionCodeList(element, prepared);
    else
        xmlCreateElement(element, QStringLiteral("functionCodeList"));
}

// ---- generic ----

bool ModbusDeviceGeneric::setModbusAddress(int address)
{
    if (address < 0 || address > 255)
        return false;
    m_modbusAddress = address;
    return true;
}

bool ModbusDeviceGeneric::setByteOrder(int order)
{
    if (order < 0 || order > 3)
        return false;
    m_byteOrder = order;
    return true;
}

// Replaces only the tree and the name; address, node number, byte order and switch flag keep their
// values.
void ModbusDeviceGeneric::initNew(const QString &name)
{
    resetRoot();
    m_name = name;
}

void ModbusDeviceGeneric::writeXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    xmlSetAttribute(element, QStringLiteral("name"), m_name);
    xmlSetBoolAttribute(element, QStringLiteral("switchFlag"), m_switchFlag);
    xmlSetIntAttribute(element, QStringLiteral("modbusAddress"), m_modbusAddress);
    xmlSetIntAttribute(element, QStringLiteral("nodeNumber"), m_nodeNumber);
    xmlSetAttribute(element, QStringLiteral("byteOrder"), byteOrderKeys.value(m_byteOrder));
    writeCommonXml(element, prepared);
}

void ModbusDeviceGeneric::readXml(const QDomElement &element)
{
    m_name = element.attribute(QStringLiteral("name"));
    // Anything except the exact text "false" counts as on, so a missing attribute leaves the
    // device enabled.
    m_switchFlag = element.attribute(QStringLiteral("switchFlag")) != QLatin1String("false");
    readRanged(element, QStringLiteral("modbusAddress"), 0, 255, m_modbusAddress);
    m_nodeNumber = decimalAttribute(element, QStringLiteral("nodeNumber"));
    m_byteOrder = byteOrderOfKey(element.attribute(QStringLiteral("byteOrder")));
    resetRoot();
    m_root->readFunctionCodeList(element);
}

void ModbusDeviceGeneric::exportRegisters(QDomElement element) const { writeCommonXml(element); }

void ModbusDeviceGeneric::importRegisters(const QDomElement &element, const QSet<QString> &fieldVariableKeys)
{
    if (!m_root)
        m_root = new ModbusRootItem;
    // Reading appends, so the old count marks where the new blocks begin: with 3 blocks present
    // and 2 read, only indices 3 and 4 are checked and the marks of earlier registers stay
    // untouched.
    const int before = m_root->childCount();
    m_root->readFunctionCodeList(element);
    for (int i = before; i < m_root->childCount(); ++i)
        for (ModbusRegsiterItem *r : m_root->child(i)->childItems())
            r->setInvalidVar(r->isBound()
                             && !fieldVariableKeys.contains(bindingKey(r->label(), r->dataBlock(), r->dataType())));
}

void ModbusDeviceGenericTcp::writeXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    ModbusDeviceGeneric::writeXml(element, prepared);
    m_endpoint.writeXml(element);
}

// Not virtual in the generic classes, unlike the user-defined ones: it has to be called on the TCP
// type itself, or the endpoint is not read.
void ModbusDeviceGenericTcp::readXml(const QDomElement &element)
{
    ModbusDeviceGeneric::readXml(element);
    m_endpoint.readXml(element);
}

// ---- user-defined ----

bool ModbusDeviceUserDefined::setModbusAddress(int address)
{
    if (address < 0 || address > 255)
        return false;
    m_modbusAddress = address;
    return true;
}

// A type without a tree still gives the device an empty one. Type name and index together form
// name(), so "Pump" with index 2 becomes "Pump_2".
void ModbusDeviceUserDefined::initFromDefine(const ModbusDeviceDefine &define, int index)
{
    resetRoot();
    if (define.root())
        m_root->copyFrom(*define.root());
    m_typeName = define.name;
    m_version = define.version;
    m_index = index;
    // A type file without a known order gives the first one.
    m_byteOrder = define.byteOrder >= 0 && define.byteOrder <= 3 ? define.byteOrder : 0;
}

void ModbusDeviceUserDefined::writeXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    xmlSetBoolAttribute(element, QStringLiteral("switchFlag"), m_switchFlag);
    xmlSetIntAttribute(element, QStringLiteral("modbusAddress"), m_modbusAddress);
    xmlSetIntAttribute(element, QStringLiteral("nodeNumber"), m_nodeNumber);
    // No name attribute is written here, because name() is rebuilt from the type name and the
    // index.
    xmlSetAttribute(element, QStringLiteral("modbusDeviceTypeName"), m_typeName);
    xmlSetAttribute(element, QStringLiteral("version"), m_version);
    xmlSetIntAttribute(element, QStringLiteral("index"), m_index);
    xmlSetAttribute(element, QStringLiteral("byteOrder"), byteOrderKeys.value(m_byteOrder));
    writeCommonXml(element, prepared);
}

void ModbusDeviceUserDefined::readXml(const QDomElement &element)
{
    m_switchFlag = element.attribute(QStringLiteral("switchFlag")) != QLatin1String("false");
    readRanged(element, QStringLiteral("modbusAddress"), 0, 255, m_modbusAddress);
    m_nodeNumber = decimalAttribute(element, QStringLiteral("nodeNumber"));
    m_typeName = element.attribute(QStringLiteral("modbusDeviceTypeName"));
    m_version = element.attribute(QStringLiteral("version"));
    m_index = decimalAttribute(element, QStringLiteral("index"));
    m_byteOrder = byteOrderOfKey(element.attribute(QStringLiteral("byteOrder")));
    resetRoot();
    m_root->readFunctionCodeList(element);
}

void ModbusDeviceUserDefinedTcp::writeXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    ModbusDeviceUserDefined::writeXml(element, prepared);
    m_endpoint.writeXml(element);
}

void ModbusDeviceUserDefinedTcp::readXml(const QDomElement &element)
{
    ModbusDeviceUserDefined::readXml(element);
    m_endpoint.readXml(element);
}
