// The library of user-defined Modbus device types as the resource object
// holds it; the Modbus devices subsystem supplies the class.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class ModbusDeviceLibrary : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Replaces the content with what the library folder holds now.
    virtual void loadDefinitions() = 0;
    // The files the last load left out, each with its path and why, one a line.
    virtual QStringList skippedFiles() const { return {}; }
};

using ModbusDeviceLibraryFactory = std::function<ModbusDeviceLibrary *()>;
