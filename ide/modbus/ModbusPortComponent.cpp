#include "ModbusPortComponent.h"

#include "core/HandleSubWindow.h"
#include "ModbusConfigServices.h"
#include "ModbusDevice.h"
#include "ModbusDeviceComponent.h"
#include "ModbusIcons.h"
#include "PortConfigs.h"
#include "RS485ConfigWidget.h"
#include "TcpConfigWidget.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/UserPrompts.h"

#include <QDataStream>
#include <QDockWidget>
#include <QMenu>
#include <QMimeData>

namespace {
const QString typeNameFormat = QStringLiteral("userModbusDeviceTypeName");
}

ModbusPortComponent::ModbusPortComponent(ModbusPort *port, ModbusConfigServices *config, QMdiArea *mdiArea,
                                         QDockWidget *libraryDock)
    : m_port(port), m_config(config), m_mdiArea(mdiArea), m_libraryDock(libraryDock),
      m_subWindow(new HandleSubWindow(this, mdiArea))
{
    initModbusIcons();
}

void ModbusPortComponent::createNodes()
{
    for (ModbusDevice *device : m_port->deviceList())
        m_nodes << new ModbusDeviceComponent(device, m_mdiArea, this);
}

ModbusPortComponent::~ModbusPortComponent()
{
    qDeleteAll(m_nodes);
    m_nodes.clear();
    m_subWindow->destroySubWindow();
    deleteTreeItem(m_item);
    delete m_subWindow;
}

TreeItemWithComponent *ModbusPortComponent::treeItem()
{
    if (m_item)
        return m_item;
    m_item = new TreeItemWithComponent(this, itemType());
    m_item->setText(0, m_port->portName());
    m_item->setIcon(0, QIcon(iconPath()));
    for (ModbusDeviceComponent *node : qAsConst(m_nodes))
        m_item->addChild(node->treeItem());
    if (!devicesAllowed())
        setChildrenEnable(false);
    return m_item;
}

QPair<QString, QIcon> ModbusPortComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

void ModbusPortComponent::setChildrenEnable(bool enable)
{
    if (!m_item)
        return;
    for (int i = 0; i < m_item->childCount(); ++i) {
        QTreeWidgetItem *child = m_item->child(i);
        child->setFlags(enable ? child->flags() | Qt::ItemIsEnabled : child->flags() & ~Qt::ItemIsEnabled);
    }
}

QMenu *ModbusPortComponent::createContextMenu()
{
    if (!devicesAllowed())
        return nullptr;
    auto *menu = new QMenu;
    connect(menu->addAction(tr("Add Generic Modbus Device")), &QAction::triggered, this,
            &ModbusPortComponent::addGenericDevice);
    return menu;
}

void ModbusPortComponent::showContextMenu(const QPoint &position)
{
    QMenu *menu = createContextMenu();
    if (!menu)
        return;
    handedPrompts(prompts(), "The Modbus port node").menu(menu, position);
    delete menu;
}

void ModbusPortComponent::clicked()
{
    m_subWindow->showSubWindow();
    if (devicesAllowed() && m_libraryDock)
        if (QWidget *table = libraryTable())
            m_libraryDock->setWidget(table);
}

bool ModbusPortComponent::canDrop(TreeItemWithComponent *target, const QMimeData *data)
{
    return data && data->hasFormat(typeNameFormat) && target && target == m_item && devicesAllowed();
}

UserPrompts *ModbusPortComponent::prompts() const { return m_config ? m_config->prompts() : nullptr; }

bool ModbusPortComponent::roomForDevice() const
{
    if (m_nodes.size() < deviceLimit())
        return true;
    handedPrompts(prompts(), "The Modbus port node")
        .warning(nullptr, QStringLiteral("Warning"),
            QStringLiteral("Cannot add more than %1 generic modbus devices!").arg(deviceLimit()));
    return false;
}

void ModbusPortComponent::appendNode(ModbusDevice *device)
{
    auto *node = new ModbusDeviceComponent(device, m_mdiArea, this);
    m_nodes << node;
    if (m_item)
        m_item->addChild(node->treeItem());
}

void ModbusPortComponent::addGenericDevice()
{
    if (!roomForDevice())
        return;
    if (ModbusDevice *device = createGenericDevice())
        appendNode(device);
}

void ModbusPortComponent::dropItem(TreeItemWithComponent *, const QMimeData *data)
{
    if (!data || !data->hasFormat(typeNameFormat))
        return;
    QByteArray bytes = data->data(typeNameFormat);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString typeName;
    stream >> typeName;
    // The controller refuses a table of more devices than the port takes: drops count too.
    if (!roomForDevice())
        return;
    if (ModbusDevice *device = createUserDefinedDevice(typeName))
        appendNode(device);
}

void ModbusPortComponent::removeAllChildren()
{
    const QList<ModbusDeviceComponent *> nodes = m_nodes;
    for (ModbusDeviceComponent *node : nodes)
        node->removeSelf();
}

void ModbusPortComponent::removeChild(ModbusDeviceComponent *node)
{
    m_nodes.removeAll(node);
    // The page shows the device's tree: it goes first.
    node->subWindow()->destroySubWindow();
    m_port->removeDevice(node->device());
}

bool ModbusPortComponent::canMoveUp(ModbusDeviceComponent *node) const { return m_nodes.indexOf(node) > 0; }

bool ModbusPortComponent::canMoveDown(ModbusDeviceComponent *node) const
{
    const int i = m_nodes.indexOf(node);
    return i >= 0 && i < m_nodes.size() - 1;
}

void ModbusPortComponent::moveChildUp(ModbusDeviceComponent *node)
{
    if (!canMoveUp(node))
        return;
    m_port->moveDeviceUp(node->device());
    if (m_item) {
        const int j = m_item->indexOfChild(node->treeItem());
        if (j > 0)
            m_item->insertChild(j - 1, m_item->takeChild(j));
    }
    const int i = m_nodes.indexOf(node);
    m_nodes.move(i, i - 1);
}

void ModbusPortComponent::moveChildDown(ModbusDeviceComponent *node)
{
    if (!canMoveDown(node))
        return;
    m_port->moveDeviceDown(node->device());
    if (m_item) {
        const int j = m_item->indexOfChild(node->treeItem());
        if (j >= 0 && j + 1 < m_item->childCount())
            m_item->insertChild(j + 1, m_item->takeChild(j));
    }
    const int i = m_nodes.indexOf(node);
    m_nodes.move(i, i + 1);
}

// ---- RS485 ----

RS485Component::RS485Component(RS485Config *port, ModbusConfigServices *config, QMdiArea *mdiArea,
                               QDockWidget *libraryDock)
    : ModbusPortComponent(port, config, mdiArea, libraryDock)
{
    createNodes();
    connect(port, &RS485Config::masterOrSlaveChanged, this, &ModbusPortComponent::setChildrenEnable);
    connect(port, &RS485Config::removeAllDevice, this, &ModbusPortComponent::removeAllChildren);
}

RS485Config *RS485Component::port() const { return static_cast<RS485Config *>(m_port); }

bool RS485Component::devicesAllowed() const { return port()->masterOrSlave(); }

QWidget *RS485Component::createSubWindowWidget(QWidget *parent) { return new RS485ConfigWidget(port(), prompts(), parent); }

ModbusDevice *RS485Component::createGenericDevice() { return m_config ? m_config->addGenericRtuDevice(port()) : nullptr; }

ModbusDevice *RS485Component::createUserDefinedDevice(const QString &typeName)
{
    return m_config ? m_config->addUserDefinedRtuDevice(port(), typeName) : nullptr;
}

QWidget *RS485Component::libraryTable() { return m_config ? m_config->deviceTypeTable(false) : nullptr; }

// ---- Ethernet ----

TcpComponent::TcpComponent(TcpConfig *port, ModbusConfigServices *config, QMdiArea *mdiArea, QDockWidget *libraryDock)
    : ModbusPortComponent(port, config, mdiArea, libraryDock)
{
    createNodes();
    connect(port, &TcpConfig::isClientChanged, this, &ModbusPortComponent::setChildrenEnable);
    connect(port, &TcpConfig::removeAllDevice, this, &ModbusPortComponent::removeAllChildren);
}

TcpConfig *TcpComponent::port() const { return static_cast<TcpConfig *>(m_port); }

bool TcpComponent::devicesAllowed() const { return port()->isClient(); }

QWidget *TcpComponent::createSubWindowWidget(QWidget *parent) { return new TcpConfigWidget(port(), prompts(), parent); }

ModbusDevice *TcpComponent::createGenericDevice() { return m_config ? m_config->addGenericTcpDevice(port()) : nullptr; }

ModbusDevice *TcpComponent::createUserDefinedDevice(const QString &typeName)
{
    return m_config ? m_config->addUserDefinedTcpDevice(port(), typeName) : nullptr;
}

QWidget *TcpComponent::libraryTable() { return m_config ? m_config->deviceTypeTable(true) : nullptr; }
