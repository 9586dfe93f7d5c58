// The managers of the variable branches of a project: the user global lists and
// the generated lists, each bound to its "globalVars" element of the resource.
// A generated branch keeps at most one fixed table and one table per configured
// device, module or field table; its branch node in the tree decides what they hold.
#pragma once

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include "variables/GlobalVariableTableManager.h"

class Project;
class Variable;
class VariableTableManager;
class IoMappingVariableTableManager;
class FieldVariableTableManager;
class ModbusDiagnosisManager;
class ExtendVariableTableManager;
class ProWorkingVariableTableManager;
class DiagnosisDevice;

// Variables as a list name and its variables.
using NamedVariableList = QPair<QString, QList<Variable>>;

QMap<QString, QString> variablesOfTypes(const QList<Variable *> &variables, const QStringList &types);

class GlobalRootManager : public QObject, public GlobalListOwner
{
    Q_OBJECT

public:
    explicit GlobalRootManager(Project *project);
    ~GlobalRootManager() override;

    GlobalVariableTableManager *addVarTable(const QDomElement &element);
    void loadVarTables(const QList<QDomElement> &elements);
    // A new list "GVL_n" with the smallest n no list bears exactly.
    GlobalVariableTableManager *newVarTable();
    GlobalVariableTableManager *createVarTable() { return newVarTable(); }
    void attachVarsElement(const QDomElement &element) override;
    void removeVarTable(GlobalVariableTableManager *table, const QDomElement &element) override;
    void save();
    QList<GlobalVariableTableManager *> tables() const { return m_tables; }
    QList<Variable *> variables() const;
    // Name -> type of the variables whose type is one of the given ones.
    QMap<QString, QString> variablesOfTypes(const QStringList &types) const;

private:
    Project *m_project;
    QList<GlobalVariableTableManager *> m_tables;
    QDomElement m_lastAttached;
    bool m_saving = false;
};

// Common part of the generated branches: one element, a fixed table and device tables.
class FixedBranchManager : public QObject
{
    Q_OBJECT

public:
    FixedBranchManager(Project *project, const QString &kind, bool savesInPlace);
    ~FixedBranchManager() override;

    void setNewVarsElement(const QDomElement &element) { m_element = element; }
    void setVarsElement(const QDomElement &element) { m_element = element; }
    QDomElement varsElement() const { return m_element; }
    QString kind() const { return m_kind; }
    virtual void save();
    // The fixed table first, then the device tables.
    QList<VariableTableManager *> tables() const;
    QList<VariableTableManager *> deviceTables() const { return m_tables; }
    VariableTableManager *fixedTable() const { return m_fixed; }
    QList<Variable *> variables() const;
    QMap<QString, QString> variablesOfTypes(const QStringList &types) const;
    // Deletes the device tables; the fixed one stays.
    void clearTables();

protected:
    virtual void writeTable(VariableTableManager *table);
    // Names, element and table name, as every table of a branch is made.
    void adoptTable(VariableTableManager *table, const QString &name);
    template<class T>
    T *createDeviceTable(const QString &name)
    {
        auto *table = new T;
        adoptTable(table, name);
        m_tables.append(table);
        return table;
    }
    template<class T>
    T *createFixedTable(const QString &name)
    {
        if (!m_fixed) {
            m_fixed = new T;
            adoptTable(m_fixed, name);
        }
        return static_cast<T *>(m_fixed);
    }

    Project *m_project;
    QString m_kind;
    QDomElement m_element;
    VariableTableManager *m_fixed = nullptr;
    QList<VariableTableManager *> m_tables;
    bool m_savesInPlace;
};

class IoMappingRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit IoMappingRootManager(Project *project)
        : FixedBranchManager(project, QStringLiteral("ioMappingVars"), true)
    { }
    IoMappingVariableTableManager *createLocalTable(const QString &name);
    IoMappingVariableTableManager *createExtensionTable(const QString &name);
    void clearExtensionTables() { clearTables(); }
    // The "Local" entry fills the Local table, every other one a table of its own.
    void updateIoMappings(const QList<NamedVariableList> &mappings);
};

class FieldRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit FieldRootManager(Project *project) : FixedBranchManager(project, QStringLiteral("fieldVars"), true) { }
    FieldVariableTableManager *createTable(const QString &name);
    void updateDevices(const QList<NamedVariableList> &devices);

protected:
    void writeTable(VariableTableManager *table) override;
};

class ModbusDiagnosisRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit ModbusDiagnosisRootManager(Project *project)
        : FixedBranchManager(project, QStringLiteral("modbusDiagVars"), false)
    { }
    ModbusDiagnosisManager *createTable(DiagnosisDevice *device);
};

class ExtendStatusRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit ExtendStatusRootManager(Project *project)
        : FixedBranchManager(project, QStringLiteral("extStatusVars"), false)
    { }
    // The "General Status" table, made and filled on first use.
    ExtendVariableTableManager *generalStatusTable();
    ExtendVariableTableManager *createModuleTable(const QString &name);
    void clearModuleTables() { clearTables(); }
};

class TargetVarsRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit TargetVarsRootManager(Project *project)
        : FixedBranchManager(project, QStringLiteral("targetVars"), false)
    { }
    // The program working status list, made and filled on first use.
    ProWorkingVariableTableManager *programWorkingStatusTable(const QString &name);
    ProWorkingVariableTableManager *workingStatusTable()
    {
        return programWorkingStatusTable(QStringLiteral("Program Working Status"));
    }
};
