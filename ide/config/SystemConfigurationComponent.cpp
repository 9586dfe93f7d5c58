/*
 * Ties one node of the configuration tree to one settings sub-window. The component passes itself
 * to its window holder as the source of page, title and icon, and a click on the node only asks
 * that holder to show the window.
 */
#include "SystemConfigurationComponent.h"

#include "ConfigIcons.h"
#include "ConfigTreeServices.h"
#include "core/HandleSubWindow.h"
#include "core/TreeItemWithComponent.h"

SystemConfigurationComponent::SystemConfigurationComponent(ConfigTreeServices *config, QMdiArea *mdiArea)
    : m_config(config), m_subWindow(new HandleSubWindow(this, mdiArea))
{
}

SystemConfigurationComponent::~SystemConfigurationComponent()
{
    // The window is closed while the tree item that subWindowTitleAndIcon() reads still exists,
    // and the holder is deleted last because the closing runs through it.
    m_subWindow->closeSubWindow(true);
    // Still null here if treeItem() was never called.
    deleteTreeItem(m_item);
    delete m_subWindow;
}

QWidget *SystemConfigurationComponent::createSubWindowWidget(QWidget *) { return m_config->createDivZeroWidget(); }

QPair<QString, QIcon> SystemConfigurationComponent::subWindowTitleAndIcon()
{
    return {treeItem()->text(0), treeItem()->icon(0)};
}

TreeItemWithComponent *SystemConfigurationComponent::treeItem()
{
    // The item is built on first use and kept, so later calls return the same node, and a title
    // request may come before the tree asks for it.
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, SystemConfigItemType);
        m_item->setText(0, tr("System config"));
        m_item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/io_config.png")));
    }
    return m_item;
}

void SystemConfigurationComponent::clicked() { m_subWindow->showSubWindow(); }
