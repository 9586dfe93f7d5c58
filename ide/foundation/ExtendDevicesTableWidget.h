// The table of expansion-module types: the catalogue of the module dialog and the list
// the configuration page docks, from which one type at a time is dragged onto "Extend".
#pragma once

#include "DeviceCatalogue.h"

#include <QTableWidget>

class UserPrompts;

class ExtendDevicesTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit ExtendDevicesTableWidget(QWidget *parent = nullptr);

    void setDevices(const QList<DeviceCatalogueEntry> &devices);
    QList<DeviceCatalogueEntry> devices() const { return m_devices; }
    // An empty entry outside the list / for a name it lacks.
    DeviceCatalogueEntry entryAt(int row) const;
    DeviceCatalogueEntry entryByName(const QString &name) const;

    // The type name of one dragged cell under "extendDeviceTypeName"; none for more cells.
    static QByteArray encodeTypeName(const QString &name);
    static QString decodeTypeName(const QByteArray &data);

    // What runs the drags; its owner hands them before the table is shown.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }

protected:
    QMimeData *mimeData(const QList<QTableWidgetItem *> items) const override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QList<DeviceCatalogueEntry> m_devices;
    UserPrompts *m_prompts = nullptr;
};
