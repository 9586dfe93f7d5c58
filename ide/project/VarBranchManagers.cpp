/*
 * Manages the variable tables of the project's branches and writes them back to "globalVars"
 * elements. Each user list is bound to the element it was added with, while the tables of a
 * generated branch share one element, which save empties once before the tables write to it. A
 * generated branch therefore needs its element set before tables are created, because adoptTable
 * hands each table the element current at that moment.
 */
#include "VarBranchManagers.h"

#include "Project.h"
#include "variables/SystemVariableTableManagers.h"
#include "foundation/Utils.h"
#include "variables/Variable.h"

QMap<QString, QString> variablesOfTypes(const QList<Variable *> &variables, const QStringList &types)
{
    QMap<QString, QString> result;
    for (const Variable *v : variables) {
        // Type names are compared exactly. The map is keyed by name, so of two variables with the
        // same name the later one's type stays.
        if (types.contains(v->type()))
            result.insert(v->name(), v->type());
    }
    return result;
}

QMap<QString, QString> GlobalRootManager::variablesOfTypes(const QStringList &types) const
{
    // The leading "::" is needed, as the member function hides the free one of the same name.
    return ::variablesOfTypes(variables(), types);
}

QMap<QString, QString> FixedBranchManager::variablesOfTypes(const QStringList &types) const
{
    return ::variablesOfTypes(variables(), types);
}

GlobalRootManager::GlobalRootManager(Project *project) : QObject(nullptr), m_project(project) { }

GlobalRootManager::~GlobalRootManager() { qDeleteAll(m_tables); }

GlobalVariableTableManager *GlobalRootManager::addVarTable(const QDomElement &element)
{
    auto *table = new GlobalVariableTableManager(this);
    table->setNameEnvironment(m_project ? m_project->nameEnvironment() : nullptr);
    table->setDomElement(element);
    m_tables.append(table);
    return table;
}

void GlobalRootManager::loadVarTables(const QList<QDomElement> &elements)
{
    for (const QDomElement &e : elements) {
        if (e.isNull())
            continue;
        addVarTable(e)->loadXml(e);
    }
}

GlobalVariableTableManager *GlobalRootManager::newVarTable()
{
    QStringList names;
    for (const GlobalVariableTableManager *t : m_tables)
        names << t->tableName();
    // With GVL_1 and GVL_3 present, n stops at 2, so gaps are filled first.
    int n = 1;
    while (names.contains(QStringLiteral("GVL_%1").arg(n)))
        ++n;
    const QString name = QStringLiteral("GVL_%1").arg(n);
    GlobalVariableTableManager *table = addVarTable(m_project->addGlobalVarsElement(name));
    table->setTableName(name);
    return table;
}

void GlobalRootManager::attachVarsElement(const QDomElement &element)
{
    // Lists go back one after the other so that they keep their table order.
    if (m_saving && !m_lastAttached.isNull() && !m_lastAttached.parentNode().isNull()) {
        // For lists A, B and C attached during one save, the project places A, then B goes right
        // after A and C right after B.
        m_lastAttached.parentNode().insertAfter(element, m_lastAttached);
    } else {
        m_project->insertVarsElement(element);
    }
    m_lastAttached = element;
}

void GlobalRootManager::removeVarTable(GlobalVariableTableManager *table, const QDomElement &element)
{
    // A table that is not in the list is left alone, and so is the element. Otherwise the table is
    // deleted below and the caller's pointer becomes invalid.
    if (!m_tables.removeOne(table))
        return;
    QDomNode parent = element.parentNode();
    if (!parent.isNull())
        parent.removeChild(element);
    delete table;
}

void GlobalRootManager::save()
{
    // The old elements go before any list is saved, since the lists are attached anew.
    m_project->clearGlobalVarsElements();
    m_saving = true;
    // Without this reset the first list could land behind an element attached earlier instead of
    // where the project places it.
    m_lastAttached = QDomElement();
    for (GlobalVariableTableManager *t : m_tables)
        t->saveXml();
    m_saving = false;
    m_lastAttached = QDomElement();
}

QList<Variable *> GlobalRootManager::variables() const
{
    QList<Variable *> result;
    for (const GlobalVariableTableManager *t : m_tables)
        result += t->variableList();
    return result;
}

FixedBranchManager::FixedBranchManager(Project *project, const QString &kind, bool savesInPlace)
    : QObject(nullptr), m_project(project), m_kind(kind), m_savesInPlace(savesInPlace)
{ }

FixedBranchManager::~FixedBranchManager()
{
    // The fixed table is not part of m_tables, so it is deleted separately.
    qDeleteAll(m_tables);
    delete m_fixed;
}

QList<VariableTableManager *> FixedBranchManager::tables() const
{
    QList<VariableTableManager *> all;
    if (m_fixed)
        all << m_fixed;
    return all + m_tables;
}

void FixedBranchManager::clearTables()
{
    qDeleteAll(m_tables);
    m_tables.clear();
}

void FixedBranchManager::adoptTable(VariableTableManager *table, const QString &name)
{
    table->setNameEnvironment(m_project ? m_project->nameEnvironment() : nullptr);
    // A QDomElement is a handle to a shared node, so every table of the branch works on the same
    // element.
    table->setDomElement(m_element);
    table->setTableName(name);
}

void FixedBranchManager::writeTable(VariableTableManager *table) { table->saveXml(); }

void FixedBranchManager::save()
{
    if (m_element.isNull())
        return;
    // Only the branch's own element is declared: a second one of its kind would
    // declare stale or duplicate variables.
    if (m_project) {
        QDomElement resource = m_project->resourceElement();
        for (QDomElement e = resource.firstChildElement(QStringLiteral("globalVars")); !e.isNull();) {
            // The next sibling is fetched before the removal, because a removed node no longer has
            // one.
            QDomElement next = e.nextSiblingElement(QStringLiteral("globalVars"));
            if (e != m_element && e.attribute(QStringLiteral("Type")) == m_kind)
                resource.removeChild(e);
            e = next;
        }
    }
    // A branch saved in place keeps its element at its position, even when no table writes
    // anything.
    if (m_savesInPlace) {
        xmlRemoveChildren(m_element);
        for (VariableTableManager *t : tables())
            writeTable(t);
        return;
    }
    // Here the element is taken out, refilled while detached and inserted again only if it got
    // content, so an empty branch leaves no element behind. The m_element handle keeps the node
    // alive meanwhile.
    QDomNode parent = m_element.parentNode();
    if (!parent.isNull())
        parent.removeChild(m_element);
    xmlRemoveChildren(m_element);
    for (VariableTableManager *t : tables())
        writeTable(t);
    if (m_element.hasChildNodes())
        m_project->insertVarsElement(m_element);
}

QList<Variable *> FixedBranchManager::variables() const
{
    QList<Variable *> result;
    for (const VariableTableManager *t : tables())
        result += t->variableList();
    return result;
}

IoMappingVariableTableManager *IoMappingRootManager::createLocalTable(const QString &name)
{
    return createFixedTable<IoMappingVariableTableManager>(name);
}

IoMappingVariableTableManager *IoMappingRootManager::createExtensionTable(const QString &name)
{
    return createDeviceTable<IoMappingVariableTableManager>(name);
}

void IoMappingRootManager::updateIoMappings(const QList<NamedVariableList> &mappings)
{
    IoMappingVariableTableManager *local = createLocalTable(QStringLiteral("Local"));
    // Emptied first because the Local table outlives updates: mappings without a "Local" entry
    // must not leave the old variables in it.
    local->setVariables({});
    clearExtensionTables();
    for (const NamedVariableList &list : mappings) {
        if (list.first == QLatin1String("Local"))
            local->setVariables(list.second);
        else
            createExtensionTable(list.first)->setVariables(list.second);
    }
}

FieldVariableTableManager *FieldRootManager::createTable(const QString &name)
{
    return createDeviceTable<FieldVariableTableManager>(name);
}

void FieldRootManager::updateDevices(const QList<NamedVariableList> &devices)
{
    // All device tables are rebuilt on each update, so pointers to earlier ones become invalid.
    clearTables();
    for (const NamedVariableList &list : devices)
        createTable(list.first)->setVariables(list.second);
}

void FieldRootManager::writeTable(VariableTableManager *table)
{
    // The cast relies on this branch holding only tables made by createTable; a table of another
    // type would break it.
    static_cast<FieldVariableTableManager *>(table)->writeGlobalVars(m_element);
}

ModbusDiagnosisManager *ModbusDiagnosisRootManager::createTable(DiagnosisDevice *device)
{
    auto *table = new ModbusDiagnosisManager(this, device);
    // A null device gives a table with an empty name.
    adoptTable(table, device ? device->name() : QString());
    m_tables.append(table);
    return table;
}

ExtendVariableTableManager *ExtendStatusRootManager::generalStatusTable()
{
    // The reset runs only when the table is made; later calls return it with its present content.
    if (!m_fixed)
        createFixedTable<ExtendVariableTableManager>(QStringLiteral("General Status"))->resetGeneralStatus();
    return static_cast<ExtendVariableTableManager *>(m_fixed);
}

ExtendVariableTableManager *ExtendStatusRootManager::createModuleTable(const QString &name)
{
    return createDeviceTable<ExtendVariableTableManager>(name);
}

ProWorkingVariableTableManager *TargetVarsRootManager::programWorkingStatusTable(const QString &name)
{
    // The name counts only on the first call; later calls return the existing table whatever name
    // they pass.
    if (!m_fixed)
        createFixedTable<ProWorkingVariableTableManager>(name)->resetVariables();
    return static_cast<ProWorkingVariableTableManager *>(m_fixed);
}
