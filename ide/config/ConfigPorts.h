// The serial and Ethernet ports of a controller configuration with their Modbus
// devices: built from the model's catalogue entry, read and written with the
// configuration, and carried over when the model changes.
#pragma once

#include <QDomElement>
#include <QList>
#include <QStringList>

#include "modbus/ModbusItems.h"

class ModbusDevice;
class ModbusDeviceDefineManager;
class ModbusDeviceGenericRtu;
class ModbusDeviceGenericTcp;
class ModbusDeviceUserDefinedRtu;
class ModbusDeviceUserDefinedTcp;
class QWidget;
class RS485Config;
class SystemParameterSink;
class TcpConfig;
class XmlPreparedChildren;

class ConfigPorts
{
public:
    // library: the user-defined device types the ports add devices of; none offers none.
    explicit ConfigPorts(ModbusDeviceDefineManager *library) : m_library(library) {}
    ~ConfigPorts();
    ConfigPorts(const ConfigPorts &) = delete;
    ConfigPorts &operator=(const ConfigPorts &) = delete;

    void clear();
    void buildFromCatalogue(const QDomElement &entry);
    // With a catalogue entry its ports, their settings from the saved ones by index;
    // without one the saved ports as they are.
    void readXml(const QDomElement &entry, const QDomElement &configuration);
    void writeXml(QDomElement configuration, XmlPreparedChildren *prepared) const;
    // Each port of the new model takes the first current port of the same master (client)
    // permission, with its settings and devices; the rest go with their devices.
    void adoptCatalogue(const QDomElement &entry);
    // The devices adoptCatalogue would drop with their ports, as "name (port)".
    QStringList devicesDroppedBy(const QDomElement &entry) const;
    void setParameters(SystemParameterSink *parameters);

    QList<RS485Config *> rs485() const { return m_rs485; }
    QList<TcpConfig *> tcp() const { return m_tcp; }
    QList<ModbusDevice *> allDevices() const;
    QStringList deviceNames() const;
    QString newGenericDeviceName() const;
    int nextUserDeviceIndex(const QString &typeName) const;
    // A generic device under the next free name shared by all ports; a user-defined device of
    // the library's type with its next free index, none when the library lacks the type.
    ModbusDeviceGenericRtu *addGenericDevice(RS485Config *port);
    ModbusDeviceGenericTcp *addGenericDevice(TcpConfig *port);
    ModbusDeviceUserDefinedRtu *addUserDefinedDevice(RS485Config *port, const QString &typeName);
    ModbusDeviceUserDefinedTcp *addUserDefinedDevice(TcpConfig *port, const QString &typeName);
    // The library's table of the serial or the Ethernet device types, for the dock.
    QWidget *deviceTypeTable(bool tcp) const;
    bool isVariableBound(const QString &name, const QString &address) const;
    // Marks the registers bound to the variable, on the open pages as well.
    void markBoundVariable(const QString &name, const QString &address);
    void revalidateBindings(const FieldBindingIndex &fieldVariables);

private:
    static QList<RS485Config *> catalogueRs485(const QDomElement &entry);
    static QList<TcpConfig *> catalogueTcp(const QDomElement &entry);

    ModbusDeviceDefineManager *m_library;
    QList<RS485Config *> m_rs485;
    QList<TcpConfig *> m_tcp;
};
