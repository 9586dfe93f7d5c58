#include "ModbusDeviceDefine.h"

#include "ModbusItems.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "ModbusXml.h"

namespace {
// Type files carry only name, type and description of a register.
void writeTypeBlocks(const ModbusRootItem *root, QDomElement parent)
{
    QDomElement list = xmlCreateElement(parent, QStringLiteral("functionCodeList"));
    if (!root)
        return;
    for (const ModbusFunctionCodeItem *b : root->childItems()) {
        QDomElement e = xmlCreateElement(list, QStringLiteral("functionCode"));
        // Function code here and data type below are stored as names and looked up again by
        // readTypeBlocks, so renaming an entry in those tables makes existing files unreadable in
        // that place.
        xmlSetAttribute(e, QStringLiteral("code"), modbusFunctionCodeName(b->functionCode()));
        xmlSetIntAttribute(e, QStringLiteral("startAddress"), b->startAddress());
        xmlSetIntAttribute(e, QStringLiteral("pollingTime"), b->pollingTime());
        xmlSetIntAttribute(e, QStringLiteral("timeOut"), b->timeOut());
        xmlSetIntAttribute(e, QStringLiteral("waitDeforeSend"), b->waitDeforeSend());
        for (const ModbusRegsiterItem *r : b->childItems()) {
            QDomElement re = xmlCreateElement(e, QStringLiteral("register"));
            xmlSetAttribute(re, QStringLiteral("name"), r->name());
            xmlSetAttribute(re, QStringLiteral("dataType"), varTypeNameOf(r->dataType()));
            xmlSetAttribute(re, QStringLiteral("description"), r->description());
        }
    }
}

// Adds to whatever the tree already holds and returns only the number of blocks read now; a caller
// that wants a replacement has to empty the tree first.
int readTypeBlocks(ModbusRootItem *root, const QDomElement &parent)
{
    int count = 0;
    const QDomElement list = xmlFindChildElement(parent, QStringLiteral("functionCodeList"));
    for (const QDomElement &b : xmlChildElements(list, QStringLiteral("functionCode"))) {
        auto *block = new ModbusFunctionCodeItem(root);
        block->setFunctionCode(modbusFunctionCodeOf(b.attribute(QStringLiteral("code"))));
        block->setStartAddress(decimalAttribute(b, QStringLiteral("startAddress")));
        block->setPollingTime(decimalAttribute(b, QStringLiteral("pollingTime")));
        block->setTimeOut(decimalAttribute(b, QStringLiteral("timeOut")));
        block->setWaitDeforeSend(decimalAttribute(b, QStringLiteral("waitDeforeSend")));
        for (const QDomElement &r : xmlChildElements(b, QStringLiteral("register"))) {
            auto *reg = new ModbusRegsiterItem(block);
            reg->setName(r.attribute(QStringLiteral("name")));
            reg->setDataType(varTypeIndexOf(r.attribute(QStringLiteral("dataType"))));
            reg->setDescription(r.attribute(QStringLiteral("description")));
            // Inserting at the current count appends, which keeps the registers in file order.
            block->insertRegister(block->childCount(), reg);
        }
        root->insertFunctionCode(-1, block);
        ++count;
    }
    // The file has a start address per block but no address per register, so these are worked out
    // once all blocks are in place.
    root->recalculateAddresses();
    return count;
}
} // namespace

ModbusDeviceDefine::ModbusDeviceDefine() = default;

ModbusDeviceDefine::~ModbusDeviceDefine() { delete m_root; }

// Drops any existing tree, so a pointer obtained from root() earlier is no longer valid.
void ModbusDeviceDefine::createRoot()
{
    delete m_root;
    m_root = new ModbusRootItem;
}

void ModbusDeviceDefine::toDocument()
{
    // QDomDocument copies share their content, so building in a new one leaves a document handed
    // out earlier unchanged.
    m_document = QDomDocument();
    QDomElement root = m_document.createElement(QStringLiteral("modbusDeviceDefine"));
    m_document.appendChild(root);
    xmlSetAttribute(root, QStringLiteral("name"), name);
    xmlSetAttribute(root, QStringLiteral("version"), version);
    xmlSetAttribute(root, QStringLiteral("description"), description);
    QDomElement comm = xmlCreateElement(root, QStringLiteral("communication"));
    xmlSetBoolAttribute(comm, QStringLiteral("modbusRTU"), modbusRTU);
    xmlSetBoolAttribute(comm, QStringLiteral("modbusTCP"), modbusTCP);
    QDomElement size = xmlCreateElement(root, QStringLiteral("maxMessageSize"));
    xmlSetIntAttribute(size, QStringLiteral("bit"), bit);
    xmlSetIntAttribute(size, QStringLiteral("reg"), reg);
    // The tag must be spelled exactly as in loadDocument, or the order is not found on reading.
    QDomElement order = xmlCreateElement(root, QStringLiteral("byteOder"));
    // For an order of -1, value() returns an empty string instead of reading outside the list.
    xmlSetAttribute(order, QStringLiteral("option"), byteOrderNames.value(byteOrder));
    writeTypeBlocks(m_root, root);
}

void ModbusDeviceDefine::loadDocument(const QDomDocument &document)
{
    m_document = document;
    const QDomElement root = document.documentElement();
    name = root.attribute(QStringLiteral("name"));
    version = root.attribute(QStringLiteral("version"));
    description = root.attribute(QStringLiteral("description"));
    const QDomElement comm = xmlFindChildElement(root, QStringLiteral("communication"));
    // Only the exact text "true" switches a transport on, so a missing attribute turns it off
    // although the member starts as true.
    modbusRTU = comm.attribute(QStringLiteral("modbusRTU")) == QLatin1String("true");
    modbusTCP = comm.attribute(QStringLiteral("modbusTCP")) == QLatin1String("true");
    const QDomElement size = xmlFindChildElement(root, QStringLiteral("maxMessageSize"));
    bit = decimalAttribute(size, QStringLiteral("bit"));
    reg = decimalAttribute(size, QStringLiteral("reg"));
    // An unknown name gives -1, which is kept here; ModbusDeviceUserDefined::initFromDefine turns
    // it into 0 for a device.
    byteOrder = byteOrderNames.indexOf(xmlFindChildElement(root, QStringLiteral("byteOder")).attribute(QStringLiteral("option")));
    // The block reader appends, so without a fresh root a second load would stack its blocks onto
    // those of the first.
    createRoot();
    readTypeBlocks(m_root, root);
}

void ModbusDeviceDefine::exportRegisters(QDomElement element) const { writeTypeBlocks(m_root, element); }

// Existing blocks stay: a tree of 4 that reads 2 more ends with 6, and the result is 2.
int ModbusDeviceDefine::importRegisters(const QDomElement &element)
{
    if (!m_root)
        createRoot();
    return readTypeBlocks(m_root, element);
}

void deleteRegisterTree(ModbusRootItem *root)
{
    if (root)
        root->clear();
}
