// Common part of the nodes of the programming tree: a QObject with the two
// node interfaces that makes its tree item on first use and deletes it with
// itself.
#pragma once

#include <QObject>

#include "core/ComponentInterfaces.h"
#include "core/TreeItemWithComponent.h"

class ProjectTreeNode : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    ~ProjectTreeNode() override;
    TreeItemWithComponent *treeItem() override;
    // The item when it was made, else none.
    TreeItemWithComponent *existingItem() const { return m_item; }

protected:
    virtual int itemType() const = 0;
    virtual QString itemText() const = 0;
    // Icon, tool tip and children of a new item.
    virtual void fillItem(TreeItemWithComponent *) { }

    TreeItemWithComponent *m_item = nullptr;
};
