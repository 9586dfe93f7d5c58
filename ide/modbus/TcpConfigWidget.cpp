/*
 * Shows a port's client or server role on two radio buttons and writes a user's choice back to the
 * port at once. Switching to server first needs removeAllDevicesAfterAsking to succeed.
 */
#include "TcpConfigWidget.h"

#include "ui_TcpConfigWidget.h"

#include "PortConfigs.h"
#include "PortDevicesRemoval.h"

TcpConfigWidget::TcpConfigWidget(TcpConfig *port, UserPrompts *prompts, QWidget *parent)
    : QWidget(parent), ui(new Ui::TcpConfigWidget), m_port(port), m_prompts(prompts)
{
    ui->setupUi(this);
    ui->clientRadioButton->setEnabled(port->allowClient());
    ui->clientRadioButton->setChecked(port->isClient());
    ui->serverRadioButton->setChecked(!port->isClient());
}

TcpConfigWidget::~TcpConfigWidget() { delete ui; }

void TcpConfigWidget::on_clientRadioButton_clicked(bool checked)
{
    if (checked)
        m_port->setIsClient(true);
}

void TcpConfigWidget::on_serverRadioButton_clicked(bool checked)
{
    if (!checked)
        return;
    if (!removeAllDevicesAfterAsking(m_prompts, m_port)) {
        // The click has already selected server, so a refusal must put the selection back; the
        // port still holds its client role.
        ui->clientRadioButton->setChecked(true);
        return;
    }
    m_port->setIsClient(false);
}
