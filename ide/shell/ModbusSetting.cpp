/*
 * Keeps one set of Modbus link parameters and the dialog that edits it. The record fills itself
 * from the settings store and from the ports present on the machine, and the dialog copies the
 * record into its widgets when it is built. OK copies the inputs back into the record, while
 * Cancel leaves it as it was. Of these values, only the choice between TCP and RTU is written to
 * the store here. The dialog works through a plain pointer, so the record must outlive it.
 */
#include "ModbusSetting.h"

#include "foundation/AppSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

// The store is borrowed and not deleted here. The defaults in the header stand wherever the store
// or the machine has nothing to offer.
ModbusSetting::ModbusSetting(QObject *parent, AppSettings *store)
    : QObject(parent), settingsStore(store ? store : AppSettings::instance())
{
    const QStringList ports = serialPortNames();
    if (!ports.isEmpty()) {
        const QString last = lastRtuPort();
        // With ports COM1 and COM3, a stored COM3 is taken, while a stored COM7 that is no longer
        // present falls back to COM1. Without ports rtuPort stays empty.
        rtuPort = ports.contains(last) ? last : ports.first();
    }
    // toInt gives 0 for an empty or non-numeric value, which keeps the TCP default; 1 means TCP
    // and any other positive number RTU.
    const int type = settingsStore->getLastModbusCommType().toInt();
    if (type > 0)
        isTcp = type == 1;
    const QString lastAddress = settingsStore->getLastTcpAddress();
    if (!lastAddress.isEmpty()) {
        tcpAddress = lastAddress;
        tcpAddressList.append(lastAddress);
    }
    tcpAddressList.append(QStringLiteral("127.0.0.1"));
}

ModbusSetting::~ModbusSetting() = default;

// The dialog has no parent, so the caller must delete it.
ModbusSettingDialog *ModbusSetting::createDialog() { return new ModbusSettingDialog(this, nullptr); }

// The constructor reads these codes back, so both places must agree on them.
void ModbusSetting::saveCommType() { settingsStore->setLastModbusCommType(isTcp ? QStringLiteral("1") : QStringLiteral("2")); }

QString ModbusSetting::lastRtuPort() const { return settingsStore->getLastRtuPort(); }

AppSettings *ModbusSetting::store() const { return settingsStore; }

QStringList ModbusSetting::serialPortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    return names;
}

ModbusSettingDialog::ModbusSettingDialog(ModbusSetting *setting, QWidget *parent) : QDialog(parent), record(setting)
{
    setObjectName(QStringLiteral("ModbusSettingDialog"));
    setWindowTitle(tr("Modbus Configuration"));
    auto *layout = new QVBoxLayout(this);

    tcpGroup = new QGroupBox(tr("Modbus_TCP"), this);
    tcpGroup->setObjectName(QStringLiteral("ModbusTcpGroupBox"));
    tcpGroup->setCheckable(true);
    tcpGroup->setChecked(true);
    auto *tcpGrid = new QGridLayout(tcpGroup);
    addressBox = new QComboBox(tcpGroup);
    addressBox->setObjectName(QStringLiteral("comboBox"));
    addressBox->setEditable(true);
    addressBox->setMinimumWidth(200);
    portSpin = new QSpinBox(tcpGroup);
    portSpin->setObjectName(QStringLiteral("IpPortSpinBox"));
    portSpin->setRange(0, 65533);
    portSpin->setValue(502);
    portSpin->setMinimumWidth(100);
    tcpAddressSpin = new QSpinBox(tcpGroup);
    tcpAddressSpin->setObjectName(QStringLiteral("TcpModbusAddressSpinBox"));
    tcpAddressSpin->setRange(0, 255);
    tcpAddressSpin->setValue(255);
    tcpGrid->addWidget(new QLabel(tr("IP Address:"), tcpGroup), 0, 0);
    tcpGrid->addWidget(addressBox, 0, 1, 1, 2);
    tcpGrid->addWidget(new QLabel(tr("Port:"), tcpGroup), 1, 0);
    tcpGrid->addWidget(portSpin, 1, 1);
    tcpGrid->addWidget(new QLabel(tr("Address:"), tcpGroup), 2, 0);
    tcpGrid->addWidget(tcpAddressSpin, 2, 1);

    rtuGroup = new QGroupBox(tr("USB(Modbus_RTU)"), this);
    rtuGroup->setObjectName(QStringLiteral("ModbusRtuGroupBox"));
    rtuGroup->setCheckable(true);
    rtuGroup->setChecked(false);
    auto *rtuGrid = new QGridLayout(rtuGroup);
    rtuPortBox = new QComboBox(rtuGroup);
    rtuPortBox->setObjectName(QStringLiteral("RtuPortComboBox"));
    rtuPortBox->setMinimumWidth(100);
    baudBox = new QComboBox(rtuGroup);
    baudBox->setObjectName(QStringLiteral("baudrateComboBox"));
    baudBox->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("115200")});
    rtuAddressSpin = new QSpinBox(rtuGroup);
    rtuAddressSpin->setObjectName(QStringLiteral("RtuAddressSpinBox"));
    rtuAddressSpin->setRange(0, 255);
    rtuAddressSpin->setValue(1);
    frameBox = new QComboBox(rtuGroup);
    frameBox->setObjectName(QStringLiteral("FrameSettingComboBox"));
    frameBox->addItems({QStringLiteral("N.8.1"), QStringLiteral("N.8.2"), QStringLiteral("E.8.1"), QStringLiteral("E.8.2"),
                        QStringLiteral("O.8.1"), QStringLiteral("O.8.2")});
    rtuGrid->addWidget(new QLabel(tr("Port:"), rtuGroup), 0, 0);
    rtuGrid->addWidget(rtuPortBox, 0, 1);
    rtuGrid->addWidget(new QLabel(tr("Baudrate:"), rtuGroup), 1, 0);
    rtuGrid->addWidget(baudBox, 1, 1);
    rtuGrid->addWidget(new QLabel(tr("Address:"), rtuGroup), 2, 0);
    rtuGrid->addWidget(rtuAddressSpin, 2, 1);
    rtuGrid->addWidget(new QLabel(tr("Frame Setting:"), rtuGroup), 3, 0);
    rtuGrid->addWidget(frameBox, 3, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(tcpGroup);
    layout->addWidget(rtuGroup);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ModbusSettingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ModbusSettingDialog::reject);
    // Connects the on_..._clicked slots by object name, so the group boxes must have their names
    // by now, and renaming either side breaks the link without a compile error.
    QMetaObject::connectSlotsByName(this);

    fillRtuPorts();
    tcpGroup->setChecked(record->isTcp);
    rtuGroup->setChecked(!record->isTcp);
    addressBox->addItems(record->tcpAddressList);
    // The edit text is set after the items because filling the empty box selects its first entry;
    // an address outside the list is still shown.
    addressBox->setEditText(record->tcpAddress);
    portSpin->setValue(record->tcpPort);
    tcpAddressSpin->setValue(record->tcpSlaveAddress);
    // A box that is not editable can only select a text it holds: 38400 picks the third entry,
    // while an unlisted rate leaves the first, 9600, selected.
    baudBox->setCurrentText(QString::number(record->baudRate));
    rtuAddressSpin->setValue(record->rtuSlaveAddress);
    frameBox->setCurrentText(record->frameSetting);
}

void ModbusSettingDialog::fillRtuPorts()
{
    QStringList names = ModbusSetting::serialPortNames();
    const QString last = record->lastRtuPort();
    // The last used port moves to the front, where the box selects it: COM1, COM3, COM5 with last
    // COM5 becomes COM5, COM1, COM3. A port no longer present is not added.
    if (names.contains(last)) {
        names.removeAll(last);
        names.prepend(last);
    }
    rtuPortBox->addItems(names);
}

void ModbusSettingDialog::accept()
{
    // isTcp must be set first, since saveCommType writes whatever it holds.
    record->isTcp = tcpGroup->isChecked();
    record->saveCommType();
    record->tcpAddress = addressBox->currentText();
    record->tcpPort = portSpin->value();
    record->tcpSlaveAddress = tcpAddressSpin->value();
    record->rtuPort = rtuPortBox->currentText();
    record->baudRate = baudBox->currentText().toInt();
    record->rtuSlaveAddress = rtuAddressSpin->value();
    record->frameSetting = frameBox->currentText();
    QDialog::accept();
}

// clicked comes from the user and not from setChecked, so the two slots do not trigger each other.
// Unchecking one group checks the other, which keeps exactly one mode chosen.
void ModbusSettingDialog::on_ModbusTcpGroupBox_clicked(bool checked)
{
    tcpGroup->setChecked(checked);
    rtuGroup->setChecked(!checked);
}

void ModbusSettingDialog::on_ModbusRtuGroupBox_clicked(bool checked)
{
    rtuGroup->setChecked(checked);
    tcpGroup->setChecked(!checked);
}
