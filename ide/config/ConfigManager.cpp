#include "ConfigManager.h"
#include "ConfigHost.h"

#include "ConfigFieldTables.h"
#include "ConfigImage.h"
#include "ConfigIoMappings.h"
#include "ConfigMasterTables.h"
#include "ConfigModbusServices.h"
#include "ConfigPrompts.h"
#include "ConfigPorts.h"
#include "ExtendIoMappingRootComponent.h"
#include "modbus/FieldComponents.h"
#include "modbus/ModbusPortComponent.h"
#include "core/TreeItemWithComponent.h"
#include "IoMapping.h"
#include "NormalConfigManager.h"

#include "modbus/ModbusDevice.h"
#include "modbus/PortConfigs.h"
#include "foundation/PublicResource.h"
#include "core/ShellPrompts.h"
#include "foundation/Utils.h"
#include "variables/Variable.h"
#include "foundation/XmlTextWriter.h"

#include <QDataStream>
#include <QDomDocument>
#include <QSet>
#include <QTreeWidget>

namespace {
quint8 readContent(const QDomElement &e)
{
    bool ok = false;
    const int value = e.attribute(QStringLiteral("content")).toInt(&ok);
    return ok ? quint8(value) : 0;
}

// The model has the LCD when the "LCD" element says exactly "true".
bool lcdAvailable(const QDomElement &parent)
{
    return xmlFindChildElement(parent, QStringLiteral("LCD")).attribute(QStringLiteral("IsAvailable"))
        == QLatin1String("true");
}

// Expansion modules are allowed unless the entry's "ExtendDevice" is missing or says "false".
bool entryAllowsExtensions(const QDomElement &entry)
{
    const QDomElement e = xmlFindChildElement(entry, QStringLiteral("ExtendDevice"));
    return !e.isNull() && e.attribute(QStringLiteral("IsAvailable")) != QLatin1String("false");
}
} // namespace

ConfigManager::ConfigManager(QDomElement configuration, QObject *parent)
    : QObject(parent),
      m_element(configuration),
      m_modbus(std::make_unique<ConfigModbusServices>(this)),
      m_io(std::make_unique<ConfigIoMappings>(this)),
      m_ports(std::make_unique<ConfigPorts>()),
      m_fields(std::make_unique<ConfigFieldTables>(m_modbus.get())),
      m_masterTables(std::make_unique<ConfigMasterTables>(m_ports.get(), m_fields.get()))
{
}

ConfigManager::~ConfigManager()
{
    // The nodes point into the model: they go first.
    destroyTree();
    m_parameters.reset();
    m_io->clear();
    m_ports->clear();
    m_fields.reset();
}

void ConfigManager::loadParameters(const QDomElement &saved)
{
    const QString path = shellResource()->programDir() + QStringLiteral("/devices/controller/NormalConfigParams.xml");
    m_parameters = saved.isNull() ? NormalConfigManager::loadDefinitions(path, hiddenParamCategories())
                                  : NormalConfigManager::loadFromProject(path, hiddenParamCategories(), saved);
    m_ports->setParameters(m_parameters.get());
}

ModbusConfigServices *ConfigManager::modbusServices() const { return m_modbus.get(); }

IoMapping *ConfigManager::localIoMapping() const { return m_io->local(); }

QList<ExtendIoMapping *> ConfigManager::extendIoMappings() const { return m_io->modules(); }

int ConfigManager::modbusDataSize() const { return m_masterTables->dataSize(); }

QList<int> ConfigManager::hiddenParamCategories() const
{
    QList<int> hidden;
    if (m_ports->rs485().isEmpty())
        hidden << 1 << 6;
    else if (m_ports->rs485().size() == 1)
        hidden << 6;
    if (m_ports->tcp().isEmpty())
        hidden << 2 << 4 << -2;
    if (!hasLcd())
        hidden << 3;
    return hidden;
}

void ConfigManager::assignIoAddresses() { m_io->assignAddresses(); }

ExtendIoMapping *ConfigManager::createExtendIoMapping(const QString &typeName) const
{
    return m_io->createModule(typeName);
}

ExtendIoMapping *ConfigManager::addExtendModule(const QString &typeName)
{
    // The controller stops reading its image at a module number above 7.
    if (m_io->modules().size() >= ConfigImage::MaxModules) {
        ConfigPrompts::warn(m_prompts, QStringLiteral("warning!"), QStringLiteral("At most 7 expansion modules."));
        return nullptr;
    }
    ExtendIoMapping *mapping = createExtendIoMapping(typeName);
    m_io->appendModule(mapping);
    assignIoAddresses();
    emit extendModulesChanged();
    return mapping;
}

void ConfigManager::removeExtendModule(ExtendIoMapping *module)
{
    m_io->removeModule(module);
    emit extendModulesChanged();
}

QStringList ConfigManager::extendModuleNames() const { return m_io->moduleNames(); }

QStringList ConfigManager::usedIoVariableNames() const { return m_io->usedVariableNames(); }

QList<IoMappingEntry> ConfigManager::ioMappingVariables(const QSet<QString> &otherGlobals)
{
    return m_io->variables(otherGlobals);
}

QByteArray ConfigManager::stopStateNode() const
{
    return ConfigImage::stopStateNode(m_divZeroCtrl, m_systemStopOut, m_io->local(), m_io->modules());
}

QDomElement ConfigManager::catalogueEntry(const QString &modelName) const
{
    const QDomElement devices =
        xmlFindChildElement(shellResource()->controllerCatalogueDoc.documentElement(), QStringLiteral("Devices"));
    for (const QDomElement &e : xmlChildElements(devices, QStringLiteral("Device")))
        if (e.attribute(QStringLiteral("Name")) == modelName)
            return e;
    return QDomElement();
}

void ConfigManager::loadForDevice()
{
    if (m_element.isNull())
        return;
    m_model = m_element.attribute(QStringLiteral("deviceTypeName"));
    m_io->clear();
    const QDomElement entry = catalogueEntry(m_model);
    const QDomElement divZero = xmlFindChildElement(m_element, QStringLiteral("systemDivZeroCfg"));
    m_divZeroCtrl = readContent(xmlFindChildElement(divZero, QStringLiteral("DivZeroCtrl")));
    m_systemStopOut = readContent(xmlFindChildElement(divZero, QStringLiteral("SystemStopOut")));
    const QDomElement savedLocal = xmlFindChildElement(m_element, QStringLiteral("localIoMapping"));
    // The catalogue decides for a model it lists; for another one the file's own word counts.
    m_lcd = lcdAvailable(entry.isNull() ? m_element : entry);
    m_io->newLocal();
    if (entry.isNull())
        ConfigPrompts::warn(m_prompts, QStringLiteral("warning!"), QStringLiteral("Can not find the main controller model of :") + m_model);
    if (!entry.isNull()) {
        m_io->local()->readCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")));
        if (!savedLocal.isNull())
            m_io->local()->applySavedValues(savedLocal);
    } else if (!savedLocal.isNull()) {
        m_io->local()->readXml(savedLocal);
    }
    // A file without a local IO mapping (an early or hand-made one) is read as a new configuration
    // of its model, its "extendModule" entries as the modules.
    const QDomElement savedModules = xmlFindChildElement(m_element, QStringLiteral("ExtendDevicesIoMapping"));
    m_extensionsAllowed = savedLocal.isNull() ? entryAllowsExtensions(entry) : !savedModules.isNull();
    m_io->readModules(savedModules);
    if (m_extensionsAllowed)
        for (const QDomElement &e : xmlChildElements(m_element, QStringLiteral("extendModule")))
            m_io->appendModule(createExtendIoMapping(e.attribute(QStringLiteral("type"))));
    m_ports->readXml(entry, m_element);
    m_fields->readXml(m_element);
    loadParameters(xmlFindChildElement(m_element, QStringLiteral("normalConfigParams")));
    assignIoAddresses();
}

void ConfigManager::newFromCatalogue(const QString &modelName)
{
    m_model = modelName;
    m_io->clear();
    const QDomElement entry = catalogueEntry(modelName);
    m_ports->buildFromCatalogue(entry);
    m_io->newLocal();
    m_io->local()->readCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")));
    m_extensionsAllowed = entryAllowsExtensions(entry);
    m_lcd = lcdAvailable(entry);
    // A new project starts with one field table, "Field1".
    m_fields->add();
    loadParameters(QDomElement());
    assignIoAddresses();
}

void ConfigManager::readCatalogue(const QString &modelName)
{
    // The nodes show the old ports and modules: they go first and come back over the new ones.
    struct Rebuild {
        ConfigManager *c;
        ConfigTreeWidget *tree;
        QMdiArea *mdi;
        QDockWidget *dock;
        bool built;
        ~Rebuild()
        {
            if (built)
                c->buildTree(tree, mdi, dock);
        }
    } rebuild{this, m_treeWidget, m_mdiArea, m_catalogDock, m_rootNode != nullptr};
    destroyTree();
    m_model = modelName;
    const QDomElement entry = catalogueEntry(modelName);
    m_ports->adoptCatalogue(entry);
    const QDomElement extend = xmlFindChildElement(entry, QStringLiteral("ExtendDevice"));
    const QString available = extend.attribute(QStringLiteral("IsAvailable"));
    if (extend.isNull() || available == QLatin1String("false"))
        m_extensionsAllowed = false;
    else if (available == QLatin1String("true"))
        m_extensionsAllowed = true;
    // Modules the new model cannot take would not be written: they go now.
    if (!m_extensionsAllowed)
        m_io->clearModules();
    if (!m_io->local())
        m_io->newLocal();
    m_io->local()->refreshFromCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")));
    m_lcd = lcdAvailable(entry);
    // The sections follow the new model's ports and LCD at once, so that the save of the switch
    // does not download those of the old one; the values stay.
    QDomDocument values;
    QDomElement saved = values.createElement(QStringLiteral("normalConfigParams"));
    values.appendChild(saved);
    if (m_parameters)
        m_parameters->writeXml(saved);
    loadParameters(saved);
    assignIoAddresses();
}

bool ConfigManager::hasLcd() const { return m_lcd; }

void ConfigManager::addExtendModules(const QStringList &modules)
{
    if (!m_extensionsAllowed)
        return;
    // With the tree built the branch adds them, each with its node.
    if (m_extendRootNode) {
        m_extendRootNode->addModules(modules);
        return;
    }
    for (const QString &type : modules)
        if (!addExtendModule(type))
            break;
}

void ConfigManager::save(XmlPreparedChildren *prepared)
{
    if (prepared)
        prepared->clear();
    if (m_element.isNull())
        return;
    xmlClearElement(m_element);
    m_element.setAttribute(QStringLiteral("deviceTypeName"), m_model);
    QDomElement divZero = xmlCreateElement(m_element, QStringLiteral("systemDivZeroCfg"));
    xmlSetAttribute(xmlCreateElement(divZero, QStringLiteral("DivZeroCtrl")), QStringLiteral("content"),
                    QString::number(m_divZeroCtrl));
    xmlSetAttribute(xmlCreateElement(divZero, QStringLiteral("SystemStopOut")), QStringLiteral("content"),
                    QString::number(m_systemStopOut));
    xmlSetBoolAttribute(xmlCreateElement(m_element, QStringLiteral("LCD")), QStringLiteral("IsAvailable"), hasLcd());
    QDomElement local = xmlCreateElement(m_element, QStringLiteral("localIoMapping"));
    if (m_io->local())
        m_io->local()->writeXml(local);
    if (m_extensionsAllowed)
        m_io->writeModules(xmlCreateElement(m_element, QStringLiteral("ExtendDevicesIoMapping")));
    // A save never stores an address that does not fit its register type.
    m_fields->fitAddresses();
    m_fields->writeXml(xmlCreateElement(m_element, QStringLiteral("fieldsIoMapping")), prepared);
    m_ports->writeXml(m_element, prepared);
    if (m_parameters)
        m_parameters->writeXml(xmlCreateElement(m_element, QStringLiteral("normalConfigParams")));
}

QByteArray ConfigManager::modbusTcpTable() { return m_masterTables->tcpTable(); }

QByteArray ConfigManager::modbusRtuTable(RS485Config *port) { return m_masterTables->rtuTable(port); }

QByteArray ConfigManager::modbusTcpTableHeader() { return modbusTcpTable().left(20); }

QByteArray ConfigManager::modbusRtuTableHeader(RS485Config *port) { return modbusRtuTable(port).left(20); }

void ConfigManager::writeModbusTcpTable(QDataStream &stream)
{
    const QByteArray table = modbusTcpTable();
    stream.writeRawData(table.constData(), table.size());
}

QList<QPair<QString, QByteArray>> ConfigManager::modbusRtuTables() { return m_masterTables->rtuTables(); }

bool ConfigManager::writeModbusRtuTables(const QString &folder, QString *error)
{
    return writeModbusRtuTables(folder, modbusRtuTables(), error);
}

bool ConfigManager::writeModbusRtuTables(const QString &folder, const QList<QPair<QString, QByteArray>> &tables,
                                         QString *error)
{
    return ConfigMasterTables::writeRtuTables(folder, tables, error);
}

bool ConfigManager::stageModbusRtuTables(FileWriteBatch &batch, const QString &folder,
                                         const QList<QPair<QString, QByteArray>> &tables)
{
    return ConfigMasterTables::stageRtuTables(batch, folder, tables);
}

QStringList ConfigManager::globalVariableNames() const { return m_host ? m_host->globalVariableNames() : QStringList(); }

QStringList ConfigManager::blockNames() const { return m_host ? m_host->blockNames() : QStringList(); }

void ConfigManager::renameProgramReferences(const QString &oldName, const QString &newName)
{
    if (m_host)
        m_host->renameProgramReferences(oldName, newName);
}

void ConfigManager::renameDisplayReferences(const QString &newName, const QString &oldName)
{
    if (m_host)
        m_host->renameDisplayReferences(newName, oldName);
}

QByteArray ConfigManager::buildIoConfigImage(QString *error) const
{
    QString reason;
    const QList<ConfigImageNode> nodes =
        ConfigImage::collectNodes(m_parameters.get(), m_io->local(), m_model, m_io->modules(), stopStateNode(), &reason);
    if (reason.isEmpty())
        reason = ConfigImage::checkNodes(nodes, m_io->modules().size());
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return QByteArray();
    }
    return ConfigImage::build(nodes);
}
