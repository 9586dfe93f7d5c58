// What the nodes of the configuration tree ask of the project's configuration; the
// configuration page's tree implements it.
#pragma once

#include <QList>
#include <QString>

class ExtendDevicesTableWidget;
class ExtendIoMapping;
class FirmwareServices;
class QMdiArea;
class QWidget;
class UserPrompts;
struct DeviceCatalogueEntry;

class ConfigTreeServices
{
public:
    virtual ~ConfigTreeServices();
    // What the nodes ask of the user goes there; its owner hands them.
    virtual UserPrompts *prompts() const { return nullptr; }
    virtual QString deviceTypeName() const = 0;
    virtual quint8 divZeroCtrl() const = 0;
    virtual void setDivZeroCtrl(quint8 value) = 0;
    virtual quint8 systemStopOut() const = 0;
    virtual void setSystemStopOut(quint8 value) = 0;
    // A new division-by-zero page with the current values; the caller owns it.
    virtual QWidget *createDivZeroWidget() = 0;
    virtual void exportIoMapping(const QString &path) = 0;
    virtual void importIoMapping(const QString &path) = 0;

    // The expansion modules in bus order; an add beyond the controller's limit gives none.
    virtual QList<ExtendIoMapping *> extendIoMappings() const = 0;
    virtual ExtendIoMapping *addExtendModule(const QString &typeName) = 0;
    virtual void removeExtendModule(ExtendIoMapping *module) = 0;
    virtual void moveExtendModuleUp(ExtendIoMapping *module) = 0;
    virtual void moveExtendModuleDown(ExtendIoMapping *module) = 0;
    virtual void assignIoAddresses() = 0;
    virtual QMdiArea *configMdiArea() const = 0;
    virtual QList<DeviceCatalogueEntry> extensionCatalogue() const = 0;
    // The one device list of the process that the catalogue dock shows.
    virtual ExtendDevicesTableWidget *extendDevicesTable() const = 0;
    // The switch of controller model with its question, save-as and model choice.
    virtual void switchControllerType() = 0;
    // What the controller node's firmware page asks for.
    virtual FirmwareServices *firmware() const = 0;
};
