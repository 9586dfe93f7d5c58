/*
 * Answers the IO mapping tables from the configuration's host, which is looked up on each call.
 * Without a host the name lists are empty and renames do nothing.
 */
#include "ConfigIoMappingServices.h"

#include "ConfigHost.h"
#include "ConfigManager.h"

UserPrompts *ConfigIoMappingServices::prompts() const { return m_config->prompts(); }

QStringList ConfigIoMappingServices::globalVariableNames() const
{
    return m_config->host() ? m_config->host()->globalVariableNames() : QStringList();
}

QStringList ConfigIoMappingServices::blockNames() const
{
    return m_config->host() ? m_config->host()->blockNames() : QStringList();
}

void ConfigIoMappingServices::renameProgramReferences(const QString &oldName, const QString &newName)
{
    if (m_config->host())
        m_config->host()->renameProgramReferences(oldName, newName);
}

// The new name comes first here, the reverse of renameProgramReferences; both are strings, so a
// swap would compile unnoticed.
void ConfigIoMappingServices::renameDisplayReferences(const QString &newName, const QString &oldName)
{
    if (m_config->host())
        m_config->host()->renameDisplayReferences(newName, oldName);
}
