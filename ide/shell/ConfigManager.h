// Minimal controller configuration of a project: the model in use, its LCD and
// the chosen expansion modules, kept in the project file's "configuration"
// element. The configuration subsystem replaces this class.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QDomElement>
#include <QMap>
#include <QObject>
#include <QStringList>

class ConfigManager : public QObject
{
    Q_OBJECT
public:
    explicit ConfigManager(QDomElement configuration, QObject *parent = nullptr);

    void loadForDevice();
    void newFromCatalogue(const QString &modelName);
    void readCatalogue(const QString &modelName);
    void save();

    QString deviceTypeName() const { return m_model; }
    bool hasLcd() const;
    bool supportsExtensions() const;
    void addExtendModules(const QStringList &modules);
    QStringList extendModuleNames() const { return m_modules; }
    QMap<QString, QString> fieldVariableMap() const { return {}; }

    void writeModbusTcpTable(QDataStream &stream);
    // False, with the reason in error, when a table could not be written.
    bool writeModbusRtuTables(const QString &folder, QString *error);
    QByteArray buildIoConfigImage() const;
    int modbusDataSize() const { return 0; }

private:
    QDomElement m_element;
    QString m_model;
    QStringList m_modules;
};
