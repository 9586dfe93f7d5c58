/*
 * Builds a library of Modbus device types from folders of ".modbusdefine" files and shows them in
 * a table whose rows can be dragged. loadDefinitions picks the folders, loadFrom empties the
 * library and visits them in turn, and readFolder passes file bytes to readType, noting the reason
 * for a file it could not use. The manager owns the types, and the lists it returns hold the same
 * pointers, so these are good only until the next load or clear. The RTU and TCP views share one
 * widget, and the later request decides what it shows.
 */
#include "ModbusDeviceDefineManager.h"

#include "ModbusDeviceDefine.h"
#include "foundation/ItemViewDrag.h"
#include "foundation/UserPrompts.h"
#include "foundation/PublicResource.h"
#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMimeData>

ModbusDefineTableWidget::ModbusDefineTableWidget(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(3);
    setHorizontalHeaderLabels({tr("Device name"), tr("Version"), tr("Description")});
    setDragEnabled(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Copies the texts into the items, so the table does not depend on the types afterwards; it also
// keeps showing the old ones after a reload until it is filled again.
void ModbusDefineTableWidget::fill(const QList<ModbusDeviceDefine *> &types)
{
    clearContents();
    setRowCount(types.size());
    for (int i = 0; i < types.size(); ++i) {
        setItem(i, 0, new QTableWidgetItem(QIcon(QStringLiteral(":/VantrelIcon/user_modbus_device_big.png")),
                                           types[i]->name));
        setItem(i, 1, new QTableWidgetItem(types[i]->version));
        setItem(i, 2, new QTableWidgetItem(types[i]->description));
    }
}

QMimeData *ModbusDefineTableWidget::mimeData(const QList<QTableWidgetItem *> items) const
{
    if (items.size() != 1 || items[0]->tableWidget() != this)
        return nullptr;
    // The name comes from column 0 of the row, whichever cell was dragged.
    const QTableWidgetItem *nameItem = item(items[0]->row(), 0);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Written through QDataStream as a QString, so the drop side has to read it back the same way
    // and not as plain text.
    stream << (nameItem ? nameItem->text() : QString());
    auto *data = new QMimeData;
    data->setData(QStringLiteral("userModbusDeviceTypeName"), bytes);
    return data;
}

void ModbusDefineTableWidget::startDrag(Qt::DropActions)
{
    dragSelection(handedPrompts(m_prompts, "The device type table"), this);
}

ModbusDeviceDefineManager::ModbusDeviceDefineManager(QObject *parent) : ModbusDeviceLibrary(parent) { }

ModbusDeviceDefineManager::~ModbusDeviceDefineManager()
{
    clear();
    // The table has no parent when created. If a widget that adopted it has already destroyed it,
    // the QPointer is null and this does nothing.
    delete m_table;
}

ModbusDeviceLibraryFactory ModbusDeviceDefineManager::factory()
{
    return [] { return new ModbusDeviceDefineManager(nullptr); };
}

void ModbusDeviceDefineManager::loadDefinitions()
{
    // The types shipped with the program, then the user's own. The resource object
    // that owns the library may still be under construction: its folder is asked of it.
    const auto *resource = qobject_cast<const PublicResource *>(parent());
    // A library made by factory() starts without a parent; the cast then gives null and the
    // application's folder is used.
    const QString program = resource ? resource->programDir() : QCoreApplication::applicationDirPath();
    loadFrom({program + QStringLiteral("/devices/modbusDevices"), modbusDevicesDir()});
}

void ModbusDeviceDefineManager::loadFrom(const QString &folder) { loadFrom(QStringList{folder}); }

void ModbusDeviceDefineManager::loadFrom(const QStringList &folders)
{
    clear();
    m_skipped.clear();
    QStringList seen;
    for (const QString &folder : folders) {
        // The canonical path is empty for a folder that does not exist and resolves links, so one
        // folder reached by two paths is read once.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen << canonical;
        readFolder(folder);
    }
}

void ModbusDeviceDefineManager::readFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Sorting by name fixes the outcome when two files of a folder define the same type name: the
    // later file wins.
    for (const QString &name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // The suffix is what follows the last dot and is compared with case: "a.b.modbusdefine" is
        // taken, "a.MODBUSDEFINE" is passed over without an entry in the skipped list.
        if (QFileInfo(name).suffix() != QLatin1String("modbusdefine"))
            continue;
        QFile file(dir.filePath(name));
        auto skip = [&](const QString &why) {
            m_skipped << QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(file.fileName()), why);
        };
        if (!file.open(QIODevice::ReadOnly)) {
            skip(file.errorString());
            continue;
        }
        // Read within the bound whatever the size says (a device or a growing file).
        const QByteArray bytes = file.read(MaxFileBytes + 1);
        // The one extra byte requested tells a file of exactly 4 MiB, which is accepted, from a
        // larger one.
        if (bytes.size() > MaxFileBytes) {
            skip(QStringLiteral("larger than %1 MiB").arg(MaxFileBytes / (1024 * 1024)));
            continue;
        }
        QString reason;
        ModbusDeviceDefine *type = readType(bytes, &reason);
        if (!type) {
            skip(reason);
            continue;
        }
        // A type of the same name read later (the user's own) takes the earlier one's place.
        bool replaced = false;
        for (int i = 0; i < m_types.size() && !replaced; ++i)
            if (m_types[i]->name == type->name) {
                // The replacement keeps the old type's position in the list, so the order shown in
                // the table does not change.
                delete m_types[i];
                m_types[i] = type;
                replaced = true;
            }
        if (!replaced)
            m_types.append(type);
    }
}

// The caller owns the returned type. The reason must not be null, and is written only when null is
// returned.
ModbusDeviceDefine *ModbusDeviceDefineManager::readType(const QByteArray &bytes, QString *reason)
{
    if (bytes.size() > MaxFileBytes) {
        *reason = QStringLiteral("larger than %1 MiB").arg(MaxFileBytes / (1024 * 1024));
        return nullptr;
    }
    QDomDocument doc;
    QString error;
    if (!XmlDocumentReader::parse(QString::fromUtf8(bytes), &doc, &error)) {
        *reason = QStringLiteral("not a device type file (%1)").arg(error);
        return nullptr;
    }
    auto *type = new ModbusDeviceDefine;
    type->loadDocument(doc);
    return type;
}

void ModbusDeviceDefineManager::clear()
{
    qDeleteAll(m_types);
    m_types.clear();
}

const ModbusDeviceDefine *ModbusDeviceDefineManager::findDefine(const QString &name) const
{
    for (const ModbusDeviceDefine *t : m_types)
        if (t->name == name)
            return t;
    return nullptr;
}

QList<ModbusDeviceDefine *> ModbusDeviceDefineManager::rtuDefines() const
{
    QList<ModbusDeviceDefine *> list;
    for (ModbusDeviceDefine *t : m_types)
        if (t->modbusRTU)
            list << t;
    return list;
}

QList<ModbusDeviceDefine *> ModbusDeviceDefineManager::tcpDefines() const
{
    QList<ModbusDeviceDefine *> list;
    for (ModbusDeviceDefine *t : m_types)
        if (t->modbusTCP)
            list << t;
    return list;
}

// Created at first use, and again if its parent has destroyed the previous one.
ModbusDefineTableWidget *ModbusDeviceDefineManager::table()
{
    if (!m_table)
        m_table = new ModbusDefineTableWidget;
    return m_table;
}

ModbusDefineTableWidget *ModbusDeviceDefineManager::rtuTable()
{
    table()->fill(rtuDefines());
    return m_table;
}

ModbusDefineTableWidget *ModbusDeviceDefineManager::tcpTable()
{
    table()->fill(tcpDefines());
    return m_table;
}
