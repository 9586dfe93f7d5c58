/*
 * Treats the fixed table node and the device table nodes of a branch as one sequence:
 * tableComponents joins them, and searching, collecting and handing on prompts all walk its
 * result. The branch owns both kinds and deletes them.
 */
#include "VariableBranchComponent.h"

#include "TreeIcons.h"
#include "VariableTableComponent.h"

VariableBranchComponent::~VariableBranchComponent()
{
    clearDeviceNodes();
    delete m_fixedNode;
}

QList<VariableTableComponent *> VariableBranchComponent::tableComponents() const
{
    QList<VariableTableComponent *> nodes;
    if (m_fixedNode)
        nodes << m_fixedNode;
    return nodes + m_deviceNodes;
}

bool VariableBranchComponent::locateVariable(const QString &name)
{
    // The first table with the name wins, so the fixed node hides a device table's variable of the
    // same name.
    for (VariableTableComponent *node : tableComponents())
        if (node->locateVariable(name))
            return true;
    return false;
}

QMultiMap<QString, QString> VariableBranchComponent::variablesOfTypes(const QList<int> &typeNumbers) const
{
    QMultiMap<QString, QString> result;
    for (VariableTableComponent *node : tableComponents())
        result += node->variablesOfTypes(typeNumbers);
    return result;
}

void VariableBranchComponent::setPrompts(UserPrompts *prompts)
{
    // Kept as well as handed on, because adopt gives it to nodes made later.
    m_prompts = prompts;
    for (VariableTableComponent *node : tableComponents())
        node->setPrompts(prompts);
}

void VariableBranchComponent::fillItem(TreeItemWithComponent *item)
{
    // The icon path points into the tree's resources, which must be registered before the icon is
    // loaded.
    initTreeIcons();
    item->setIcon(0, QIcon(m_iconPath));
}

void VariableBranchComponent::clearDeviceNodes()
{
    while (!m_deviceNodes.isEmpty())
        delete m_deviceNodes.takeLast();
}
