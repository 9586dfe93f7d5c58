// The service object of the IDE: unpacks the resource archives, loads the
// device catalogues and owns the build and Modbus threads. The application
// assembly makes the program's one and hands it down inside its workbench.
#pragma once

#include "DeviceCatalogue.h"
#include "ModbusDeviceLibrary.h"

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class ExtendDevicesTableWidget;
class QMovie;
class QThread;
class UserPrompts;

class PublicResource : public QObject
{
    Q_OBJECT
public:
    // An object on a program folder. The prompts tell of the problems met while it is made;
    // its maker hands them. Without a factory it has no library of device types.
    explicit PublicResource(const QString &programDir, UserPrompts *prompts,
                            ModbusDeviceLibraryFactory libraryFactory = ModbusDeviceLibraryFactory());
    ~PublicResource() override;

    QThread *getCompileThread() const { return compileThread; }
    QThread *getModbusThread() const { return modbusThread; }
    QMovie *getBusyMovie() const { return busyMovie; }
    QString programDir() const { return appDir; }

    void stopCompileThread();
    void stopModbusThread();
    // Ends both threads and waits for them; called before the program ends.
    void shutdownThreads(unsigned long msPerThread = 10000);
    // The files it skipped are told through the prompts.
    void reloadModbusDeviceDefinitions(UserPrompts *prompts);
    // The library of device types made by the factory the object was given; none without one.
    ModbusDeviceLibrary *getModbusDeviceLibrary() const { return modbusDeviceDefines; }

    // Catalogue queries.
    QStringList getMemorySizes(const QString &modelName) const;
    QString getSimulationFolder(const QString &modelName) const;
    QString getModelDescription(const QString &modelName) const;
    QString getFirmwareFileType(const QString &modelName) const;
    QString findDeviceInfo(const QString &modelName) const { return getFirmwareFileType(modelName); }
    QMap<QString, QList<DeviceModelInfo>> getDeviceInfoMap() const { return seriesModels; }
    QList<DeviceModelInfo> getDeviceModels() const { return deviceModels; }
    QList<DeviceCatalogueEntry> getExtensionDevices() const { return extendDevices; }
    ExtendDevicesTableWidget *getExtendDevicesTable();

    static QString modbusStateText(int state, bool tcp);

    QList<DeviceCatalogueEntry> controllerDevices;
    QList<DeviceCatalogueEntry> extendDevices;
    QDomDocument controllerCatalogueDoc;
    QDomDocument extendCatalogueDoc;
    ModbusDeviceLibrary *modbusDeviceDefines = nullptr;

private:
    // Tells of an archive it cannot unpack: the only problem the object reports.
    void unpackResources(UserPrompts *prompts);
    void loadControllerCatalogue();
    void loadExtensionCatalogue();
    void loadDeviceInfo();
    void addModelToSeriesMap(const DeviceModelInfo &info);
    void loadSimulationExtensions();
    const DeviceModelInfo *modelByNorvaltName(const QString &name) const;
    static void warn(UserPrompts *prompts, const QString &title, const QString &text);
    void tellSkippedDeviceTypes(UserPrompts *prompts) const;

    QString appDir;
    // The widgets belong to the windows that hold them; they may be gone.
    QPointer<ExtendDevicesTableWidget> extendDevicesTable;
    QThread *compileThread = nullptr;
    QThread *modbusThread = nullptr;
    QMovie *busyMovie = nullptr;
    QList<DeviceModelInfo> deviceModels;
    QMap<QString, QList<DeviceModelInfo>> seriesModels;
};
