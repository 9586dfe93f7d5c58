/*
 * Creates the tree's top item when it is first asked for and hands out the same one from then on;
 * the destructor passes it to deleteTreeItem.
 */
#include "ConfigurationComponent.h"

#include "ConfigIcons.h"
#include "core/TreeItemWithComponent.h"

ConfigurationComponent::ConfigurationComponent(QObject *parent) : QObject(parent) { }

ConfigurationComponent::~ConfigurationComponent() { deleteTreeItem(m_item); }

TreeItemWithComponent *ConfigurationComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ConfigurationItemType);
        m_item->setText(0, tr("Configuration"));
        m_item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/configration.png")));
    }
    return m_item;
}
