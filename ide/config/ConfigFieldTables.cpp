/*
 * Owns the project's field variable tables and answers searches across them. readXml() replaces
 * the whole set and writeXml() stores it, while add() and remove() change single tables. The
 * lookups walk the tables in list order and return fresh collections for the binding check and the
 * variable chooser. A FieldTable pointer is valid only until its remove(), the next readXml() or
 * the destruction of this object.
 */
#include "ConfigFieldTables.h"

#include "modbus/FieldVarSelectDialog.h"
#include "foundation/Utils.h"

ConfigFieldTables::ConfigFieldTables(ModbusConfigServices *owner) : m_owner(owner) {}

ConfigFieldTables::~ConfigFieldTables() { qDeleteAll(m_tables); }

void ConfigFieldTables::readXml(const QDomElement &configuration)
{
    qDeleteAll(m_tables);
    m_tables.clear();
    QList<QDomElement> stored = xmlChildElements(xmlFindChildElement(configuration, QStringLiteral("fieldsIoMapping")),
                                                 QStringLiteral("fieldIoMapping"));
    // An older layout keeps one table directly in the configuration.
    stored << xmlChildElements(configuration, QStringLiteral("fieldIoMapping"));
    for (const QDomElement &e : stored) {
        auto *table = new FieldTable(m_owner);
        table->readXml(e);
        // A table stored without a name gets the first free FieldN among those read before it.
        table->setName(e.hasAttribute(QStringLiteral("name")) ? e.attribute(QStringLiteral("name")) : newName());
        m_tables << table;
    }
}

void ConfigFieldTables::fitAddresses()
{
    for (FieldTable *table : qAsConst(m_tables))
        table->fitAddresses();
}

void ConfigFieldTables::writeXml(QDomElement fields, XmlPreparedChildren *prepared) const
{
    for (const FieldTable *table : m_tables)
        table->writeXml(xmlCreateElement(fields, QStringLiteral("fieldIoMapping")), prepared);
}

QStringList ConfigFieldTables::names() const
{
    QStringList names;
    for (const FieldTable *t : m_tables)
        names << t->name();
    return names;
}

// Takes the lowest free number: with Field1 and Field3 present the result is Field2.
QString ConfigFieldTables::newName() const
{
    const QStringList taken = names();
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Field") + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}

FieldTable *ConfigFieldTables::add()
{
    auto *table = new FieldTable(m_owner);
    table->createModel();
    table->setName(newName());
    m_tables << table;
    return table;
}

void ConfigFieldTables::remove(FieldTable *table)
{
    m_tables.removeAll(table);
    delete table;
}

// Moves the first variable whose name and address both match, searching the tables in order; the
// data type is not compared, and without a match nothing changes.
void ConfigFieldTables::moveVariables(const QString &name, const QString &address, FieldTable *target)
{
    for (FieldTable *source : m_tables) {
        // A snapshot, so vars[row] stays readable while the tables change. The loop ends after one
        // move, because removing a row shifts those behind it.
        const QList<FieldVariableRecord> vars = source->variables();
        for (int row = 0; row < vars.size(); ++row)
            if (vars[row].name == name && vars[row].address == address) {
                target->appendVariable(vars[row]);
                target->dropVariables();
                source->dragVariables(row);
                source->removeVariable(row);
                return;
            }
    }
}

bool ConfigFieldTables::contains(const QString &name, int dataType) const
{
    for (const FieldTable *t : m_tables)
        for (const FieldVariableRecord &r : t->variables())
            if (r.name == name && r.dataType == dataType)
                return true;
    return false;
}

// Variables equal in name, address and data type share one key.
QSet<QString> ConfigFieldTables::keys() const
{
    QSet<QString> keys;
    for (const FieldTable *table : m_tables)
        for (const FieldVariableRecord &r : table->variables())
            keys.insert(bindingKey(r.name, r.address, r.dataType));
    return keys;
}

// ConfigBuildFiles hands this to the ports to revalidate their bindings before it builds a Modbus
// table.
FieldBindingIndex ConfigFieldTables::bindingIndex() const
{
    FieldBindingIndex index;
    for (const FieldTable *table : m_tables)
        for (const FieldVariableRecord &r : table->variables())
            index.insert(r.name, {r.address, r.dataType});
    return index;
}

QList<FieldVariableRecord> ConfigFieldTables::otherVariables(const FieldTable *except) const
{
    QList<FieldVariableRecord> list;
    for (const FieldTable *t : m_tables)
        if (t != except)
            list << t->variables();
    return list;
}

// A name found twice keeps the address met last: X at A1 in the first table and at A2 in the
// second gives A2.
QMap<QString, QString> ConfigFieldTables::variableMap() const
{
    QMap<QString, QString> map;
    for (const FieldTable *t : m_tables)
        for (const FieldVariableRecord &r : t->variables())
            map.insert(r.name, r.address);
    return map;
}

// Clears and returns the same member at each call, so the pointer stays owned here; isInput and
// dataType are left as they are.
FieldVariableRecord *ConfigFieldTables::blankVariable()
{
    m_blank.name.clear();
    m_blank.description.clear();
    m_blank.address.clear();
    return &m_blank;
}

FieldVarSelectDialog *ConfigFieldTables::createSelectDialog(bool isInput, int dataType)
{
    QList<FieldVariableRecord *> records;
    for (FieldTable *t : qAsConst(m_tables)) {
        for (int row = 0; row < t->variables().size(); ++row) {
            FieldVariableRecord *r = t->recordAt(row);
            if (r && r->isInput == isInput && r->dataType == dataType)
                records << r;
        }
    }
    // Created without a parent, so ownership passes to the caller with the pointer.
    auto *dialog = new FieldVarSelectDialog;
    dialog->setVariables(records, blankVariable());
    return dialog;
}

// Returns false and leaves the record untouched if the dialog is of another class or nothing was
// selected; otherwise the choice is copied out, so the caller need not keep the dialog's pointer.
bool ConfigFieldTables::chosenVariable(QDialog *chooser, FieldVariableRecord *record)
{
    auto *dialog = qobject_cast<FieldVarSelectDialog *>(chooser);
    FieldVariableRecord *chosen = dialog ? dialog->selectedRecord() : nullptr;
    if (!chosen)
        return false;
    *record = *chosen;
    return true;
}
