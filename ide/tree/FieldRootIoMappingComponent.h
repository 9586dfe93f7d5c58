// The branch "Field(View)": one read-only table per field table of the
// configuration, rebuilt at a refresh that brings changed tables.
#pragma once

#include "modbus/FieldTable.h"
#include "VariableBranchComponent.h"
#include "VariableTableComponent.h"

#include <QPair>

class FieldRootManager;

class FieldIoMappingComponent : public VariableTableComponent
{
    Q_OBJECT
public:
    FieldIoMappingComponent(VariableTableManager *table, QMdiArea *mdiArea);
    int componentType() const override { return FieldIoMappingComponentType; }
    void setVariables(const QList<FieldVariableRecord> &records);
    QList<Variable> variables() const override { return m_values; }
    // The Variable value a field variable record stands for.
    static Variable variableOf(const FieldVariableRecord &record);

protected:
    int itemType() const override { return FieldIoMappingItemType; }
    VariableLeafComponent *makeLeaf(const Variable &value, Variable *tableVariable) override;

private:
    QList<Variable> m_values;
};

class FieldRootIoMappingComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit FieldRootIoMappingComponent(FieldRootManager *manager);
    int componentType() const override { return FieldRootIoMappingComponentType; }
    void setMdiArea(QMdiArea *mdiArea) { m_mdiArea = mdiArea; }
    void updateDevices(const QList<FieldTable *> &fieldTables);

protected:
    int itemType() const override { return FieldRootItemType; }
    QString itemText() const override { return QStringLiteral("Field(View)"); }
    void fillItem(TreeItemWithComponent *item) override;

private:
    FieldRootManager *m_manager;
    // The tables as the branch shows them: every save asks again, the branch is rebuilt only on a change.
    QList<QPair<QString, QList<FieldVariableRecord>>> m_shown;
    bool m_filled = false;
};
