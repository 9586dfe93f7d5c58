// The IO mapping of a controller configuration: the local IO and the expansion
// modules in bus order, their addresses and the global variables of their channels.
#pragma once

#include <QDomElement>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>

#include "project/BranchRecords.h"

class ExtendIoMapping;
class IoMapping;
class IoMappingServices;
class PublicResource;

class ConfigIoMappings
{
public:
    // The mappings ask services for the names and renames of the program; the modules are
    // described by the resource's expansion catalogue, which outlives the mappings.
    ConfigIoMappings(IoMappingServices *services, const PublicResource &resource);
    ~ConfigIoMappings();
    ConfigIoMappings(const ConfigIoMappings &) = delete;
    ConfigIoMappings &operator=(const ConfigIoMappings &) = delete;

    IoMapping *local() const { return m_local.get(); }
    QList<ExtendIoMapping *> modules() const { return m_modules; }
    void clear();
    void newLocal();
    // A module of the type with its catalogue channels; the caller owns it.
    ExtendIoMapping *createModule(const QString &typeName) const;
    void appendModule(ExtendIoMapping *module) { m_modules << module; }
    void readModules(const QDomElement &modules);
    void writeModules(QDomElement modules) const;
    void removeModule(ExtendIoMapping *module);
    void clearModules();
    bool moveModuleUp(ExtendIoMapping *module);
    bool moveModuleDown(ExtendIoMapping *module);
    QStringList moduleNames() const;

    void assignAddresses();
    QStringList usedVariableNames() const;
    // "Local" first, then "<module>_<k>"; a channel without a chosen variable is given a
    // generated one (kept in the channel) unlike the taken names and those generated before it.
    QList<IoMappingEntry> variables(const QSet<QString> &otherGlobals);

private:
    IoMappingServices *m_services;
    const PublicResource &m_resource;
    std::unique_ptr<IoMapping> m_local;
    QList<ExtendIoMapping *> m_modules;
};
