// What the Modbus devices and field tables need of the project's controller
// configuration; the configuration manager implements it.
#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

struct FieldVariableRecord;
class FieldTable;
class ModbusDeviceDefine;
class ModbusDeviceGenericRtu;
class ModbusDeviceGenericTcp;
class ModbusDeviceUserDefinedRtu;
class ModbusDeviceUserDefinedTcp;
class QDialog;
class QWidget;
class RS485Config;
class TcpConfig;
class UserPrompts;

class ModbusConfigServices
{
public:
    virtual ~ModbusConfigServices();
    // What the pages and tables ask of the user goes there; its owner hands them.
    virtual UserPrompts *prompts() const { return nullptr; }
    // The variables of every field table but the given one (none: of all), in table and row order.
    virtual QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *except) const = 0;
    virtual bool isVariableBound(const QString &name, const QString &address) const = 0;
    virtual void renameBoundVariable(const QString &name, const QString &address) = 0;
    // Names of the project's global variables and of the blocks of the interface store.
    virtual QStringList globalVariableNames() const = 0;
    virtual QStringList blockNames() const = 0;

    // The register pages and the tree nodes; a configuration without them answers none.
    virtual bool containsFieldVariable(const QString &name, int dataType) const;
    // The keys (bindingKey) of every field variable.
    virtual QSet<QString> fieldVariableKeys() const;
    // The chooser of a register's variable over the field variables of that kind and
    // type; the caller owns it. chosenFieldVariable reads its choice: false when none.
    virtual QDialog *createFieldVariableChooser(bool isInput, int dataType);
    virtual bool chosenFieldVariable(QDialog *chooser, FieldVariableRecord *record) const;
    virtual ModbusDeviceGenericRtu *addGenericRtuDevice(RS485Config *port);
    virtual ModbusDeviceGenericTcp *addGenericTcpDevice(TcpConfig *port);
    virtual ModbusDeviceUserDefinedRtu *addUserDefinedRtuDevice(RS485Config *port, const QString &typeName);
    virtual ModbusDeviceUserDefinedTcp *addUserDefinedTcpDevice(TcpConfig *port, const QString &typeName);
    virtual QList<FieldTable *> fieldTables() const;
    virtual QStringList fieldTableNames() const;
    virtual FieldTable *addFieldTable();
    virtual void removeFieldTable(FieldTable *table);
    virtual void moveFieldVariables(const QString &name, const QString &address, FieldTable *target);
    // The names of every Modbus device of the ports.
    virtual QStringList modbusDeviceNames() const;
    // The library's table of the serial or the Ethernet device types, for the dock.
    virtual QWidget *deviceTypeTable(bool tcp);
};

// The library of user-defined device types the port models create devices from.
class ModbusDeviceTypes
{
public:
    virtual ~ModbusDeviceTypes();
    virtual const ModbusDeviceDefine *findDefine(const QString &name) const = 0;
};
