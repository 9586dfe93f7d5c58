// The Modbus master tables a save writes beside the configuration image: one over
// every Ethernet port and one per serial port, with the data size they take.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class FileWriteBatch;
class ConfigFieldTables;
class ConfigPorts;
class RS485Config;

class ConfigMasterTables
{
public:
    ConfigMasterTables(ConfigPorts *ports, const ConfigFieldTables *fields);

    // Each table checks the registers' bindings against the field variables first.
    QByteArray tcpTable();
    QByteArray rtuTable(RS485Config *port);
    // The serial tables by file name, the bindings checked once.
    QList<QPair<QString, QByteArray>> rtuTables();
    static bool writeRtuTables(const QString &folder, const QList<QPair<QString, QByteArray>> &tables,
                               QString *error);
    // The same as files of a batch: the tables given, and the removal of a port's table the model lacks.
    static bool stageRtuTables(FileWriteBatch &batch, const QString &folder,
                               const QList<QPair<QString, QByteArray>> &tables);
    // Of the last tables built.
    int dataSize() const { return int(m_tcpDataSize + m_rtuDataSize); }

private:
    void revalidateBindings();

    ConfigPorts *m_ports;
    const ConfigFieldTables *m_fields;
    quint32 m_tcpDataSize = 0;
    quint32 m_rtuDataSize = 0;
};
