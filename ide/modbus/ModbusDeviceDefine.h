// One user-defined Modbus device type, read from and written to its
// ".modbusdefine" document.
#pragma once

#include <QDomDocument>
#include <QString>

class ModbusRootItem;

class ModbusDeviceDefine
{
public:
    ModbusDeviceDefine();
    ~ModbusDeviceDefine();
    ModbusDeviceDefine(const ModbusDeviceDefine &) = delete;
    ModbusDeviceDefine &operator=(const ModbusDeviceDefine &) = delete;

    QString name;
    QString version;
    QString description;
    bool modbusRTU = true;
    bool modbusTCP = true;
    int bit = -1;
    int reg = -1;
    int byteOrder = 0; // -1 when the file names none of the four orders

    ModbusRootItem *root() const { return m_root; }
    void createRoot();
    QDomDocument document() const { return m_document; }
    void toDocument();
    void loadDocument(const QDomDocument &document);
    void exportRegisters(QDomElement element) const;
    int importRegisters(const QDomElement &element);

private:
    ModbusRootItem *m_root = nullptr;
    QDomDocument m_document;
};

// Frees every block and register of a tree; the root stays.
void deleteRegisterTree(ModbusRootItem *root);
