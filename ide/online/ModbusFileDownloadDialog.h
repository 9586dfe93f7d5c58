// A dialog of four ticked rows and an "OK" button; what it downloads is not fixed.
#pragma once

#include <QDialog>

class QTableWidget;

class ModbusFileDownloadDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModbusFileDownloadDialog(QWidget *parent = nullptr);
    QTableWidget *table() const { return tableWidget; }

private:
    QTableWidget *tableWidget;
};
