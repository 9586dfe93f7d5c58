/*
 * Keeps one tree row, one page item and the shared property table in step. Signals of the graphics
 * item drive the row, while clicks and menu choices on the row go to the item or to the page node.
 * The row and the property model are created on first need and released in the destructor. The
 * item is held by a guarded pointer that turns null when the item is destroyed, so methods test it
 * before use.
 */
#include "DispalyItemComponent.h"

#include "DisplayGraphicsObject.h"
#include "DisplayGraphicsScene.h"
#include "DisplayItemDelegate.h"
#include "DisplayItemModel.h"
#include "DisplayMainWindow.h"
#include "DisplayPageComponent.h"
#include "core/TreeItemWithComponent.h"
#include "DisplayManager.h"
#include "foundation/UserPrompts.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

// Direct connections run each slot inside the item's emit, so the row and the page node are
// already up to date when the emitting code continues. With deleteItemSelfAll this component is
// gone by then.
DispalyItemComponent::DispalyItemComponent(DisplayPageComponent *pageNode, DisplayGraphicsObject *item)
    : m_pageNode(pageNode), m_item(item)
{
    connect(item, &DisplayGraphicsObject::itemSeleted, this, &DispalyItemComponent::handleItemSelected,
            Qt::DirectConnection);
    connect(item, &DisplayGraphicsObject::deleteThisItem, this, &DispalyItemComponent::deleteMyself,
            Qt::DirectConnection);
    connect(item, &DisplayGraphicsObject::deleteItemSelfAll, this, &DispalyItemComponent::deleteThisItemAll,
            Qt::DirectConnection);
    connect(item, &DisplayGraphicsObject::upTableShow, this, &DispalyItemComponent::uptableShow, Qt::DirectConnection);
    connect(item, &DisplayGraphicsObject::moveItemToLast, this, &DispalyItemComponent::moveToLast,
            Qt::DirectConnection);
    connect(item, &DisplayGraphicsObject::moveItemToFirst, this, &DispalyItemComponent::moveToFirst,
            Qt::DirectConnection);
    connect(item, &DisplayGraphicsObject::moveItem, this, &DispalyItemComponent::moveItemTree, Qt::DirectConnection);
}

DispalyItemComponent::~DispalyItemComponent()
{
    // The property table and its delegate belong to the window and outlive this component. They
    // are detached first, and only if they still show this item, so another item's properties stay
    // on view and the table never keeps a deleted model.
    DisplayMainWindow *window = m_pageNode->window();
    if (window && m_model && window->propertyTableView()->model() == m_model)
        window->propertyTableView()->setModel(nullptr);
    if (window && window->itemDelegate() && window->itemDelegate()->item() == m_item)
        window->itemDelegate()->setItem(nullptr, nullptr);
    deleteTreeItem(m_treeItem);
    delete m_model;
}

// Builds the row on the first call and returns the same one afterwards. Icon and name are read
// only at that moment; a type without an entry in the map gets a row without an icon.
TreeItemWithComponent *DispalyItemComponent::treeItem()
{
    if (!m_treeItem) {
        static const QMap<int, QString> icons = {{1, QStringLiteral(":/VantrelIcon/display_text.png")},
                                                 {2, QStringLiteral(":/VantrelIcon/display_variable.png")},
                                                 {3, QStringLiteral(":/VantrelIcon/display_picture.png")},
                                                 {4, QStringLiteral(":/VantrelIcon/insert_animation.png")},
                                                 {5, QStringLiteral(":/VantrelIcon/display_button.png")},
                                                 {6, QStringLiteral(":/VantrelIcon/string_list.png")}};
        m_treeItem = new TreeItemWithComponent(this, 38);
        if (m_item) {
            if (icons.contains(m_item->itemType()))
                m_treeItem->setIcon(0, QIcon(icons.value(m_item->itemType())));
            m_treeItem->setText(0, m_item->itemName());
        }
    }
    return m_treeItem;
}

void DispalyItemComponent::showContextMenu(const QPoint &pos)
{
    QMenu menu;
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &DispalyItemComponent::deleteMyself);
    // The move entries appear only when the page node allows the move, so an item at the end of
    // its range is not offered a step beyond it.
    if (m_pageNode->canMoveItemUp(this))
        connect(menu.addAction(tr("Move Up")), &QAction::triggered, this, &DispalyItemComponent::moveUp);
    if (m_pageNode->canMoveItemDown(this))
        connect(menu.addAction(tr("Move Down")), &QAction::triggered, this, &DispalyItemComponent::moveDown);
    m_pageNode->display()->userPrompts().menu(&menu, pos);
}

void DispalyItemComponent::doubleClicked()
{
    m_pageNode->doubleClicked();
    if (!m_item)
        return;
    // Clearing the scene's selection first leaves this item as the only one selected.
    if (QGraphicsScene *scene = m_item->scene())
        scene->clearSelection();
    m_item->setSelected(true);
}

void DispalyItemComponent::clicked()
{
    if (!m_item)
        return;
    if (QGraphicsScene *scene = m_item->scene()) {
        // Qt ignores setSelected when the state does not change. Clearing first makes the
        // selection a real change even if this item was already selected.
        scene->clearSelection();
        m_item->setSelected(true);
    }
    // An item that cannot be selected on its page still shows what it is.
    if (!m_item->isSelected())
        handleItemSelected();
}

void DispalyItemComponent::deleteMyself() { m_pageNode->deleteItem(this); }

// Selects the row alone in its tree, then points the shared table and delegate at this item. The
// row part also works without a window; the table part needs both window and item.
void DispalyItemComponent::handleItemSelected()
{
    TreeItemWithComponent *row = treeItem();
    if (QTreeWidget *tree = row->treeWidget()) {
        tree->clearSelection();
        row->setSelected(true);
    }
    DisplayMainWindow *window = m_pageNode->window();
    if (!window || !m_item)
        return;
    QTableView *table = window->propertyTableView();
    table->horizontalHeader()->setStretchLastSection(true);
    // The model is created at the first selection and reused for later ones. It is owned here and
    // deleted in the destructor.
    if (!m_model)
        m_model = new DisplayItemModel(m_item);
    table->setModel(m_model);
    window->itemDelegate()->setItem(m_item, m_model);
}

// The page node must drop its entry before the object is destroyed. Nothing may touch a member
// after the delete, since this runs as a slot of the object itself.
void DispalyItemComponent::deleteThisItemAll()
{
    m_pageNode->removeItemNode(this);
    delete this;
}

// Before the first selection there is no model, hence no shown value to refresh.
void DispalyItemComponent::uptableShow(int row)
{
    if (m_model)
        m_model->refreshRow(row);
}

// Moves the row among its siblings; a negative target means the end. The target counts positions
// after the row is taken out: with rows A B C D E, moving B to 3 leaves A C D E and inserts at 3,
// giving A C D B E. A target past the end is cut to the remaining count, here 4. A row not yet
// created or without a parent is left alone.
void DispalyItemComponent::moveRow(int to)
{
    if (!m_treeItem)
        return;
    QTreeWidgetItem *parent = m_treeItem->parent();
    if (!parent)
        return;
    parent->takeChild(parent->indexOfChild(m_treeItem));
    parent->insertChild(to < 0 ? parent->childCount() : qMin(to, parent->childCount()), m_treeItem);
}

// In the three move slots the page node's order changes first, then the row follows to the same
// place.
void DispalyItemComponent::moveToLast(int fromIndex)
{
    m_pageNode->moveItemNodeToLast(fromIndex);
    moveRow(-1);
}

void DispalyItemComponent::moveToFirst(int fromIndex)
{
    m_pageNode->moveItemNodeToFirst(fromIndex);
    moveRow(0);
}

void DispalyItemComponent::moveItemTree(int fromIndex, int toIndex)
{
    m_pageNode->moveItemNode(fromIndex, toIndex);
    moveRow(toIndex);
}

void DispalyItemComponent::moveUp() { m_pageNode->moveItemUp(this); }
void DispalyItemComponent::moveDown() { m_pageNode->moveItemDown(this); }
