/*
 * Places, removes and looks up tree items for the nodes that own them.
 */
#include "TreeItemWithComponent.h"

void insertChildItemSorted(QTreeWidgetItem *parent, TreeItemWithComponent *child)
{
    if (!parent || !child)
        return;
    const QString text = child->text(0);
    for (int i = 0; i < parent->childCount(); ++i) {
        auto *existing = dynamic_cast<TreeItemWithComponent *>(parent->child(i));
        if (!existing)
            continue;
        // With children (1, "Beta") and (2, "Alpha"), a new (1, "beta") is not less than the first
        // but has a lower type than the second, so it goes in at index 1.
        if (child->getType() < existing->getType()
            || (child->getType() == existing->getType()
                && QString::compare(text, existing->text(0), Qt::CaseInsensitive) < 0)) {
            parent->insertChild(i, child);
            return;
        }
    }
    parent->addChild(child);
}

void deleteTreeItem(TreeItemWithComponent *&item)
{
    if (!item)
        return;
    // Deleting a QTreeWidgetItem deletes its children too; without this step, nodes below would
    // hold dangling pointers.
    item->takeChildren();
    delete item;
    item = nullptr;
}

bool treeItemHasChild(const QTreeWidgetItem *parent, const QTreeWidgetItem *item)
{
    return parent && item && item->parent() == parent;
}

// Walks up from the item's parent, so an item does not count as its own descendant.
bool treeItemHasDescendant(const QTreeWidgetItem *parent, const QTreeWidgetItem *item)
{
    if (!parent || !item)
        return false;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        if (p == parent)
            return true;
    return false;
}
