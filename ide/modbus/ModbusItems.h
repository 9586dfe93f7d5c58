// The register tree of a Modbus device or device type: a root, its
// function-code blocks and their registers, with their XML form and the
// function-code and register records of the master tables.
#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QVariant>

#include <QMultiHash>
#include <QPair>
#include <QSet>

class ModbusRootItem;
class ModbusFunctionCodeItem;
class XmlPreparedChildren;
class XmlTextWriter;

// A binding is valid only when one field variable has the register's label,
// direct address and data type: the key of both sides.
QString bindingKey(const QString &name, const QString &address, int dataType);
// The field variables by name, each with its address and data type: the same test
// without a key made per register.
using FieldBindingIndex = QMultiHash<QString, QPair<QString, int>>;

class ModbusItem
{
public:
    enum ItemType { RootItem = 0, FunctionCodeItem = 1, RegisterItem = 2 };

    virtual ~ModbusItem();
    virtual int type() const = 0;
    virtual ModbusItem *parentItem() const = 0;
    virtual int childCount() const = 0;
    // Role 0 display, role 2 edit, any other role nothing.
    QVariant data(int column, int role) const;
    virtual QVariant displayData(int column) const = 0;
    virtual QVariant editData(int column) const = 0;
    virtual bool isInvalidVar() const { return false; }
};

class ModbusRegsiterItem : public ModbusItem
{
public:
    explicit ModbusRegsiterItem(ModbusFunctionCodeItem *block = nullptr) : m_block(block) { }

    int type() const override { return RegisterItem; }
    ModbusItem *parentItem() const override;
    int childCount() const override { return 0; }
    QVariant displayData(int column) const override;
    QVariant editData(int column) const override;
    bool isInvalidVar() const override { return m_invalidVar; }

    ModbusFunctionCodeItem *block() const { return m_block; }
    void setBlock(ModbusFunctionCodeItem *block) { m_block = block; }
    QString name() const { return m_name; }
    int dataType() const { return m_dataType; }
    QString label() const { return m_label; }
    int modbusAddress() const { return m_modbusAddress; }
    QString addressText() const { return m_addressText; }
    QString dataBlock() const { return m_dataBlock; }
    QString description() const { return m_description; }
    QByteArray binaryRecord() const { return m_record; }
    bool isBound() const { return !m_label.isEmpty(); }
    bool isBitRegister() const;
    // Byte size of the data type, 0 for a type without size; words it takes.
    int byteSize() const;
    int wordCount() const { return (byteSize() + 1) / 2; }

    bool setName(const QString &name);
    bool setLabel(const QString &label);
    bool setDataBlock(const QString &dataBlock);
    bool setDescription(const QString &description);
    void setInvalidVar(bool invalid) { m_invalidVar = invalid; }
    bool setDataType(int dataType);
    void setModbusAddress(int address);
    QString modbusAddressText() const;

    void writeXml(QDomElement parent) const;
    // The same element as a line of text at that depth.
    void writeXmlText(XmlTextWriter &out, int depth) const;
    static ModbusRegsiterItem *fromXml(const QDomElement &element, ModbusFunctionCodeItem *block);
    // Fills the record from the bound direct address; false when the address is no valid one.
    bool resolveBinding();
    // The bound record, or the unbound form when the register is unbound or its binding invalid.
    void writeBinaryRecord(QByteArray &out) const;

private:
    void xmlValues(QString *values) const;

    ModbusFunctionCodeItem *m_block;
    QString m_name = QStringLiteral("???");
    int m_dataType = 18;
    QString m_label;
    int m_modbusAddress = 0;
    QString m_addressText;
    QString m_dataBlock;
    QString m_description = QStringLiteral("description");
    bool m_invalidVar = false;
    bool m_recordValid = false;
    QByteArray m_record = QByteArray(4, '\0');
};

class ModbusFunctionCodeItem : public ModbusItem
{
public:
    explicit ModbusFunctionCodeItem(ModbusRootItem *root = nullptr) : m_root(root) { }
    ~ModbusFunctionCodeItem() override;

    int type() const override { return FunctionCodeItem; }
    ModbusItem *parentItem() const override;
    int childCount() const override { return m_registers.size(); }
    QVariant displayData(int column) const override;
    QVariant editData(int column) const override;

    ModbusRootItem *root() const { return m_root; }
    void setRoot(ModbusRootItem *root) { m_root = root; }
    int functionCode() const { return m_code; }
    int startAddress() const { return m_startAddress; }
    int pollingTime() const { return m_pollingTime; }
    int timeOut() const { return m_timeOut; }
    int waitDeforeSend() const { return m_waitDeforeSend; }
    QString deviceName() const { return m_deviceName; }
    QList<ModbusRegsiterItem *> childItems() const { return m_registers; }
    ModbusRegsiterItem *child(int i) const { return m_registers.value(i); }
    int row() const;
    QByteArray binaryRecord() const { return m_record; }
    bool isReadCode() const { return m_code >= 1 && m_code <= 4; }
    bool isBitCode() const { return m_code == 1 || m_code == 2 || m_code == 5 || m_code == 15; }
    bool isSingleWriteCode() const { return m_code == 5 || m_code == 6; }
    int wordTotal() const;

    void setFunctionCode(int code) { m_code = code; }
    bool setStartAddress(int address);
    bool setPollingTime(int ms);
    bool setTimeOut(int ms);
    bool setWaitDeforeSend(int ms);
    void setDeviceName(const QString &name) { m_deviceName = name; }
    void initFunctionCode(int code);
    ModbusRegsiterItem *addRegister(QString *error);
    void insertRegister(int position, ModbusRegsiterItem *reg);
    // Takes the register out; the caller owns it then.
    ModbusRegsiterItem *takeRegister(int position);
    QString modbusAddressText() const;
    void recalculateAddresses();
    bool hasBoundRegister() const;
    // Whether the controller can send this block as it stands: known code, addresses,
    // times, register count and types that fit the code, counts within the request and record widths.
    bool isValidRequest() const;

    void writeXml(QDomElement parent) const;
    void writeXmlText(XmlTextWriter &out, int depth) const;
    static ModbusFunctionCodeItem *fromXml(const QDomElement &element, ModbusRootItem *root);

    void prepareBinaryRecord(quint32 &dataCounter, quint32 &registerCounter);
    void writeBinaryRecord(QByteArray &out) const;
    void writeRegisterRecords(QByteArray &out) const;
    // Set by the device while it prepares its records: the block is part of the table.
    bool inTable() const { return m_inTable; }
    void setInTable(bool on) { m_inTable = on; }

private:
    void xmlValues(QString *values) const;

    ModbusRootItem *m_root;
    int m_code = 1;
    int m_startAddress = 0;
    int m_pollingTime = 100;
    int m_timeOut = 1000;
    int m_waitDeforeSend = 10;
    QString m_deviceName;
    QList<ModbusRegsiterItem *> m_registers;
    QByteArray m_record = QByteArray::fromHex("00000000ffffffff00000000000000000000000000000000");
    bool m_inTable = false;
};

class ModbusRootItem : public ModbusItem
{
public:
    ModbusRootItem() = default;
    ~ModbusRootItem() override;
    ModbusRootItem(const ModbusRootItem &) = delete;
    ModbusRootItem &operator=(const ModbusRootItem &) = delete;

    int type() const override { return RootItem; }
    ModbusItem *parentItem() const override { return nullptr; }
    int childCount() const override { return m_blocks.size(); }
    QVariant displayData(int) const override { return {}; }
    QVariant editData(int) const override { return {}; }

    QList<ModbusFunctionCodeItem *> childItems() const { return m_blocks; }
    ModbusFunctionCodeItem *child(int i) const { return m_blocks.value(i); }
    ModbusFunctionCodeItem *addFunctionCode(int code);
    ModbusFunctionCodeItem *addFunctionCode();
    void insertFunctionCode(int position, ModbusFunctionCodeItem *block);
    // Takes the block out; the caller owns it then.
    ModbusFunctionCodeItem *takeFunctionCode(int position);
    void clear();
    void recalculateAddresses();
    int countBlocksWithBoundRegister() const;
    // Every register of every block, in order.
    QList<ModbusRegsiterItem *> registers() const;
    // Sets the invalid flag of every bound register from the field variables' keys.
    void revalidateBindings(const QSet<QString> &fieldVariableKeys);
    void revalidateBindings(const FieldBindingIndex &fieldVariables);

    // A child "functionCodeList" with one "functionCode" per block; with a preparation the
    // list stays empty and its children are prepared as text.
    void writeFunctionCodeList(QDomElement parent, XmlPreparedChildren *prepared = nullptr) const;
    // Appends the blocks of the element's first "functionCodeList"; the number of blocks read.
    int readFunctionCodeList(const QDomElement &parent);
    // A copy of the blocks and registers without bindings' invalid flags and records.
    void copyFrom(const ModbusRootItem &other);

private:
    QList<ModbusFunctionCodeItem *> m_blocks;
};
