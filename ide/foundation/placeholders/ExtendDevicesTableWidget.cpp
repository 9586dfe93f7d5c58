/*
 * Shows catalogue entries as read-only rows of name and description that can be dragged out. Each
 * call of setDevices replaces the whole list.
 */
#include "ExtendDevicesTableWidget.h"

#include <QHeaderView>
#include <QIcon>

ExtendDevicesTableWidget::ExtendDevicesTableWidget(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Extend Device name"), QStringLiteral("Description")});
    setDragEnabled(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void ExtendDevicesTableWidget::setDevices(const QList<DeviceCatalogueEntry> &devices)
{
    // Deletes the old items but keeps the headers, which clear() would remove too.
    clearContents();
    setRowCount(devices.size());
    for (int row = 0; row < devices.size(); ++row) {
        auto *name = new QTableWidgetItem(QIcon(QStringLiteral(":/VantrelIcon/controller.png")), devices[row].name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto *desc = new QTableWidgetItem(devices[row].description);
        desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
        // The table takes ownership of both items and deletes them when they are replaced or
        // cleared.
        setItem(row, 0, name);
        setItem(row, 1, desc);
    }
}
