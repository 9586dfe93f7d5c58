// The node "Extend": the expansion modules in bus order, added from the module dialog
// or by dropping a type from the device list, which it shows in the catalogue dock.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>
#include <QPointer>

class ConfigTreeServices;
class ExtendIoMapping;
class ExtendIoMappingComponent;
#include <QDockWidget>
class QMenu;

class ExtendIoMappingRootComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    ExtendIoMappingRootComponent(ConfigTreeServices *config, QDockWidget *catalogDock);
    ~ExtendIoMappingRootComponent() override;
    TreeItemWithComponent *treeItem() override;
    bool hasTreeItem() const { return m_item != nullptr; }
    int componentType() const override { return ExtendIoMappingRootComponentType; }
    void showContextMenu(const QPoint &position) override;
    QMenu *createContextMenu();
    void clicked() override { showDeviceList(); }
    bool canDrop(TreeItemWithComponent *item, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *item, const QMimeData *data) override;

    void showDeviceList();
    ExtendIoMappingComponent *addModule(const QString &typeName);
    void addModules(const QStringList &typeNames);
    QStringList moduleNames() const;
    QList<ExtendIoMappingComponent *> modules() const { return m_children; }
    void removeModule(ExtendIoMappingComponent *child);
    // For an import: a node for a mapping already in the list, and a node deleted
    // before its mapping goes.
    ExtendIoMappingComponent *adoptModule(ExtendIoMapping *mapping);
    void forgetModule(ExtendIoMappingComponent *child);
    void moveModuleUp(ExtendIoMappingComponent *child);
    void moveModuleDown(ExtendIoMappingComponent *child);
    bool canMoveUp(ExtendIoMappingComponent *child) const;
    bool canMoveDown(ExtendIoMappingComponent *child) const;
    ConfigTreeServices *config() const { return m_config; }

public slots:
    void addExtensionDevice();

private:
    void move(ExtendIoMappingComponent *child, int step);

    TreeItemWithComponent *m_item = nullptr;
    QPointer<QDockWidget> m_catalogDock;
    ConfigTreeServices *m_config;
    QList<ExtendIoMappingComponent *> m_children;
};
