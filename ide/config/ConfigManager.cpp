/*
 * Holds the model of one controller configuration and coordinates its parts: IO mappings, ports,
 * field tables, parameters and the tree that shows them. The content comes from a saved element,
 * from the catalogue entry of a new model, or from a switch to another model, and save writes it
 * back to the element. Ports and LCD decide which parameter categories are hidden, so they are
 * settled before the parameters are loaded. Addresses are assigned once the modules are in place.
 */
#include "ConfigManager.h"

#include "ConfigBuildFiles.h"
#include "ConfigFieldTables.h"
#include "ConfigFirmware.h"
#include "ConfigImage.h"
#include "ConfigIoMappingServices.h"
#include "ConfigIoMappings.h"
#include "ConfigModbusServices.h"
#include "ConfigPorts.h"
#include "ConfigTree.h"
#include "ExtendIoMappingRootComponent.h"
#include "IoMapping.h"
#include "NormalConfigManager.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "foundation/XmlTextWriter.h"
#include "modbus/ModbusDeviceDefineManager.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace {
quint8 readContent(const QDomElement &e)
{
    bool ok = false;
    // A missing or non-numeric attribute counts as 0. Larger numbers keep only their low eight
    // bits, so 300 would become 44.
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

// Whether a configuration that allows them now (or not) allows expansion modules on the entry's model.
bool extensionsAllowedOn(const QDomElement &entry, bool now)
{
    const QDomElement extend = xmlFindChildElement(entry, QStringLiteral("ExtendDevice"));
    const QString available = extend.attribute(QStringLiteral("IsAvailable"));
    if (extend.isNull() || available == QLatin1String("false"))
        return false;
    // An entry that says neither "true" nor "false" leaves the present state as it is. That is the
    // difference from entryAllowsExtensions, which has no earlier state and takes such an entry as
    // a yes.
    return available == QLatin1String("true") || now;
}
} // namespace

// Members are initialised in the order of their declaration in the class, not of this list. The
// two service objects must therefore be declared before m_io and m_fields, which receive their
// pointers. The helpers given this may only store it, as the manager is still under construction.
ConfigManager::ConfigManager(PublicResource &resource, QDomElement configuration, QObject *parent)
    : QObject(parent),
      m_resource(resource),
      m_element(configuration),
      m_ioServices(std::make_unique<ConfigIoMappingServices>(this)),
      m_modbus(std::make_unique<ConfigModbusServices>(this)),
      m_io(std::make_unique<ConfigIoMappings>(m_ioServices.get(), resource)),
      m_ports(std::make_unique<ConfigPorts>(
          qobject_cast<ModbusDeviceDefineManager *>(resource.getModbusDeviceLibrary()))),
      m_fields(std::make_unique<ConfigFieldTables>(m_modbus.get())),
      m_buildFiles(std::make_unique<ConfigBuildFiles>(this)),
      m_firmware(std::make_unique<ConfigFirmware>(this)),
      m_tree(std::make_unique<ConfigTree>(this))
{
}

ConfigManager::~ConfigManager()
{
    // The nodes point into the model: they go first.
    m_tree.reset();
    m_parameters.reset();
    // Only the contents go here; the emptied holders are destroyed with the other members after
    // this body.
    m_io->clear();
    m_ports->clear();
    m_fields.reset();
}

void ConfigManager::loadParameters(const QDomElement &saved)
{
    // The definitions come from the program's own file in either case; a saved element only adds
    // the project's values. The hidden categories are computed from the ports and the LCD, so both
    // must already belong to the current model.
    const QString path = m_resource.programDir() + QStringLiteral("/devices/controller/NormalConfigParams.xml");
    m_parameters = saved.isNull() ? NormalConfigManager::loadDefinitions(path, hiddenParamCategories())
                                  : NormalConfigManager::loadFromProject(path, hiddenParamCategories(), saved);
    // The assignment above destroyed any earlier set, so the ports are given the new one at once.
    m_ports->setParameters(m_parameters.get());
}

ModbusConfigServices *ConfigManager::modbusServices() const { return m_modbus.get(); }

IoMapping *ConfigManager::localIoMapping() const { return m_io->local(); }

QList<ExtendIoMapping *> ConfigManager::extendIoMappings() const { return m_io->modules(); }

QList<int> ConfigManager::hiddenParamCategories() const
{
    // Categories 1 and 6 depend on the number of RS485 ports: none hides both, one hides 6, two or
    // more hide neither. A model with one RS485 port, no TCP port and no LCD yields 6, 2, 4, -2,
    // 3.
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

ExtendIoMapping *ConfigManager::addExtendModule(const QString &typeName)
{
    // The controller stops reading its image at a module number above 7.
    if (m_io->modules().size() >= ConfigImage::MaxModules) {
        handedPrompts(m_prompts, "The configuration")
            .warning(nullptr, QStringLiteral("warning!"), QStringLiteral("At most 7 expansion modules."));
        return nullptr;
    }
    // The mapping belongs to m_io from the next line on; the returned pointer is for use only.
    // Callers must expect null when the limit was reached.
    ExtendIoMapping *mapping = m_io->createModule(typeName);
    m_io->appendModule(mapping);
    // Addresses are assigned before the signal, so that receivers already see the final ones.
    assignIoAddresses();
    emit extendModulesChanged();
    return mapping;
}

void ConfigManager::removeExtendModule(ExtendIoMapping *module)
{
    // The module is deleted before the signal goes out, so receivers must read the list afresh and
    // not touch the old pointer.
    m_io->removeModule(module);
    emit extendModulesChanged();
}

QStringList ConfigManager::extendModuleNames() const { return m_io->moduleNames(); }

QStringList ConfigManager::usedIoVariableNames() const { return m_io->usedVariableNames(); }

QList<IoMappingEntry> ConfigManager::ioMappingVariables(const QSet<QString> &otherGlobals)
{
    return m_io->variables(otherGlobals);
}

QDomElement ConfigManager::catalogueEntry(const QString &modelName) const
{
    const QDomElement devices =
        xmlFindChildElement(m_resource.controllerCatalogueDoc.documentElement(), QStringLiteral("Devices"));
    // The name has to match exactly, including case. A model that is not listed gives a null
    // element, which callers test or pass on as an entry without content.
    for (const QDomElement &e : xmlChildElements(devices, QStringLiteral("Device")))
        if (e.attribute(QStringLiteral("Name")) == modelName)
            return e;
    return QDomElement();
}

void ConfigManager::loadForDevice(PartlyReadFile *notes)
{
    // Without an element nothing is loaded and the present content stays.
    if (m_element.isNull())
        return;
    m_model = m_element.attribute(QStringLiteral("deviceTypeName"));
    // The old modules must go first, because readModules and appendModule only add to the list.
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
        handedPrompts(m_prompts, "The configuration")
            .warning(nullptr, QStringLiteral("warning!"),
                QStringLiteral("Can not find the main controller model of :") + m_model);
    if (!entry.isNull()) {
        // The channels have to exist before the saved values can be applied to them.
        m_io->local()->readCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")));
        if (!savedLocal.isNull())
            m_io->local()->applySavedValues(savedLocal);
    } else if (!savedLocal.isNull()) {
        // With no catalogue entry, the file is the only source for the channels themselves.
        m_io->local()->readXml(savedLocal);
    }
    // A file without a local IO mapping (an early or hand-made one) is read as a new configuration
    // of its model, its "extendModule" entries as the modules.
    const QDomElement savedModules = xmlFindChildElement(m_element, QStringLiteral("ExtendDevicesIoMapping"));
    // In a file with a local IO mapping, the mere presence of the modules element says that
    // expansion is allowed, even if it holds no module.
    m_extensionsAllowed = savedLocal.isNull() ? entryAllowsExtensions(entry) : !savedModules.isNull();
    m_io->readModules(savedModules);
    if (m_extensionsAllowed)
        for (const QDomElement &e : xmlChildElements(m_element, QStringLiteral("extendModule")))
            m_io->appendModule(m_io->createModule(e.attribute(QStringLiteral("type"))));
    // The ports are read before loadParameters, which hides categories by the number of ports.
    m_ports->readXml(entry, m_element);
    m_fields->readXml(m_element);
    loadParameters(xmlFindChildElement(m_element, QStringLiteral("normalConfigParams")));
    // This waits until modules of both forms are in the list, as the numbering runs across all of
    // them.
    assignIoAddresses();
    if (notes) {
        // To find what the file holds beyond what was understood, the model is written to a
        // throwaway document and compared with the original element, which stays unchanged.
        QDomDocument scratch;
        QDomElement written = scratch.createElement(m_element.tagName());
        scratch.appendChild(written);
        writeXml(written, nullptr);
        // The early form's module entries are read, into the modules written in their place.
        if (m_extensionsAllowed && savedLocal.isNull())
            for (const QDomElement &e : xmlChildElements(m_element, QStringLiteral("extendModule")))
                written.appendChild(scratch.importNode(e, true));
        notes->compareWritten(m_element, written);
    }
}

void ConfigManager::newFromCatalogue(const QString &modelName)
{
    // An unlisted model brings no warning here: its null entry leaves the configuration without
    // LCD and without expansion modules. The ports are built before loadParameters for the same
    // reason as in loadForDevice.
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
    const bool built = m_tree->isBuilt();
    m_tree->destroy();
    m_model = modelName;
    const QDomElement entry = catalogueEntry(modelName);
    m_ports->adoptCatalogue(entry);
    // The present permission goes in as well, because the new entry may leave the question open.
    m_extensionsAllowed = extensionsAllowedOn(entry, m_extensionsAllowed);
    // Modules the new model cannot take would not be written: they go now.
    if (!m_extensionsAllowed)
        m_io->clearModules();
    if (!m_io->local())
        m_io->newLocal();
    // The local mapping object is kept and refreshed rather than replaced, unlike in
    // newFromCatalogue, which starts with an empty one.
    m_io->local()->refreshFromCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")));
    m_lcd = lcdAvailable(entry);
    // The sections follow the new model's ports and LCD at once, so that the save of the switch
    // does not download those of the old one; the values stay.
    QDomDocument values;
    // The values travel through a temporary element: the old set writes them, and the new set,
    // with its own hidden categories, reads them back. Without an old set the element is empty but
    // not null, so loading still takes the path for saved projects.
    QDomElement saved = values.createElement(QStringLiteral("normalConfigParams"));
    values.appendChild(saved);
    if (m_parameters)
        m_parameters->writeXml(saved);
    loadParameters(saved);
    assignIoAddresses();
    if (built)
        m_tree->rebuild();
}

ModelSwitchLoss ConfigManager::lossOnSwitch(const QString &modelName) const
{
    ModelSwitchLoss loss;
    // Works out what readCatalogue would drop, without changing anything, so it has to be called
    // before the switch while the old content is still there.
    const QDomElement entry = catalogueEntry(modelName);
    loss.devices = m_ports->devicesDroppedBy(entry);
    // A channel's variable is the one the user gave it, else the one made from its name.
    static const QRegularExpression brackets(QStringLiteral("\\([^()]*\\)"));
    auto variableOf = [](const IoMappingRecord &r, const QString &prefix) {
        if (!r.variable.isEmpty())
            return r.variable;
        // The last resort is the plain generated name: "DO1(FDO)" on the first module gives
        // "EXT1_DO1". It lacks the numeric suffix that ConfigIoMappings::variables may add to
        // avoid a clash.
        return r.defaultVariable.isEmpty() ? prefix + QString(r.name).remove(brackets) : r.defaultVariable;
    };
    if (IoMapping *local = m_io->local()) {
        QSet<QString> channels;
        // Channels are compared without their bracketed parts, so "DO1" and "DO1(FDO)" count as
        // the same channel and its variable is not reported as lost.
        for (const QDomElement &io : xmlChildElements(xmlFindChildElement(entry, QStringLiteral("LocalIO")),
                                                      QStringLiteral("IO")))
            channels.insert(io.attribute(QStringLiteral("Name")).remove(brackets));
        for (const IoMappingRecord &r : local->records())
            if (!channels.contains(QString(r.name).remove(brackets)))
                loss.variables << variableOf(r, QString());
    }
    // This is the same test, with the same arguments, that readCatalogue makes before it clears
    // the modules; the two must stay alike for the forecast to hold.
    if (!extensionsAllowedOn(entry, m_extensionsAllowed)) {
        const QList<ExtendIoMapping *> modules = m_io->modules();
        for (int k = 0; k < modules.size(); ++k) {
            loss.modules << modules[k]->name();
            for (const IoMappingRecord &r : modules[k]->records())
                loss.variables << variableOf(r, QStringLiteral("EXT%1_").arg(k + 1));
        }
    }
    return loss;
}

void ConfigManager::addExtendModules(const QStringList &modules)
{
    if (!m_extensionsAllowed)
        return;
    // With the tree built the branch adds them, each with its node.
    if (ExtendIoMappingRootComponent *branch = m_tree->extendRootNode()) {
        branch->addModules(modules);
        return;
    }
    // Stops at the first refusal, so the user sees one warning and not one for each remaining
    // type. With six modules present and three requested, one is added, the second is refused and
    // the third is not tried.
    for (const QString &type : modules)
        if (!addExtendModule(type))
            break;
}

void ConfigManager::save(XmlPreparedChildren *prepared)
{
    // Cleared even when there is nothing to save, so that no entries of an earlier save remain in
    // it.
    if (prepared)
        prepared->clear();
    if (m_element.isNull())
        return;
    // writeXml creates its children without looking for existing ones, so old content would
    // otherwise stand beside the new.
    xmlClearElement(m_element);
    // A save never stores an address that does not fit its register type.
    m_fields->fitAddresses();
    writeXml(m_element, prepared);
}

void ConfigManager::writeXml(QDomElement element, XmlPreparedChildren *prepared) const
{
    // Writes to whatever element it is given, since loadForDevice also uses it for its comparison.
    // The element names must match those read there, or the comparison and the next load would
    // miss them.
    element.setAttribute(QStringLiteral("deviceTypeName"), m_model);
    QDomElement divZero = xmlCreateElement(element, QStringLiteral("systemDivZeroCfg"));
    xmlSetAttribute(xmlCreateElement(divZero, QStringLiteral("DivZeroCtrl")), QStringLiteral("content"),
                    QString::number(m_divZeroCtrl));
    xmlSetAttribute(xmlCreateElement(divZero, QStringLiteral("SystemStopOut")), QStringLiteral("content"),
                    QString::number(m_systemStopOut));
    // Loading falls back on this value when the catalogue does not list the model.
    xmlSetBoolAttribute(xmlCreateElement(element, QStringLiteral("LCD")), QStringLiteral("IsAvailable"), hasLcd());
    QDomElement local = xmlCreateElement(element, QStringLiteral("localIoMapping"));
    if (m_io->local())
        m_io->local()->writeXml(local);
    // Written even with no modules present, because a missing element is read back as expansion
    // not allowed.
    if (m_extensionsAllowed)
        m_io->writeModules(xmlCreateElement(element, QStringLiteral("ExtendDevicesIoMapping")));
    m_fields->writeXml(xmlCreateElement(element, QStringLiteral("fieldsIoMapping")), prepared);
    m_ports->writeXml(element, prepared);
    if (m_parameters)
        m_parameters->writeXml(xmlCreateElement(element, QStringLiteral("normalConfigParams")));
}

void ConfigManager::moveExtendModuleUp(ExtendIoMapping *module)
{
    // The signal is sent only if the order changed; a module already at the end of its way, or not
    // in the list, causes none.
    if (m_io->moveModuleUp(module))
        emit extendModulesChanged();
}

void ConfigManager::moveExtendModuleDown(ExtendIoMapping *module)
{
    if (m_io->moveModuleDown(module))
        emit extendModulesChanged();
}

QList<ExtendIoMapping *> ConfigManager::replaceIoMapping(const QDomElement &local, const QList<QDomElement> &modules)
{
    // Pointers to the old modules are invalid from here on; the caller continues with the list
    // returned at the end. A local mapping must already exist, as it is used below without a test.
    m_io->clearModules();
    // The channels stay the catalogue's; the file gives their values.
    const QDomElement entry = catalogueEntry(m_model);
    if (!entry.isNull())
        m_io->local()->resetFromCatalogue(xmlFindChildElement(entry, QStringLiteral("LocalIO")), local);
    else
        m_io->local()->resetFromXml(local);
    for (const QDomElement &e : modules) {
        // The catalogue channels come first, then the file's values for them. The name is set last
        // and falls back on the type name if the file gives none.
        ExtendIoMapping *mapping = m_io->createModule(e.attribute(QStringLiteral("typeName")));
        mapping->applySavedValues(e);
        mapping->setName(e.attribute(QStringLiteral("name"), mapping->typeName()));
        m_io->appendModule(mapping);
    }
    // Addresses follow from the new module order and are assigned before receivers of the signal
    // look at them.
    assignIoAddresses();
    emit extendModulesChanged();
    return m_io->modules();
}
