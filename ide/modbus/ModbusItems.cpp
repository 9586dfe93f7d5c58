/*
 * Holds the tree of a device's Modbus requests: a root owns function code blocks, and a block owns
 * its registers. Register addresses follow from the block's start address and the widths of the
 * registers before them. The tree is read from XML and written either as DOM elements or as
 * prepared text, both from the same value arrays. For the controller, prepareBinaryRecord must run
 * on a block before its block and register records are written, because it resolves the bindings
 * and assigns the offsets.
 */
#include "ModbusItems.h"

#include "foundation/CompileErrors.h"
#include "foundation/IecAddress.h"
#include "LittleEndian.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "ModbusXml.h"
#include "foundation/XmlTextWriter.h"

namespace {
// Stored as the data offset of a block that reserves no data.
constexpr quint32 noDataOffset = 0xFFFFFFFFu;
// The controller's request buffers and record widths.
constexpr int maxRecordCount = 255;
// The Modbus standard's limits for one request: 125 registers read, 123 written.
constexpr int maxReadWords = 125;
constexpr int maxWriteWords = 123;

// Turns a zero-based address into the one-based, at least four-digit form: prefix "4" and address
// 0 give "40001". The sum is made in 64 bits so that the largest int does not overflow.
QString paddedAddress(const QString &prefix, int address)
{
    return prefix + QStringLiteral("%1").arg(qint64(address) + 1, 4, 10, QLatin1Char('0'));
}

// The attributes of the two elements, in the order they are set.
const QStringList &registerAttributes()
{
    // The positions match those filled by xmlValues, and the value arrays in both writers have
    // this length. A new attribute has to be added in all of these places.
    static const QStringList names = {QStringLiteral("name"), QStringLiteral("dataType"), QStringLiteral("label"),
                                      QStringLiteral("modbusAddress"), QStringLiteral("dataBlock"),
                                      QStringLiteral("description"), QStringLiteral("isInvalidVar")};
    return names;
}

const QStringList &blockAttributes()
{
    // The spelling "waitDeforeSend" is part of the file format: fromXml looks for the same name,
    // so correcting it in one place would lose the value.
    static const QStringList names = {QStringLiteral("code"), QStringLiteral("startAddress"),
                                      QStringLiteral("pollingTime"), QStringLiteral("timeOut"),
                                      QStringLiteral("waitDeforeSend")};
    return names;
}

QString defaultRegisterName(int code)
{
    switch (code) {
    case 3:
    case 4:
    case 6:
    case 16:
        return QStringLiteral("Register");
    case 1:
    case 5:
    case 15:
        return QStringLiteral("Coil");
    case 2:
        return QStringLiteral("input");
    default:
        return QStringLiteral("???");
    }
}
} // namespace

// The line breaks keep the parts apart, so that "a" with "b1" and "ab" with "1" do not give the
// same key. A set passed to revalidateBindings must be built with this function.
QString bindingKey(const QString &name, const QString &address, int dataType)
{
    return name + QLatin1Char('\n') + address + QLatin1Char('\n') + QString::number(dataType);
}

ModbusItem::~ModbusItem() = default;

QVariant ModbusItem::data(int column, int role) const
{
    // 0 and 2 are the values of Qt::DisplayRole and Qt::EditRole.
    if (role == 0)
        return displayData(column);
    if (role == 2)
        return editData(column);
    return {};
}

// ---- register ----

ModbusItem *ModbusRegsiterItem::parentItem() const { return m_block; }

bool ModbusRegsiterItem::isBitRegister() const { return m_block && m_block->isBitCode(); }

// A type missing from the size table counts as 0 bytes.
int ModbusRegsiterItem::byteSize() const { return varTypeByteSizes.value(m_dataType, 0); }

// These are the item's own columns, not those of the tree models, which convert between the two.
QVariant ModbusRegsiterItem::displayData(int column) const
{
    switch (column) {
    case 0:
        return m_name;
    case 1:
        return varTypeNameOf(m_dataType);
    case 2:
        return m_label;
    case 3:
        return m_modbusAddress;
    case 4:
        return m_dataBlock;
    case 5:
        return m_description;
    case 6:
        return m_addressText;
    default:
        return {};
    }
}

// The type is given as its index here, but as its name for display. The Modbus address columns 3
// and 6 have no edit value, since they are derived from the block.
QVariant ModbusRegsiterItem::editData(int column) const
{
    switch (column) {
    case 0:
        return m_name;
    case 1:
        return m_dataType;
    case 2:
        return m_label;
    case 4:
        return m_dataBlock;
    case 5:
        return m_description;
    default:
        return {};
    }
}

bool ModbusRegsiterItem::setName(const QString &name)
{
    m_name = name;
    return true;
}

bool ModbusRegsiterItem::setLabel(const QString &label)
{
    m_label = label;
    return true;
}

bool ModbusRegsiterItem::setDataBlock(const QString &dataBlock)
{
    m_dataBlock = dataBlock;
    return true;
}

bool ModbusRegsiterItem::setDescription(const QString &description)
{
    m_description = description;
    return true;
}

// Returns false when nothing changes. A new type may have another width, and the registers behind
// this one move only when the block's recalculateAddresses is run.
bool ModbusRegsiterItem::setDataType(int dataType)
{
    if (dataType == m_dataType)
        return false;
    m_dataType = dataType;
    return true;
}

void ModbusRegsiterItem::setModbusAddress(int address)
{
    m_modbusAddress = address;
    // The text is cached for display and takes its prefix from the block's function code at this
    // moment, so it has to be refreshed when that code changes.
    if (m_block)
        m_addressText = modbusAddressText();
}

QString ModbusRegsiterItem::modbusAddressText() const
{
    return paddedAddress(m_block ? modbusFunctionCodeArea(m_block->functionCode()) : QString(), m_modbusAddress);
}

void ModbusRegsiterItem::xmlValues(QString *values) const
{
    values[0] = m_name;
    values[1] = varTypeNameOf(m_dataType);
    values[2] = m_label;
    values[3] = QString::number(m_modbusAddress);
    values[4] = m_dataBlock;
    values[5] = m_description;
    values[6] = m_invalidVar ? QStringLiteral("true") : QStringLiteral("false");
}

void ModbusRegsiterItem::writeXml(QDomElement parent) const
{
    QDomElement e = xmlCreateElement(parent, QStringLiteral("register"));
    QString values[7];
    xmlValues(values);
    const QStringList &names = registerAttributes();
    for (int i = 0; i < names.size(); ++i)
        xmlSetAttribute(e, names[i], values[i]);
}

void ModbusRegsiterItem::writeXmlText(XmlTextWriter &out, int depth) const
{
    static const XmlAttributeOrder order(registerAttributes());
    static const QString tag = QStringLiteral("register");
    QString values[7];
    xmlValues(values);
    out.emptyElement(depth, tag, order, values);
}

// The new register is not yet in the block's list; the caller appends it. Optional attributes that
// are absent leave the member's initial value in place.
ModbusRegsiterItem *ModbusRegsiterItem::fromXml(const QDomElement &element, ModbusFunctionCodeItem *block)
{
    auto *reg = new ModbusRegsiterItem(block);
    reg->m_name = element.attribute(QStringLiteral("name"));
    reg->m_dataType = varTypeIndexOf(element.attribute(QStringLiteral("dataType")));
    if (element.hasAttribute(QStringLiteral("label")))
        reg->m_label = element.attribute(QStringLiteral("label"));
    if (element.hasAttribute(QStringLiteral("dataBlock")))
        reg->m_dataBlock = element.attribute(QStringLiteral("dataBlock"));
    if (element.hasAttribute(QStringLiteral("modbusAddress")))
        reg->setModbusAddress(decimalAttribute(element, QStringLiteral("modbusAddress")));
    if (element.hasAttribute(QStringLiteral("isInvalidVar")))
        reg->m_invalidVar = element.attribute(QStringLiteral("isInvalidVar")) == QLatin1String("true");
    reg->m_description = element.attribute(QStringLiteral("description"));
    return reg;
}

// Packs the bound address into four bytes: area - 1 in the low three bits of byte 0, the byte size
// in the upper five, n in byte 1 and m in bytes 2 and 3. Area 3 with a 2-byte type gives 2 | 16 =
// 18 in byte 0.
bool ModbusRegsiterItem::resolveBinding()
{
    const IecAddress address(m_dataBlock);
    // Starting from zeros keeps an earlier address from surviving when the new one is invalid.
    m_record = QByteArray(4, '\0');
    m_recordValid = address.isValid();
    if (m_recordValid) {
        m_record[0] = char((address.area - 1) & 7);
        m_record[1] = char(address.n);
        putLe16(m_record, 2, address.m);
    }
    m_record[0] = char(quint8(m_record[0]) | quint8(byteSize() << 3));
    return m_recordValid;
}

// Appends four bytes in every case, so register indexes stay aligned with the records. For a bound
// register it relies on resolveBinding having run.
void ModbusRegsiterItem::writeBinaryRecord(QByteArray &out) const
{
    const bool usable = isBound() && m_recordValid && !m_invalidVar;
    if (isBound() && !usable && m_block) {
        // An address the controller lacks would make it drop the whole table: the
        // register goes as unbound and the build stops on the message.
        compileWarningLists.addModbusWarning(QStringLiteral("error: modbus \"%1.%2:%3\" is undefined variable!")
                                                 .arg(m_block->deviceName(), modbusFunctionCodeName(m_block->functionCode()),
                                                      m_label));
    }
    if (usable) {
        out.append(m_record);
        return;
    }
    // The unbound form has all three area bits set and still carries the size: a 2-byte type gives
    // 7 + 16 = 23.
    out.append(char(7 + 8 * byteSize()));
    out.append(char(0xFF));
    out.append(char(0xFF));
    out.append(char(0));
}

// ---- block ----

ModbusFunctionCodeItem::~ModbusFunctionCodeItem() { qDeleteAll(m_registers); }

ModbusItem *ModbusFunctionCodeItem::parentItem() const { return m_root; }

// Gives -1 for a block without a root. The cast is needed because the list holds non-const
// pointers; nothing is modified.
int ModbusFunctionCodeItem::row() const { return m_root ? m_root->childItems().indexOf(const_cast<ModbusFunctionCodeItem *>(this)) : -1; }

QVariant ModbusFunctionCodeItem::displayData(int column) const
{
    switch (column) {
    case 0:
        return modbusFunctionCodeName(m_code);
    case 1:
        return m_startAddress;
    case 2:
        return modbusAddressText();
    case 3:
        return QString::number(m_pollingTime) + QStringLiteral("ms");
    case 4:
        return QString::number(m_timeOut) + QStringLiteral("ms");
    case 5:
        return QString::number(m_waitDeforeSend) + QStringLiteral("ms");
    default:
        return {};
    }
}

QVariant ModbusFunctionCodeItem::editData(int column) const
{
    switch (column) {
    case 1:
        return m_startAddress;
    case 2:
        return modbusAddressText();
    case 3:
        return m_pollingTime;
    case 4:
        return m_timeOut;
    case 5:
        return m_waitDeforeSend;
    default:
        return {};
    }
}

int ModbusFunctionCodeItem::wordTotal() const
{
    int words = 0;
    for (const ModbusRegsiterItem *r : m_registers)
        words += r->wordCount();
    return words;
}

// An address outside 0 to 65535 is refused and leaves the block as it was; an accepted one moves
// the registers along.
bool ModbusFunctionCodeItem::setStartAddress(int address)
{
    if (address > 65535 || address < 0)
        return false;
    m_startAddress = address;
    recalculateAddresses();
    return true;
}

bool ModbusFunctionCodeItem::setPollingTime(int ms)
{
    if (ms < 0)
        return false;
    m_pollingTime = ms;
    return true;
}

bool ModbusFunctionCodeItem::setTimeOut(int ms)
{
    if (ms < 0)
        return false;
    m_timeOut = ms;
    return true;
}

bool ModbusFunctionCodeItem::setWaitDeforeSend(int ms)
{
    if (ms < 0)
        return false;
    m_waitDeforeSend = ms;
    return true;
}

void ModbusFunctionCodeItem::initFunctionCode(int code)
{
    // The code must be set before the register is added, because the register's default name and
    // type depend on it.
    m_code = code;
    addRegister(nullptr);
}

ModbusRegsiterItem *ModbusFunctionCodeItem::addRegister(QString *error)
{
    // A block with a single-write code holds one register. The error text is optional, but the
    // null result has to be expected.
    if (isSingleWriteCode() && !m_registers.isEmpty()) {
        if (error)
            *error = QStringLiteral("This function code allows only one register to be added!");
        return nullptr;
    }
    auto *reg = new ModbusRegsiterItem(this);
    reg->setName(defaultRegisterName(m_code));
    if (isBitCode())
        reg->setDataType(VAR_TYPE_BOOL);
    m_registers.append(reg);
    recalculateAddresses();
    return reg;
}

// Takes ownership unless it returns early. A position past the end appends, a negative one is
// refused. Addresses are not recalculated here, so the caller does that after its last change.
void ModbusFunctionCodeItem::insertRegister(int position, ModbusRegsiterItem *reg)
{
    if (position < 0 || !reg)
        return;
    reg->setBlock(this);
    m_registers.insert(qMin(position, m_registers.size()), reg);
}

// Hands the register to the caller, with its block pointer unchanged until insertRegister sets a
// new one. The remaining registers keep their addresses until recalculateAddresses runs.
ModbusRegsiterItem *ModbusFunctionCodeItem::takeRegister(int position)
{
    if (position < 0 || position >= m_registers.size())
        return nullptr;
    return m_registers.takeAt(position);
}

QString ModbusFunctionCodeItem::modbusAddressText() const
{
    return paddedAddress(modbusFunctionCodeArea(m_code), m_startAddress);
}

// Lays the registers end to end: from start address 100, word counts of 1, 2 and 1 give 100, 101
// and 103.
void ModbusFunctionCodeItem::recalculateAddresses()
{
    int a = m_startAddress;
    for (ModbusRegsiterItem *r : m_registers) {
        r->setModbusAddress(a);
        a += r->wordCount();
    }
}

bool ModbusFunctionCodeItem::hasBoundRegister() const
{
    for (const ModbusRegsiterItem *r : m_registers)
        if (r->isBound())
            return true;
    return false;
}

// Checks whether the block can be sent as one request; it changes nothing and does not say which
// rule failed.
bool ModbusFunctionCodeItem::isValidRequest() const
{
    if (!modbusFunctionCodeNames.contains(m_code))
        return false;
    if (m_startAddress < 0 || m_startAddress > 65535 || m_pollingTime < 0 || m_timeOut < 0 || m_waitDeforeSend < 0)
        return false;
    const int words = wordTotal();
    // Both counts are stored in single bytes of the binary record, where 256 would become 0.
    if (m_registers.size() > maxRecordCount || words > maxRecordCount)
        return false;
    if (isSingleWriteCode() && m_registers.size() != 1)
        return false;
    if ((m_code == 3 || m_code == 4) && words > maxReadWords)
        return false;
    if (m_code == 16 && words > maxWriteWords)
        return false;
    for (const ModbusRegsiterItem *r : m_registers) {
        const int type = r->dataType();
        if (isBitCode() && type != VAR_TYPE_BOOL)
            return false;
        // The controller advances one byte per 1-byte value where the request counts a word.
        if (!isBitCode() && r->byteSize() == 1)
            return false;
        // Code 6 writes one 16-bit register, so just the three 16-bit types listed are accepted.
        if (m_code == 6 && type != VAR_TYPE_INT && type != VAR_TYPE_UINT && type != VAR_TYPE_WORD)
            return false;
    }
    return true;
}

void ModbusFunctionCodeItem::xmlValues(QString *values) const
{
    values[0] = modbusFunctionCodeName(m_code);
    values[1] = QString::number(m_startAddress);
    values[2] = QString::number(m_pollingTime);
    values[3] = QString::number(m_timeOut);
    values[4] = QString::number(m_waitDeforeSend);
}

void ModbusFunctionCodeItem::writeXml(QDomElement parent) const
{
    QDomElement e = xmlCreateElement(parent, QStringLiteral("functionCode"));
    QString values[5];
    xmlValues(values);
    const QStringList &names = blockAttributes();
    for (int i = 0; i < names.size(); ++i)
        xmlSetAttribute(e, names[i], values[i]);
    for (const ModbusRegsiterItem *r : m_registers)
        r->writeXml(e);
}

void ModbusFunctionCodeItem::writeXmlText(XmlTextWriter &out, int depth) const
{
    static const XmlAttributeOrder order(blockAttributes());
    static const QString tag = QStringLiteral("functionCode");
    QString values[5];
    xmlValues(values);
    if (m_registers.isEmpty()) {
        out.emptyElement(depth, tag, order, values);
        return;
    }
    out.openElement(depth, tag, order, values);
    for (const ModbusRegsiterItem *r : m_registers)
        r->writeXmlText(out, depth + 1);
    out.closeElement(depth, tag);
}

ModbusFunctionCodeItem *ModbusFunctionCodeItem::fromXml(const QDomElement &element, ModbusRootItem *root)
{
    auto *block = new ModbusFunctionCodeItem(root);
    // The code comes before the registers, because their address texts take the prefix from it.
    // The fields are set directly, without the range checks of the setters; isValidRequest is
    // where those ranges are tested.
    block->m_code = modbusFunctionCodeOf(element.attribute(QStringLiteral("code")));
    block->m_startAddress = decimalAttribute(element, QStringLiteral("startAddress"));
    block->m_pollingTime = decimalAttribute(element, QStringLiteral("pollingTime"));
    block->m_timeOut = decimalAttribute(element, QStringLiteral("timeOut"));
    block->m_waitDeforeSend = decimalAttribute(element, QStringLiteral("waitDeforeSend"));
    for (const QDomElement &r : xmlChildElements(element, QStringLiteral("register")))
        block->m_registers.append(ModbusRegsiterItem::fromXml(r, block));
    return block;
}

// Fills the 24 bytes of the block's record. Both counters run on from block to block, so blocks
// must be prepared in the order in which their records are written.
void ModbusFunctionCodeItem::prepareBinaryRecord(quint32 &dataCounter, quint32 &registerCounter)
{
    for (ModbusRegsiterItem *r : m_registers)
        if (r->isBound())
            r->resolveBinding();
    const int words = wordTotal();
    putLe32(m_record, 0, quint32(m_pollingTime));
    quint32 offset = noDataOffset;
    // An unpolled write block reserves two bytes per word: with the counter at 10, three words get
    // offset 10 and leave it at 16. A polled block with a bound register reserves four bytes
    // instead. In the remaining cases the offset stays at the no-data mark.
    if (m_pollingTime == 0 && !isReadCode()) {
        offset = dataCounter;
        dataCounter += 2 * quint32(words);
    } else if (m_pollingTime != 0 && hasBoundRegister()) {
        offset = dataCounter;
        dataCounter += 4;
    }
    putLe32(m_record, 4, offset);
    putLe32(m_record, 8, quint32(m_timeOut));
    putLe32(m_record, 12, quint32(m_waitDeforeSend));
    m_record[16] = char(m_code);
    m_record[17] = 0;
    putLe16(m_record, 18, quint32(m_startAddress));
    m_record[20] = char(words);
    m_record[21] = char(m_registers.size());
    // The index of the block's first register record; the counter then advances past all its
    // registers, bound or not.
    putLe16(m_record, 22, registerCounter);
    registerCounter += quint32(m_registers.size());
}

void ModbusFunctionCodeItem::writeBinaryRecord(QByteArray &out) const
{
    // A block without a bound register is left out of the block table, in step with
    // countBlocksWithBoundRegister.
    if (hasBoundRegister())
        out.append(m_record);
}

// Writes a record for unbound registers too, and does so even if the block itself was left out.
// Every prepared block needs this call, or the register indexes of later blocks would point to the
// wrong records.
void ModbusFunctionCodeItem::writeRegisterRecords(QByteArray &out) const
{
    for (const ModbusRegsiterItem *r : m_registers)
        r->writeBinaryRecord(out);
}

// ---- root ----

ModbusRootItem::~ModbusRootItem() { qDeleteAll(m_blocks); }

// Unlike the overload without a code, this one gives the block its first register.
ModbusFunctionCodeItem *ModbusRootItem::addFunctionCode(int code)
{
    auto *block = new ModbusFunctionCodeItem(this);
    block->setFunctionCode(code);
    block->addRegister(nullptr);
    m_blocks.append(block);
    return block;
}

ModbusFunctionCodeItem *ModbusRootItem::addFunctionCode()
{
    auto *block = new ModbusFunctionCodeItem(this);
    m_blocks.append(block);
    return block;
}

// Takes ownership of the block. Any position outside the list, negative ones included, appends,
// unlike insertRegister.
void ModbusRootItem::insertFunctionCode(int position, ModbusFunctionCodeItem *block)
{
    if (!block)
        return;
    block->setRoot(this);
    if (position < 0 || position > m_blocks.size())
        m_blocks.append(block);
    else
        m_blocks.insert(position, block);
}

// The caller owns the block it gets back.
ModbusFunctionCodeItem *ModbusRootItem::takeFunctionCode(int position)
{
    if (position < 0 || position >= m_blocks.size())
        return nullptr;
    return m_blocks.takeAt(position);
}

void ModbusRootItem::clear()
{
    qDeleteAll(m_blocks);
    m_blocks.clear();
}

void ModbusRootItem::recalculateAddresses()
{
    for (ModbusFunctionCodeItem *b : m_blocks)
        b->recalculateAddresses();
}

int ModbusRootItem::countBlocksWithBoundRegister() const
{
    int n = 0;
    for (const ModbusFunctionCodeItem *b : m_blocks)
        n += b->hasBoundRegister() ? 1 : 0;
    return n;
}

// A flat list in block order; the registers still belong to their blocks.
QList<ModbusRegsiterItem *> ModbusRootItem::registers() const
{
    QList<ModbusRegsiterItem *> all;
    for (const ModbusFunctionCodeItem *b : m_blocks)
        all << b->childItems();
    return all;
}

// A binding holds only if name, address and data type all match a field variable, so changing a
// variable's type also makes it invalid. Unbound registers keep their flag.
void ModbusRootItem::revalidateBindings(const QSet<QString> &fieldVariableKeys)
{
    for (ModbusRegsiterItem *r : registers())
        if (r->isBound())
            r->setInvalidVar(!fieldVariableKeys.contains(bindingKey(r->label(), r->dataBlock(), r->dataType())));
}

void ModbusRootItem::revalidateBindings(const FieldBindingIndex &fieldVariables)
{
    for (const ModbusFunctionCodeItem *b : m_blocks)
        for (ModbusRegsiterItem *r : b->childItems()) {
            if (!r->isBound())
                continue;
            bool known = false;
            // One name may have several entries. They lie next to each other in the index, so the
            // walk starts at the first and ends when the key changes.
            for (auto it = fieldVariables.constFind(r->label()); it != fieldVariables.cend() && it.key() == r->label();
                 ++it)
                if (it->first == r->dataBlock() && it->second == r->dataType()) {
                    known = true;
                    break;
                }
            r->setInvalidVar(!known);
        }
}

void ModbusRootItem::writeFunctionCodeList(QDomElement parent, XmlPreparedChildren *prepared) const
{
    QDomElement list = xmlCreateElement(parent, QStringLiteral("functionCodeList"));
    if (!prepared) {
        for (const ModbusFunctionCodeItem *b : m_blocks)
            b->writeXml(list);
        return;
    }
    // Thousands of registers: one element each would cost more than the rest of the project.
    XmlTextWriter out(list.ownerDocument(), prepared->indent());
    // The blocks sit one level below the list element, and the depth sets their indentation in the
    // text.
    const int depth = XmlTextWriter::depthOf(list) + 1;
    for (const ModbusFunctionCodeItem *b : m_blocks)
        b->writeXmlText(out, depth);
    // The list element itself gets no children in the DOM; their text is handed over together with
    // it.
    prepared->add(list, out.takeText());
}

// Appends to the blocks already there, so a reload needs clear first. Returns how many blocks were
// read.
int ModbusRootItem::readFunctionCodeList(const QDomElement &parent)
{
    const QDomElement list = xmlFindChildElement(parent, QStringLiteral("functionCodeList"));
    int count = 0;
    for (const QDomElement &b : xmlChildElements(list, QStringLiteral("functionCode"))) {
        m_blocks.append(ModbusFunctionCodeItem::fromXml(b, this));
        ++count;
    }
    return count;
}

// Appends deep copies and leaves existing blocks in place.
void ModbusRootItem::copyFrom(const ModbusRootItem &other)
{
    for (const ModbusFunctionCodeItem *source : other.m_blocks) {
        auto *block = new ModbusFunctionCodeItem(this);
        block->setFunctionCode(source->functionCode());
        // Set while the block is still empty, so the recalculation it triggers moves nothing; the
        // registers below bring their own addresses.
        block->setStartAddress(source->startAddress());
        block->setPollingTime(source->pollingTime());
        block->setTimeOut(source->timeOut());
        block->setWaitDeforeSend(source->waitDeforeSend());
        for (const ModbusRegsiterItem *r : source->childItems()) {
            auto *reg = new ModbusRegsiterItem(block);
            reg->setName(r->name());
            reg->setDataType(r->dataType());
            reg->setLabel(r->label());
            reg->setModbusAddress(r->modbusAddress());
            reg->setDataBlock(r->dataBlock());
            reg->setDescription(r->description());
            block->insertRegister(block->childCount(), reg);
        }
        m_blocks.append(block);
    }
}
