/*
 * Looks for listening TCP ports without freezing the window. The refresh button emits
 * requestSearchIp, the worker probes the addresses one by one on its own thread, and
 * returnIpAddressList brings the hits back to fill the table. Clicking a table row copies its
 * address into the edit field. The two objects share no data and speak through signals alone, and
 * the destructor stops the thread before the dialog's members go.
 */
#include "ModbusTcpConnectDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpSocket>
#include <QThread>
#include <QVBoxLayout>

QStringList SearchIpWorker::localIpv4Addresses()
{
    QStringList addresses;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // The list also holds IPv6 addresses, which are left out here; the IPv4 loopback address
        // stays in.
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses.append(address.toString());
    }
    return addresses;
}

void SearchIpWorker::searchModbusDeviceIp(int port)
{
    QStringList found;
    for (const QString &address : localIpv4Addresses()) {
        QTcpSocket socket;
        // A fresh socket for each address keeps a failed or timed-out attempt from affecting the
        // next one. The wait blocks, which is why this runs outside the GUI thread.
        socket.connectToHost(address, quint16(port), QIODevice::ReadWrite);
        if (socket.waitForConnected(300))
            found.append(address);
        socket.close();
    }
    // Emitted even when nothing was found, because the dialog enables its refresh button only on
    // this signal. The port goes along since the spin box may have changed meanwhile.
    emit returnIpAddressList(found, port);
}

ModbusTcpConnectDialog::ModbusTcpConnectDialog(QWidget *parent)
    : QDialog(parent), worker(new SearchIpWorker()), thread(new QThread(this))
{
    setObjectName(QStringLiteral("ModbusTcpConnectDialog"));
    setWindowTitle(tr("Modbus Tcp"));
    resize(642, 559);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *layout = new QVBoxLayout();
    layout->setObjectName(QStringLiteral("verticalLayout"));
    outer->addLayout(layout);

    auto *row1 = new QHBoxLayout();
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    row1->addWidget(new QLabel(tr("IP Adress:"), this));
    row1->addWidget(lineEdit);

    auto *row2 = new QHBoxLayout();
    spinBox = new QSpinBox(this);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setRange(0, 65535);
    spinBox->setValue(502);
    spinBox->setMinimumWidth(150);
    refresh = new QPushButton(tr("Refresh"), this);
    refresh->setObjectName(QStringLiteral("IP_refresh_button"));
    refresh->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh->setMinimumWidth(150);
    refresh->setCheckable(true);
    row2->addWidget(new QLabel(tr("Port Filter:"), this));
    row2->addWidget(spinBox);
    row2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row2->addWidget(refresh);

    auto *row3 = new QHBoxLayout();
    auto *connectButton = new QPushButton(tr("Connect"), this);
    connectButton->setObjectName(QStringLiteral("IP_connect_button"));
    auto *disconnectButton = new QPushButton(tr("Disconnect"), this);
    disconnectButton->setObjectName(QStringLiteral("IP_disconnect_button"));
    row3->addWidget(connectButton);
    row3->addWidget(disconnectButton);

    table = new QTableWidget(0, 2, this);
    table->setObjectName(QStringLiteral("IP_table_widget"));
    table->setHorizontalHeaderLabels({tr("IP Address"), tr("Port")});

    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(row3);
    layout->addWidget(table);
    // Connects the on_<object name>_<signal> slots by name, so it must run after the buttons have
    // their object names and are children of the dialog. Renaming a button here silently cuts its
    // slot off.
    QMetaObject::connectSlotsByName(this);

    thread->start();
    // Qt refuses to move an object that has a parent, so the worker is created without one.
    worker->moveToThread(thread);
    // The worker goes with its thread: released on the thread once its loop has ended.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // The worker lives in the other thread, so this call and its answer are queued: the search
    // runs on the worker's thread and the table is filled on the GUI thread.
    connect(this, &ModbusTcpConnectDialog::requestSearchIp, worker, &SearchIpWorker::searchModbusDeviceIp);
    connect(worker, &SearchIpWorker::returnIpAddressList, this, &ModbusTcpConnectDialog::handleReturnIpList);
    connect(table, &QTableWidget::cellClicked, this, &ModbusTcpConnectDialog::handleIpTableCellClicked);
}

ModbusTcpConnectDialog::~ModbusTcpConnectDialog()
{
    // A running search thread destroyed with the dialog would abort the IDE.
    thread->quit();
    // quit() takes effect only once a running search returns, so this can block for about 300 ms
    // per address still to be probed: four silent addresses take up to 1.2 s.
    thread->wait();
}

void ModbusTcpConnectDialog::on_IP_refresh_button_clicked()
{
    const int port = spinBox->value();
    // Stays disabled until handleReturnIpList runs, so clicks cannot queue up further searches.
    refresh->setEnabled(false);
    refresh->setText(tr("Searching..."));
    emit requestSearchIp(port);
}

void ModbusTcpConnectDialog::on_IP_connect_button_clicked() {}

void ModbusTcpConnectDialog::on_IP_disconnect_button_clicked() {}

void ModbusTcpConnectDialog::handleReturnIpList(QStringList addressList, int port)
{
    table->clearContents();
    // An empty result sets zero rows, which removes the hits of the previous search.
    table->setRowCount(addressList.size());
    for (int row = 0; row < addressList.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(addressList.at(row)));
        table->setItem(row, 1, new QTableWidgetItem(QString::number(port)));
    }
    refresh->setText(tr("Refresh"));
    refresh->setEnabled(true);
}

void ModbusTcpConnectDialog::handleIpTableCellClicked(int row, int)
{
    // item() gives null for a cell that was never filled; the address field then keeps its text.
    if (QTableWidgetItem *item = table->item(row, 0))
        lineEdit->setText(item->text());
}
