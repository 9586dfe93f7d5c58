/*
 * Answers the configuration's questions by forwarding each call to what the project's manager
 * holds at that moment. Nothing is cached, and where the owner, display or build manager is
 * absent, the result is empty, false or no action.
 */
#include "ShellConfigHost.h"

#include "AppManager.h"
#include "BuildAndRunManager.h"
#include "hmi/DisplayManager.h"
#include "LinkControl.h"
#include "MainProcessControl.h"

QStringList ShellConfigHost::globalVariableNames() const
{
    MainProcessControl *owner = m_app.owner();
    return owner ? owner->getGlobalVariables().keys() : QStringList();
}

QStringList ShellConfigHost::blockNames() const
{
    const MainProcessControl *owner = m_app.owner();
    return owner ? owner->getBlockNames() : QStringList();
}

void ShellConfigHost::renameProgramReferences(const QString &oldName, const QString &newName)
{
    m_app.renameVariableReferences(oldName, newName);
}

// The new name comes first here, the reverse of renameProgramReferences(); both are strings, so
// the compiler does not catch a swap.
void ShellConfigHost::renameDisplayReferences(const QString &newName, const QString &oldName)
{
    if (DisplayManager *display = m_app.displayManager())
        display->renameVariable(newName, oldName);
}

QString ShellConfigHost::firmwareVersion() const
{
    const MainProcessControl *owner = m_app.owner();
    return owner ? owner->link()->getFirmwareVersion() : QString();
}

QString ShellConfigHost::connectedModel() const
{
    const MainProcessControl *owner = m_app.owner();
    return owner ? owner->link()->getConnectedModel() : QString();
}

bool ShellConfigHost::downloadFirmware(const QString &path)
{
    BuildAndRunManager *manager = m_app.buildAndRunManager();
    if (!manager)
        return false;
    manager->downloadBios(path);
    // True says that the manager was there and got the path, not that the download succeeded.
    return true;
}

void ShellConfigHost::switchControllerType()
{
    if (MainProcessControl *owner = m_app.owner())
        owner->chPlcTarget();
}
