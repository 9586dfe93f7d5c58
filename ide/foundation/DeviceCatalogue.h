// Records of the device catalogues and the device information file.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

struct DeviceCatalogueEntry
{
    QString name;
    QString description;
};

// Text throughout, apart from position and supportsExtension. A string without a default starts
// null, so only inputPower, display and powerOffRetain hold something before a record is filled.
struct DeviceModelInfo
{
    int position = 0;
    QString velkorName;
    QString norvaltName;
    QString tessunName;
    QString firmwareFileType;
    QString simulationFolder;
    QString description;
    QString inputPower = QStringLiteral("--");
    QString ioSupport;
    QString display = QStringLiteral("No");
    QString commInterfaces;
    QString programMemory;
    QString dataMemory;
    QString powerOffRetain = QStringLiteral("4KB");
    bool supportsExtension = false;
};

// Lets both records travel inside a QVariant.
Q_DECLARE_METATYPE(DeviceCatalogueEntry)
Q_DECLARE_METATYPE(DeviceModelInfo)
