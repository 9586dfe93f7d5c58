/*
 * Pushes the configuration's modules, field tables, Modbus devices and IO channels into the
 * project's branches. Each sync fetches both managers from the application anew and does nothing
 * while either is missing. The IO mapping also needs the program's side: the keys found for its
 * other global variables go to the configuration first, and the branch is fed only when the
 * resulting groups differ from the last ones fed.
 */
#include "ConfigBranchSync.h"

#include "AppManager.h"

#include "config/ConfigFieldTables.h"
#include "config/ConfigManager.h"
#include "config/ConfigPorts.h"
#include "foundation/SharedTables.h"
#include "tree/ProjectManager.h"

#include <QSet>

ConfigBranchSync::ConfigBranchSync(const AppManager &app) : m_app(app) { }

void ConfigBranchSync::syncAll()
{
    syncExtendModules();
    syncFieldDevices();
    syncModbusDevices();
    syncIoMappings();
}

void ConfigBranchSync::mainPageChanged(int page)
{
    if (page == 2) {
        syncModbusDevices();
        syncExtendModules();
        syncFieldDevices();
        syncIoMappings();
    }
}

void ConfigBranchSync::syncExtendModules()
{
    ProjectManager *projects = m_app.getProjectManager();
    ConfigManager *config = m_app.configManager();
    if (projects && config)
        projects->updateExtendModules(config->extendModuleNames());
}

void ConfigBranchSync::syncIoMappings()
{
    ProjectManager *projects = m_app.getProjectManager();
    ConfigManager *config = m_app.configManager();
    if (!projects || !config)
        return;
    // Every global list but the IO mapping's own.
    QSet<QString> others;
    const QStringList lists = AppManager::globalListNames();
    QList<int> codes;
    // A list's code is its index plus one, and index 0 is left out: three lists give the codes 2
    // and 3.
    for (int i = 1; i < lists.size(); ++i)
        codes << i + 1;
    const QMultiMap<QString, QString> found = projects->globalVariablesOfTypes(codes, varTypeIndexNames.values());
    // A key found more than once counts once in the set.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        others.insert(it.key());
    const QList<IoMappingEntry> groups = config->ioMappingVariables(others);
    // Listing the globals asks for this often: the branch is rebuilt only when something changed.
    auto same = [](const QList<IoMappingEntry> &a, const QList<IoMappingEntry> &b) {
        // Sizes are compared before any indexing, so b[i] and its second[j] stay in range. Order
        // counts: the same groups in another order are a change.
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].first != b[i].first || a[i].second.size() != b[i].second.size())
                return false;
            for (int j = 0; j < a[i].second.size(); ++j) {
                const IoMappingVarInfo &x = a[i].second[j], &y = b[i].second[j];
                if (x.name != y.name || x.type != y.type || x.address != y.address || x.description != y.description
                    || x.attribute != y.attribute || x.initValue != y.initValue)
                    return false;
            }
        }
        return true;
    };
    // The flag lets the first result through even when it is empty; it would otherwise equal the
    // still empty m_lastIoMappings and never be fed.
    if (m_ioMappingsFed && same(groups, m_lastIoMappings))
        return;
    m_lastIoMappings = groups;
    m_ioMappingsFed = true;
    projects->updateIoMappings(groups);
}

void ConfigBranchSync::syncFieldDevices()
{
    ProjectManager *projects = m_app.getProjectManager();
    ConfigManager *config = m_app.configManager();
    if (projects && config)
        projects->updateFieldDevices(config->fields()->tables());
}

void ConfigBranchSync::syncModbusDevices()
{
    ProjectManager *projects = m_app.getProjectManager();
    ConfigManager *config = m_app.configManager();
    if (projects && config)
        projects->updateModbusDevices(config->ports()->rs485(), config->ports()->tcp());
}
