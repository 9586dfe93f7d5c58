// The configuration-tree nodes of the ports: an RS485 port or the Ethernet
// port with its devices below, its settings page, the device-type library in
// the dock, generic devices from the menu and typed ones dropped from the library.
#pragma once

#include <QList>
#include <QObject>

#include "core/ComponentInterfaces.h"

class HandleSubWindow;
class ModbusConfigServices;
class UserPrompts;
class ModbusDevice;
class ModbusDeviceComponent;
class ModbusPort;
class QDockWidget;
class QMdiArea;
class QMenu;
class RS485Config;
class TcpConfig;

class ModbusPortComponent : public QObject,
                            public ComponentBaseInterface,
                            public ForProjectTreeInterface,
                            public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    ~ModbusPortComponent() override;

    ModbusPort *portModel() const { return m_port; }
    QList<ModbusDeviceComponent *> deviceNodes() const { return m_nodes; }
    HandleSubWindow *subWindow() const { return m_subWindow; }
    ModbusConfigServices *configuration() const { return m_config; }
    UserPrompts *prompts() const;
    QMdiArea *mdiArea() const { return m_mdiArea; }

    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &position) override;
    void clicked() override;
    bool canDrop(TreeItemWithComponent *target, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *target, const QMimeData *data) override;
    // None while the port takes no devices; the caller owns it.
    QMenu *createContextMenu();

    // Master (RS485) or client (Ethernet): the port polls devices.
    virtual bool devicesAllowed() const = 0;
    virtual int deviceLimit() const = 0;
    bool canMoveUp(ModbusDeviceComponent *node) const;
    bool canMoveDown(ModbusDeviceComponent *node) const;
    void moveChildUp(ModbusDeviceComponent *node);
    void moveChildDown(ModbusDeviceComponent *node);
    // Closes the device's page and deletes the device; the node's item is the node's.
    void removeChild(ModbusDeviceComponent *node);

public slots:
    void addGenericDevice();
    void setChildrenEnable(bool enable);
    void removeAllChildren();

protected:
    ModbusPortComponent(ModbusPort *port, ModbusConfigServices *config, QMdiArea *mdiArea, QDockWidget *libraryDock);
    void createNodes();
    virtual int itemType() const = 0;
    virtual QString iconPath() const = 0;
    virtual ModbusDevice *createGenericDevice() = 0;
    virtual ModbusDevice *createUserDefinedDevice(const QString &typeName) = 0;
    virtual QWidget *libraryTable() = 0;

    ModbusPort *m_port;
    ModbusConfigServices *m_config;
    QMdiArea *m_mdiArea;
    QDockWidget *m_libraryDock;

private:
    // A device more than the controller takes is refused with the warning.
    bool roomForDevice() const;
    void appendNode(ModbusDevice *device);

    TreeItemWithComponent *m_item = nullptr;
    HandleSubWindow *m_subWindow;
    QList<ModbusDeviceComponent *> m_nodes;
};

class RS485Component : public ModbusPortComponent
{
    Q_OBJECT
public:
    static constexpr int ComponentType = 38;
    RS485Component(RS485Config *port, ModbusConfigServices *config, QMdiArea *mdiArea, QDockWidget *libraryDock);
    RS485Config *port() const;

    QWidget *createSubWindowWidget(QWidget *parent) override;
    int componentType() const override { return ComponentType; }
    bool devicesAllowed() const override;
    int deviceLimit() const override { return 32; }

protected:
    int itemType() const override { return 32; }
    QString iconPath() const override { return QStringLiteral(":/VantrelIcon/RS485.png"); }
    ModbusDevice *createGenericDevice() override;
    ModbusDevice *createUserDefinedDevice(const QString &typeName) override;
    QWidget *libraryTable() override;
};

class TcpComponent : public ModbusPortComponent
{
    Q_OBJECT
public:
    static constexpr int ComponentType = 39;
    TcpComponent(TcpConfig *port, ModbusConfigServices *config, QMdiArea *mdiArea, QDockWidget *libraryDock);
    TcpConfig *port() const;

    QWidget *createSubWindowWidget(QWidget *parent) override;
    int componentType() const override { return ComponentType; }
    bool devicesAllowed() const override;
    int deviceLimit() const override { return 8; }

protected:
    int itemType() const override { return 33; }
    QString iconPath() const override { return QStringLiteral(":/VantrelIcon/ethernet.png"); }
    ModbusDevice *createGenericDevice() override;
    ModbusDevice *createUserDefinedDevice(const QString &typeName) override;
    QWidget *libraryTable() override;
};
