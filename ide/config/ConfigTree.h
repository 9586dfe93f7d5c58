// The configuration page's tree over a project's configuration: the nodes it builds
// over the configuration's model and takes down before the model changes, the
// services the nodes ask for, and the IO mapping export and import they start.
#pragma once

#include <QList>
#include <QObject>

#include "ConfigTreeServices.h"

class ConfigIoMappingComponent;
class ConfigManager;
class ConfigTreeWidget;
class ConfigurationComponent;
class DeviceComponent;
class ExtendIoMappingRootComponent;
class FieldRootComponent;
class LocalIoMappingComponent;
class ModbusPortComponent;
class QDockWidget;
class QTreeWidgetItem;
class SystemConfigurationComponent;

class ConfigTree : public QObject, public ConfigTreeServices
{
    Q_OBJECT
public:
    explicit ConfigTree(ConfigManager *config);
    ~ConfigTree() override;

    // Built once over the page's widgets; rebuilt over the same ones after the model changed.
    void build(ConfigTreeWidget *tree, QMdiArea *mdiArea, QDockWidget *catalogDock);
    void destroy();
    void rebuild();
    bool isBuilt() const { return m_rootNode != nullptr; }

    ConfigurationComponent *rootNode() const { return m_rootNode; }
    DeviceComponent *deviceNode() const { return m_deviceNode; }
    ExtendIoMappingRootComponent *extendRootNode() const { return m_extendRootNode; }
    QList<ModbusPortComponent *> portNodes() const { return m_portNodes; }
    FieldRootComponent *fieldRootNode() const { return m_fieldRoot; }
    QDockWidget *catalogDock() const { return m_catalogDock; }

    UserPrompts *prompts() const override;
    QString deviceTypeName() const override;
    quint8 divZeroCtrl() const override;
    void setDivZeroCtrl(quint8 value) override;
    quint8 systemStopOut() const override;
    void setSystemStopOut(quint8 value) override;
    QWidget *createDivZeroWidget() override;
    // The IO mapping as a file of its own, and back (same controller model only).
    void exportIoMapping(const QString &path) override;
    void importIoMapping(const QString &path) override;
    QList<ExtendIoMapping *> extendIoMappings() const override;
    ExtendIoMapping *addExtendModule(const QString &typeName) override;
    void removeExtendModule(ExtendIoMapping *module) override;
    void moveExtendModuleUp(ExtendIoMapping *module) override;
    void moveExtendModuleDown(ExtendIoMapping *module) override;
    void assignIoAddresses() override;
    QMdiArea *configMdiArea() const override { return m_mdiArea; }
    QList<DeviceCatalogueEntry> extensionCatalogue() const override;
    ExtendDevicesTableWidget *extendDevicesTable() const override;
    void switchControllerType() override;
    FirmwareServices *firmware() const override;

private:
    void buildPortNodes(QTreeWidgetItem *deviceItem);
    void buildParameterNodes(QTreeWidgetItem *deviceItem);

    ConfigManager *m_config;
    ConfigTreeWidget *m_treeWidget = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    QDockWidget *m_catalogDock = nullptr;
    ConfigurationComponent *m_rootNode = nullptr;
    DeviceComponent *m_deviceNode = nullptr;
    ConfigIoMappingComponent *m_ioMappingNode = nullptr;
    SystemConfigurationComponent *m_systemNode = nullptr;
    LocalIoMappingComponent *m_localIoNode = nullptr;
    ExtendIoMappingRootComponent *m_extendRootNode = nullptr;
    QList<ModbusPortComponent *> m_portNodes;
    FieldRootComponent *m_fieldRoot = nullptr;
};
