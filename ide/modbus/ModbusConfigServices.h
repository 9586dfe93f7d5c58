// What the Modbus devices and field tables need of the project's controller
// configuration; the configuration manager implements it.
#pragma once

#include <QList>
#include <QStringList>

struct FieldVariableRecord;
class FieldTable;
class ModbusDeviceDefine;

class ModbusConfigServices
{
public:
    virtual ~ModbusConfigServices();
    // The variables of every field table but the given one (none: of all), in table and row order.
    virtual QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *except) const = 0;
    virtual bool isVariableBound(const QString &name, const QString &address) const = 0;
    virtual void renameBoundVariable(const QString &name, const QString &address) = 0;
    // Names of the project's global variables and of the blocks of the interface store.
    virtual QStringList globalVariableNames() const = 0;
    virtual QStringList blockNames() const = 0;
};

// The library of user-defined device types the port models create devices from.
class ModbusDeviceTypes
{
public:
    virtual ~ModbusDeviceTypes();
    virtual const ModbusDeviceDefine *findDefine(const QString &name) const = 0;
};
