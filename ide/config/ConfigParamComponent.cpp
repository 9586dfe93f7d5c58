/*
 * Builds one component per category by recursion, mirroring the node tree, and links each to its
 * own table model. Tree items are created on first request, and a double click shows the component
 * in the shared area. Reading and writing parameters goes through the manager, and without one
 * these calls do nothing. The area's single table view serves the categories in turn, so questions
 * about rows are answered only while it shows this component's model.
 */
#include "ConfigParamComponent.h"

#include "CommissioningCategoryNode.h"
#include "CommissioningManager.h"
#include "CommissioningMdiArea.h"
#include "CommissioningTableView.h"
#include "ConfigParamModel.h"
#include "core/CoreIcons.h"
#include "core/TreeItemWithComponent.h"

#include <QHeaderView>

ConfigParamComponent::ConfigParamComponent(CommissioningCategoryNode *node, CommissioningManager *manager,
                                           CommissioningMdiArea *mdiArea)
    : m_node(node), m_manager(manager), m_mdiArea(mdiArea)
{
    // The model gets no parent, so the destructor has to delete it.
    m_model = new ConfigParamModel(node, this, nullptr);
    if (manager)
        QObject::connect(m_model, &ConfigParamModel::valueRefused, manager, &CommissioningManager::valueRefused);
    for (CommissioningCategoryNode *child : node->children)
        m_children.append(new ConfigParamComponent(child, manager, mdiArea));
}

ConfigParamComponent::~ConfigParamComponent()
{
    // Children go first because each holds a pointer to its own item, which may hang below this
    // one. Deleting a Qt tree item also deletes those below it, which would leave the children
    // with dangling pointers.
    qDeleteAll(m_children);
    deleteTreeItem(m_item);
    delete m_model;
}

TreeItemWithComponent *ConfigParamComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ItemType);
        initCoreIcons();
        m_item->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/floder.png")));
        m_item->setText(0, m_node->name);
        // Asking for the item of one category therefore builds the items of its whole subtree.
        for (ConfigParamComponent *child : m_children)
            m_item->addChild(child->treeItem());
    }
    return m_item;
}

void ConfigParamComponent::doubleClicked()
{
    if (!m_mdiArea)
        return;
    TreeItemWithComponent *item = treeItem();
    m_mdiArea->showComponent(this, item->text(0), item->icon(0));
}

void ConfigParamComponent::refreshFromCache()
{
    if (m_manager)
        m_model->refreshFromCache(m_manager->addressCache(), m_manager->seenCounts());
}

bool ConfigParamComponent::isOnlineEditing() const { return m_manager && m_manager->isOnlineEditing(); }

void ConfigParamComponent::writeParameter(ConfigParam *param)
{
    if (m_manager)
        m_manager->writeParameter(param);
}

void ConfigParamComponent::readParameter(ConfigParam *param)
{
    if (m_manager)
        m_manager->readParameter(param);
}

QList<ConfigParam *> ConfigParamComponent::visibleParameters() const
{
    CommissioningTableView *view = m_mdiArea ? m_mdiArea->tableView() : nullptr;
    if (!view || view->model() != m_model)
        return {};
    const int first = view->rowAt(0);
    int last = view->rowAt(view->viewport()->height() - 1);
    // rowAt gives -1 below the last row, so a table shorter than the viewport ends at its last
    // row. With ten rows scrolled to row 3, the range is 3 to 9 and seven parameters are returned.
    // An empty table has no first row either and gives an empty list.
    if (last < 0)
        last = m_node->rowCount() - 1;
    if (first < 0 || last < first)
        return {};
    return m_node->allParameters.mid(first, last - first + 1);
}

QList<ConfigParam *> ConfigParamComponent::selectedParameters() const
{
    CommissioningTableView *view = m_mdiArea ? m_mdiArea->tableView() : nullptr;
    if (!view || view->model() != m_model)
        return {};
    const QModelIndexList selected = view->selectedIndexes();
    if (selected.isEmpty())
        return {};
    // Only the first selected cell counts, so the result holds at most one parameter even when
    // several cells are selected.
    if (ConfigParam *p = m_node->parameterAt(selected.first().row()))
        return {p};
    return {};
}
