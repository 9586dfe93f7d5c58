/*
 * Connects one configuration section with its tree item and its sub-window. The item is built on
 * the first call of treeItem and then reused, also as the source of the window's title and icon.
 */
#include "ConfigSectionComponent.h"

#include "ConfigIcons.h"
#include "ConfigSectionTableView.h"
#include "core/HandleSubWindow.h"
#include "NormalConfigManager.h"
#include "core/TreeItemWithComponent.h"

ConfigSectionComponent::ConfigSectionComponent(ConfigSection *section, QMdiArea *mdiArea)
    : m_section(section), m_subWindow(new HandleSubWindow(this, mdiArea))
{
}

ConfigSectionComponent::~ConfigSectionComponent()
{
    // The window is closed while the section pointer, the item and the holder are still there; the
    // holder is deleted last because this call needs it.
    m_subWindow->closeSubWindow(true);
    deleteTreeItem(m_item);
    delete m_subWindow;
}

TreeItemWithComponent *ConfigSectionComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ConfigSectionItemType);
        m_item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/bios_params.png")));
        m_item->setText(0, m_section->name());
        // Setting a check state is what makes Qt draw the box, so other sections show none.
        if (m_section->checkEnable())
            m_item->setCheckState(0, m_section->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    return m_item;
}

void ConfigSectionComponent::doubleClicked() { m_subWindow->showSubWindow(); }

QWidget *ConfigSectionComponent::createSubWindowWidget(QWidget *) { return ConfigSectionTableView::create(m_section); }

QPair<QString, QIcon> ConfigSectionComponent::subWindowTitleAndIcon()
{
    return {treeItem()->text(0), treeItem()->data(0, Qt::DecorationRole).value<QIcon>()};
}
