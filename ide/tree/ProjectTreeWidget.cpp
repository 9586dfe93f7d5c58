/*
 * Finds the node behind the selected tree item and starts copy-only drags of nodes. The selection
 * queries take the first selected item, while a drag takes the current item. A drag goes from
 * startDrag to dragData for its content, and then to the user prompts, which run it.
 */
#include "ProjectTreeWidget.h"

#include "core/ComponentInterfaces.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QDrag>
#include <QMimeData>

ProjectTreeWidget::ProjectTreeWidget(QWidget *parent) : TreeWidgetHandleComponent(parent) { }

namespace {
TreeItemWithComponent *firstSelected(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> items = tree->selectedItems();
    // The cast gives null for a plain tree item, which callers treat like an empty selection.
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

QMimeData *ProjectTreeWidget::dragData() const
{
    auto *item = dynamic_cast<TreeItemWithComponent *>(currentItem());
    // An item without a node starts no drag.
    if (!item || !item->getComponent() || !dynamic_cast<ComponentBaseInterface *>(item->getComponent()))
        return nullptr;
    return mimeData({item});
}

void ProjectTreeWidget::startDrag(Qt::DropActions)
{
    // Moves inside the tree are made by the drop target alone: a move action
    // would let the view delete the dragged item.
    QMimeData *data = dragData();
    if (!data)
        return;
    // The QDrag takes ownership of the data, so it is not deleted here.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    handedPrompts(prompts(), "The project tree").drag(drag, Qt::CopyAction, Qt::CopyAction);
}
