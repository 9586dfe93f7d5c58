/*
 * Owns the local IO and the expansion modules and derives addresses and variable names from their
 * order. Modules come from a saved element or from createModule, whose result belongs to the
 * caller until appendModule takes it. The list position decides both the address sequence and the
 * EXT prefix of generated names. Changing the list does not renumber anything by itself, so
 * assignAddresses has to be called afterwards.
 */
#include "ConfigIoMappings.h"

#include "IoMapping.h"
#include "foundation/PublicResource.h"
#include "foundation/Utils.h"

#include <QRegularExpression>

ConfigIoMappings::ConfigIoMappings(IoMappingServices *services, const PublicResource &resource)
    : m_services(services), m_resource(resource)
{
}

ConfigIoMappings::~ConfigIoMappings() { clear(); }

void ConfigIoMappings::clear()
{
    m_local.reset();
    clearModules();
}

void ConfigIoMappings::newLocal()
{
    // An earlier local mapping is deleted here, so pointers obtained from local() before this call
    // are no longer valid.
    m_local = std::make_unique<IoMapping>();
    m_local->setServices(m_services);
}

ExtendIoMapping *ConfigIoMappings::createModule(const QString &typeName) const
{
    auto *mapping = new ExtendIoMapping(typeName, nullptr);
    mapping->setServices(m_services);
    const QDomElement devices =
        xmlFindChildElement(m_resource.extendCatalogueDoc.documentElement(), QStringLiteral("Devices"));
    // The first device of that name supplies the channels. A type the catalogue lacks still yields
    // a module, never null, but one without catalogue channels.
    for (const QDomElement &e : xmlChildElements(devices, QStringLiteral("Device")))
        if (e.attribute(QStringLiteral("Name")) == typeName) {
            mapping->readCatalogue(xmlFindChildElement(e, QStringLiteral("IOs")));
            break;
        }
    return mapping;
}

void ConfigIoMappings::readModules(const QDomElement &modules)
{
    for (const QDomElement &e : xmlChildElements(modules, QStringLiteral("ExtendDeviceIoMapping"))) {
        // The modules are appended to those already held, so a caller that wants only the saved
        // ones clears the list first. The saved element describes each module here, not the
        // catalogue.
        auto *mapping = new ExtendIoMapping;
        mapping->setServices(m_services);
        mapping->readXml(e);
        m_modules << mapping;
    }
}

void ConfigIoMappings::writeModules(QDomElement modules) const
{
    for (const ExtendIoMapping *m : m_modules)
        m->writeXml(xmlCreateElement(modules, QStringLiteral("ExtendDeviceIoMapping")));
}

void ConfigIoMappings::removeModule(ExtendIoMapping *module)
{
    // The modules behind it move up one place. The pointer is deleted even if it was not in the
    // list.
    m_modules.removeAll(module);
    delete module;
}

void ConfigIoMappings::clearModules()
{
    qDeleteAll(m_modules);
    m_modules.clear();
}

bool ConfigIoMappings::moveModuleUp(ExtendIoMapping *module)
{
    const int i = m_modules.indexOf(module);
    // This covers both the first module, at 0, and one that is not in the list, at -1.
    if (i <= 0)
        return false;
    m_modules.move(i, i - 1);
    return true;
}

bool ConfigIoMappings::moveModuleDown(ExtendIoMapping *module)
{
    const int i = m_modules.indexOf(module);
    // The unknown module needs its own test: -1 + 1 would pass the check against the size.
    if (i < 0 || i + 1 >= m_modules.size())
        return false;
    m_modules.move(i, i + 1);
    return true;
}

QStringList ConfigIoMappings::moduleNames() const
{
    QStringList names;
    for (const ExtendIoMapping *m : m_modules)
        names << m->name();
    return names;
}

void ConfigIoMappings::assignAddresses()
{
    // The counters start at zero and pass through the local IO before the modules, so a module's
    // addresses depend on everything ahead of it on the bus.
    quint32 di = 0, dout = 0, ai = 0, ao = 0;
    if (m_local)
        m_local->assignAddresses(di, dout, ai, ao);
    for (ExtendIoMapping *m : qAsConst(m_modules))
        m->assignAddresses(di, dout, ai, ao);
}

QStringList ConfigIoMappings::usedVariableNames() const
{
    // Only chosen variables count, not the generated ones kept in defaultVariable. A name used by
    // two channels appears twice.
    QStringList names;
    QList<const IoMapping *> mappings;
    if (m_local)
        mappings << m_local.get();
    for (const ExtendIoMapping *m : m_modules)
        mappings << m;
    for (const IoMapping *m : mappings)
        for (const IoMappingRecord &r : m->records())
            if (!r.variable.isEmpty())
                names << r.variable;
    return names;
}

QList<IoMappingEntry> ConfigIoMappings::variables(const QSet<QString> &otherGlobals)
{
    // Removes bracketed parts from channel names, so "DO1(FDO)" becomes "DO1".
    static const QRegularExpression brackets(QStringLiteral("\\([^()]*\\)"));
    // All chosen names are collected before any is generated; otherwise an early channel could be
    // given a name that a later channel already uses.
    QSet<QString> taken = otherGlobals;
    for (const QString &n : usedVariableNames())
        taken.insert(n);
    auto records = [&taken](IoMapping *mapping, const QString &prefix) {
        QList<IoMappingVarInfo> list;
        for (IoMappingRecord &r : mapping->records()) {
            QString name = r.variable;
            if (name.isEmpty()) {
                name = prefix + QString(r.name).remove(brackets);
                // The suffixes add up: if "X" is taken the next try is "X_1", and if that is taken
                // too, "X_1_2".
                for (int counter = 1; taken.contains(name); ++counter)
                    name += QLatin1Char('_') + QString::number(counter);
                // Two channels must not end up as one variable.
                taken.insert(name);
                // The name is kept apart from the chosen variable, so the channel still counts as
                // unassigned and the next call generates its name afresh.
                r.defaultVariable = name;
            }
            list.append({name, r.type, r.address, r.description, QString(), QString::number(r.defaultValue)});
        }
        return list;
    };
    QList<IoMappingEntry> groups;
    if (m_local) {
        const QList<IoMappingVarInfo> local = records(m_local.get(), QString());
        if (!local.isEmpty())
            groups.append({QStringLiteral("Local"), local});
    }
    // Channel prefixes count from 1 but group names from 0: the first module's channels start with
    // "EXT1_" while its group ends in "_0".
    for (int k = 1; k <= m_modules.size(); ++k) {
        ExtendIoMapping *m = m_modules[k - 1];
        const QList<IoMappingVarInfo> list = records(m, QStringLiteral("EXT%1_").arg(k));
        if (!list.isEmpty())
            groups.append({m->name() + QLatin1Char('_') + QString::number(k - 1), list});
    }
    return groups;
}
