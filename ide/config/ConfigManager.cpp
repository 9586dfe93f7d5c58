#include "ConfigManager.h"
#include "ConfigHost.h"

#include "modbus/FieldVarSelectDialog.h"

#include "ConfigImage.h"
#include "ExtendIoMappingRootComponent.h"
#include "modbus/FieldComponents.h"
#include "modbus/GenericModbusWidget.h"
#include "modbus/ModbusPortComponent.h"
#include "core/TreeItemWithComponent.h"
#include "modbus/UserModbusDeviceWidget.h"
#include "IoMapping.h"
#include "NormalConfigManager.h"

#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceDefineManager.h"
#include "modbus/ModbusDiagnosis.h"
#include "modbus/ModbusItems.h"
#include "modbus/LittleEndian.h"
#include "modbus/ModbusMasterTable.h"
#include "modbus/PortConfigs.h"
#include "foundation/ProtectedWrite.h"
#include "foundation/PublicResource.h"
#include "foundation/SharedTables.h"
#include "core/ShellPrompts.h"
#include "foundation/Utils.h"
#include "variables/Variable.h"
#include "foundation/XmlTextWriter.h"

#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QTreeWidget>

namespace {
// The controller's Ethernet master polls at most this many devices.
constexpr int tcpMasterCapacity = 8;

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

ConfigManager::ConfigManager(QDomElement configuration, QObject *parent) : QObject(parent), m_element(configuration) {}

ConfigManager::~ConfigManager()
{
    // The nodes point into the model: they go first.
    destroyTree();
    m_parameters.reset();
    clearIoMappings();
    clearPorts();
    qDeleteAll(m_fieldTables);
}

void ConfigManager::clearIoMappings()
{
    m_localIo.reset();
    qDeleteAll(m_extendMappings);
    m_extendMappings.clear();
}

void ConfigManager::loadParameters(const QDomElement &saved)
{
    const QString path = shellResource()->programDir() + QStringLiteral("/devices/controller/NormalConfigParams.xml");
    m_parameters = saved.isNull() ? NormalConfigManager::loadDefinitions(path, hiddenParamCategories())
                                  : NormalConfigManager::loadFromProject(path, hiddenParamCategories(), saved);
    for (RS485Config *port : qAsConst(m_rs485))
        port->setNormalConfigManager(m_parameters.get());
}

QList<int> ConfigManager::hiddenParamCategories() const
{
    QList<int> hidden;
    if (m_rs485.isEmpty())
        hidden << 1 << 6;
    else if (m_rs485.size() == 1)
        hidden << 6;
    if (m_tcp.isEmpty())
        hidden << 2 << 4 << -2;
    if (!hasLcd())
        hidden << 3;
    return hidden;
}

void ConfigManager::assignIoAddresses()
{
    quint32 di = 0, dout = 0, ai = 0, ao = 0;
    if (m_localIo)
        m_localIo->assignAddresses(di, dout, ai, ao);
    for (ExtendIoMapping *m : qAsConst(m_extendMappings))
        m->assignAddresses(di, dout, ai, ao);
}

ExtendIoMapping *ConfigManager::createExtendIoMapping(const QString &typeName) const
{
    auto *mapping = new ExtendIoMapping(typeName, nullptr);
    mapping->setServices(const_cast<ConfigManager *>(this));
    const QDomElement devices =
        xmlFindChildElement(shellResource()->extendCatalogueDoc.documentElement(), QStringLiteral("Devices"));
    for (const QDomElement &e : xmlChildElements(devices, QStringLiteral("Device")))
        if (e.attribute(QStringLiteral("Name")) == typeName) {
            mapping->readCatalogue(xmlFindChildElement(e, QStringLiteral("IOs")));
            break;
        }
    return mapping;
}

ExtendIoMapping *ConfigManager::addExtendModule(const QString &typeName)
{
    // The controller stops reading its image at a module number above 7.
    if (m_extendMappings.size() >= ConfigImage::MaxModules) {
        showWarning(QStringLiteral("warning!"), QStringLiteral("At most 7 expansion modules."));
        return nullptr;
    }
    ExtendIoMapping *mapping = createExtendIoMapping(typeName);
    m_extendMappings << mapping;
    assignIoAddresses();
    emit extendModulesChanged();
    return mapping;
}

void ConfigManager::removeExtendModule(ExtendIoMapping *module)
{
    m_extendMappings.removeAll(module);
    delete module;
    emit extendModulesChanged();
}

QStringList ConfigManager::extendModuleNames() const
{
    QStringList names;
    for (const ExtendIoMapping *m : m_extendMappings)
        names << m->name();
    return names;
}

QStringList ConfigManager::usedIoVariableNames() const
{
    QStringList names;
    QList<const IoMapping *> mappings;
    if (m_localIo)
        mappings << m_localIo.get();
    for (const ExtendIoMapping *m : m_extendMappings)
        mappings << m;
    for (const IoMapping *m : mappings)
        for (const IoMappingRecord &r : m->records())
            if (!r.variable.isEmpty())
                names << r.variable;
    return names;
}

QList<IoMappingEntry> ConfigManager::ioMappingVariables(const QSet<QString> &otherGlobals)
{
    static const QRegularExpression brackets(QStringLiteral("\\([^()]*\\)"));
    QSet<QString> taken = otherGlobals;
    for (const QString &n : usedIoVariableNames())
        taken.insert(n);
    auto records = [&taken](IoMapping *mapping, const QString &prefix) {
        QList<IoMappingVarInfo> list;
        for (IoMappingRecord &r : mapping->records()) {
            QString name = r.variable;
            if (name.isEmpty()) {
                name = prefix + QString(r.name).remove(brackets);
                for (int counter = 1; taken.contains(name); ++counter)
                    name += QLatin1Char('_') + QString::number(counter);
                // Two channels must not end up as one variable.
                taken.insert(name);
                r.defaultVariable = name;
            }
            list.append({name, r.type, r.address, r.description, QString(), QString::number(r.defaultValue)});
        }
        return list;
    };
    QList<IoMappingEntry> groups;
    if (m_localIo) {
        const QList<IoMappingVarInfo> local = records(m_localIo.get(), QString());
        if (!local.isEmpty())
            groups.append({QStringLiteral("Local"), local});
    }
    for (int k = 1; k <= m_extendMappings.size(); ++k) {
        ExtendIoMapping *m = m_extendMappings[k - 1];
        const QList<IoMappingVarInfo> list = records(m, QStringLiteral("EXT%1_").arg(k));
        if (!list.isEmpty())
            groups.append({m->name() + QLatin1Char('_') + QString::number(k - 1), list});
    }
    return groups;
}

QByteArray ConfigManager::stopStateNode() const
{
    return ConfigImage::stopStateNode(m_divZeroCtrl, m_systemStopOut, m_localIo.get(), m_extendMappings);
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

void ConfigManager::clearPorts()
{
    qDeleteAll(m_rs485);
    m_rs485.clear();
    qDeleteAll(m_tcp);
    m_tcp.clear();
}

void ConfigManager::buildPortsFromCatalogue(const QString &modelName)
{
    clearPorts();
    const QDomElement entry = catalogueEntry(modelName);
    unsigned index = 0;
    for (const QDomElement &e : xmlChildElements(xmlFindChildElement(entry, QStringLiteral("RS485List")),
                                                 QStringLiteral("RS485"))) {
        auto *port = new RS485Config;
        port->initFromCatalogue(e, index++);
        m_rs485 << port;
    }
    int tcpIndex = 0;
    for (const QDomElement &e : xmlChildElements(xmlFindChildElement(entry, QStringLiteral("TCPList")),
                                                 QStringLiteral("TCP"))) {
        auto *port = new TcpConfig;
        port->initFromCatalogue(e, tcpIndex++);
        m_tcp << port;
    }
}

void ConfigManager::readFieldTables()
{
    qDeleteAll(m_fieldTables);
    m_fieldTables.clear();
    QList<QDomElement> stored = xmlChildElements(xmlFindChildElement(m_element, QStringLiteral("fieldsIoMapping")),
                                                 QStringLiteral("fieldIoMapping"));
    // An older layout keeps one table directly in the configuration.
    stored << xmlChildElements(m_element, QStringLiteral("fieldIoMapping"));
    for (const QDomElement &e : stored) {
        auto *table = new FieldTable(this);
        table->readXml(e);
        table->setName(e.hasAttribute(QStringLiteral("name")) ? e.attribute(QStringLiteral("name")) : newFieldTableName());
        m_fieldTables << table;
    }
}

void ConfigManager::loadForDevice()
{
    if (m_element.isNull())
        return;
    m_model = m_element.attribute(QStringLiteral("deviceTypeName"));
    clearIoMappings();
    const QDomElement entry = catalogueEntry(m_model);
    const QDomElement divZero = xmlFindChildElement(m_element, QStringLiteral("systemDivZeroCfg"));
    m_divZeroCtrl = readContent(xmlFindChildElement(divZero, QStringLiteral("DivZeroCtrl")));
    m_systemStopOut = readContent(xmlFindChildElement(divZero, QStringLiteral("SystemStopOut")));
    const QDomElement savedLocal = xmlFindChildElement(m_element, QStringLiteral("localIoMapping"));
    // The catalogue decides for a model it lists; for another one the file's own word counts.
    m_lcd = lcdAvailable(entry.isNull() ? m_element : entry);
    newLocalIoMapping();
    if (entry.isNull())
        showWarning(QStringLiteral("warning!"), QStringLiteral("Can not find the main controller model of :") + m_model);
    if (!entry.isNull()) {
        m_localIo->readCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")));
        if (!savedLocal.isNull())
            m_localIo->applySavedValues(savedLocal);
    } else if (!savedLocal.isNull()) {
        m_localIo->readXml(savedLocal);
    }
    // A file without a local IO mapping (an early or hand-made one) is read as a new configuration
    // of its model, its "extendModule" entries as the modules.
    const QDomElement savedModules = xmlFindChildElement(m_element, QStringLiteral("ExtendDevicesIoMapping"));
    m_extensionsAllowed = savedLocal.isNull() ? entryAllowsExtensions(entry) : !savedModules.isNull();
    for (const QDomElement &e : xmlChildElements(savedModules, QStringLiteral("ExtendDeviceIoMapping"))) {
        auto *mapping = new ExtendIoMapping;
        mapping->setServices(this);
        mapping->readXml(e);
        m_extendMappings << mapping;
    }
    if (m_extensionsAllowed)
        for (const QDomElement &e : xmlChildElements(m_element, QStringLiteral("extendModule")))
            m_extendMappings << createExtendIoMapping(e.attribute(QStringLiteral("type")));
    const QList<QDomElement> rs485 =
        xmlChildElements(xmlFindChildElement(m_element, QStringLiteral("rs485List")), QStringLiteral("rs485"));
    const QList<QDomElement> tcp =
        xmlChildElements(xmlFindChildElement(m_element, QStringLiteral("tcpList")), QStringLiteral("tcp"));
    if (!entry.isNull()) {
        // The allow flags always come from the catalogue; the rest from the file, by index.
        buildPortsFromCatalogue(m_model);
        for (RS485Config *port : m_rs485)
            for (const QDomElement &e : rs485)
                if (e.attribute(QStringLiteral("index")) == QString::number(port->index())) {
                    port->readSettingsXml(e);
                    break;
                }
        for (TcpConfig *port : m_tcp)
            for (const QDomElement &e : tcp)
                if (e.attribute(QStringLiteral("index")) == QString::number(port->index())) {
                    port->readSettingsXml(e);
                    break;
                }
    } else {
        clearPorts();
        for (const QDomElement &e : rs485) {
            auto *port = new RS485Config;
            port->readXml(e);
            m_rs485 << port;
        }
        for (const QDomElement &e : tcp) {
            auto *port = new TcpConfig;
            port->readXml(e);
            m_tcp << port;
        }
    }
    readFieldTables();
    loadParameters(xmlFindChildElement(m_element, QStringLiteral("normalConfigParams")));
    assignIoAddresses();
}

void ConfigManager::newFromCatalogue(const QString &modelName)
{
    m_model = modelName;
    clearIoMappings();
    buildPortsFromCatalogue(modelName);
    const QDomElement entry = catalogueEntry(modelName);
    newLocalIoMapping();
    m_localIo->readCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")));
    m_extensionsAllowed = entryAllowsExtensions(entry);
    m_lcd = lcdAvailable(entry);
    // A new project starts with one field table, "Field1".
    addFieldTable();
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
    // Each port of the new model takes the first current port of the same master (client)
    // permission, with its settings and devices; the rest go with their devices.
    QList<RS485Config *> serial;
    QList<RS485Config *> oldSerial = m_rs485;
    for (const QDomElement &e : xmlChildElements(xmlFindChildElement(entry, QStringLiteral("RS485List")),
                                                 QStringLiteral("RS485"))) {
        auto *port = new RS485Config;
        port->initFromCatalogue(e, unsigned(serial.size()));
        for (int i = 0; i < oldSerial.size(); ++i)
            if (oldSerial[i]->allowMaster() == port->allowMaster()) {
                delete port;
                port = oldSerial.takeAt(i);
                break;
            }
        port->setIndex(unsigned(serial.size()));
        serial << port;
    }
    qDeleteAll(oldSerial);
    m_rs485 = serial;
    QList<TcpConfig *> ethernet;
    QList<TcpConfig *> oldEthernet = m_tcp;
    for (const QDomElement &e : xmlChildElements(xmlFindChildElement(entry, QStringLiteral("TCPList")),
                                                 QStringLiteral("TCP"))) {
        auto *port = new TcpConfig;
        port->initFromCatalogue(e, ethernet.size());
        for (int i = 0; i < oldEthernet.size(); ++i)
            if (oldEthernet[i]->allowClient() == port->allowClient()) {
                delete port;
                port = oldEthernet.takeAt(i);
                break;
            }
        port->setIndex(ethernet.size());
        ethernet << port;
    }
    qDeleteAll(oldEthernet);
    m_tcp = ethernet;
    const QDomElement extend = xmlFindChildElement(entry, QStringLiteral("ExtendDevice"));
    const QString available = extend.attribute(QStringLiteral("IsAvailable"));
    if (extend.isNull() || available == QLatin1String("false"))
        m_extensionsAllowed = false;
    else if (available == QLatin1String("true"))
        m_extensionsAllowed = true;
    // Modules the new model cannot take would not be written: they go now.
    if (!m_extensionsAllowed) {
        qDeleteAll(m_extendMappings);
        m_extendMappings.clear();
    }
    if (!m_localIo)
        newLocalIoMapping();
    m_localIo->refreshFromCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")));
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
    if (m_localIo)
        m_localIo->writeXml(local);
    if (m_extensionsAllowed) {
        QDomElement modules = xmlCreateElement(m_element, QStringLiteral("ExtendDevicesIoMapping"));
        for (const ExtendIoMapping *m : qAsConst(m_extendMappings))
            m->writeXml(xmlCreateElement(modules, QStringLiteral("ExtendDeviceIoMapping")));
    }
    QDomElement fields = xmlCreateElement(m_element, QStringLiteral("fieldsIoMapping"));
    for (const FieldTable *table : m_fieldTables)
        table->writeXml(xmlCreateElement(fields, QStringLiteral("fieldIoMapping")), prepared);
    QDomElement rs485 = xmlCreateElement(m_element, QStringLiteral("rs485List"));
    for (const RS485Config *port : m_rs485)
        port->writeXml(xmlCreateElement(rs485, QStringLiteral("rs485")), prepared);
    QDomElement tcp = xmlCreateElement(m_element, QStringLiteral("tcpList"));
    for (const TcpConfig *port : m_tcp)
        port->writeXml(xmlCreateElement(tcp, QStringLiteral("tcp")), prepared);
    if (m_parameters)
        m_parameters->writeXml(xmlCreateElement(m_element, QStringLiteral("normalConfigParams")));
}

QSet<QString> ConfigManager::fieldVariableKeys() const
{
    QSet<QString> keys;
    for (const FieldTable *table : m_fieldTables)
        for (const FieldVariableRecord &r : table->variables())
            keys.insert(bindingKey(r.name, r.address, r.dataType));
    return keys;
}

QStringList ConfigManager::modbusDeviceNames() const
{
    QStringList names;
    for (const ModbusDevice *d : allDevices())
        names << d->name();
    return names;
}

QWidget *ConfigManager::deviceTypeTable(bool tcp)
{
    auto *library = qobject_cast<ModbusDeviceDefineManager *>(shellResource()->getModbusDeviceLibrary());
    if (!library)
        return nullptr;
    return tcp ? static_cast<QWidget *>(library->tcpTable()) : library->rtuTable();
}

QDialog *ConfigManager::createFieldVariableChooser(bool isInput, int dataType)
{
    return createFieldVarSelectDialog(isInput, dataType);
}

bool ConfigManager::chosenFieldVariable(QDialog *chooser, FieldVariableRecord *record) const
{
    auto *dialog = qobject_cast<FieldVarSelectDialog *>(chooser);
    FieldVariableRecord *chosen = dialog ? dialog->selectedRecord() : nullptr;
    if (!chosen)
        return false;
    *record = *chosen;
    return true;
}

void ConfigManager::revalidateBindings()
{
    FieldBindingIndex fieldVariables;
    for (const FieldTable *table : m_fieldTables)
        for (const FieldVariableRecord &r : table->variables())
            fieldVariables.insert(r.name, {r.address, r.dataType});
    for (ModbusDevice *d : allDevices())
        if (d->root())
            d->root()->revalidateBindings(fieldVariables);
}

QByteArray ConfigManager::modbusTcpTable()
{
    revalidateBindings();
    QList<ModbusDevice *> devices;
    for (const TcpConfig *port : m_tcp)
        devices << port->deviceList();
    const ModbusMasterTable table(devices, QStringLiteral("Ethernet"), tcpMasterCapacity);
    m_tcpDataSize = table.dataSize();
    return table.bytes();
}

QByteArray ConfigManager::modbusRtuTable(RS485Config *port)
{
    revalidateBindings();
    return ModbusMasterTable(port->deviceList(), port->portName()).bytes();
}

QByteArray ConfigManager::modbusTcpTableHeader() { return modbusTcpTable().left(20); }

QByteArray ConfigManager::modbusRtuTableHeader(RS485Config *port) { return modbusRtuTable(port).left(20); }

void ConfigManager::writeModbusTcpTable(QDataStream &stream)
{
    const QByteArray table = modbusTcpTable();
    stream.writeRawData(table.constData(), table.size());
}

QList<QPair<QString, QByteArray>> ConfigManager::modbusRtuTables()
{
    revalidateBindings();
    QList<QPair<QString, QByteArray>> tables;
    quint32 total = 0;
    for (RS485Config *port : m_rs485) {
        const QByteArray table = ModbusMasterTable(port->deviceList(), port->portName()).bytes();
        total += le32At(table, 16);
        const QString name = port->portName() == QLatin1String("RS485-1") ? QStringLiteral("/modbusRtu1.bin")
                                                                          : QStringLiteral("/modbusRtu2.bin");
        tables.append({name, table});
    }
    m_rtuDataSize = total;
    return tables;
}

bool ConfigManager::writeModbusRtuTables(const QString &folder, QString *error)
{
    return writeModbusRtuTables(folder, modbusRtuTables(), error);
}

bool ConfigManager::writeModbusRtuTables(const QString &folder, const QList<QPair<QString, QByteArray>> &tables,
                                         QString *error)
{
    QSet<QString> written;
    for (const auto &table : tables) {
        written << table.first;
        if (!writeProtectedFile(folder + table.first, table.second, QString(), error))
            return false;
    }
    // A table left from another model would travel in the download image.
    for (const QString &name : {QStringLiteral("/modbusRtu1.bin"), QStringLiteral("/modbusRtu2.bin")})
        if (!written.contains(name) && QFile::exists(folder + name) && !QFile::remove(folder + name)) {
            if (error)
                *error = QStringLiteral("Cannot remove %1").arg(folder + name);
            return false;
        }
    return true;
}

QList<ModbusDevice *> ConfigManager::allDevices() const
{
    QList<ModbusDevice *> devices;
    for (const RS485Config *port : m_rs485)
        devices << port->deviceList();
    for (const TcpConfig *port : m_tcp)
        devices << port->deviceList();
    return devices;
}

QString ConfigManager::newGenericDeviceName() const
{
    QSet<QString> names;
    for (const ModbusDevice *d : allDevices())
        if (!d->isUserDefined())
            names.insert(d->name());
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Generic Modbus_") + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

int ConfigManager::nextUserDeviceIndex(const QString &typeName) const
{
    QList<int> indices;
    for (const ModbusDevice *d : allDevices())
        if (d->isUserDefined()) {
            const auto *u = static_cast<const ModbusDeviceUserDefined *>(d);
            if (u->modbusDeviceTypeName() == typeName)
                indices << u->index();
        }
    std::sort(indices.begin(), indices.end());
    int k = 1;
    for (int i : indices) {
        if (i != k)
            break;
        ++k;
    }
    return k;
}

ModbusDeviceGenericRtu *ConfigManager::addGenericRtuDevice(RS485Config *port)
{
    return port->addGenericDevice(newGenericDeviceName());
}

ModbusDeviceGenericTcp *ConfigManager::addGenericTcpDevice(TcpConfig *port)
{
    return port->addGenericDevice(newGenericDeviceName());
}

ModbusDeviceUserDefinedRtu *ConfigManager::addUserDefinedRtuDevice(RS485Config *port, const QString &typeName)
{
    return port->addUserDefinedDevice(qobject_cast<ModbusDeviceDefineManager *>(shellResource()->getModbusDeviceLibrary()),
                                      typeName, nextUserDeviceIndex(typeName));
}

ModbusDeviceUserDefinedTcp *ConfigManager::addUserDefinedTcpDevice(TcpConfig *port, const QString &typeName)
{
    return port->addUserDefinedDevice(qobject_cast<ModbusDeviceDefineManager *>(shellResource()->getModbusDeviceLibrary()),
                                      typeName, nextUserDeviceIndex(typeName));
}

QStringList ConfigManager::fieldTableNames() const
{
    QStringList names;
    for (const FieldTable *t : m_fieldTables)
        names << t->name();
    return names;
}

QString ConfigManager::newFieldTableName() const
{
    const QStringList names = fieldTableNames();
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Field") + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

FieldTable *ConfigManager::addFieldTable()
{
    auto *table = new FieldTable(this);
    table->createModel();
    table->setName(newFieldTableName());
    m_fieldTables << table;
    return table;
}

void ConfigManager::removeFieldTable(FieldTable *table)
{
    m_fieldTables.removeAll(table);
    delete table;
}

void ConfigManager::moveFieldVariables(const QString &name, const QString &address, FieldTable *target)
{
    for (FieldTable *source : m_fieldTables) {
        const QList<FieldVariableRecord> vars = source->variables();
        for (int row = 0; row < vars.size(); ++row)
            if (vars[row].name == name && vars[row].address == address) {
                target->appendVariable(vars[row]);
                target->dropVariables();
                source->dragVariables(row);
                source->removeVariable(row);
                return;
            }
    }
}

bool ConfigManager::containsFieldVariable(const QString &name, int dataType) const
{
    for (const FieldTable *t : m_fieldTables)
        for (const FieldVariableRecord &r : t->variables())
            if (r.name == name && r.dataType == dataType)
                return true;
    return false;
}

QList<FieldVariableRecord> ConfigManager::fieldVariablesOfKind(bool isInput, int dataType) const
{
    QList<FieldVariableRecord> list;
    for (const FieldTable *t : m_fieldTables)
        for (const FieldVariableRecord &r : t->variables())
            if (r.isInput == isInput && r.dataType == dataType)
                list << r;
    return list;
}

FieldVariableRecord *ConfigManager::blankFieldVariable()
{
    m_blankFieldVariable.name.clear();
    m_blankFieldVariable.description.clear();
    m_blankFieldVariable.address.clear();
    return &m_blankFieldVariable;
}

FieldVarSelectDialog *ConfigManager::createFieldVarSelectDialog(bool isInput, int dataType)
{
    QList<FieldVariableRecord *> records;
    for (FieldTable *t : qAsConst(m_fieldTables)) {
        for (int row = 0; row < t->variables().size(); ++row) {
            FieldVariableRecord *r = t->recordAt(row);
            if (r && r->isInput == isInput && r->dataType == dataType)
                records << r;
        }
    }
    auto *dialog = new FieldVarSelectDialog;
    dialog->setVariables(records, blankFieldVariable());
    return dialog;
}

QMap<QString, QString> ConfigManager::fieldVariableMap() const
{
    QMap<QString, QString> map;
    for (const FieldTable *t : m_fieldTables)
        for (const FieldVariableRecord &r : t->variables())
            map.insert(r.name, r.address);
    return map;
}

QList<FieldVariableRecord> ConfigManager::otherFieldTableVariables(const FieldTable *except) const
{
    QList<FieldVariableRecord> list;
    for (const FieldTable *t : m_fieldTables)
        if (t != except)
            list << t->variables();
    return list;
}

bool ConfigManager::isVariableBound(const QString &name, const QString &address) const
{
    for (const ModbusDevice *d : allDevices())
        if (d->root())
            for (const ModbusRegsiterItem *r : d->root()->registers())
                if (r->label() == name && r->dataBlock() == address)
                    return true;
    return false;
}

void ConfigManager::renameBoundVariable(const QString &name, const QString &address)
{
    // An open page marks its own registers, so that its view shows the mark.
    for (ModbusDevice *d : allDevices()) {
        if (auto *generic = qobject_cast<GenericModbusWidget *>(d->page()))
            generic->renameVariable(name, address);
        else if (auto *user = qobject_cast<UserModbusDeviceWidget *>(d->page()))
            user->renameVariable(name, address);
    }
    for (ModbusDevice *d : allDevices())
        if (d->root())
            for (ModbusRegsiterItem *r : d->root()->registers())
                if (r->label() == name && r->dataBlock() == address)
                    r->setInvalidVar(true);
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

void ConfigManager::newLocalIoMapping()
{
    m_localIo = std::make_unique<IoMapping>();
    m_localIo->setServices(this);
}

QByteArray ConfigManager::buildIoConfigImage(QString *error) const
{
    QString reason;
    const QList<ConfigImageNode> nodes =
        ConfigImage::collectNodes(m_parameters.get(), m_localIo.get(), m_model, m_extendMappings, stopStateNode(), &reason);
    if (reason.isEmpty())
        reason = ConfigImage::checkNodes(nodes, m_extendMappings.size());
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return QByteArray();
    }
    return ConfigImage::build(nodes);
}
