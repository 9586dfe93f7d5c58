// The branch "System Variables": the table "Program Working Status" with the
// controller's last fault code, made afresh for every opening of the project.
#pragma once

#include "VariableBranchComponent.h"
#include "VariableTableComponent.h"

class TargetVarsRootManager;

class ProgramWorkingStatusComponent : public VariableTableComponent
{
    Q_OBJECT
public:
    ProgramWorkingStatusComponent(QMdiArea *mdiArea, VariableTableManager *table);
    int componentType() const override { return ProgramWorkingStatusComponentType; }

protected:
    int itemType() const override { return ExtendStatusItemType; }
    VariableLeafComponent *makeLeaf(const Variable &value, Variable *tableVariable) override;
};

class TargetVarsRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    TargetVarsRootComponent(TargetVarsRootManager *manager, QMdiArea *mdiArea);
    int componentType() const override { return TargetVarsRootComponentType; }
    void createProgramWorkingStatus();

protected:
    int itemType() const override { return TargetVarsRootItemType; }
    QString itemText() const override { return QStringLiteral("System Variables"); }
    void fillItem(TreeItemWithComponent *item) override;

private:
    TargetVarsRootManager *m_manager;
};
