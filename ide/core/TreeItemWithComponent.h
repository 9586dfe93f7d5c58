// The tree item that carries a node, and the helpers every node uses to place
// and remove its item.
#pragma once

#include <QTreeWidgetItem>

class ForProjectTreeInterface;

class TreeItemWithComponent : public QTreeWidgetItem
{
public:
    TreeItemWithComponent(ForProjectTreeInterface *component, int itemType)
        : QTreeWidgetItem(QTreeWidgetItem::Type), m_component(component), m_itemType(itemType)
    { }
    ForProjectTreeInterface *getComponent() const { return m_component; }
    int getType() const { return m_itemType; }

private:
    ForProjectTreeInterface *m_component;
    int m_itemType;
};

// Keeps the children ordered by item type, then by text ignoring case; an equal
// one goes behind.
void insertChildItemSorted(QTreeWidgetItem *parent, TreeItemWithComponent *child);
// Children are taken off, not deleted: each node deletes its own item.
void deleteTreeItem(TreeItemWithComponent *&item);
bool treeItemHasChild(const QTreeWidgetItem *parent, const QTreeWidgetItem *item);
bool treeItemHasDescendant(const QTreeWidgetItem *parent, const QTreeWidgetItem *item);
