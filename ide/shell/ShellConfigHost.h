// The shell's side of a project's configuration: it answers through the
// process control, the display window and the project's build-and-run manager.
#pragma once

#include "config/ConfigHost.h"

class ShellConfigHost : public ConfigHost
{
public:
    QStringList globalVariableNames() const override;
    QStringList blockNames() const override;
    void renameProgramReferences(const QString &oldName, const QString &newName) override;
    void renameDisplayReferences(const QString &newName, const QString &oldName) override;
    QString firmwareVersion() const override;
    QString connectedModel() const override;
    bool downloadFirmware(const QString &path) override;
    void switchControllerType() override;
};
