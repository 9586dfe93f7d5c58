/*
 * Builds the system variables branch with its one fixed table node, whose leaves are made from the
 * variables' names. The table node is created when the branch's tree item is filled.
 */
#include "TargetVarsRootComponent.h"

#include "variables/SystemVariableTableManagers.h"
#include "project/VarBranchManagers.h"
#include "VariableLeafComponents.h"

ProgramWorkingStatusComponent::ProgramWorkingStatusComponent(QMdiArea *mdiArea, VariableTableManager *table)
    : VariableTableComponent(table, mdiArea)
{
    m_sortLeaves = false;
    m_expandOnLocate = true;
}

VariableLeafComponent *ProgramWorkingStatusComponent::makeLeaf(const Variable &value, Variable *)
{
    // The leaf is given the name alone; the table's own variable is not used.
    return new ProgramWorkingStatusVarComponent(this, value.name());
}

TargetVarsRootComponent::TargetVarsRootComponent(TargetVarsRootManager *manager, QMdiArea *mdiArea)
    : m_manager(manager)
{
    m_mdiArea = mdiArea;
}

void TargetVarsRootComponent::fillItem(TreeItemWithComponent *item)
{
    VariableBranchComponent::fillItem(item);
    createProgramWorkingStatus();
    item->setExpanded(true);
}

void TargetVarsRootComponent::createProgramWorkingStatus()
{
    // The item must exist first, which holds when fillItem calls this. Once m_fixedNode is set, a
    // further call adds no second table.
    if (!m_item || !m_manager || m_fixedNode)
        return;
    m_fixedNode = adopt(new ProgramWorkingStatusComponent(
        m_mdiArea, m_manager->programWorkingStatusTable(QStringLiteral("Program Working Status"))));
    m_item->addChild(m_fixedNode->treeItem());
}
