// The configuration as the Modbus devices, the port nodes and the field tables ask for
// it: the ports and field tables of the configuration it is given, and the program's
// names through that configuration's host.
#pragma once

#include "modbus/ModbusConfigServices.h"

class ConfigManager;

class ConfigModbusServices : public ModbusConfigServices
{
public:
    explicit ConfigModbusServices(ConfigManager *config) : m_config(config) {}

    UserPrompts *prompts() const override;
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *except) const override;
    bool isVariableBound(const QString &name, const QString &address) const override;
    void renameBoundVariable(const QString &name, const QString &address) override;
    QStringList globalVariableNames() const override;
    QStringList blockNames() const override;

    bool containsFieldVariable(const QString &name, int dataType) const override;
    QSet<QString> fieldVariableKeys() const override;
    QDialog *createFieldVariableChooser(bool isInput, int dataType) override;
    bool chosenFieldVariable(QDialog *chooser, FieldVariableRecord *record) const override;
    ModbusDeviceGenericRtu *addGenericRtuDevice(RS485Config *port) override;
    ModbusDeviceGenericTcp *addGenericTcpDevice(TcpConfig *port) override;
    ModbusDeviceUserDefinedRtu *addUserDefinedRtuDevice(RS485Config *port, const QString &typeName) override;
    ModbusDeviceUserDefinedTcp *addUserDefinedTcpDevice(TcpConfig *port, const QString &typeName) override;
    QList<FieldTable *> fieldTables() const override;
    QStringList fieldTableNames() const override;
    FieldTable *addFieldTable() override;
    void removeFieldTable(FieldTable *table) override;
    void moveFieldVariables(const QString &name, const QString &address, FieldTable *target) override;
    QStringList modbusDeviceNames() const override;
    QWidget *deviceTypeTable(bool tcp) override;

private:
    ConfigManager *m_config;
};
