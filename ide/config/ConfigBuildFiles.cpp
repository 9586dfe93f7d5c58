/*
 * Turns the project's configuration into the bytes a save writes. The image path collects nodes,
 * checks them and only then builds. The table path revalidates the register bindings, then builds
 * one pooled Ethernet table and one table per serial port, which stageRtuTables() puts into a
 * write batch. tcpTable() and rtuTables() also store the sizes that dataSize() adds up, so both
 * must have run for a full total.
 */
#include "ConfigBuildFiles.h"

#include "ConfigFieldTables.h"
#include "ConfigImage.h"
#include "ConfigManager.h"
#include "ConfigPorts.h"
#include "modbus/LittleEndian.h"
#include "modbus/ModbusMasterTable.h"
#include "modbus/PortConfigs.h"
#include "foundation/FileWriteBatch.h"

#include <QDataStream>
#include <QSet>

namespace {
// Each master of the controller (Ethernet, each serial port) polls at most this many devices.
constexpr int masterCapacity = 8;
} // namespace

QByteArray ConfigBuildFiles::stopStateNode() const
{
    return ConfigImage::stopStateNode(m_config->divZeroCtrl(), m_config->systemStopOut(), m_config->localIoMapping(),
                                      m_config->extendIoMappings());
}

QByteArray ConfigBuildFiles::buildIoConfigImage(QString *error) const
{
    QString reason;
    const QList<ConfigImageNode> nodes =
        ConfigImage::collectNodes(m_config->systemParameters(), m_config->localIoMapping(), m_config->deviceTypeName(),
                                  m_config->extendIoMappings(), stopStateNode(), &reason);
    // The node check runs only if collecting gave no reason, so the first failure is the one
    // reported.
    if (reason.isEmpty())
        reason = ConfigImage::checkNodes(nodes, m_config->extendIoMappings().size());
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return QByteArray();
    }
    return ConfigImage::build(nodes);
}

void ConfigBuildFiles::revalidateBindings()
{
    m_config->ports()->revalidateBindings(m_config->fields()->bindingIndex());
}

QByteArray ConfigBuildFiles::tcpTable()
{
    revalidateBindings();
    QList<ModbusDevice *> devices;
    // The devices of all Ethernet ports go into one list, so masterCapacity is passed once for
    // them together, not per port.
    for (const TcpConfig *port : m_config->ports()->tcp())
        devices << port->deviceList();
    const ModbusMasterTable table(devices, QStringLiteral("Ethernet"), masterCapacity);
    m_tcpDataSize = table.dataSize();
    return table.bytes();
}

void ConfigBuildFiles::writeModbusTcpTable(QDataStream &stream)
{
    const QByteArray table = tcpTable();
    stream.writeRawData(table.constData(), table.size());
}

// Leaves m_rtuDataSize as it was; only rtuTables() sets it.
QByteArray ConfigBuildFiles::rtuTable(RS485Config *port)
{
    revalidateBindings();
    return ModbusMasterTable(port->deviceList(), port->portName(), masterCapacity).bytes();
}

QList<QPair<QString, QByteArray>> ConfigBuildFiles::rtuTables()
{
    revalidateBindings();
    QList<QPair<QString, QByteArray>> tables;
    quint32 total = 0;
    for (RS485Config *port : m_config->ports()->rs485()) {
        const QByteArray table = ModbusMasterTable(port->deviceList(), port->portName(), masterCapacity).bytes();
        // Adds the little-endian 32-bit size at byte 16 of the table; sizes of 100 and 40 give
        // 140.
        total += le32At(table, 16);
        // Any port name but RS485-1 gets the second file.
        const QString name = port->portName() == QLatin1String("RS485-1") ? QStringLiteral("/modbusRtu1.bin")
                                                                          : QStringLiteral("/modbusRtu2.bin");
        tables.append({name, table});
    }
    m_rtuDataSize = total;
    return tables;
}

bool ConfigBuildFiles::stageRtuTables(FileWriteBatch &batch, const QString &folder,
                                        const QList<QPair<QString, QByteArray>> &tables)
{
    // Collects the names staged, so that the last loop removes the rest: with only modbusRtu1.bin
    // given, modbusRtu2.bin goes.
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
    return !batch.failed();
}

