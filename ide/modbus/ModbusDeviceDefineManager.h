// The library of user-defined Modbus device types read from the user's folder,
// and the one table from which a type is dragged onto a port.
#pragma once

#include <QList>
#include <QPointer>
#include <QTableWidget>

#include "ModbusConfigServices.h"
#include "foundation/ModbusDeviceLibrary.h"

class ModbusDeviceDefine;
class UserPrompts;

class ModbusDefineTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit ModbusDefineTableWidget(QWidget *parent = nullptr);
    void fill(const QList<ModbusDeviceDefine *> &types);
    // A drag carries the type name of the row of exactly one dragged cell.
    QMimeData *mimeData(const QList<QTableWidgetItem *> items) const override;
    // What runs the drags; its owner hands them before the table is shown.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    UserPrompts *m_prompts = nullptr;
};

class ModbusDeviceDefineManager : public ModbusDeviceLibrary, public ModbusDeviceTypes
{
    Q_OBJECT
public:
    explicit ModbusDeviceDefineManager(QObject *parent = nullptr);
    ~ModbusDeviceDefineManager() override;

    // What a resource object is handed to make its library of this class.
    static ModbusDeviceLibraryFactory factory();

    void loadDefinitions() override;
    QStringList skippedFiles() const override { return m_skipped; }
    // A type file is a few kilobytes; one above this is not read.
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
    // The type the bytes of a file define; none, with the reason, when they define none.
    static ModbusDeviceDefine *readType(const QByteArray &bytes, QString *reason);
    // Reads every ".modbusdefine" file of the folder, in name order.
    void loadFrom(const QString &folder);
    // The same for each folder in turn; a later folder's type replaces one of the same name.
    void loadFrom(const QStringList &folders);
    void clear();
    QList<ModbusDeviceDefine *> defines() const { return m_types; }
    const ModbusDeviceDefine *findDefine(const QString &name) const override;
    QList<ModbusDeviceDefine *> rtuDefines() const;
    QList<ModbusDeviceDefine *> tcpDefines() const;
    ModbusDefineTableWidget *rtuTable();
    ModbusDefineTableWidget *tcpTable();

private:
    ModbusDefineTableWidget *table();
    void readFolder(const QString &folder);

    QList<ModbusDeviceDefine *> m_types;
    QStringList m_skipped;
    QPointer<ModbusDefineTableWidget> m_table;
};
