// What a project's configuration asks of the program around it: the names of
// the program part, renames in the program and the display, the connected
// controller and its firmware. The shell implements it and hands it over.
#pragma once

#include <QString>
#include <QStringList>

class ConfigHost
{
public:
    virtual ~ConfigHost() = default;

    virtual QStringList globalVariableNames() const = 0;
    virtual QStringList blockNames() const = 0;
    virtual void renameProgramReferences(const QString &oldName, const QString &newName) = 0;
    virtual void renameDisplayReferences(const QString &newName, const QString &oldName) = 0;
    virtual QString firmwareVersion() const = 0;
    // The model the link reports; empty while none is connected.
    virtual QString connectedModel() const = 0;
    // False when there is nothing that could download.
    virtual bool downloadFirmware(const QString &path) = 0;
    virtual void switchControllerType() = 0;
};
