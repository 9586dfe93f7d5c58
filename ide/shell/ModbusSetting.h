// The one record of the Modbus link's parameters (TCP or RTU) and the dialog
// that edits it while no link is open. The mode, the last connected TCP
// address and the last serial port survive a restart in the settings store.
#pragma once

#include <QDialog>
#include <QObject>
#include <QStringList>

class AppSettings;
class QComboBox;
class QGroupBox;
class QSpinBox;
class ModbusSettingDialog;

class ModbusSetting : public QObject
{
    Q_OBJECT
public:
    // store: the settings store to use (the process-wide one when null).
    explicit ModbusSetting(QObject *parent = nullptr, AppSettings *store = nullptr);
    ~ModbusSetting() override;

    ModbusSettingDialog *createDialog();
    void saveCommType();
    QString lastRtuPort() const;
    AppSettings *store() const;
    // The serial port names the machine lists, in enumeration order (tests replace it).
    static QStringList serialPortNames();

    bool isTcp = true;
    QString tcpAddress = QStringLiteral("127.0.0.1");
    int tcpPort = 502;
    int tcpSlaveAddress = 255;
    QString rtuPort;
    int baudRate = 38400;
    int rtuSlaveAddress = 1;
    QString frameSetting = QStringLiteral("E.8.1");
    QStringList tcpAddressList;

private:
    AppSettings *settingsStore;
};

class ModbusSettingDialog : public QDialog
{
    Q_OBJECT
public:
    ModbusSettingDialog(ModbusSetting *setting, QWidget *parent = nullptr);
    // The record that accept writes.
    ModbusSetting *setting() const { return record; }

public slots:
    void accept() override;
    void on_ModbusTcpGroupBox_clicked(bool checked);
    void on_ModbusRtuGroupBox_clicked(bool checked);

private:
    void fillRtuPorts();

    ModbusSetting *record;
    QGroupBox *tcpGroup;
    QGroupBox *rtuGroup;
    QComboBox *addressBox;
    QSpinBox *portSpin;
    QSpinBox *tcpAddressSpin;
    QComboBox *rtuPortBox;
    QComboBox *baudBox;
    QSpinBox *rtuAddressSpin;
    QComboBox *frameBox;
};
