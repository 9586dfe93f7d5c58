/*
 * Turns the ports' device lists into binary master tables and puts the serial ones on disk.
 * Building comes first: the bindings are revalidated, ModbusMasterTable produces the bytes, and
 * the data size is remembered for dataSize. Writing is separate and static, working only on the
 * name and byte pairs it is given, so a caller can commit them alone or stage them in a larger
 * batch.
 */
#include "ConfigMasterTables.h"

#include "ConfigFieldTables.h"
#include "ConfigPorts.h"
#include "modbus/LittleEndian.h"
#include "modbus/ModbusMasterTable.h"
#include "modbus/PortConfigs.h"
#include "foundation/FileWriteBatch.h"

#include <QFile>
#include <QSet>

namespace {
// The controller's Ethernet master polls at most this many devices.
constexpr int tcpMasterCapacity = 8;
} // namespace

ConfigMasterTables::ConfigMasterTables(ConfigPorts *ports, const ConfigFieldTables *fields)
    : m_ports(ports), m_fields(fields)
{
}

void ConfigMasterTables::revalidateBindings() { m_ports->revalidateBindings(m_fields->bindingIndex()); }

QByteArray ConfigMasterTables::tcpTable()
{
    revalidateBindings();
    // The devices of all Ethernet ports are joined in port order, since they share one table and
    // its capacity.
    QList<ModbusDevice *> devices;
    for (const TcpConfig *port : m_ports->tcp())
        devices << port->deviceList();
    const ModbusMasterTable table(devices, QStringLiteral("Ethernet"), tcpMasterCapacity);
    m_tcpDataSize = table.dataSize();
    return table.bytes();
}

// Leaves the remembered data size alone; only rtuTables updates the serial share.
QByteArray ConfigMasterTables::rtuTable(RS485Config *port)
{
    revalidateBindings();
    return ModbusMasterTable(port->deviceList(), port->portName()).bytes();
}

QList<QPair<QString, QByteArray>> ConfigMasterTables::rtuTables()
{
    revalidateBindings();
    QList<QPair<QString, QByteArray>> tables;
    quint32 total = 0;
    for (RS485Config *port : m_ports->rs485()) {
        const QByteArray table = ModbusMasterTable(port->deviceList(), port->portName()).bytes();
        // Each table carries its data size as a little-endian value at byte 16; sizes of 100 and
        // 60 make 160.
        total += le32At(table, 16);
        // Every port not called RS485-1 gets the second name, so the names differ only while there
        // is at most one such port.
        const QString name = port->portName() == QLatin1String("RS485-1") ? QStringLiteral("/modbusRtu1.bin")
                                                                          : QStringLiteral("/modbusRtu2.bin");
        tables.append({name, table});
    }
    m_rtuDataSize = total;
    return tables;
}

bool ConfigMasterTables::stageRtuTables(FileWriteBatch &batch, const QString &folder,
                                        const QList<QPair<QString, QByteArray>> &tables)
{
    // With only the first table given, the second file is removed; an empty list removes both.
    QSet<QString> written;
    for (const auto &table : tables) {
        written << table.first;
        if (!batch.add(folder + table.first, table.second))
            return false;
    }
    // A table left from another model would travel in the download image.
    for (const QString &name : {QStringLiteral("/modbusRtu1.bin"), QStringLiteral("/modbusRtu2.bin")})
        if (!written.contains(name))
            batch.remove(folder + name);
    // The removals return nothing that is checked above, so the batch is asked for its state.
    return !batch.failed();
}

bool ConfigMasterTables::writeRtuTables(const QString &folder, const QList<QPair<QString, QByteArray>> &tables,
                                        QString *error)
{
    FileWriteBatch batch(folder);
    // Nothing is committed unless staging succeeded; either failure leaves its text in the batch.
    if (stageRtuTables(batch, folder, tables) && batch.commit())
        return true;
    if (error)
        *error = batch.errorString();
    return false;
}
