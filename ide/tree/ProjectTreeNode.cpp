/*
 * Makes a node's tree item on first request and deletes it with the node.
 */
#include "ProjectTreeNode.h"

ProjectTreeNode::~ProjectTreeNode() { deleteTreeItem(m_item); }

TreeItemWithComponent *ProjectTreeNode::treeItem()
{
    if (!m_item) {
        // m_item is set before fillItem runs, so subclasses can already use it there.
        m_item = new TreeItemWithComponent(this, itemType());
        m_item->setText(0, itemText());
        fillItem(m_item);
    }
    return m_item;
}
