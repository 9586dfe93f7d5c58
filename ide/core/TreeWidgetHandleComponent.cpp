/*
 * Turns mouse, key, menu and drag events into calls on the component of the item concerned.
 * Positions are resolved by itemWithComponentAt, and items of another class or without a component
 * are passed over. During a drag, acceptsDrop asks the target's component at each move, and
 * dropOnto asks once more before it hands over the data.
 */
#include "TreeWidgetHandleComponent.h"

#include "ComponentInterfaces.h"
#include "TreeItemWithComponent.h"
#include "foundation/ItemViewDrag.h"
#include "foundation/UserPrompts.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleFactory>

TreeWidgetHandleComponent::TreeWidgetHandleComponent(QWidget *parent) : QTreeWidget(parent)
{
    setAcceptDrops(true);
    setDragEnabled(true);
    // One style for every tree, kept for the program's run: widgets do not own their style.
    static QStyle *const treeStyle = QStyleFactory::create(QStringLiteral("windows"));
    if (treeStyle)
        setStyle(treeStyle);
    setIconSize(QSize(26, 18));
    setDropIndicatorShown(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);
}

TreeItemWithComponent *TreeWidgetHandleComponent::itemWithComponentAt(const QPoint &position) const
{
    QTreeWidgetItem *item = itemAt(position);
    // itemAt matches the whole row, so the rectangle is checked as well: a click in the
    // indentation left of an item hits nothing.
    if (!item || !visualItemRect(item).contains(position))
        return nullptr;
    return dynamic_cast<TreeItemWithComponent *>(item);
}

TreeItemWithComponent *TreeWidgetHandleComponent::singleSelectedItem() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.size() == 1 ? dynamic_cast<TreeItemWithComponent *>(items.first()) : nullptr;
}

void TreeWidgetHandleComponent::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        TreeItemWithComponent *item = itemWithComponentAt(event->pos());
        // Runs before the base class updates the selection, so the component still sees the
        // earlier selection during clicked().
        if (item && item->getComponent())
            item->getComponent()->clicked();
    }
    QTreeWidget::mousePressEvent(event);
}

void TreeWidgetHandleComponent::mouseDoubleClickEvent(QMouseEvent *event)
{
    // No standard handling: a double click never expands or collapses an item.
    TreeItemWithComponent *item = itemWithComponentAt(event->pos());
    if (item && item->getComponent())
        item->getComponent()->doubleClicked();
}

void TreeWidgetHandleComponent::keyPressEvent(QKeyEvent *event)
{
    // Keys go to the current item, which need not be selected. The base class then handles the
    // same key as well, even if the component acted on it.
    auto *item = dynamic_cast<TreeItemWithComponent *>(currentItem());
    if (item && item->getComponent())
        item->getComponent()->keyPressed(event);
    QTreeWidget::keyPressEvent(event);
}

void TreeWidgetHandleComponent::contextMenuEvent(QContextMenuEvent *event)
{
    TreeItemWithComponent *item = itemWithComponentAt(event->pos());
    // The event position is relative to the viewport, not to the whole widget, hence the
    // viewport's mapping.
    if (item && item->getComponent())
        item->getComponent()->showContextMenu(viewport()->mapToGlobal(event->pos()));
}

// Everything is accepted on entry because Qt sends no move events after a refused enter;
// dragMoveEvent then decides for each position.
void TreeWidgetHandleComponent::dragEnterEvent(QDragEnterEvent *event) { event->accept(); }

bool TreeWidgetHandleComponent::acceptsDrop(TreeItemWithComponent *target, const QMimeData *data) const
{
    // The source is taken from this tree's selection, not from the drag itself, so canDrop must
    // cope with null and, for a drag from elsewhere, with an unrelated item.
    return target && target->getComponent() && target->getComponent()->canDrop(singleSelectedItem(), data);
}

bool TreeWidgetHandleComponent::dropOnto(TreeItemWithComponent *target, const QMimeData *data)
{
    if (!acceptsDrop(target, data))
        return false;
    target->getComponent()->dropItem(singleSelectedItem(), data);
    return true;
}

void TreeWidgetHandleComponent::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(itemWithComponentAt(event->pos()), event->mimeData()))
        event->accept();
    else
        event->ignore();
}

void TreeWidgetHandleComponent::dropEvent(QDropEvent *event)
{
    // The base class is not called, so the view does not move or insert items itself; any change
    // to the tree is up to the target's component.
    if (dropOnto(itemWithComponentAt(event->pos()), event->mimeData()))
        event->accept();
    else
        event->ignore();
}

QMimeData *TreeWidgetHandleComponent::mimeData(const QList<QTreeWidgetItem *> items) const
{
    if (items.isEmpty())
        return nullptr;
    // Single selection makes the first item the only one dragged. The component decides what the
    // data holds.
    auto *item = dynamic_cast<TreeItemWithComponent *>(items.first());
    return item && item->getComponent() ? item->getComponent()->createMimeData() : nullptr;
}

// The actions offered by the view are ignored.
void TreeWidgetHandleComponent::startDrag(Qt::DropActions)
{
    dragSelection(handedPrompts(m_prompts, "The project tree"), this);
}
