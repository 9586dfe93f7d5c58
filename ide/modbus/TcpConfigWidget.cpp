#include "TcpConfigWidget.h"

#include "ui_TcpConfigWidget.h"

#include "FieldPrompts.h"
#include "PortConfigs.h"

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
    if (!m_port->deviceList().isEmpty()) {
        if (FieldPrompts::ask(m_prompts, QStringLiteral("Warning"), QStringLiteral("All childern nodes will be deleted.\nContinue?"),
                              QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
            ui->clientRadioButton->setChecked(true);
            return;
        }
        emit m_port->removeAllDevice();
    }
    m_port->setIsClient(false);
}
