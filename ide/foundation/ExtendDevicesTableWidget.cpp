/*
 * Shows the module types as rows of name and description and hands out one type name per drag.
 * setDevices() keeps the list and builds the rows in the same order, so a row number is also an
 * index into the list, which entryAt() relies on. A drag starts in startDrag(), and its data comes
 * from mimeData(), packed by encodeTypeName() for decodeTypeName() to read at the drop.
 */
#include "ExtendDevicesTableWidget.h"

#include "ItemViewDrag.h"
#include "UserPrompts.h"

#include <QDataStream>
#include <QHeaderView>
#include <QIcon>
#include <QMimeData>

ExtendDevicesTableWidget::ExtendDevicesTableWidget(QWidget *parent) : QTableWidget(parent)
{
    // The columns must exist first: labels are set only for columns the table has.
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Extend Device name"), QStringLiteral("Description")});
    setDragEnabled(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setStretchLastSection(true);
}

void ExtendDevicesTableWidget::setDevices(const QList<DeviceCatalogueEntry> &devices)
{
    m_devices = devices;
    clearContents();
    setRowCount(devices.size());
    for (int row = 0; row < devices.size(); ++row) {
        auto *name = new QTableWidgetItem(QIcon(QStringLiteral(":/VantrelIcon/controller.png")), devices[row].name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto *desc = new QTableWidgetItem(devices[row].description);
        desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
        setItem(row, 0, name);
        setItem(row, 1, desc);
    }
}

DeviceCatalogueEntry ExtendDevicesTableWidget::entryAt(int row) const
{
    return row >= 0 && row < m_devices.size() ? m_devices[row] : DeviceCatalogueEntry();
}

DeviceCatalogueEntry ExtendDevicesTableWidget::entryByName(const QString &name) const
{
    for (const DeviceCatalogueEntry &e : m_devices)
        if (e.name == name)
            return e;
    return DeviceCatalogueEntry();
}

QByteArray ExtendDevicesTableWidget::encodeTypeName(const QString &name)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes the length in bytes, then UTF-16: "AB" becomes 00 00 00 04 00 41 00 42.
    out << name;
    return bytes;
}

QString ExtendDevicesTableWidget::decodeTypeName(const QByteArray &data)
{
    QDataStream in(data);
    QString name;
    in >> name;
    // Data that is cut short gives an empty name, not half of one.
    return in.status() == QDataStream::Ok ? name : QString();
}

QMimeData *ExtendDevicesTableWidget::mimeData(const QList<QTableWidgetItem *> items) const
{
    if (items.size() != 1 || !items.first())
        return nullptr;
    const int r = items.first()->row();
    if (r < 0 || r >= rowCount() || !item(r, 0))
        return nullptr;
    // The name comes from column 0 of the row, also when the description cell is the one dragged.
    const QString name = item(r, 0)->text();
    auto *data = new QMimeData;
    data->setData(QStringLiteral("extendDeviceTypeName"), encodeTypeName(name));
    return data;
}

void ExtendDevicesTableWidget::startDrag(Qt::DropActions)
{
    dragSelection(handedPrompts(m_prompts, "The module table"), this);
}
