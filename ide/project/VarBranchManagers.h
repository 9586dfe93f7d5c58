// The managers of the variable branches of a project: the user global lists and
// the fixed system lists, each bound to its "globalVars" element of the resource.
#pragma once

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include "GlobalVariableTableManager.h"

class Project;
class Variable;
class VariableTableManager;
class IoMappingVariableTableManager;
class FieldVariableTableManager;
class ModbusDiagnosisManager;
class ExtendVariableTableManager;
class ProWorkingVariableTableManager;
class DiagnosisDevice;

// Variables as the configuration hands them over: list name and its variables.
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
    // A new list "GVL_n" with the smallest unused n.
    GlobalVariableTableManager *createVarTable();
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

// Common part of the fixed branches: one element, several lists.
class FixedBranchManager : public QObject
{
    Q_OBJECT

public:
    FixedBranchManager(Project *project, bool savesInPlace);
    ~FixedBranchManager() override;

    void setNewVarsElement(const QDomElement &element) { m_element = element; }
    void setVarsElement(const QDomElement &element) { m_element = element; }
    QDomElement varsElement() const { return m_element; }
    virtual void save();
    QList<VariableTableManager *> tables() const { return m_tables; }
    QList<Variable *> variables() const;
    QMap<QString, QString> variablesOfTypes(const QStringList &types) const;
    void clearTables();

protected:
    virtual void writeTable(VariableTableManager *table);
    void adoptTable(VariableTableManager *table, const QString &name);
    // One table of type T per named list, in place of the present tables.
    template<class T>
    void replaceTables(const QList<NamedVariableList> &lists);

    Project *m_project;
    QDomElement m_element;
    QList<VariableTableManager *> m_tables;
    bool m_savesInPlace;
};

class IoMappingRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit IoMappingRootManager(Project *project) : FixedBranchManager(project, true) { }
    void updateIoMappings(const QList<NamedVariableList> &mappings);
};

class FieldRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit FieldRootManager(Project *project) : FixedBranchManager(project, true) { }
    void updateDevices(const QList<NamedVariableList> &devices);

protected:
    void writeTable(VariableTableManager *table) override;
};

class ModbusDiagnosisRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit ModbusDiagnosisRootManager(Project *project) : FixedBranchManager(project, false) { }
    void updateDevices(const QList<QPair<DiagnosisDevice *, QList<Variable>>> &devices);
};

class ExtendStatusRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit ExtendStatusRootManager(Project *project) : FixedBranchManager(project, false) { }
    // One list per module, then the "General Status" list.
    void updateModules(const QStringList &moduleNames);
};

class TargetVarsRootManager : public FixedBranchManager
{
    Q_OBJECT

public:
    explicit TargetVarsRootManager(Project *project) : FixedBranchManager(project, false) { }
    // The program working status list, made and filled on first use.
    ProWorkingVariableTableManager *workingStatusTable();
};
