/*
 * Keeps the project tree in step with the active editor tab and passes events up a chain of
 * parents. Activating a sub-window runs handleActivated, which selects the tree item of the
 * window's component and then sends a switch event through handleVantixEvent.
 */
#include "MdiSubWindowWithComponent.h"

#include "ComponentInterfaces.h"
#include "TreeItemWithComponent.h"

#include <QTreeWidget>

MdiSubWindowWithComponent::MdiSubWindowWithComponent(ComponentBaseInterface *component)
    : QMdiSubWindow(nullptr), m_component(component)
{
    setStyleSheet(QStringLiteral("QWidget::title {font-size:16px;}"));
}

MyMdiArea::MyMdiArea(QWidget *parent) : QMdiArea(parent)
{
    setStyleSheet(QStringLiteral("QMdiArea{border-top: 1px solid gray;border-bottom: 1px solid gray;}"));
    setViewMode(QMdiArea::TabbedView);
    setTabsClosable(true);
    connect(this, &QMdiArea::subWindowActivated, this, &MyMdiArea::handleActivated);
}

void MyMdiArea::handleVantixEvent(VantixEvent *event)
{
    // Chained areas hand the event straight to the first handler that is no area.
    VantixEventInterface *parent = m_eventParent;
    while (auto *area = dynamic_cast<MyMdiArea *>(parent))
        parent = area->m_eventParent;
    if (parent)
        parent->handleVantixEvent(event);
}

void MyMdiArea::handleActivated(QMdiSubWindow *window)
{
    // The tree follows the editor tabs.
    if (auto *sub = dynamic_cast<MdiSubWindowWithComponent *>(window)) {
        // Components that are not tree nodes, nodes without an item and items outside a tree leave
        // the selection as it is.
        if (auto *node = dynamic_cast<ForProjectTreeInterface *>(sub->getComponent())) {
            TreeItemWithComponent *item = node->treeItem();
            QTreeWidget *tree = item ? item->treeWidget() : nullptr;
            if (tree && !item->isSelected()) {
                tree->clearSelection();
                item->setSelected(true);
                tree->setCurrentItem(item);
            }
        }
    }
    if (m_eventParent) {
        // Qt also reports a null window when none is active; the event is still sent then. It
        // lives on the stack, so a handler must not keep its address.
        SubwindowSwitchVantixEvent event(window);
        handleVantixEvent(&event);
    }
}
