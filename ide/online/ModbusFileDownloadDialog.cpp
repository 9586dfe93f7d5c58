/*
 * Builds a table of four checkable rows above a right-aligned OK button. The widgets belong to the
 * dialog and go with it.
 */
#include "ModbusFileDownloadDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

ModbusFileDownloadDialog::ModbusFileDownloadDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ModbusFileDownloadDialog"));
    setWindowTitle(tr("Modbus files download"));
    resize(400, 300);
    // Closing the dialog deletes it, so it must be created with new and its pointer not used after
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    tableWidget = new QTableWidget(4, 2, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({tr("File Name"), tr("Description")});
    tableWidget->setVerticalHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    for (int row = 0; row < 4; ++row) {
        auto *item = new QTableWidgetItem();
        // Setting a check state is what makes the box appear in the cell. The second column gets
        // no items, so item(row, 1) is null until someone sets one.
        item->setCheckState(Qt::Checked);
        tableWidget->setItem(row, 0, item);
    }
    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("pushButton"));
    row->addWidget(ok);
    layout->addWidget(tableWidget);
    layout->addLayout(row);
}
