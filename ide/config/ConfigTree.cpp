// The configuration page's tree, the services its nodes ask for, and the IO
// mapping export and import.
#include "ConfigTree.h"

#include "ConfigFirmware.h"
#include "ConfigHost.h"
#include "ConfigIoMappingComponent.h"
#include "ConfigIoMappings.h"
#include "ConfigManager.h"
#include "ConfigPorts.h"
#include "ConfigSectionComponent.h"
#include "ConfigSystemDivZeroWidget.h"
#include "ConfigTreeWidget.h"
#include "ConfigurationComponent.h"
#include "DeviceComponent.h"
#include "ExtendIoMappingComponent.h"
#include "ExtendIoMappingRootComponent.h"
#include "IoMapping.h"
#include "LocalIoMappingComponent.h"
#include "NormalConfigManager.h"
#include "SystemConfigurationComponent.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/FileWrite.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"
#include "modbus/FieldComponents.h"
#include "modbus/ModbusPortComponent.h"

#include <QDockWidget>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>

#include <utility>

ConfigTreeServices::~ConfigTreeServices() = default;

ConfigTree::ConfigTree(ConfigManager *config) : m_config(config) {}

ConfigTree::~ConfigTree() { destroy(); }

// The widgets are remembered so that rebuild() can use them again. The tree widget may be null:
// the nodes are then made and linked but shown nowhere.
void ConfigTree::build(ConfigTreeWidget *tree, QMdiArea *mdiArea, QDockWidget *catalogDock)
{
    // A second call while the nodes exist changes nothing, not even the remembered widgets;
    // destroy() has to come first.
    if (m_rootNode)
        return;
    m_treeWidget = tree;
    m_mdiArea = mdiArea;
    m_catalogDock = catalogDock;
    m_rootNode = new ConfigurationComponent;
    m_deviceNode = new DeviceComponent(this, mdiArea);
    m_ioMappingNode = new ConfigIoMappingComponent(this);
    m_localIoNode = new LocalIoMappingComponent(m_config->localIoMapping(), mdiArea);
    m_systemNode = new SystemConfigurationComponent(this, mdiArea);
    // Made even when extensions are not allowed; the node then stays outside the tree but still
    // has to be deleted in destroy().
    m_extendRootNode = new ExtendIoMappingRootComponent(this, catalogDock);
    if (tree)
        tree->setCatalogDock(catalogDock);

    // The device gets its children in this order: system, IO mapping, field tables, ports,
    // parameters.
    TreeItemWithComponent *device = m_deviceNode->treeItem();
    m_rootNode->treeItem()->addChild(device);
    device->addChild(m_systemNode->treeItem());
    device->addChild(m_ioMappingNode->treeItem());
    m_ioMappingNode->treeItem()->addChild(m_localIoNode->treeItem());
    if (m_config->extensionsAllowed())
        m_ioMappingNode->treeItem()->addChild(m_extendRootNode->treeItem());
    buildPortNodes(device);
    buildParameterNodes(device);
    // Attached last, so that expandAll() opens the nodes of all the branches above.
    if (tree) {
        tree->addTopLevelItem(m_rootNode->treeItem());
        tree->expandAll();
    }
}

// Has an effect only when the nodes are gone: call destroy() first, or the guard in build()
// returns at once.
void ConfigTree::rebuild() { build(m_treeWidget, m_mdiArea, m_catalogDock); }

// The field tables, then a node per port with its devices.
void ConfigTree::buildPortNodes(QTreeWidgetItem *deviceItem)
{
    ModbusConfigServices *services = m_config->modbusServices();
    m_fieldRoot = new FieldRootComponent(services, m_mdiArea);
    deviceItem->addChild(m_fieldRoot->treeItem());
    // RS485 ports come first, then TCP ports, in one list that destroy() empties; otherwise a
    // rebuild would add the old nodes again.
    for (RS485Config *port : m_config->ports()->rs485())
        m_portNodes << new RS485Component(port, services, m_mdiArea, m_catalogDock);
    for (TcpConfig *port : m_config->ports()->tcp())
        m_portNodes << new TcpComponent(port, services, m_mdiArea, m_catalogDock);
    for (ModbusPortComponent *node : qAsConst(m_portNodes))
        deviceItem->addChild(node->treeItem());
}

void ConfigTree::buildParameterNodes(QTreeWidgetItem *deviceItem)
{
    NormalConfigManager *parameters = m_config->systemParameters();
    if (!parameters)
        return;
    deviceItem->addChild(parameters->treeItem(m_mdiArea));
    if (!m_treeWidget)
        return;
    // The check box of an optional section is its download switch.
    connect(m_treeWidget, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // Asked for again at each signal, so the handler does not work with a manager remembered
        // from build().
        NormalConfigManager *parameters = m_config->systemParameters();
        if (column != 0 || !parameters)
            return;
        // The signal covers every item of the tree, so the item is looked up among the section
        // nodes; sections without checkEnable() are passed over. Only a full check counts as on, a
        // partial one as off.
        for (ConfigSectionComponent *node : parameters->sectionNodes())
            if (node->treeItem() == item && node->section()->checkEnable()) {
                parameters->setSectionChecked(node->section()->name(), item->checkState(0) == Qt::Checked);
                return;
            }
    });
}

// Deletes the nodes but keeps the widget pointers for rebuild(), so a tree widget and dock that
// were given must still exist when this runs, in the destructor too. On a tree that is not built
// the deletes do nothing.
void ConfigTree::destroy()
{
    // The controller node takes no reports while the tree comes down.
    DeviceComponent *device = std::exchange(m_deviceNode, nullptr);
    // Stops check box reports during the deletions, and keeps a rebuild from connecting the
    // handler a second time.
    if (m_treeWidget)
        disconnect(m_treeWidget, &QTreeWidget::itemChanged, this, nullptr);
    // The shown catalogue is detached before the nodes go, so that the dock keeps no widget from
    // the old tree.
    if (m_catalogDock && m_catalogDock->widget()) {
        QWidget *shown = m_catalogDock->widget();
        shown->hide();
        shown->setParent(nullptr);
        m_catalogDock->setWidget(nullptr);
    }
    // Without a dock the tree widget leaves catalogue handling alone until build() sets one again.
    if (m_treeWidget)
        m_treeWidget->setCatalogDock(nullptr);
    qDeleteAll(m_portNodes);
    m_portNodes.clear();
    delete m_fieldRoot;
    m_fieldRoot = nullptr;
    delete m_rootNode;
    m_rootNode = nullptr;
    delete device;
    delete m_ioMappingNode;
    m_ioMappingNode = nullptr;
    delete m_localIoNode;
    m_localIoNode = nullptr;
    delete m_systemNode;
    m_systemNode = nullptr;
    delete m_extendRootNode;
    m_extendRootNode = nullptr;
}

UserPrompts *ConfigTree::prompts() const { return m_config->prompts(); }

QString ConfigTree::deviceTypeName() const { return m_config->deviceTypeName(); }

quint8 ConfigTree::divZeroCtrl() const { return m_config->divZeroCtrl(); }

void ConfigTree::setDivZeroCtrl(quint8 value) { m_config->setDivZeroCtrl(value); }

quint8 ConfigTree::systemStopOut() const { return m_config->systemStopOut(); }

void ConfigTree::setSystemStopOut(quint8 value) { m_config->setSystemStopOut(value); }

QWidget *ConfigTree::createDivZeroWidget()
{
    // The page gets this object as its services, so its choices come back through setDivZeroCtrl()
    // and setSystemStopOut(). Building the page already sends the starting values once.
    return new ConfigSystemDivZeroWidget(this, m_config->divZeroCtrl(), m_config->systemStopOut(), nullptr);
}

QList<ExtendIoMapping *> ConfigTree::extendIoMappings() const { return m_config->extendIoMappings(); }

// Module changes are passed to the configuration; the calls here make, remove or reorder no nodes
// themselves.
ExtendIoMapping *ConfigTree::addExtendModule(const QString &typeName) { return m_config->addExtendModule(typeName); }

void ConfigTree::removeExtendModule(ExtendIoMapping *module) { m_config->removeExtendModule(module); }

void ConfigTree::moveExtendModuleUp(ExtendIoMapping *module) { m_config->moveExtendModuleUp(module); }

void ConfigTree::moveExtendModuleDown(ExtendIoMapping *module) { m_config->moveExtendModuleDown(module); }

void ConfigTree::assignIoAddresses() { m_config->assignIoAddresses(); }

QList<DeviceCatalogueEntry> ConfigTree::extensionCatalogue() const
{
    return m_config->resource().getExtensionDevices();
}

ExtendDevicesTableWidget *ConfigTree::extendDevicesTable() const
{
    return m_config->resource().getExtendDevicesTable();
}

void ConfigTree::switchControllerType()
{
    if (m_config->host())
        m_config->host()->switchControllerType();
}

FirmwareServices *ConfigTree::firmware() const { return m_config->firmware(); }

void ConfigTree::exportIoMapping(const QString &path)
{
    m_config->save();
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("IoMapping"));
    document.appendChild(root);
    const QString plcopen = QStringLiteral("http://www.plcopen.org/xml/tc6_0201");
    // importIoMapping() compares this name and refuses a file from another model.
    root.setAttribute(QStringLiteral("deviceTypeName"), m_config->deviceTypeName());
    root.setAttribute(QStringLiteral("xmlns:ns1"), plcopen);
    root.setAttribute(QStringLiteral("xmlns:xhtml"), QStringLiteral("http://www.w3.org/1999/xhtml"));
    root.setAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    root.setAttribute(QStringLiteral("xmlns"), plcopen);
    QDomElement local = document.createElement(QStringLiteral("localIoMapping"));
    // Appended even if there is no local mapping, because the import ends when this element is
    // absent.
    root.appendChild(local);
    if (m_config->localIoMapping())
        m_config->localIoMapping()->writeXml(local);
    if (m_config->extensionsAllowed()) {
        QDomElement modules = document.createElement(QStringLiteral("ExtendDevicesIoMapping"));
        root.appendChild(modules);
        m_config->io()->writeModules(modules);
    }
    // Written whole or not at all.
    QString error;
    // The document is built without an XML declaration, so the line is put in front.
    if (!writeFileWhole(path, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + xmlDocumentBytes(document),
                        &error))
        handedPrompts(prompts(), "The configuration tree").warning(nullptr, QStringLiteral("warning!"), error);
}

// Reads and checks the whole file before the mapping is touched, so each early return leaves it as
// it was. Only after the last check are the module nodes dropped, the mapping replaced and new
// nodes made.
void ConfigTree::importIoMapping(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    QString error;
    if (!XmlDocumentReader::parse(QString::fromUtf8(file.readAll()), &document, &error)) {
        handedPrompts(prompts(), "The configuration tree")
            .warning(nullptr, QStringLiteral("warning!"),
                QStringLiteral("The IO mapping file \"%1\" could not be read. %2")
                    .arg(QFileInfo(path).fileName(), error));
        return;
    }
    const QDomElement root = document.documentElement();
    const QString fileModel = root.attribute(QStringLiteral("deviceTypeName"));
    // A file without the attribute gives an empty name and is turned away unless the controller's
    // own name is empty too.
    if (fileModel != m_config->deviceTypeName()) {
        handedPrompts(prompts(), "The configuration tree")
            .information(nullptr, QStringLiteral("Waring!"),
                QStringLiteral("Main device type(%1) not matched!\nHas Ended Import.").arg(fileModel));
        return;
    }
    const QDomElement local = xmlFindChildElement(root, QStringLiteral("localIoMapping"));
    const QDomElement modulesElement = xmlFindChildElement(root, QStringLiteral("ExtendDevicesIoMapping"));
    QList<QDomElement> modules = xmlChildElements(modulesElement, QStringLiteral("ExtendDeviceIoMapping"));
    // A configuration without modules has no branch to hang the file's on.
    if (!m_config->extensionsAllowed())
        modules.clear();
    if (local.isNull()) {
        handedPrompts(prompts(), "The configuration tree")
            .information(nullptr, QStringLiteral("Waring!"),
                QStringLiteral("No local IO mapping in the file!\nHas Ended Import."));
        return;
    }
    // Seven modules pass, an eighth ends the import; modules dropped above because extensions are
    // not allowed do not count.
    if (modules.size() > 7) {
        handedPrompts(prompts(), "The configuration tree")
            .information(
                nullptr, QStringLiteral("Waring!"), QStringLiteral("At most 7 expansion modules.\nHas Ended Import."));
        return;
    }
    const QList<ExtendIoMapping *> current = m_config->extendIoMappings();
    const int n = current.size();
    // With no modules configured the test is passed at once, so a file with 3 modules goes in
    // without a question. Otherwise number, order and type names must agree: modules A, B against
    // a file with B, A lead to the question.
    bool matched = n == 0;
    if (!matched && !modulesElement.isNull() && modules.size() == n) {
        matched = true;
        for (int i = 0; i < n; ++i)
            matched = matched && modules[i].attribute(QStringLiteral("typeName")) == current[i]->typeName();
    }
    // Only an explicit Yes goes on; Cancel is the default answer.
    if (!matched
        && handedPrompts(prompts(), "The configuration tree")
                .question(nullptr, QString(), tr("Extend IO Modules is not full matched, Continue Importing?"),
                    QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
            != QMessageBox::Yes)
        return;

    // The module nodes show the mappings: they go first.
    if (m_extendRootNode)
        for (ExtendIoMappingComponent *child : m_extendRootNode->modules())
            m_extendRootNode->forgetModule(child);
    // Works without a built tree too: the mapping is replaced and only the node steps are skipped.
    const QList<ExtendIoMapping *> imported = m_config->replaceIoMapping(local, modules);
    // New nodes are made from the returned objects, not from the list read earlier.
    if (m_extendRootNode)
        for (ExtendIoMapping *mapping : imported)
            m_extendRootNode->adoptModule(mapping);
}
