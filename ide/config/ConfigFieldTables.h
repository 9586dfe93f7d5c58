// The field tables of a controller configuration: their names, their variables
// over all tables, and the chooser of a register's variable among them.
#pragma once

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include "modbus/FieldTable.h"
#include "modbus/ModbusItems.h"

class FieldVarSelectDialog;
class QDialog;
class ModbusConfigServices;
class XmlPreparedChildren;

class ConfigFieldTables
{
public:
    // The tables are created with owner as their configuration.
    explicit ConfigFieldTables(ModbusConfigServices *owner);
    ~ConfigFieldTables();
    ConfigFieldTables(const ConfigFieldTables &) = delete;
    ConfigFieldTables &operator=(const ConfigFieldTables &) = delete;

    // From the configuration element: "fieldsIoMapping", or a lone table of the older layout.
    void readXml(const QDomElement &configuration);
    void writeXml(QDomElement fields, XmlPreparedChildren *prepared) const;
    // Every table's rows whose addresses do not fit their register type placed afresh.
    void fitAddresses();

    QList<FieldTable *> tables() const { return m_tables; }
    QStringList names() const;
    QString newName() const;
    FieldTable *add();
    void remove(FieldTable *table);
    void moveVariables(const QString &name, const QString &address, FieldTable *target);
    bool contains(const QString &name, int dataType) const;
    QSet<QString> keys() const;
    FieldBindingIndex bindingIndex() const;
    QList<FieldVariableRecord> otherVariables(const FieldTable *except) const;
    QMap<QString, QString> variableMap() const;
    // The record whose choice clears a register's binding: emptied on every call.
    FieldVariableRecord *blankVariable();
    // The chooser of a register's variable over the field variables of that kind
    // and type; the caller owns it.
    FieldVarSelectDialog *createSelectDialog(bool isInput, int dataType);
    // The record chosen in a chooser made by createSelectDialog; false when none.
    static bool chosenVariable(QDialog *chooser, FieldVariableRecord *record);

private:
    ModbusConfigServices *m_owner;
    QList<FieldTable *> m_tables;
    FieldVariableRecord m_blank;
};
