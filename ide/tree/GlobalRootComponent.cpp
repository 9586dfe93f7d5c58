/*
 * Keeps a tree node for each global variable list of the project. The constructor makes nodes for
 * the lists the manager already has, and appendGlobalVarsTable adds a new list and its node. Nodes
 * can exist before the branch has a tree item; fillItem then hangs them in, sorted, when the item
 * is made.
 */
#include "GlobalRootComponent.h"

#include "GlobalVarTableComponent.h"
#include "foundation/UserPrompts.h"
#include "project/VarBranchManagers.h"

#include <QMenu>

GlobalRootComponent::GlobalRootComponent(GlobalRootManager *manager, ProjectManager *projectManager,
                                         QMdiArea *mdiArea)
    : m_manager(manager), m_projectManager(projectManager)
{
    m_mdiArea = mdiArea;
    m_iconPath = QStringLiteral(":/VantrelIcon/globalVars_folder.png");
    if (m_manager)
        for (GlobalVariableTableManager *table : m_manager->tables())
            m_deviceNodes << new GlobalVarTableComponent(this, table, mdiArea);
}

void GlobalRootComponent::fillItem(TreeItemWithComponent *item)
{
    VariableBranchComponent::fillItem(item);
    for (VariableTableComponent *node : m_deviceNodes)
        insertChildItemSorted(item, node->treeItem());
}

QList<GlobalVarTableComponent *> GlobalRootComponent::listComponents() const
{
    QList<GlobalVarTableComponent *> lists;
    // The cast is unchecked and relies on this class putting only GlobalVarTableComponent nodes
    // into m_deviceNodes.
    for (VariableTableComponent *node : m_deviceNodes)
        lists << static_cast<GlobalVarTableComponent *>(node);
    return lists;
}

QStringList GlobalRootComponent::tableNames() const
{
    // Names come from the manager's tables and not from the tree texts; a list checks its new name
    // against them when it is renamed.
    QStringList names;
    if (m_manager)
        for (const GlobalVariableTableManager *table : m_manager->tables())
            names << table->tableName();
    return names;
}

void GlobalRootComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    connect(menu.addAction(tr("Append")), &QAction::triggered, this, &GlobalRootComponent::appendGlobalVarsTable);
    handedPrompts(m_prompts, "The global variables node").menu(&menu, position);
}

GlobalVarTableComponent *GlobalRootComponent::appendGlobalVarsTable()
{
    if (!m_manager)
        return nullptr;
    auto *node = adopt(new GlobalVarTableComponent(this, m_manager->newVarTable(), m_mdiArea));
    // With no item yet there is nothing to insert into; fillItem picks the node up from
    // m_deviceNodes later.
    if (m_item)
        insertChildItemSorted(m_item, node->treeItem());
    m_deviceNodes << node;
    return node;
}

void GlobalRootComponent::removeTable(GlobalVarTableComponent *node)
{
    // Deletes only a node that was in the list, after taking it out, so m_deviceNodes keeps no
    // pointer to it.
    if (m_deviceNodes.removeOne(node))
        delete node;
}
