// The program around a project's configuration as its IO mapping tables ask for it:
// the names a bound variable must not take and the renames of its references,
// answered by the configuration's host.
#pragma once

#include "IoMappingServices.h"

class ConfigManager;

class ConfigIoMappingServices : public IoMappingServices
{
public:
    explicit ConfigIoMappingServices(ConfigManager *config) : m_config(config) {}

    UserPrompts *prompts() const override;
    QStringList globalVariableNames() const override;
    QStringList blockNames() const override;
    void renameProgramReferences(const QString &oldName, const QString &newName) override;
    void renameDisplayReferences(const QString &newName, const QString &oldName) override;

private:
    ConfigManager *m_config;
};
