// The configuration page's side of the configuration manager: the tree it builds and
// takes down, the services its nodes ask for, and the IO mapping export and import.
#include "ConfigManager.h"

#include "ConfigHost.h"
#include "ConfigIoMappingComponent.h"
#include "foundation/FileWrite.h"
#include "ConfigIoMappings.h"
#include "ConfigModbusServices.h"
#include "ConfigPorts.h"
#include "ConfigSectionComponent.h"
#include "NormalConfigManager.h"
#include "ConfigPrompts.h"
#include "ConfigSystemDivZeroWidget.h"
#include "ConfigTreeWidget.h"
#include "ConfigurationComponent.h"
#include "DeviceComponent.h"
#include "ExtendIoMappingComponent.h"
#include "ExtendIoMappingRootComponent.h"
#include "modbus/FieldComponents.h"
#include "IoMapping.h"
#include "LocalIoMappingComponent.h"
#include "modbus/ModbusPortComponent.h"
#include "foundation/PublicResource.h"
#include "core/ShellPrompts.h"
#include "SystemConfigurationComponent.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

#include <QFileInfo>
#include <QDockWidget>
#include <QDomDocument>
#include <QFile>
#include <QMdiArea>

ConfigTreeServices::~ConfigTreeServices() = default;

// The nodes are created first, then hung under the device item, and the root enters the widget
// last. A null widget is accepted: the nodes are still built, but nothing is displayed and no
// check box is followed.
void ConfigManager::buildTree(ConfigTreeWidget *tree, QMdiArea *mdiArea, QDockWidget *catalogDock)
{
    // The root node marks a built tree. A second call returns here and keeps the first widget, MDI
    // area and dock, so destroyTree has to run before the tree can be built on others.
    if (m_rootNode)
        return;
    m_treeWidget = tree;
    m_mdiArea = mdiArea;
    m_catalogDock = catalogDock;
    m_rootNode = new ConfigurationComponent;
    m_deviceNode = new DeviceComponent(this, mdiArea);
    // Connection and download reports are passed to the device node only while this flag is set.
    m_deviceNodeReady = true;
    m_ioMappingNode = new ConfigIoMappingComponent(this);
    // The node is given the mapping object itself, which is why an import resets that object in
    // place while the module mappings are cleared and created anew.
    m_localIoNode = new LocalIoMappingComponent(m_io->local(), mdiArea);
    m_systemNode = new SystemConfigurationComponent(this, mdiArea);
    // Created even when the model takes no modules. It is then left out of the branch below, so no
    // parent item holds it, and destroyTree deletes it through its own pointer.
    m_extendRootNode = new ExtendIoMappingRootComponent(this, catalogDock);
    if (tree)
        tree->setCatalogDock(catalogDock);

    TreeItemWithComponent *device = m_deviceNode->treeItem();
    m_rootNode->treeItem()->addChild(device);
    device->addChild(m_systemNode->treeItem());
    device->addChild(m_ioMappingNode->treeItem());
    m_ioMappingNode->treeItem()->addChild(m_localIoNode->treeItem());
    if (m_extensionsAllowed)
        m_ioMappingNode->treeItem()->addChild(m_extendRootNode->treeItem());
    buildPortNodes(device);
    buildParameterNodes(device);
    if (tree) {
        // The root goes in once the branches are complete: items outside a QTreeWidget emit no
        // itemChanged, so filling them does not look like a user toggling sections. expandAll
        // works on items in the view and therefore follows.
        tree->addTopLevelItem(m_rootNode->treeItem());
        tree->expandAll();
    }
}

// The field tables, then a node per port with its devices.
void ConfigManager::buildPortNodes(QTreeWidgetItem *deviceItem)
{
    m_fieldRoot = new FieldRootComponent(m_modbus.get(), m_mdiArea);
    deviceItem->addChild(m_fieldRoot->treeItem());
    // Serial ports come before Ethernet ports in the device branch, each group in the order
    // ConfigPorts lists it. The shared list lets destroyTree delete both kinds in one go.
    for (RS485Config *port : m_ports->rs485())
        m_portNodes << new RS485Component(port, m_modbus.get(), m_mdiArea, m_catalogDock);
    for (TcpConfig *port : m_ports->tcp())
        m_portNodes << new TcpComponent(port, m_modbus.get(), m_mdiArea, m_catalogDock);
    for (ModbusPortComponent *node : qAsConst(m_portNodes))
        deviceItem->addChild(node->treeItem());
}

void ConfigManager::buildParameterNodes(QTreeWidgetItem *deviceItem)
{
    if (!m_parameters)
        return;
    deviceItem->addChild(m_parameters->treeItem(m_mdiArea));
    if (!m_treeWidget)
        return;
    // The check box of an optional section is its download switch.
    connect(m_treeWidget, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // itemChanged reports changes in every column, while the check state read below is that of
        // column 0. The parameters are tested again because this handler runs long after the check
        // at the top of the method.
        if (column != 0 || !m_parameters)
            return;
        for (ConfigSectionComponent *node : m_parameters->sectionNodes())
            if (node->treeItem() == item && node->section()->checkEnable()) {
                // A changed text in column 0 arrives here too and merely hands over the unchanged
                // check state. Only Qt::Checked counts as on.
                m_parameters->setSectionChecked(node->section()->name(), item->checkState(0) == Qt::Checked);
                return;
            }
    });
}

// Undoes buildTree in an order that first cuts off whatever could still call into the nodes, then
// deletes them. Each pointer is set to null, which lets buildTree run again and makes the null
// tests in the other methods skip the missing nodes.
void ConfigManager::destroyTree()
{
    // Cleared before any deletion, so a connection or download report arriving during the teardown
    // stops at the flag although m_deviceNode is not null yet.
    m_deviceNodeReady = false;
    // A lambda cannot be named for disconnecting, so the null slot drops every itemChanged
    // connection received by this object. If it stayed, building again on the same widget would
    // handle each click twice.
    if (m_treeWidget)
        disconnect(m_treeWidget, &QTreeWidget::itemChanged, this, nullptr);
    if (m_catalogDock && m_catalogDock->widget()) {
        // A widget placed in a QDockWidget becomes its child. Taking it out of that parent first
        // keeps the dock from deleting it later along with itself.
        QWidget *shown = m_catalogDock->widget();
        shown->hide();
        shown->setParent(nullptr);
        m_catalogDock->setWidget(nullptr);
    }
    if (m_treeWidget)
        m_treeWidget->setCatalogDock(nullptr);
    qDeleteAll(m_portNodes);
    m_portNodes.clear();
    delete m_fieldRoot;
    m_fieldRoot = nullptr;
    delete m_rootNode;
    m_rootNode = nullptr;
    delete m_deviceNode;
    m_deviceNode = nullptr;
    delete m_ioMappingNode;
    m_ioMappingNode = nullptr;
    delete m_localIoNode;
    m_localIoNode = nullptr;
    delete m_systemNode;
    m_systemNode = nullptr;
    delete m_extendRootNode;
    m_extendRootNode = nullptr;
}

void ConfigManager::setDeviceConnected(bool connected)
{
    if (m_deviceNodeReady && m_deviceNode)
        m_deviceNode->setConnected(connected);
}

QWidget *ConfigManager::createDivZeroWidget()
{
    return new ConfigSystemDivZeroWidget(this, m_divZeroCtrl, m_systemStopOut, nullptr);
}

void ConfigManager::moveExtendModuleUp(ExtendIoMapping *module)
{
    // The signal follows only a move that took place; when moveModuleUp returns false, listeners
    // are not made to refresh.
    if (m_io->moveModuleUp(module))
        emit extendModulesChanged();
}

void ConfigManager::moveExtendModuleDown(ExtendIoMapping *module)
{
    if (m_io->moveModuleDown(module))
        emit extendModulesChanged();
}

QList<DeviceCatalogueEntry> ConfigManager::extensionCatalogue() const { return shellResource()->getExtensionDevices(); }

ExtendDevicesTableWidget *ConfigManager::extendDevicesTable() const { return shellResource()->getExtendDevicesTable(); }

// Exporting also saves the configuration, then builds a separate document with the model name on
// its root. importIoMapping compares that name and looks up the same element names, so the two
// methods have to change together.
void ConfigManager::exportIoMapping(const QString &path)
{
    save();
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("IoMapping"));
    document.appendChild(root);
    const QString plcopen = QStringLiteral("http://www.plcopen.org/xml/tc6_0201");
    root.setAttribute(QStringLiteral("deviceTypeName"), m_model);
    root.setAttribute(QStringLiteral("xmlns:ns1"), plcopen);
    root.setAttribute(QStringLiteral("xmlns:xhtml"), QStringLiteral("http://www.w3.org/1999/xhtml"));
    root.setAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    root.setAttribute(QStringLiteral("xmlns"), plcopen);
    QDomElement local = document.createElement(QStringLiteral("localIoMapping"));
    root.appendChild(local);
    if (m_io->local())
        m_io->local()->writeXml(local);
    // For a model without modules the element is left out altogether, not written empty.
    if (m_extensionsAllowed) {
        QDomElement modules = document.createElement(QStringLiteral("ExtendDevicesIoMapping"));
        root.appendChild(modules);
        m_io->writeModules(modules);
    }
    // Written whole or not at all.
    QString error;
    // The document holds no XML declaration of its own, so it is put in front of the bytes here.
    if (!writeFileWhole(path, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + xmlDocumentBytes(document),
                        &error))
        ConfigPrompts::warn(m_prompts, QStringLiteral("warning!"), error);
}

// Every check and the question to the user come before the first change, so a refused or cancelled
// import leaves the mapping as it was. After that the modules are replaced as a whole and the
// local channels reset.
void ConfigManager::importIoMapping(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    QString error;
    if (!XmlDocumentReader::parse(QString::fromUtf8(file.readAll()), &document, &error)) {
        ConfigPrompts::warn(m_prompts, QStringLiteral("warning!"), QStringLiteral("The IO mapping file \"%1\" could not be read. %2")
                                                            .arg(QFileInfo(path).fileName(), error));
        return;
    }
    const QDomElement root = document.documentElement();
    const QString fileModel = root.attribute(QStringLiteral("deviceTypeName"));
    // The names must be equal character for character; a file without the attribute gives an empty
    // name and is refused for any named model.
    if (fileModel != m_model) {
        ConfigPrompts::inform(m_prompts, QStringLiteral("Waring!"),
                              QStringLiteral("Main device type(%1) not matched!\nHas Ended Import.").arg(fileModel));
        return;
    }
    const QDomElement local = xmlFindChildElement(root, QStringLiteral("localIoMapping"));
    const QDomElement modulesElement = xmlFindChildElement(root, QStringLiteral("ExtendDevicesIoMapping"));
    QList<QDomElement> modules = xmlChildElements(modulesElement, QStringLiteral("ExtendDeviceIoMapping"));
    // A configuration without modules has no branch to hang the file's on.
    if (!m_extensionsAllowed)
        modules.clear();
    if (local.isNull()) {
        ConfigPrompts::inform(m_prompts, QStringLiteral("Waring!"), QStringLiteral("No local IO mapping in the file!\nHas Ended Import."));
        return;
    }
    // The count is taken after the list was emptied for a model without modules: there a file with
    // 8 modules still passes and only its local part is used.
    if (modules.size() > 7) {
        ConfigPrompts::inform(m_prompts, QStringLiteral("Waring!"), QStringLiteral("At most 7 expansion modules.\nHas Ended Import."));
        return;
    }
    const QList<ExtendIoMapping *> current = m_io->modules();
    const int n = current.size();
    // With no modules present there is nothing to lose, so the file's modules are taken without
    // asking.
    bool matched = n == 0;
    // Types are compared position by position. Present modules A, B match a file with A, B; a file
    // with B, A or with A, B, C leads to the question.
    if (!matched && !modulesElement.isNull() && modules.size() == n) {
        matched = true;
        for (int i = 0; i < n; ++i)
            matched = matched && modules[i].attribute(QStringLiteral("typeName")) == current[i]->typeName();
    }
    if (!matched
        && ConfigPrompts::ask(m_prompts, QString(), tr("Extend IO Modules is not full matched, Continue Importing?"),
                              QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
               != QMessageBox::Yes)
        return;

    // The module nodes show the mappings: they go first.
    if (m_extendRootNode)
        for (ExtendIoMappingComponent *child : m_extendRootNode->modules())
            m_extendRootNode->forgetModule(child);
    m_io->clearModules();
    // The channels stay the catalogue's; the file gives their values.
    const QDomElement entry = catalogueEntry(m_model);
    if (!entry.isNull())
        m_io->local()->resetFromCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")), local);
    else
        m_io->local()->resetFromXml(local);
    for (const QDomElement &e : qAsConst(modules)) {
        ExtendIoMapping *mapping = createExtendIoMapping(e.attribute(QStringLiteral("typeName")));
        mapping->applySavedValues(e);
        // A module without a name attribute is named after its type.
        mapping->setName(e.attribute(QStringLiteral("name"), mapping->typeName()));
        m_io->appendModule(mapping);
        if (m_extendRootNode)
            m_extendRootNode->adoptModule(mapping);
    }
    // Runs once the local channels and all modules are in place, and before the signal, so
    // listeners find the new addresses.
    assignIoAddresses();
    emit extendModulesChanged();
}

void ConfigManager::deviceDownloadFinished()
{
    if (m_deviceNodeReady && m_deviceNode)
        m_deviceNode->downloadFinished();
}

void ConfigManager::deviceDownloadProgress(float percent, bool ok)
{
    if (m_deviceNodeReady && m_deviceNode)
        m_deviceNode->downloadProgress(percent, ok);
}

QString ConfigManager::firmwareVersion() const { return m_host ? m_host->firmwareVersion() : QString(); }

QString ConfigManager::connectedFirmwareType() const
{
    const QString model = m_host ? m_host->connectedModel() : QString();
    // An empty name must not reach the comparison, where it would equal any unfilled name of a
    // catalogue entry.
    if (model.isEmpty())
        return QString();
    // A model can be known under any of three names; the first entry with a match decides the file
    // type, and no match gives an empty string.
    for (const DeviceModelInfo &m : shellResource()->getDeviceModels())
        if (m.velkorName == model || m.norvaltName == model || m.tessunName == model)
            return m.firmwareFileType;
    return QString();
}

// Without a host the result is false and nothing is attempted.
bool ConfigManager::downloadFirmware(const QString &path) { return m_host && m_host->downloadFirmware(path); }

void ConfigManager::switchControllerType()
{
    if (m_host)
        m_host->switchControllerType();
}
