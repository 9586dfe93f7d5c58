// Finds Modbus TCP servers on this computer's own IPv4 addresses: a search
// thread tries a TCP connection on the chosen port to each address (300 ms
// each) and the dialog lists the addresses that accepted.
#pragma once

#include <QDialog>
#include <QObject>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThread;

class SearchIpWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The addresses probed, in the system's order (IPv4 only); tests may replace the source.
    static QStringList localIpv4Addresses();

signals:
    void returnIpAddressList(QStringList ipAddressList, int port);

public slots:
    void searchModbusDeviceIp(int port);
};

class ModbusTcpConnectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModbusTcpConnectDialog(QWidget *parent = nullptr);
    ~ModbusTcpConnectDialog() override;

    QLineEdit *addressEdit() const { return lineEdit; }
    QSpinBox *portSpin() const { return spinBox; }
    QPushButton *refreshButton() const { return refresh; }
    QTableWidget *ipTable() const { return table; }
    QThread *searchThread() const { return thread; }

signals:
    void requestSearchIp(int port);
    void requestOpenConnection();
    void requestCloseConnection();

public slots:
    void on_IP_refresh_button_clicked();
    void on_IP_connect_button_clicked();
    void on_IP_disconnect_button_clicked();
    void handleReturnIpList(QStringList addressList, int port);
    void handleIpTableCellClicked(int row, int column);

private:
    QLineEdit *lineEdit;
    QSpinBox *spinBox;
    QPushButton *refresh;
    QTableWidget *table;
    SearchIpWorker *worker;
    QThread *thread;
};
