// Settings of the controller's RS485 and Ethernet ports and the Modbus devices
// each polls as master. The ports own their devices.
#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

class ModbusDevice;
class ModbusDeviceGenericRtu;
class ModbusDeviceGenericTcp;
class ModbusDeviceUserDefinedRtu;
class ModbusDeviceUserDefinedTcp;
class ModbusDeviceTypes;
class XmlPreparedChildren;

// Where a port mirrors its settings: the controller's system parameters.
class SystemParameterSink
{
public:
    virtual ~SystemParameterSink();
    virtual bool setParamValue(const QString &name, const QString &value) = 0;
};

// The device list both kinds of port share.
class ModbusPort : public QObject
{
    Q_OBJECT
public:
    ~ModbusPort() override;
    QList<ModbusDevice *> deviceList() const { return m_devices; }
    // Removes every occurrence and deletes the device.
    void removeDevice(ModbusDevice *device);
    void moveDeviceUp(ModbusDevice *device);
    void moveDeviceDown(ModbusDevice *device);
    virtual QString portName() const = 0;
    // Asks the tree to remove every device of the port (the port's mode no longer takes any).
    void requestRemoveAllDevices() { emit removeAllDevice(); }

signals:
    void removeAllDevice();

protected:
    void writeDevices(QDomElement element, XmlPreparedChildren *prepared) const;
    QList<ModbusDevice *> m_devices;
};

class RS485Config : public ModbusPort
{
    Q_OBJECT
public:
    RS485Config() = default;

    void initFromCatalogue(const QDomElement &element, unsigned index);
    void setIndex(unsigned index) { m_index = index; }
    unsigned index() const { return m_index; }
    QString portName() const override;
    bool allowMaster() const { return m_allowMaster; }
    bool allowSlave() const { return m_allowSlave; }
    bool masterOrSlave() const { return m_master; }
    int baudRate() const { return m_baudRate; }
    int parity() const { return m_parity; }
    bool dataBits() const { return m_dataBits; }
    bool stopBit() const { return m_stopBit; }
    unsigned slaveAddress() const { return m_slaveAddress; }

    void setMasterOrSlave(bool master);
    void setBaudRate(int rate);
    void setParity(int code);
    void setDataBits(bool eight);
    void setStopBit(bool one);
    void setSlaveAddress(unsigned address);
    void setNormalConfigManager(SystemParameterSink *parameters);
    void syncSystemParams();

    // With a preparation the devices' register lists are prepared as text (XmlTextWriter).
    void writeXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const;
    void readXml(const QDomElement &element);
    void readSettingsXml(const QDomElement &element);

    ModbusDeviceGenericRtu *addGenericDevice(const QString &name);
    ModbusDeviceUserDefinedRtu *addUserDefinedDevice(const ModbusDeviceTypes *types, const QString &typeName, int index);

signals:
    void masterOrSlaveChanged(bool master);

private:
    void mirror(const QString &prefix, const QString &value);
    void readSettings(const QDomElement &element);

    unsigned m_index = 0;
    bool m_allowMaster = false;
    bool m_allowSlave = false;
    bool m_master = false;
    int m_baudRate = 115200;
    int m_parity = 1;
    bool m_dataBits = true;
    bool m_stopBit = true;
    unsigned m_slaveAddress = 1;
    SystemParameterSink *m_parameters = nullptr;
};

class TcpConfig : public ModbusPort
{
    Q_OBJECT
public:
    explicit TcpConfig(QObject *parent = nullptr);

    void initFromCatalogue(const QDomElement &element, int index);
    void setIndex(int index) { m_index = index; }
    int index() const { return m_index; }
    bool allowClient() const { return m_allowClient; }
    bool isClient() const { return m_isClient; }
    void setIsClient(bool client);
    QString portName() const override { return QStringLiteral("Ethernet"); }

    // With a preparation the devices' register lists are prepared as text (XmlTextWriter).
    void writeXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const;
    void readXml(const QDomElement &element);
    // As readXml, but the index and the allow flag stay.
    void readSettingsXml(const QDomElement &element);

    ModbusDeviceGenericTcp *addGenericDevice(const QString &name);
    ModbusDeviceUserDefinedTcp *addUserDefinedDevice(const ModbusDeviceTypes *types, const QString &typeName, int index);

signals:
    void isClientChanged(bool client);

private:
    int m_index = 0;
    bool m_allowClient = false;
    bool m_isClient = false;
};
