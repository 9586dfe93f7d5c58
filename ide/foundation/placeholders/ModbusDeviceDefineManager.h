// Minimal form of the library of user-defined Modbus device types: it keeps
// the parsed definition files of the user's folder.
#pragma once

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QStringList>

class ModbusDeviceDefineManager : public QObject
{
    Q_OBJECT
public:
    explicit ModbusDeviceDefineManager(QObject *parent = nullptr);

    void loadDefinitions();
    QStringList definitionFiles() const { return files; }
    int count() const { return documents.size(); }

private:
    QStringList files;
    QList<QDomDocument> documents;
};
