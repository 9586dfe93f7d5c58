/*
 * Shows one RS485 port as radio buttons and a spin box, and writes each change straight back
 * through the port's setters. showPort copies the port into the widgets with their signals
 * blocked; the slots, which setupUi connects by name, carry changes the other way. A radio slot
 * acts only when its button goes on, as the button it replaces goes off in the same switch. The
 * port is borrowed and must outlive the widget.
 */
#include "RS485ConfigWidget.h"

#include "ui_RS485ConfigWidget.h"

#include "PortConfigs.h"
#include "PortDevicesRemoval.h"

#include <QSignalBlocker>

#include <memory>
#include <vector>

RS485ConfigWidget::RS485ConfigWidget(RS485Config *port, UserPrompts *prompts, QWidget *parent)
    : QWidget(parent), ui(new Ui::RS485ConfigWidget), m_port(port), m_prompts(prompts)
{
    ui->setupUi(this);
    showPort();
}

RS485ConfigWidget::~RS485ConfigWidget() { delete ui; }

void RS485ConfigWidget::showPort()
{
    // The blockers last until the function returns. Without them, checking the buttons would run
    // the slots, write back to the port and, for the slave button, could ask to delete the
    // devices.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject *o : findChildren<QRadioButton *>())
        blockers.push_back(std::make_unique<QSignalBlocker>(o));
    blockers.push_back(std::make_unique<QSignalBlocker>(ui->slaveAddressSpinBox));
    ui->slaveAddressSpinBox->setValue(int(m_port->slaveAddress()));
    ui->masterRadioButton->setEnabled(m_port->allowMaster());
    ui->slaveRadioButton->setEnabled(m_port->allowSlave());
    ui->masterRadioButton->setChecked(m_port->masterOrSlave());
    ui->slaveRadioButton->setChecked(!m_port->masterOrSlave());
    // Called by hand because the blocked toggles do not do it.
    showMode(m_port->masterOrSlave());
    switch (m_port->baudRate()) {
    case 9600:
        ui->radioButton9600->setChecked(true);
        break;
    case 19200:
        ui->radioButton19200->setChecked(true);
        break;
    case 38400:
        ui->radioButton38400->setChecked(true);
        break;
    case 57600:
        ui->radioButton57600->setChecked(true);
        break;
    case 115200:
        ui->radioButton115200->setChecked(true);
        break;
    // Any other stored rate checks no button and leaves the port's value alone.
    default:
        break;
    }
    // Parity codes are 0 none, 1 even and 2 odd; any further value is shown as odd.
    if (m_port->parity() == 0)
        ui->noParityRadioButton->setChecked(true);
    else if (m_port->parity() == 1)
        ui->evenParityRadioButton->setChecked(true);
    else
        ui->oddParityRadioButton->setChecked(true);
    (m_port->dataBits() ? ui->dataBits8RadioButton : ui->dataBits7RadioButton)->setChecked(true);
    (m_port->stopBit() ? ui->stopBit1RadioButton : ui->stopBit2RadioButton)->setChecked(true);
}

void RS485ConfigWidget::showMode(bool master)
{
    for (QWidget *w : {ui->widget_2, ui->widget_3, ui->widget_4, ui->widget_5})
        w->setEnabled(true);
    // Only a slave has an address of its own, so these two alone depend on the mode.
    ui->slaveAddressLabel->setEnabled(!master);
    ui->slaveAddressSpinBox->setEnabled(!master);
}

void RS485ConfigWidget::on_masterRadioButton_toggled(bool checked)
{
    if (!checked)
        return;
    showMode(true);
    m_port->setMasterOrSlave(true);
}

void RS485ConfigWidget::on_slaveRadioButton_toggled(bool checked)
{
    if (!checked)
        return;
    // Asked before the port is touched. On refusal the master button is checked again, which runs
    // its slot; that sets the mode the port still has, so masterOrSlaveChanged is not emitted.
    if (!removeAllDevicesAfterAsking(m_prompts, m_port)) {
        ui->masterRadioButton->setChecked(true);
        return;
    }
    showMode(false);
    m_port->setMasterOrSlave(false);
}

void RS485ConfigWidget::on_radioButton9600_toggled(bool checked)
{
    if (checked)
        m_port->setBaudRate(9600);
}

void RS485ConfigWidget::on_radioButton19200_toggled(bool checked)
{
    if (checked)
        m_port->setBaudRate(19200);
}

void RS485ConfigWidget::on_radioButton38400_toggled(bool checked)
{
    if (checked)
        m_port->setBaudRate(38400);
}

void RS485ConfigWidget::on_radioButton57600_toggled(bool checked)
{
    if (checked)
        m_port->setBaudRate(57600);
}

void RS485ConfigWidget::on_radioButton115200_toggled(bool checked)
{
    if (checked)
        m_port->setBaudRate(115200);
}

void RS485ConfigWidget::on_noParityRadioButton_toggled(bool checked)
{
    if (checked)
        m_port->setParity(0);
}

void RS485ConfigWidget::on_evenParityRadioButton_toggled(bool checked)
{
    if (checked)
        m_port->setParity(1);
}

void RS485ConfigWidget::on_oddParityRadioButton_toggled(bool checked)
{
    if (checked)
        m_port->setParity(2);
}

void RS485ConfigWidget::on_dataBits7RadioButton_toggled(bool checked)
{
    // The port stores the data bits as a flag: false is 7, true is 8.
    if (checked)
        m_port->setDataBits(false);
}

void RS485ConfigWidget::on_dataBits8RadioButton_toggled(bool checked)
{
    if (checked)
        m_port->setDataBits(true);
}

void RS485ConfigWidget::on_stopBit1RadioButton_toggled(bool checked)
{
    if (checked)
        m_port->setStopBit(true);
}

void RS485ConfigWidget::on_stopBit2RadioButton_toggled(bool checked)
{
    // False stands for two stop bits.
    if (checked)
        m_port->setStopBit(false);
}

// The cast relies on the spin box having no negative values in its range.
void RS485ConfigWidget::on_slaveAddressSpinBox_valueChanged(int value) { m_port->setSlaveAddress(unsigned(value)); }
