// The controller configuration of a project: the model in use, its LCD, the IO
// mapping of the local IO and of the expansion modules, the system parameters,
// the division-by-zero settings, the field tables and the ports with their
// Modbus devices, kept in the project file's "configuration" element and written
// as the configuration image and the master tables. The IO mapping, the ports with
// their devices, the field tables and the master tables are parts of their own; the
// manager reads and writes the element and the tree of the page over them.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDomElement>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <memory>

#include "project/BranchRecords.h"
#include "modbus/FieldTable.h"
#include "ConfigTreeServices.h"
#include "IoMappingServices.h"
#include "project/VarBranchManagers.h"
#include "variables/Variable.h"

class FileWriteBatch;
class ConfigFieldTables;
class ConfigHost;
class ConfigIoMappings;
class ConfigMasterTables;
class ConfigModbusServices;
class ModbusConfigServices;
class ConfigPorts;
class ConfigIoMappingComponent;
class ConfigTreeWidget;
class ConfigurationComponent;
class DeviceComponent;
class DiagnosisDevice;
class ExtendIoMappingRootComponent;
class FieldRootComponent;
class LocalIoMappingComponent;
class ModbusPortComponent;
class QDockWidget;
class QMdiArea;
class QTreeWidgetItem;
class SystemConfigurationComponent;
class ExtendIoMapping;
class IoMapping;
class NormalConfigManager;
class FieldVarSelectDialog;
class ModbusDevice;
class ModbusDeviceGenericRtu;
class ModbusDeviceGenericTcp;
class ModbusDeviceUserDefinedRtu;
class ModbusDeviceUserDefinedTcp;
class RS485Config;
class TcpConfig;
class UserPrompts;
class XmlPreparedChildren;

class ConfigManager : public QObject,
                      public IoMappingServices,
                      public ConfigTreeServices
{
    Q_OBJECT
public:
    explicit ConfigManager(QDomElement configuration, QObject *parent = nullptr);
    ~ConfigManager() override;
    // The program around the configuration; without one the names are empty and nothing is renamed.
    void setHost(ConfigHost *host) { m_host = host; }
    // What the configuration and its pages ask of the user; it outlives the manager.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    UserPrompts *prompts() const override { return m_prompts; }

    void loadForDevice();
    void newFromCatalogue(const QString &modelName);
    void readCatalogue(const QString &modelName);
    // With a preparation the devices' register lists stay empty in the element and are kept
    // there as text, for XmlTextWriter to write the project file with.
    void save(XmlPreparedChildren *prepared = nullptr);

    QString deviceTypeName() const override { return m_model; }
    bool hasLcd() const;
    // Adds one module per type name; an eighth is refused with a warning.
    void addExtendModules(const QStringList &modules);
    ExtendIoMapping *addExtendModule(const QString &typeName) override;
    void removeExtendModule(ExtendIoMapping *module) override;
    void moveExtendModuleUp(ExtendIoMapping *module) override;
    void moveExtendModuleDown(ExtendIoMapping *module) override;
    ExtendIoMapping *createExtendIoMapping(const QString &typeName) const;
    QStringList extendModuleNames() const;
    bool extensionsAllowed() const { return m_extensionsAllowed; }

    // IO mapping, system parameters and the values the controller applies on stop.
    IoMapping *localIoMapping() const;
    QList<ExtendIoMapping *> extendIoMappings() const override;
    NormalConfigManager *systemParameters() const { return m_parameters.get(); }
    void assignIoAddresses() override;
    QList<int> hiddenParamCategories() const;
    quint8 divZeroCtrl() const override { return m_divZeroCtrl; }
    void setDivZeroCtrl(quint8 value) override { m_divZeroCtrl = value; }
    quint8 systemStopOut() const override { return m_systemStopOut; }
    void setSystemStopOut(quint8 value) override { m_systemStopOut = value; }
    QByteArray stopStateNode() const;
    // The IO channels as global variables, "Local" first, then "<module>_<k>"; a channel without
    // a chosen variable is given a generated one (kept in the channel) that differs from the
    // chosen ones, from the other globals and from the names generated before it.
    QList<IoMappingEntry> ioMappingVariables(const QSet<QString> &otherGlobals);
    QStringList usedIoVariableNames() const;

    // The Ethernet table (over every Ethernet port) and one serial table per RS485 port.
    QByteArray modbusTcpTable();
    QByteArray modbusRtuTable(RS485Config *port);
    QByteArray modbusTcpTableHeader();
    QByteArray modbusRtuTableHeader(RS485Config *port);
    void writeModbusTcpTable(QDataStream &stream);
    // False, with the reason in error, when a table could not be written. The table
    // of a serial port the model lacks is removed.
    bool writeModbusRtuTables(const QString &folder, QString *error);
    // The serial tables by file name ("/modbusRtu1.bin", "/modbusRtu2.bin"), the bindings checked
    // once; the serial data size is theirs. A save writes them into both build folders.
    QList<QPair<QString, QByteArray>> modbusRtuTables();
    static bool writeModbusRtuTables(const QString &folder, const QList<QPair<QString, QByteArray>> &tables,
                                     QString *error);
    // The same tables as files of a project save.
    static bool stageModbusRtuTables(FileWriteBatch &batch, const QString &folder,
                                     const QList<QPair<QString, QByteArray>> &tables);
    // The configuration image; empty, with the reason in error, when the controller would
    // not take it whole.
    QByteArray buildIoConfigImage(QString *error = nullptr) const;
    int modbusDataSize() const;

    // The ports with their devices, and the field tables.
    ConfigPorts *ports() const { return m_ports.get(); }
    ConfigFieldTables *fields() const { return m_fields.get(); }
    // What the Modbus devices, the port nodes and the field tables ask of the configuration.
    ModbusConfigServices *modbusServices() const;
    ConfigHost *host() const { return m_host; }

    QStringList globalVariableNames() const override;
    QStringList blockNames() const override;
    void renameProgramReferences(const QString &oldName, const QString &newName) override;
    void renameDisplayReferences(const QString &newName, const QString &oldName) override;

    // The configuration tree of the page, built once and taken down with the manager.
    void buildTree(ConfigTreeWidget *tree, QMdiArea *mdiArea, QDockWidget *catalogDock);
    ConfigurationComponent *rootNode() const { return m_rootNode; }
    DeviceComponent *deviceNode() const { return m_deviceNode; }
    ExtendIoMappingRootComponent *extendRootNode() const { return m_extendRootNode; }
    QList<ModbusPortComponent *> portNodes() const { return m_portNodes; }
    FieldRootComponent *fieldRootNode() const { return m_fieldRoot; }
    void setDeviceConnected(bool connected);
    void deviceDownloadFinished();
    void deviceDownloadProgress(float percent, bool ok);
    QString firmwareVersion() const override;
    QString connectedFirmwareType() const override;
    bool downloadFirmware(const QString &path) override;
    void switchControllerType() override;
    QMdiArea *configMdiArea() const override { return m_mdiArea; }
    QDockWidget *catalogDock() const { return m_catalogDock; }
    QWidget *createDivZeroWidget() override;
    QList<DeviceCatalogueEntry> extensionCatalogue() const override;
    ExtendDevicesTableWidget *extendDevicesTable() const override;
    // The IO mapping as a file of its own, and back (same controller model only).
    void exportIoMapping(const QString &path) override;
    void importIoMapping(const QString &path) override;

private:
    void buildPortNodes(QTreeWidgetItem *deviceItem);
    void buildParameterNodes(QTreeWidgetItem *deviceItem);
    void destroyTree();
    QDomElement catalogueEntry(const QString &modelName) const;
    void loadParameters(const QDomElement &saved);
signals:
    // Added, removed, moved or imported modules.
    void extendModulesChanged();

private:
    QDomElement m_element;
    QString m_model;
    std::unique_ptr<ConfigModbusServices> m_modbus;
    std::unique_ptr<ConfigIoMappings> m_io;
    std::unique_ptr<ConfigPorts> m_ports;
    std::unique_ptr<ConfigFieldTables> m_fields;
    std::unique_ptr<ConfigMasterTables> m_masterTables;
    std::unique_ptr<NormalConfigManager> m_parameters;
    ConfigHost *m_host = nullptr;
    UserPrompts *m_prompts = nullptr;
    bool m_extensionsAllowed = true;
    bool m_lcd = false;
    quint8 m_divZeroCtrl = 0;
    quint8 m_systemStopOut = 0;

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
    bool m_deviceNodeReady = false;
};
