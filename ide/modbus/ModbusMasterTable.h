// One master table of a port as the controller's Modbus master reads it: the
// 20-byte header, then the device, function-code and register records.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ModbusDevice;

class ModbusMasterTable
{
public:
    // capacity: the most devices the port's master takes (0: no limit). Every device
    // gets its record, so record d is the port's device d; devices past the capacity
    // are refused with a build message.
    ModbusMasterTable(const QList<ModbusDevice *> &devices, const QString &portName, int capacity = 0);

    QByteArray header() const { return m_header; }
    QByteArray bytes() const;
    quint32 dataSize() const { return m_dataSize; }

private:
    QList<ModbusDevice *> m_devices;
    QByteArray m_header;
    quint32 m_dataSize = 0;
};
