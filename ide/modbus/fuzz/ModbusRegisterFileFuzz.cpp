// Fuzz target of the register-file and device-type readers: any bytes as the
// text of an imported ".modbusreg" file (into a generic device's tree model, its
// import undone and redone, and into a device) and of a ".modbusdefine" file, as
// the library reads one from the user's folder too.
#include <QDomDocument>

#include <memory>

#include "modbus/ModbusDevice.h"
#include "modbus/ModbusDeviceDefine.h"
#include "modbus/ModbusDeviceDefineManager.h"
#include "modbus/ModbusGenericDeviceTreeModel.h"
#include "modbus/ModbusItems.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/fuzz/FuzzApplication.h"

int modbusRegisterFileFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    ModbusDeviceGenericRtu device;
    device.initNew(QStringLiteral("Fuzz"));
    device.root()->addFunctionCode(3);
    {
        ModbusGenericDeviceTreeModel model(device.root());
        const int added = model.importRegisters(text);
        model.recordImport(added, text);
        model.undo();
        model.redo();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex block = model.index(row, 0);
            for (int column = 0; column < model.columnCount(); ++column)
                model.data(block.sibling(row, column));
            if (model.rowCount(block) > 0)
                model.removeItem(model.index(0, 0, block));
        }
        while (model.undoStack()->canUndo())
            model.undo();
    }
    QString reason;
    std::unique_ptr<ModbusDeviceDefine> read(
        ModbusDeviceDefineManager::readType(QByteArray(reinterpret_cast<const char *>(data), int(size)), &reason));
    if (!read && reason.isEmpty())
        __builtin_trap();
    QDomDocument doc;
    if (XmlDocumentReader::parse(text, &doc)) {
        device.importRegisters(doc.documentElement(), {});
        ModbusDeviceDefine type;
        type.loadDocument(doc);
        type.importRegisters(doc.documentElement());
        type.toDocument();
        ModbusDeviceUserDefinedRtu made;
        made.initFromDefine(type, 1);
    }
    return 0;
}
