#include "ShellConfigHost.h"

#include "AppManager.h"
#include "BuildAndRunManager.h"
#include "hmi/DisplayMainWindow.h"
#include "MainProcessControl.h"

QStringList ShellConfigHost::globalVariableNames() const
{
    return MainProcessControl::getInstance()->getGlobalVariables().keys();
}

QStringList ShellConfigHost::blockNames() const { return MainProcessControl::getInstance()->getBlockNames(); }

void ShellConfigHost::renameProgramReferences(const QString &oldName, const QString &newName)
{
    MainProcessControl::getInstance()->renameVariableReferences(oldName, newName);
}

void ShellConfigHost::renameDisplayReferences(const QString &newName, const QString &oldName)
{
    if (DisplayMainWindow *display = DisplayMainWindow::instance())
        display->renameVariable(newName, oldName);
}

QString ShellConfigHost::firmwareVersion() const { return MainProcessControl::getInstance()->getFirmwareVersion(); }

QString ShellConfigHost::connectedModel() const { return MainProcessControl::getInstance()->getConnectedModel(); }

bool ShellConfigHost::downloadFirmware(const QString &path)
{
    AppManager *app = MainProcessControl::getInstance()->getAppManager();
    BuildAndRunManager *manager = app ? app->buildAndRunManager() : nullptr;
    if (!manager)
        return false;
    manager->downloadBios(path);
    return true;
}

void ShellConfigHost::switchControllerType() { MainProcessControl::getInstance()->chPlcTarget(); }
