// The firmware download of a project's configuration: what the download page asks for,
// answered by the configuration's host, and the link state and progress the application
// reports to the controller node of the page's tree.
#pragma once

#include "FirmwareServices.h"

class ConfigManager;

class ConfigFirmware : public FirmwareServices
{
public:
    explicit ConfigFirmware(ConfigManager *config) : m_config(config) {}

    UserPrompts *prompts() const override;
    QString firmwareVersion() const override;
    QString connectedFirmwareType() const override;
    bool downloadFirmware(const QString &path) override;

    // Without the controller node (no tree, or one being rebuilt) these change nothing.
    void setDeviceConnected(bool connected);
    void deviceDownloadProgress(float percent, bool ok);
    void deviceDownloadFinished();

private:
    ConfigManager *m_config;
};
