/*
 * Reads the definition files of one folder into memory, in name order; each load starts afresh, so
 * a missing folder leaves the lists empty.
 */
#include "ModbusDeviceDefineManager.h"

#include "Utils.h"

#include <QDir>
#include <QFile>

ModbusDeviceDefineManager::ModbusDeviceDefineManager(QObject *parent) : QObject(parent) { }

void ModbusDeviceDefineManager::loadDefinitions()
{
    files.clear();
    documents.clear();
    const QDir dir(modbusDevicesDir());
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList(QStringList() << QStringLiteral("*.modbusdefine"), QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QDomDocument doc;
        // A file that cannot be opened or parsed is skipped, and the rest still load.
        if (!doc.setContent(QString::fromUtf8(file.readAll())))
            continue;
        // Both lists grow together, so the same index means the same file.
        files.append(file.fileName());
        documents.append(doc);
    }
}
