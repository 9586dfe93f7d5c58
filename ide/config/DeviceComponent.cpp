/*
 * Shows the controller as a tree node whose text and icon also label its firmware sub-window. The
 * page is created when the sub-window asks for its widget, and link changes and download results
 * reach it only while that window is open. m_downloadEnabled keeps the last link state for a page
 * opened later.
 */
#include "DeviceComponent.h"

#include "BiosDownloadWidget.h"
#include "ConfigIcons.h"
#include "ConfigTreeServices.h"
#include "core/HandleSubWindow.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QMenu>

DeviceComponent::DeviceComponent(ConfigTreeServices *config, QMdiArea *mdiArea, QObject *parent)
    : QObject(parent), m_config(config), m_subWindow(new HandleSubWindow(this, mdiArea))
{
}

DeviceComponent::~DeviceComponent()
{
    deleteTreeItem(m_item);
    // The window is closed through its holder, so the holder is deleted last.
    m_subWindow->closeSubWindow(true);
    delete m_subWindow;
}

TreeItemWithComponent *DeviceComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, DeviceItemType);
        m_item->setText(0, m_config->deviceTypeName());
        m_item->setIcon(0, configIcon(QStringLiteral(":/VantrelIcon/controller.png")));
    }
    return m_item;
}

void DeviceComponent::doubleClicked() { m_subWindow->showSubWindow(); }

QMenu *DeviceComponent::createContextMenu()
{
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Switch device type")), &QAction::triggered, this, &DeviceComponent::changProjectTarget);
    return menu;
}

void DeviceComponent::showContextMenu(const QPoint &position)
{
    QMenu *menu = createContextMenu();
    handedPrompts(m_config->prompts(), "The controller node").menu(menu, position);
    delete menu;
}

QWidget *DeviceComponent::createSubWindowWidget(QWidget *)
{
    m_page = new BiosDownloadWidget(m_config->firmware(), m_downloadEnabled);
    return m_page;
}

// Going through treeItem() creates the item if need be, so the title does not depend on the node
// being in the tree yet.
QPair<QString, QIcon> DeviceComponent::subWindowTitleAndIcon() { return {treeItem()->text(0), treeItem()->icon(0)}; }

// m_page counts only while the holder has a sub-window; being a QPointer, it also turns null when
// the page is destroyed.
BiosDownloadWidget *DeviceComponent::firmwarePage() const { return m_subWindow->getSubWindow() ? m_page.data() : nullptr; }

void DeviceComponent::setConnected(bool enabled)
{
    // Stored even with no page open, because createSubWindowWidget passes it to the next page.
    m_downloadEnabled = enabled;
    if (BiosDownloadWidget *page = firmwarePage())
        page->setDownloadEnabled(enabled);
}

void DeviceComponent::downloadFinished()
{
    if (BiosDownloadWidget *page = firmwarePage())
        page->refreshFirmwareVersion();
}

void DeviceComponent::downloadProgress(float percent, bool ok)
{
    if (BiosDownloadWidget *page = firmwarePage())
        page->setProgress(percent, ok);
}

void DeviceComponent::changProjectTarget() { m_config->switchControllerType(); }
