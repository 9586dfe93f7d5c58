/*
 * Answers what is selected in the project tree; both queries use the same helper, so type and node
 * come from the same item.
 */
#include "ProjectTreeWidget.h"

#include "ComponentInterfaces.h"
#include "TreeItemWithComponent.h"

ProjectTreeWidget::ProjectTreeWidget(QWidget *parent) : TreeWidgetHandleComponent(parent) { }

namespace {
TreeItemWithComponent *firstSelected(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> items = tree->selectedItems();
    // The cast gives null for a plain tree item, which callers then treat as no selection.
    return items.isEmpty() ? nullptr : dynamic_cast<TreeItemWithComponent *>(items.first());
}
} // namespace

int ProjectTreeWidget::currentItemType() const
{
    TreeItemWithComponent *item = firstSelected(this);
    return item ? item->getType() : 0;
}

ComponentBaseInterface *ProjectTreeWidget::currentComponent() const
{
    TreeItemWithComponent *item = firstSelected(this);
    return item ? dynamic_cast<ComponentBaseInterface *>(item->getComponent()) : nullptr;
}
