// The settings page of the Ethernet port: Modbus TCP server only, or also a
// client that polls the port's devices.
#pragma once

#include <QWidget>

namespace Ui {
class TcpConfigWidget;
}
class TcpConfig;
class UserPrompts;

class TcpConfigWidget : public QWidget
{
    Q_OBJECT
public:
    // prompts: what the page asks of the user.
    TcpConfigWidget(TcpConfig *port, UserPrompts *prompts, QWidget *parent = nullptr);
    ~TcpConfigWidget() override;

private slots:
    void on_clientRadioButton_clicked(bool checked);
    void on_serverRadioButton_clicked(bool checked);

private:
    Ui::TcpConfigWidget *ui;
    TcpConfig *m_port;
    UserPrompts *m_prompts;
};
