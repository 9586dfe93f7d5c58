// The programming page's branches that follow the project's configuration:
// expansion status, field, Modbus diagnosis and IO mapping.
#pragma once

#include "project/BranchRecords.h"

#include <QList>
#include <QObject>

class AppManager;

class ConfigBranchSync : public QObject
{
    Q_OBJECT
public:
    // app: the open project whose program part and configuration it joins; it owns the sync.
    explicit ConfigBranchSync(const AppManager &app);

    // The expansion-status branch follows the configured modules.
    void syncExtendModules();
    // The field and Modbus-diagnosis branches follow the configuration's tables and devices.
    void syncFieldDevices();
    void syncModbusDevices();
    // The IO-mapping branch follows the configuration's channels (their generated names included).
    void syncIoMappings();
    // All four, as after loading.
    void syncAll();

public slots:
    // The programming page shows what the configuration page changed.
    void mainPageChanged(int page);

private:
    const AppManager &m_app;
    QList<IoMappingEntry> m_lastIoMappings;
    bool m_ioMappingsFed = false;
};
