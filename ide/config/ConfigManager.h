// The controller configuration of a project: the model in use, its LCD, the IO
// mapping of the local IO and of the expansion modules, the system parameters,
// the division-by-zero settings, the field tables and the ports with their
// Modbus devices, kept in the project file's "configuration" element. The manager
// owns this model, reads and writes the element, and hands out the parts that
// work on it: the ports, the field tables, the build files (the configuration
// image and the master tables), the page's tree, the firmware download and the
// services the Modbus devices and the IO mapping tables ask for.
#pragma once

#include <QDomElement>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

#include "project/BranchRecords.h"

class ConfigBuildFiles;
class ConfigFieldTables;
class ConfigFirmware;
class ConfigHost;
class ConfigIoMappingServices;
class ConfigIoMappings;
class ConfigModbusServices;
class ConfigPorts;
class ConfigTree;
class ExtendIoMapping;
class IoMapping;
class ModbusConfigServices;
class NormalConfigManager;
class PartlyReadFile;
class PublicResource;
class UserPrompts;
class XmlPreparedChildren;

// What a switch to another controller model takes from a configuration: the Modbus
// devices of the ports the model lacks ("name (port)"), the expansion modules it cannot
// take, and the variables of the IO channels that go with them.
struct ModelSwitchLoss
{
    QStringList devices;
    QStringList modules;
    QStringList variables;
};

class ConfigManager : public QObject
{
    Q_OBJECT
public:
    // resource: the program folder, catalogues and device types the configuration is made from;
    // it outlives the manager.
    ConfigManager(PublicResource &resource, QDomElement configuration, QObject *parent = nullptr);
    ~ConfigManager() override;
    // The program around the configuration; without one the names are empty and nothing is renamed.
    void setHost(ConfigHost *host) { m_host = host; }
    ConfigHost *host() const { return m_host; }
    // What the configuration and its pages ask of the user; it outlives the manager.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    UserPrompts *prompts() const { return m_prompts; }
    PublicResource &resource() const { return m_resource; }

    // notes: given what of the element the configuration does not take (and so a save would not write back).
    void loadForDevice(PartlyReadFile *notes = nullptr);
    void newFromCatalogue(const QString &modelName);
    void readCatalogue(const QString &modelName);
    // What readCatalogue with that model would drop; nothing is changed.
    ModelSwitchLoss lossOnSwitch(const QString &modelName) const;
    // With a preparation the devices' register lists stay empty in the element and are kept
    // there as text, for XmlTextWriter to write the project file with.
    void save(XmlPreparedChildren *prepared = nullptr);

    QString deviceTypeName() const { return m_model; }
    bool hasLcd() const { return m_lcd; }
    bool extensionsAllowed() const { return m_extensionsAllowed; }
    // Adds one module per type name; an eighth is refused with a warning.
    void addExtendModules(const QStringList &modules);
    // An add beyond the controller's limit gives none, with a warning.
    ExtendIoMapping *addExtendModule(const QString &typeName);
    void removeExtendModule(ExtendIoMapping *module);
    void moveExtendModuleUp(ExtendIoMapping *module);
    void moveExtendModuleDown(ExtendIoMapping *module);
    QStringList extendModuleNames() const;
    // The IO mapping read back from a file of its own, checked by the caller: the local
    // channels stay the catalogue's with the file's values, the modules become the file's.
    QList<ExtendIoMapping *> replaceIoMapping(const QDomElement &local, const QList<QDomElement> &modules);

    // IO mapping, system parameters and the values the controller applies on stop.
    ConfigIoMappings *io() const { return m_io.get(); }
    IoMapping *localIoMapping() const;
    QList<ExtendIoMapping *> extendIoMappings() const;
    NormalConfigManager *systemParameters() const { return m_parameters.get(); }
    void assignIoAddresses();
    quint8 divZeroCtrl() const { return m_divZeroCtrl; }
    void setDivZeroCtrl(quint8 value) { m_divZeroCtrl = value; }
    quint8 systemStopOut() const { return m_systemStopOut; }
    void setSystemStopOut(quint8 value) { m_systemStopOut = value; }
    // The IO channels as global variables, "Local" first, then "<module>_<k>"; a channel without
    // a chosen variable is given a generated one (kept in the channel) that differs from the
    // chosen ones, from the other globals and from the names generated before it.
    QList<IoMappingEntry> ioMappingVariables(const QSet<QString> &otherGlobals);
    QStringList usedIoVariableNames() const;

    // The parts that work on the model.
    ConfigPorts *ports() const { return m_ports.get(); }
    ConfigFieldTables *fields() const { return m_fields.get(); }
    ConfigBuildFiles *buildFiles() const { return m_buildFiles.get(); }
    ConfigTree *tree() const { return m_tree.get(); }
    ConfigFirmware *firmware() const { return m_firmware.get(); }
    // What the Modbus devices, the port nodes and the field tables ask of the configuration.
    ModbusConfigServices *modbusServices() const;

signals:
    // Added, removed, moved or imported modules.
    void extendModulesChanged();

private:
    QDomElement catalogueEntry(const QString &modelName) const;
    QList<int> hiddenParamCategories() const;
    void loadParameters(const QDomElement &saved);
    // The configuration into an empty element, as a save writes it.
    void writeXml(QDomElement element, XmlPreparedChildren *prepared) const;

    PublicResource &m_resource;
    QDomElement m_element;
    QString m_model;
    ConfigHost *m_host = nullptr;
    UserPrompts *m_prompts = nullptr;
    bool m_extensionsAllowed = true;
    bool m_lcd = false;
    quint8 m_divZeroCtrl = 0;
    quint8 m_systemStopOut = 0;
    std::unique_ptr<ConfigIoMappingServices> m_ioServices;
    std::unique_ptr<ConfigModbusServices> m_modbus;
    std::unique_ptr<ConfigIoMappings> m_io;
    std::unique_ptr<ConfigPorts> m_ports;
    std::unique_ptr<ConfigFieldTables> m_fields;
    std::unique_ptr<NormalConfigManager> m_parameters;
    std::unique_ptr<ConfigBuildFiles> m_buildFiles;
    std::unique_ptr<ConfigFirmware> m_firmware;
    // The nodes point into the model: declared last, they go first.
    std::unique_ptr<ConfigTree> m_tree;
};
