/*
 * Builds a tree branch from one fixed status table and a table for each expansion module up to
 * maxModules. createGeneralStatus also stores the window area that module nodes are made with, so
 * it belongs before updateModules. updateModules drops the earlier module nodes and tables and
 * makes new ones in the order of the names. A node first lets its table write the module's
 * variables and then rebuilds its leaves.
 */
#include "ExtendStatusRootComponent.h"

#include "variables/SystemVariableTableManagers.h"
#include "project/VarBranchManagers.h"
#include "VariableLeafComponents.h"

ExtendStatusComponent::ExtendStatusComponent(VariableTableManager *table, QMdiArea *mdiArea)
    : VariableTableComponent(table, mdiArea)
{
    m_leavesWithItem = false;
    m_sortLeaves = false;
}

VariableLeafComponent *ExtendStatusComponent::makeLeaf(const Variable &, Variable *tableVariable)
{
    return new ExtendStatusVariabelComponent(this, tableVariable);
}

void ExtendStatusComponent::resetVariables(const QString &moduleName, int firstByte, int position)
{
    // The cast gives null when the table is gone or of another class; then only the leaves are
    // rebuilt.
    if (auto *table = qobject_cast<ExtendVariableTableManager *>(m_table.data()))
        table->resetVariables(moduleName, firstByte, position);
    rebuildLeaves();
}

ExtendStatusRootComponent::ExtendStatusRootComponent(ExtendStatusRootManager *manager) : m_manager(manager) { }

void ExtendStatusRootComponent::createGeneralStatus(QMdiArea *mdiArea)
{
    m_mdiArea = mdiArea;
    // A repeated call takes over the new window area but keeps the existing node.
    if (!m_manager || m_fixedNode)
        return;
    auto *node = adopt(new ExtendStatusComponent(m_manager->generalStatusTable(), mdiArea));
    m_fixedNode = node;
    node->treeItem();
    node->makeLeaves();
    treeItem()->addChild(node->treeItem());
}

void ExtendStatusRootComponent::updateModules(const QStringList &moduleNames)
{
    // The nodes go before the tables they show.
    clearDeviceNodes();
    if (!m_manager)
        return;
    m_manager->clearModuleTables();
    // A module past the seventh would take the general status byte and beyond.
    for (int i = 0; i < moduleNames.size() && i < maxModules; ++i) {
        const QString name = ExtendVariableTableManager::extendStatusTableName(moduleNames.at(i), i);
        auto *node = adopt(new ExtendStatusComponent(m_manager->createModuleTable(name), m_mdiArea));
        if (m_item)
            m_item->addChild(node->treeItem());
        // Two bytes per module, starting at 8: position 0 gets byte 8, position 1 byte 10 and
        // position 6 byte 20. A position 7 would start at 22, the general status byte.
        node->resetVariables(moduleNames.at(i), 8 + 2 * i, i);
        m_deviceNodes << node;
    }
}

QMultiMap<QString, QString> ExtendStatusRootComponent::variablesOfTypes(const QList<int> &typeNumbers) const
{
    QMultiMap<QString, QString> result;
    for (VariableTableComponent *node : m_deviceNodes)
        result += node->variablesOfTypes(typeNumbers);
    return result;
}
