/*
 * Gives one Modbus device its row in the project tree, its page window and its context menu. The
 * row is created on first request and also supplies the window's title and icon. Moving and
 * removing go through the port node; without a usable one the move entries are missing and removal
 * just deletes this node. The device is only referenced here and is not freed with the node.
 */
#include "ModbusDeviceComponent.h"

#include "GenericModbusWidget.h"
#include "core/HandleSubWindow.h"
#include "ModbusDevice.h"
#include "ModbusIcons.h"
#include "ModbusPortComponent.h"
#include "core/TreeItemWithComponent.h"
#include "UserModbusDeviceWidget.h"
#include "foundation/UserPrompts.h"

#include <QMenu>

ModbusDeviceComponent::ModbusDeviceComponent(ModbusDevice *device, QMdiArea *mdiArea, ComponentBaseInterface *portNode)
    : m_device(device), m_subWindow(new HandleSubWindow(this, mdiArea)), m_portNode(portNode)
{
    initModbusIcons();
}

ModbusDeviceComponent::~ModbusDeviceComponent()
{
    // The page is taken down first, while the row that supplies its title still exists.
    m_subWindow->destroySubWindow();
    deleteTreeItem(m_item);
    delete m_subWindow;
}

ModbusPortComponent *ModbusDeviceComponent::port() const
{
    // The type check is what permits the static_cast below: m_portNode is only known as a general
    // interface. A further kind of port has to be added here, or its devices behave as if they had
    // none.
    const int type = m_portNode ? m_portNode->componentType() : 0;
    if (type != RS485Component::ComponentType && type != TcpComponent::ComponentType)
        return nullptr;
    return static_cast<ModbusPortComponent *>(m_portNode);
}

TreeItemWithComponent *ModbusDeviceComponent::treeItem()
{
    if (!m_item) {
        m_item = new TreeItemWithComponent(this, ItemType);
        m_item->setText(0, m_device->name());
        m_item->setIcon(0, QIcon(m_device->isUserDefined() ? QStringLiteral(":/VantrelIcon/user_modbus_device.png")
                                                           : QStringLiteral(":/VantrelIcon/generic_modbus_device.png")));
    }
    return m_item;
}

// The row's text is set before the title is refreshed, because subWindowTitleAndIcon reads it from
// the row.
void ModbusDeviceComponent::setText(const QString &text)
{
    treeItem()->setText(0, text);
    m_subWindow->updateTitle();
}

QWidget *ModbusDeviceComponent::createSubWindowWidget(QWidget *parent)
{
    // Stays null without a port, and the page is then handed null services.
    ModbusConfigServices *services = port() ? port()->configuration() : nullptr;
    if (auto *generic = dynamic_cast<ModbusDeviceGeneric *>(m_device)) {
        auto *page = new GenericModbusWidget(this, parent);
        page->setDevice(generic, services);
        return page;
    }
    // Whatever is not generic is taken as user-defined without a check, so a third family of
    // devices would need its own branch above.
    auto *page = new UserModbusDeviceWidget(parent);
    page->setDevice(static_cast<ModbusDeviceUserDefined *>(m_device), services);
    return page;
}

QPair<QString, QIcon> ModbusDeviceComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

void ModbusDeviceComponent::clicked() { m_subWindow->showSubWindow(); }

QMenu *ModbusDeviceComponent::createContextMenu()
{
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this, &ModbusDeviceComponent::deleteMyself);
    ModbusPortComponent *node = port();
    if (node && node->canMoveUp(this))
        connect(menu->addAction(tr("MoveUp")), &QAction::triggered, this, &ModbusDeviceComponent::moveUp);
    if (node && node->canMoveDown(this))
        connect(menu->addAction(tr("MoveDown")), &QAction::triggered, this, &ModbusDeviceComponent::moveDown);
    return menu;
}

void ModbusDeviceComponent::showContextMenu(const QPoint &position)
{
    QMenu *menu = createContextMenu();
    handedPrompts(port() ? port()->prompts() : nullptr, "The Modbus device node").menu(menu, position);
    // The choice may have deleted this node; the menu goes on its own.
    menu->deleteLater();
}

void ModbusDeviceComponent::deleteMyself()
{
    const QString text = QStringLiteral("Are you sure you want to delete: \"%1\"?").arg(m_device->name());
    // Cancel is the preselected button, and only an Ok answer leads to removeSelf, after which
    // this object no longer exists.
    if (handedPrompts(port() ? port()->prompts() : nullptr, "The Modbus device node")
            .question(nullptr, QStringLiteral("Delete Extend IO"), text, QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::Cancel)
        == QMessageBox::Ok)
        removeSelf();
}

void ModbusDeviceComponent::removeSelf()
{
    // The port lets go of the node while it is still alive. After the delete no member may be
    // touched, neither here nor in the callers.
    if (ModbusPortComponent *node = port())
        node->removeChild(this);
    delete this;
}

void ModbusDeviceComponent::moveUp()
{
    if (ModbusPortComponent *node = port())
        node->moveChildUp(this);
}

void ModbusDeviceComponent::moveDown()
{
    if (ModbusPortComponent *node = port())
        node->moveChildDown(this);
}
