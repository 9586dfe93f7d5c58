/*
 * Passes firmware questions and the download itself to the configuration's host, and link state
 * and progress to the controller node of its tree. Host and node are looked up afresh on each
 * call, because either may be absent; a question then gets an empty string or false, and a report
 * is dropped.
 */
#include "ConfigFirmware.h"

#include "ConfigHost.h"
#include "ConfigManager.h"
#include "ConfigTree.h"
#include "DeviceComponent.h"
#include "foundation/PublicResource.h"

UserPrompts *ConfigFirmware::prompts() const { return m_config->prompts(); }

QString ConfigFirmware::firmwareVersion() const
{
    return m_config->host() ? m_config->host()->firmwareVersion() : QString();
}

QString ConfigFirmware::connectedFirmwareType() const
{
    const QString model = m_config->host() ? m_config->host()->connectedModel() : QString();
    if (model.isEmpty())
        return QString();
    // The reported model may match any of an entry's three names, and the first matching entry
    // wins. A model without an entry gives an empty type, just as no connection does.
    for (const DeviceModelInfo &m : m_config->resource().getDeviceModels())
        if (m.velkorName == model || m.norvaltName == model || m.tessunName == model)
            return m.firmwareFileType;
    return QString();
}

bool ConfigFirmware::downloadFirmware(const QString &path)
{
    return m_config->host() && m_config->host()->downloadFirmware(path);
}

void ConfigFirmware::setDeviceConnected(bool connected)
{
    if (DeviceComponent *node = m_config->tree()->deviceNode())
        node->setConnected(connected);
}

void ConfigFirmware::deviceDownloadProgress(float percent, bool ok)
{
    if (DeviceComponent *node = m_config->tree()->deviceNode())
        node->downloadProgress(percent, ok);
}

void ConfigFirmware::deviceDownloadFinished()
{
    if (DeviceComponent *node = m_config->tree()->deviceNode())
        node->downloadFinished();
}
