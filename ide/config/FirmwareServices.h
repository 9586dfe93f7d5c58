// What the firmware page needs of the application: the connected controller's firmware
// version and identification, and the download of a firmware file.
#pragma once

#include <QString>

class UserPrompts;

class FirmwareServices
{
public:
    virtual ~FirmwareServices();
    // What the pages ask of the user goes there; its owner hands them.
    virtual UserPrompts *prompts() const { return nullptr; }
    virtual QString firmwareVersion() const = 0;
    // The identification a firmware file must carry for the connected model; empty when unknown.
    virtual QString connectedFirmwareType() const = 0;
    // False when no project can send it.
    virtual bool downloadFirmware(const QString &path) = 0;
};
