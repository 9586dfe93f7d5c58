// The lists the user does not declare: structure members and the fixed system
// lists rebuilt from the controller configuration (IO mapping, field variables,
// Modbus diagnosis, expansion-module status, program working status).
#pragma once

#include "VariableTableManager.h"

class Variable;

class StructureVariableTableManager : public VariableTableManager
{
    Q_OBJECT

public:
    explicit StructureVariableTableManager(const QString &name, QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    void loadXml(const QDomElement &) override { }
    Variable *createVariable(const QString &baseName) override;
};

class IoMappingVariableTableManager : public VariableTableManager
{
    Q_OBJECT

public:
    explicit IoMappingVariableTableManager(QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    void saveXml() override;

    // Plain variables into the element, marked; RETAIN and CONSTANT ones into the
    // shared sections of the element's parent.
    static void writeSplitVariables(const QList<Variable *> &variables, QDomElement element);
};

class FieldVariableTableManager : public VariableTableManager
{
    Q_OBJECT

public:
    explicit FieldVariableTableManager(QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    void loadXml(const QDomElement &) override { }
    void setVariables(const QList<Variable> &values) override;
    void writeGlobalVars(QDomElement element) const;
};

// The Modbus device whose diagnosis a list shows.
class DiagnosisDevice
{
public:
    virtual ~DiagnosisDevice();
    virtual QString name() const = 0;
    virtual void setDiagnosisEnabled(int enabled) = 0;
};

class ModbusDiagnosisManager : public VariableTableManager
{
    Q_OBJECT

public:
    ModbusDiagnosisManager(QObject *branch, DiagnosisDevice *device, QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    bool setInitValue(int row, const QString &text, QString *error) override;
    void saveXml() override;
    void setVariables(const QList<Variable> &values) override;
    DiagnosisDevice *device() const { return m_device; }

private:
    QObject *m_branch;
    DiagnosisDevice *m_device;
};

class ExtendVariableTableManager : public VariableTableManager
{
    Q_OBJECT

public:
    explicit ExtendVariableTableManager(QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    void saveXml() override;
    void resetVariables(const QString &moduleName, int firstByte, int moduleIndex);
    // The module table's name and first variable: the module name made an identifier, "_", the position.
    static QString extendStatusTableName(const QString &moduleName, int moduleIndex);
    // The single "General Status" entry of the expansion bus.
    void resetGeneralStatus();
};

class ProWorkingVariableTableManager : public VariableTableManager
{
    Q_OBJECT

public:
    explicit ProWorkingVariableTableManager(QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    void saveXml() override;
    void resetVariables();
};
