// The shell's side of a project's configuration: it answers through the
// project's manager, its display and build-and-run manager, and the process
// control that opened the project.
#pragma once

#include "config/ConfigHost.h"

class AppManager;

class ShellConfigHost : public ConfigHost
{
public:
    // The project's manager, which owns the host.
    explicit ShellConfigHost(AppManager &app) : m_app(app) { }

    QStringList globalVariableNames() const override;
    QStringList blockNames() const override;
    void renameProgramReferences(const QString &oldName, const QString &newName) override;
    void renameDisplayReferences(const QString &newName, const QString &oldName) override;
    QString firmwareVersion() const override;
    QString connectedModel() const override;
    bool downloadFirmware(const QString &path) override;
    void switchControllerType() override;

private:
    AppManager &m_app;
};
