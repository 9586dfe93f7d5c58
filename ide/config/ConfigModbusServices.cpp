/*
 * Passes each request on to one of the collaborators of a ConfigManager: its field tables, its
 * ports, its host or its prompts. The class keeps no state beyond that borrowed manager pointer,
 * so answers reflect the configuration at the moment of the call. The field tables and ports are
 * used without a check and must exist, while the host may be null. Choosing a field variable takes
 * two calls: one creates the dialog, the other later reads the choice out of that same dialog.
 */
#include "ConfigModbusServices.h"

#include "ConfigFieldTables.h"
#include "ConfigHost.h"
#include "ConfigManager.h"
#include "ConfigPorts.h"
#include "modbus/FieldVarSelectDialog.h"
#include "modbus/ModbusDeviceDefineManager.h"

UserPrompts *ConfigModbusServices::prompts() const { return m_config->prompts(); }

QList<FieldVariableRecord> ConfigModbusServices::otherFieldTableVariables(const FieldTable *except) const
{
    return m_config->fields()->otherVariables(except);
}

bool ConfigModbusServices::isVariableBound(const QString &name, const QString &address) const
{
    return m_config->ports()->isVariableBound(name, address);
}

void ConfigModbusServices::renameBoundVariable(const QString &name, const QString &address)
{
    m_config->ports()->markBoundVariable(name, address);
}

QStringList ConfigModbusServices::globalVariableNames() const
{
    // A configuration without a host yields an empty list, so callers see a program with no names;
    // blockNames follows the same rule.
    return m_config->host() ? m_config->host()->globalVariableNames() : QStringList();
}

QStringList ConfigModbusServices::blockNames() const
{
    return m_config->host() ? m_config->host()->blockNames() : QStringList();
}

bool ConfigModbusServices::containsFieldVariable(const QString &name, int dataType) const
{
    return m_config->fields()->contains(name, dataType);
}

QSet<QString> ConfigModbusServices::fieldVariableKeys() const { return m_config->fields()->keys(); }

QDialog *ConfigModbusServices::createFieldVariableChooser(bool isInput, int dataType)
{
    return m_config->fields()->createSelectDialog(isInput, dataType);
}

bool ConfigModbusServices::chosenFieldVariable(QDialog *chooser, FieldVariableRecord *record) const
{
    // The call is static and gets only the dialog, so the choice is read from the chooser itself
    // and nothing about it is remembered here.
    return ConfigFieldTables::chosenVariable(chooser, record);
}

ModbusDeviceGenericRtu *ConfigModbusServices::addGenericRtuDevice(RS485Config *port)
{
    // The pointer type of the port selects the overload: an RS485Config gives an RTU device, a
    // TcpConfig a TCP one. The user-defined variants below are resolved the same way.
    return m_config->ports()->addGenericDevice(port);
}

ModbusDeviceGenericTcp *ConfigModbusServices::addGenericTcpDevice(TcpConfig *port)
{
    return m_config->ports()->addGenericDevice(port);
}

ModbusDeviceUserDefinedRtu *ConfigModbusServices::addUserDefinedRtuDevice(RS485Config *port, const QString &typeName)
{
    return m_config->ports()->addUserDefinedDevice(port, typeName);
}

ModbusDeviceUserDefinedTcp *ConfigModbusServices::addUserDefinedTcpDevice(TcpConfig *port, const QString &typeName)
{
    return m_config->ports()->addUserDefinedDevice(port, typeName);
}

QList<FieldTable *> ConfigModbusServices::fieldTables() const { return m_config->fields()->tables(); }

QStringList ConfigModbusServices::fieldTableNames() const { return m_config->fields()->names(); }

FieldTable *ConfigModbusServices::addFieldTable() { return m_config->fields()->add(); }

void ConfigModbusServices::removeFieldTable(FieldTable *table) { m_config->fields()->remove(table); }

void ConfigModbusServices::moveFieldVariables(const QString &name, const QString &address, FieldTable *target)
{
    m_config->fields()->moveVariables(name, address, target);
}

QStringList ConfigModbusServices::modbusDeviceNames() const { return m_config->ports()->deviceNames(); }

QWidget *ConfigModbusServices::deviceTypeTable(bool tcp)
{
    // A widget of another class, or null, fails the cast and is returned as it came, without
    // prompts.
    QWidget *table = m_config->ports()->deviceTypeTable(tcp);
    // Its drags go through the prompts of the project that shows it.
    if (auto *types = qobject_cast<ModbusDefineTableWidget *>(table))
        types->setPrompts(prompts());
    return table;
}
