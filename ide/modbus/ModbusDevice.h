// One Modbus slave that the controller polls as master, generic or made from a
// user-defined device type, over RTU or TCP; its register tree and its records
// of the master tables.
#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>

#include "variables/SystemVariableTableManagers.h"

class ModbusRootItem;
class ModbusDeviceDefine;
class XmlPreparedChildren;

// The four octets and the TCP port of an Ethernet device.
struct TcpEndpoint
{
    int ipAddress[4] = {0, 0, 0, 0};
    int ipPort = 502;

    QString ipText() const;
    // False, leaving the octets, unless the text is four dotted numbers 0 to 255.
    bool setIpText(const QString &text);
    bool setIpPort(int port);
    void writeXml(QDomElement element) const;
    void readXml(const QDomElement &element);
};

class ModbusDevice : public DiagnosisDevice
{
public:
    ModbusDevice();
    ~ModbusDevice() override;
    ModbusDevice(const ModbusDevice &) = delete;
    ModbusDevice &operator=(const ModbusDevice &) = delete;

    // With a preparation the register lists are left empty in the element and prepared as text.
    virtual void writeXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const = 0;
    virtual bool isUserDefined() const = 0;
    QString name() const override = 0;
    virtual bool isRtu() const = 0;
    void setDiagnosisEnabled(int enabled) override { m_switchFlag = enabled != 0; }

    virtual int modbusAddress() const = 0;
    virtual int byteOrder() const = 0;
    // The Ethernet endpoint, none for an RTU device.
    virtual const TcpEndpoint *endpoint() const { return nullptr; }

    ModbusRootItem *root() const { return m_root; }
    bool switchFlag() const { return m_switchFlag; }
    void setSwitchFlag(bool on) { m_switchFlag = on; }

    // Fills the device record and prepares the blocks that go into the table.
    // Blocks the controller cannot send are left out with a build message.
    void prepareBinaryRecords(quint32 &blockCounter, quint32 &dataCounter, quint32 &registerCounter);
    QByteArray deviceRecord() const { return m_record; }
    // The device's open page, forgotten when it goes: bindings lost elsewhere are marked on it.
    QObject *page() const { return m_page; }
    void setPage(QObject *page) { m_page = page; }
    int blockCount() const { return quint8(m_record[13]); }
    void writeBinaryRecord(QByteArray &out) const;
    void writeFunctionCodeRecords(QByteArray &out) const;
    void writeRegisterRecords(QByteArray &out) const;

protected:
    void resetRoot();
    void writeCommonXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const;

    ModbusRootItem *m_root = nullptr;
    QByteArray m_record;
    bool m_switchFlag = true;
    QPointer<QObject> m_page;
};

class ModbusDeviceGeneric : public ModbusDevice
{
public:
    void writeXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const override;
    bool isUserDefined() const override { return false; }
    QString name() const override { return m_name; }
    int modbusAddress() const override { return m_modbusAddress; }
    int byteOrder() const override { return m_byteOrder; }
    int nodeNumber() const { return m_nodeNumber; }

    void setName(const QString &name) { m_name = name; }
    bool setModbusAddress(int address);
    void setNodeNumber(int number) { m_nodeNumber = number; }
    bool setByteOrder(int order);

    void initNew(const QString &name);
    void readXml(const QDomElement &element);
    void exportRegisters(QDomElement element) const;
    // Appends the blocks of a register file; bindings are checked against the
    // field variables' keys (bindingKey).
    void importRegisters(const QDomElement &element, const QSet<QString> &fieldVariableKeys);

protected:
    QString m_name;
    int m_modbusAddress = 1;
    int m_nodeNumber = 0;
    int m_byteOrder = 0;
};

class ModbusDeviceGenericRtu : public ModbusDeviceGeneric
{
public:
    bool isRtu() const override { return true; }
};

class ModbusDeviceGenericTcp : public ModbusDeviceGeneric
{
public:
    ModbusDeviceGenericTcp() { m_modbusAddress = 255; }
    bool isRtu() const override { return false; }
    void writeXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const override;
    void readXml(const QDomElement &element);
    const TcpEndpoint *endpoint() const override { return &m_endpoint; }
    TcpEndpoint &tcp() { return m_endpoint; }

private:
    TcpEndpoint m_endpoint;
};

class ModbusDeviceUserDefined : public ModbusDevice
{
public:
    void writeXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const override;
    bool isUserDefined() const override { return true; }
    QString name() const override { return m_typeName + QLatin1Char('_') + QString::number(m_index); }
    int modbusAddress() const override { return m_modbusAddress; }
    int byteOrder() const override { return m_byteOrder; }
    int nodeNumber() const { return m_nodeNumber; }
    QString modbusDeviceTypeName() const { return m_typeName; }
    QString version() const { return m_version; }
    int index() const { return m_index; }

    bool setModbusAddress(int address);
    void setNodeNumber(int number) { m_nodeNumber = number; }

    void initFromDefine(const ModbusDeviceDefine &define, int index);
    virtual void readXml(const QDomElement &element);

protected:
    int m_modbusAddress = 1;
    int m_nodeNumber = 0;
    QString m_typeName;
    QString m_version;
    int m_index = 0;
    int m_byteOrder = 0;
};

class ModbusDeviceUserDefinedRtu : public ModbusDeviceUserDefined
{
public:
    bool isRtu() const override { return true; }
};

class ModbusDeviceUserDefinedTcp : public ModbusDeviceUserDefined
{
public:
    bool isRtu() const override { return false; }
    void writeXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const override;
    void readXml(const QDomElement &element) override;
    const TcpEndpoint *endpoint() const override { return &m_endpoint; }
    TcpEndpoint &tcp() { return m_endpoint; }

private:
    TcpEndpoint m_endpoint;
};
