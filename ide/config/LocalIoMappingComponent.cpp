/*
 * Ties the local IO mapping to a project tree item and a sub-window. A click shows the window, and
 * its content is a table view requested from the mapping. The tree item is built on first request
 * and also supplies the window's title and icon.
 */
#include "LocalIoMappingComponent.h"

#include "ConfigIcons.h"
#include "core/HandleSubWindow.h"
#include "IOMappingTableWidget.h"
#include "IoMapping.h"
#include "core/TreeItemWithComponent.h"

LocalIoMappingComponent::LocalIoMappingComponent(IoMapping *mapping, QMdiArea *mdiArea)
    : m_mapping(mapping), m_subWindow(new HandleSubWindow(this, mdiArea))
{
}

LocalIoMappingComponent::~LocalIoMappingComponent()
{
    // Closes the window while the tree item that gives its title and icon still exists; the holder
    // goes last.
    m_subWindow->closeSubWindow(true);
    deleteTreeItem(m_item);
    delete m_subWindow;
}

QWidget *LocalIoMappingComponent::createSubWindowWidget(QWidget *) { return m_mapping->createTableView(); }

QPair<QString, QIcon> LocalIoMappingComponent::subWindowTitleAndIcon() { return {treeItem()->text(0), treeItem()->icon(0)}; }

TreeItemWithComponent *LocalIoMappingComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, LocalIoMappingItemType);
        m_item->setText(0, tr("Local"));
        m_item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/io_config.png")));
    }
    return m_item;
}

void LocalIoMappingComponent::clicked() { m_subWindow->showSubWindow(); }
