// The configuration-tree node of one Modbus device below its port's node: its
// name and icon, its page, and Delete, MoveUp and MoveDown in its menu.
#pragma once

#include <QObject>

#include "core/ComponentInterfaces.h"

class HandleSubWindow;
class ModbusDevice;
class ModbusPortComponent;
class QMdiArea;
class QMenu;

class ModbusDeviceComponent : public QObject,
                              public ComponentBaseInterface,
                              public ForProjectTreeInterface,
                              public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    static constexpr int ItemType = 34;
    static constexpr int ComponentType = 40;

    ModbusDeviceComponent(ModbusDevice *device, QMdiArea *mdiArea, ComponentBaseInterface *portNode);
    // Closes the page at once: it must not outlive the device.
    ~ModbusDeviceComponent() override;

    ModbusDevice *device() const { return m_device; }
    HandleSubWindow *subWindow() const { return m_subWindow; }
    void setText(const QString &text);

    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &position) override;
    void clicked() override;
    int componentType() const override { return ComponentType; }
    // The menu showContextMenu runs; the caller owns it.
    QMenu *createContextMenu();
    // Takes the device off its port, then deletes the node.
    void removeSelf();

public slots:
    void deleteMyself();
    void moveUp();
    void moveDown();

private:
    ModbusPortComponent *port() const;

    ModbusDevice *m_device;
    TreeItemWithComponent *m_item = nullptr;
    HandleSubWindow *m_subWindow;
    ComponentBaseInterface *m_portNode;
};
