#include "ModbusMasterTable.h"

#include "foundation/CompileErrors.h"
#include "LittleEndian.h"
#include "ModbusDevice.h"

ModbusMasterTable::ModbusMasterTable(const QList<ModbusDevice *> &devices, const QString &portName, int capacity)
    : m_devices(devices), m_header(20, '\0')
{
    if (capacity > 0 && m_devices.size() > capacity) {
        compileWarningLists.addModbusWarning(QStringLiteral("error: modbus \"%1\" has more than %2 devices!")
                                                 .arg(portName)
                                                 .arg(capacity));
        m_devices = m_devices.mid(0, capacity);
    }
    quint32 blocks = 0, data = 0, registers = 0;
    for (ModbusDevice *d : m_devices)
        d->prepareBinaryRecords(blocks, data, registers);
    putLe32(m_header, 0, 16u * quint32(m_devices.size()));
    putLe32(m_header, 4, 24u * blocks);
    putLe32(m_header, 8, 4u * registers);
    putLe32(m_header, 16, data);
    m_dataSize = data;
}

QByteArray ModbusMasterTable::bytes() const
{
    QByteArray out = m_header;
    for (const ModbusDevice *d : m_devices)
        d->writeBinaryRecord(out);
    for (const ModbusDevice *d : m_devices)
        d->writeFunctionCodeRecords(out);
    for (const ModbusDevice *d : m_devices)
        d->writeRegisterRecords(out);
    return out;
}
