#include "VarBranchManagers.h"

#include "Project.h"
#include "SystemVariableTableManagers.h"
#include "Utils.h"
#include "Variable.h"

QMap<QString, QString> variablesOfTypes(const QList<Variable *> &variables, const QStringList &types)
{
    QMap<QString, QString> result;
    for (const Variable *v : variables) {
        if (types.contains(v->type()))
            result.insert(v->name(), v->type());
    }
    return result;
}

QMap<QString, QString> GlobalRootManager::variablesOfTypes(const QStringList &types) const
{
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
    table->createModel();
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

GlobalVariableTableManager *GlobalRootManager::createVarTable()
{
    QStringList names;
    for (const GlobalVariableTableManager *t : m_tables)
        names << t->tableName();
    int n = 1;
    while (names.contains(QStringLiteral("GVL_%1").arg(n), Qt::CaseInsensitive))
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
        m_lastAttached.parentNode().insertAfter(element, m_lastAttached);
    } else {
        m_project->insertVarsElement(element);
    }
    m_lastAttached = element;
}

void GlobalRootManager::removeVarTable(GlobalVariableTableManager *table, const QDomElement &element)
{
    if (!m_tables.removeOne(table))
        return;
    QDomNode parent = element.parentNode();
    if (!parent.isNull())
        parent.removeChild(element);
    delete table;
}

void GlobalRootManager::save()
{
    m_project->clearGlobalVarsElements();
    m_saving = true;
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

FixedBranchManager::FixedBranchManager(Project *project, bool savesInPlace)
    : QObject(nullptr), m_project(project), m_savesInPlace(savesInPlace)
{ }

FixedBranchManager::~FixedBranchManager() { qDeleteAll(m_tables); }

void FixedBranchManager::clearTables()
{
    qDeleteAll(m_tables);
    m_tables.clear();
}

void FixedBranchManager::adoptTable(VariableTableManager *table, const QString &name)
{
    table->createModel();
    table->setDomElement(m_element);
    table->setTableName(name);
    m_tables.append(table);
}

void FixedBranchManager::writeTable(VariableTableManager *table) { table->saveXml(); }

void FixedBranchManager::save()
{
    if (m_element.isNull())
        return;
    if (m_savesInPlace) {
        xmlRemoveChildren(m_element);
        for (VariableTableManager *t : m_tables)
            writeTable(t);
        return;
    }
    QDomNode parent = m_element.parentNode();
    if (!parent.isNull())
        parent.removeChild(m_element);
    xmlRemoveChildren(m_element);
    for (VariableTableManager *t : m_tables)
        writeTable(t);
    if (m_element.hasChildNodes())
        m_project->insertVarsElement(m_element);
}

QList<Variable *> FixedBranchManager::variables() const
{
    QList<Variable *> result;
    for (const VariableTableManager *t : m_tables)
        result += t->variableList();
    return result;
}

template<class T>
void FixedBranchManager::replaceTables(const QList<NamedVariableList> &lists)
{
    clearTables();
    for (const NamedVariableList &list : lists) {
        auto *table = new T;
        adoptTable(table, list.first);
        table->setVariables(list.second);
    }
}

void IoMappingRootManager::updateIoMappings(const QList<NamedVariableList> &mappings)
{
    replaceTables<IoMappingVariableTableManager>(mappings);
}

void FieldRootManager::updateDevices(const QList<NamedVariableList> &devices)
{
    replaceTables<FieldVariableTableManager>(devices);
}

void FieldRootManager::writeTable(VariableTableManager *table)
{
    static_cast<FieldVariableTableManager *>(table)->writeGlobalVars(m_element);
}

void ModbusDiagnosisRootManager::updateDevices(const QList<QPair<DiagnosisDevice *, QList<Variable>>> &devices)
{
    clearTables();
    for (const auto &d : devices) {
        auto *table = new ModbusDiagnosisManager(this, d.first);
        adoptTable(table, d.first ? d.first->name() : QString());
        table->setVariables(d.second);
    }
}

void ExtendStatusRootManager::updateModules(const QStringList &moduleNames)
{
    clearTables();
    for (int k = 0; k < moduleNames.size(); ++k) {
        auto *table = new ExtendVariableTableManager;
        adoptTable(table, moduleNames.at(k) + QLatin1Char('_') + QString::number(k));
        table->resetVariables(moduleNames.at(k), 8 + 2 * k, k);
    }
    auto *general = new ExtendVariableTableManager;
    adoptTable(general, QStringLiteral("General Status"));
    general->resetGeneralStatus();
}

ProWorkingVariableTableManager *TargetVarsRootManager::workingStatusTable()
{
    if (!m_tables.isEmpty())
        return static_cast<ProWorkingVariableTableManager *>(m_tables.first());
    auto *table = new ProWorkingVariableTableManager;
    adoptTable(table, QStringLiteral("Program Working Status"));
    table->resetVariables();
    return table;
}
