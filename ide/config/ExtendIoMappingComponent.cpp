/*
 * Gives one expansion module its tree item, its context menu and its table sub-window. Moves and
 * removal go through the root component, which keeps the order of the nodes and has the
 * configuration change its module list. A deletion keeps a fixed order: ask, close the table,
 * remove the mapping, drop the tree item, and delete the node itself last.
 */
#include "ExtendIoMappingComponent.h"

#include "ConfigIcons.h"
#include "ConfigTreeServices.h"
#include "ExtendIoMappingRootComponent.h"
#include "IOMappingTableWidget.h"
#include "IoMapping.h"
#include "core/HandleSubWindow.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QMenu>

// The mapping must not be null, and the parent must already have its configuration, since both are
// used here. The parent is not passed on to QObject: the root deletes its nodes itself.
ExtendIoMappingComponent::ExtendIoMappingComponent(ExtendIoMapping *mapping, ExtendIoMappingRootComponent *parent)
    : m_mapping(mapping), m_subWindow(new HandleSubWindow(this, parent->config()->configMdiArea())), m_parent(parent),
      m_name(mapping->name())
{
}

ExtendIoMappingComponent::~ExtendIoMappingComponent()
{
    m_subWindow->closeSubWindow(true);
    deleteTreeItem(m_item);
    delete m_subWindow;
}

TreeItemWithComponent *ExtendIoMappingComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ExtendIoMappingItemType);
        m_item->setText(0, m_name);
        m_item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/io_config.png")));
    }
    return m_item;
}

void ExtendIoMappingComponent::clicked()
{
    // A click in the tree empties the catalogue dock first, so the device list is put back here.
    m_subWindow->showSubWindow();
    m_parent->showDeviceList();
}

QMenu *ExtendIoMappingComponent::createContextMenu()
{
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &ExtendIoMappingComponent::deleteMyself);
    // Moves are offered only where there is a neighbour to pass: the first of three modules gets
    // no MoveUp, the last no MoveDown.
    if (m_parent->canMoveUp(this))
        connect(menu->addAction(tr("MoveUp")), &QAction::triggered, this, &ExtendIoMappingComponent::moveUp);
    if (m_parent->canMoveDown(this))
        connect(menu->addAction(tr("MoveDown")), &QAction::triggered, this, &ExtendIoMappingComponent::moveDown);
    return menu;
}

void ExtendIoMappingComponent::showContextMenu(const QPoint &position)
{
    QMenu *menu = createContextMenu();
    handedPrompts(m_parent->config()->prompts(), "The extension node").menu(menu, position);
    delete menu;
}

QWidget *ExtendIoMappingComponent::createSubWindowWidget(QWidget *)
{
    return m_mapping ? m_mapping->createTableView() : nullptr;
}

QPair<QString, QIcon> ExtendIoMappingComponent::subWindowTitleAndIcon() { return {treeItem()->text(0), treeItem()->icon(0)}; }

bool ExtendIoMappingComponent::deleteMyself()
{
    // The node outlives its mapping until the deferred deletion runs; a second call in that time
    // does nothing.
    if (!m_mapping)
        return false;
    ConfigTreeServices *config = m_parent ? m_parent->config() : nullptr;
    if (handedPrompts(config ? config->prompts() : nullptr, "The extension node")
            .question(nullptr, tr("Delete Extend IO"), tr("Are you sure to delete: \"%1\"?").arg(m_mapping->name()),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return false;
    // The table shows the mapping: it closes before the mapping goes.
    m_subWindow->closeSubWindow(true);
    // removeModule still reads mapping() from this node, so m_mapping is cleared only afterwards.
    m_parent->removeModule(this);
    m_mapping = nullptr;
    deleteTreeItem(m_item);
    // Called from this node's own menu: deleted once the menu has returned.
    deleteLater();
    return true;
}

void ExtendIoMappingComponent::moveUp() { m_parent->moveModuleUp(this); }

void ExtendIoMappingComponent::moveDown() { m_parent->moveModuleDown(this); }
