// The library of user-defined Modbus device types as the resource object
// holds it; the Modbus devices subsystem supplies the class.
#pragma once

#include <QObject>

#include <functional>

class ModbusDeviceLibrary : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Replaces the content with what the library folder holds now.
    virtual void loadDefinitions() = 0;
};

using ModbusDeviceLibraryFactory = std::function<ModbusDeviceLibrary *()>;
