// The table of expansion-module types that the configuration page docks.
#pragma once

#include "DeviceCatalogue.h"

#include <QTableWidget>

class ExtendDevicesTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit ExtendDevicesTableWidget(QWidget *parent = nullptr);

    void setDevices(const QList<DeviceCatalogueEntry> &devices);
};
