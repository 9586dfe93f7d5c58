// Minimal controller configuration of a project: the model in use, its LCD and
// the chosen expansion modules, kept in the project file's "configuration"
// element. The configuration subsystem replaces this class.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDomElement>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include "FieldTable.h"
#include "ModbusConfigServices.h"
#include "VarBranchManagers.h"
#include "Variable.h"

class DiagnosisDevice;
class FieldVarSelectDialog;
class ModbusDevice;
class ModbusDeviceGenericRtu;
class ModbusDeviceGenericTcp;
class ModbusDeviceUserDefinedRtu;
class ModbusDeviceUserDefinedTcp;
class RS485Config;
class TcpConfig;

class ConfigManager : public QObject, public ModbusConfigServices
{
    Q_OBJECT
public:
    explicit ConfigManager(QDomElement configuration, QObject *parent = nullptr);
    ~ConfigManager() override;

    void loadForDevice();
    void newFromCatalogue(const QString &modelName);
    void readCatalogue(const QString &modelName);
    void save();

    QString deviceTypeName() const { return m_model; }
    bool hasLcd() const;
    bool supportsExtensions() const;
    void addExtendModules(const QStringList &modules);
    QStringList extendModuleNames() const { return m_modules; }
    QMap<QString, QString> fieldVariableMap() const;

    // The Ethernet table (over every Ethernet port) and one serial table per RS485 port.
    QByteArray modbusTcpTable();
    QByteArray modbusRtuTable(RS485Config *port);
    QByteArray modbusTcpTableHeader();
    QByteArray modbusRtuTableHeader(RS485Config *port);
    void writeModbusTcpTable(QDataStream &stream);
    // False, with the reason in error, when a table could not be written. The table
    // of a serial port the model lacks is removed.
    bool writeModbusRtuTables(const QString &folder, QString *error);
    QByteArray buildIoConfigImage() const;
    int modbusDataSize() const { return int(m_tcpDataSize + m_rtuDataSize); }

    // Ports and their devices.
    QList<RS485Config *> rs485Ports() const { return m_rs485; }
    QList<TcpConfig *> tcpPorts() const { return m_tcp; }
    QList<ModbusDevice *> allDevices() const;
    QString newGenericDeviceName() const;
    int nextUserDeviceIndex(const QString &typeName) const;
    ModbusDeviceGenericRtu *addGenericRtuDevice(RS485Config *port);
    ModbusDeviceGenericTcp *addGenericTcpDevice(TcpConfig *port);
    ModbusDeviceUserDefinedRtu *addUserDefinedRtuDevice(RS485Config *port, const QString &typeName);
    ModbusDeviceUserDefinedTcp *addUserDefinedTcpDevice(TcpConfig *port, const QString &typeName);
    // Every device with its diagnosis variables, serial ports first.
    QList<QPair<DiagnosisDevice *, QList<Variable>>> modbusDiagnosisDevices() const;

    // Field tables.
    QList<FieldTable *> fieldTables() const { return m_fieldTables; }
    QStringList fieldTableNames() const;
    QString newFieldTableName() const;
    FieldTable *addFieldTable();
    void removeFieldTable(FieldTable *table);
    void moveFieldVariables(const QString &name, const QString &address, FieldTable *target);
    bool containsFieldVariable(const QString &name, int dataType) const;
    QList<FieldVariableRecord> fieldVariablesOfKind(bool isInput, int dataType) const;
    // The record whose choice clears a register's binding: emptied on every call.
    FieldVariableRecord *blankFieldVariable();
    // The chooser of a register's variable over the field variables of that kind
    // and type; the caller owns it.
    FieldVarSelectDialog *createFieldVarSelectDialog(bool isInput, int dataType);
    // The field tables as lists of global variables for the program model.
    QList<NamedVariableList> fieldVariableLists() const;

    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *except) const override;
    bool isVariableBound(const QString &name, const QString &address) const override;
    void renameBoundVariable(const QString &name, const QString &address) override;
    QStringList globalVariableNames() const override;
    QStringList blockNames() const override;

private:
    QDomElement catalogueEntry(const QString &modelName) const;
    void buildPortsFromCatalogue(const QString &modelName);
    void clearPorts();
    void readFieldTables();
    void revalidateBindings();

    QDomElement m_element;
    FieldVariableRecord m_blankFieldVariable;
    QString m_model;
    QStringList m_modules;
    QList<RS485Config *> m_rs485;
    QList<TcpConfig *> m_tcp;
    QList<FieldTable *> m_fieldTables;
    quint32 m_tcpDataSize = 0;
    quint32 m_rtuDataSize = 0;
};
