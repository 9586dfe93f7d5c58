/*
 * Answers the name queries of the variable lists by forwarding them to the project or its
 * interface store. Without a project the name lists are empty; the CSV separator comes from the
 * application settings either way.
 */
#include "ProjectNameEnvironment.h"

#include "foundation/AppSettings.h"
#include "PouInterfaceStore.h"
#include "Project.h"

QStringList ProjectNameEnvironment::globalVariableNames() const
{
    return m_project ? m_project->globalVariableNames() : QStringList();
}

QStringList ProjectNameEnvironment::blockNames() const
{
    return m_project ? m_project->interfaceStore()->blockNames() : QStringList();
}

QStringList ProjectNameEnvironment::functionBlockNames() const
{
    return m_project ? m_project->interfaceStore()->functionBlockNames() : QStringList();
}

QString ProjectNameEnvironment::csvSeparator() const { return AppSettings::instance()->getCsvSeparator(); }
