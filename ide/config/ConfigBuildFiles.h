// What a save writes from the configuration it is given into each build folder beside
// the project: the configuration image "config.bin" and the Modbus master tables, one
// over every Ethernet port and one per serial port, with the data size they take.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class ConfigManager;
class FileWriteBatch;
class QDataStream;
class RS485Config;

class ConfigBuildFiles
{
public:
    explicit ConfigBuildFiles(const ConfigManager *config) : m_config(config) {}

    // The configuration image; empty, with the reason in error, when the controller would
    // not take it whole.
    QByteArray buildIoConfigImage(QString *error = nullptr) const;
    QByteArray stopStateNode() const;

    // Each table checks the registers' bindings against the field variables first.
    QByteArray tcpTable();
    void writeModbusTcpTable(QDataStream &stream);
    QByteArray rtuTable(RS485Config *port);
    // The serial tables by file name ("/modbusRtu1.bin", "/modbusRtu2.bin"), the bindings checked
    // once; the serial data size is theirs. A save writes them into both build folders.
    QList<QPair<QString, QByteArray>> rtuTables();
    // As files of a batch: the tables given, and the removal of a port's table the model lacks.
    static bool stageRtuTables(FileWriteBatch &batch, const QString &folder,
                               const QList<QPair<QString, QByteArray>> &tables);
    // Of the last tables built.
    int dataSize() const { return int(m_tcpDataSize + m_rtuDataSize); }

private:
    void revalidateBindings();

    const ConfigManager *m_config;
    quint32 m_tcpDataSize = 0;
    quint32 m_rtuDataSize = 0;
};
