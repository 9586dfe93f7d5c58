// The settings page of one RS485 port: master or slave, baud rate, parity,
// data and stop bits and the slave address, each taken into the port at once.
#pragma once

#include <QWidget>

namespace Ui {
class RS485ConfigWidget;
}
class RS485Config;
class UserPrompts;

class RS485ConfigWidget : public QWidget
{
    Q_OBJECT
public:
    // prompts: what the page asks of the user.
    RS485ConfigWidget(RS485Config *port, UserPrompts *prompts, QWidget *parent = nullptr);
    ~RS485ConfigWidget() override;

private slots:
    void on_masterRadioButton_toggled(bool checked);
    void on_slaveRadioButton_toggled(bool checked);
    void on_radioButton9600_toggled(bool checked);
    void on_radioButton19200_toggled(bool checked);
    void on_radioButton38400_toggled(bool checked);
    void on_radioButton57600_toggled(bool checked);
    void on_radioButton115200_toggled(bool checked);
    void on_noParityRadioButton_toggled(bool checked);
    void on_evenParityRadioButton_toggled(bool checked);
    void on_oddParityRadioButton_toggled(bool checked);
    void on_dataBits7RadioButton_toggled(bool checked);
    void on_dataBits8RadioButton_toggled(bool checked);
    void on_stopBit1RadioButton_toggled(bool checked);
    void on_stopBit2RadioButton_toggled(bool checked);
    void on_slaveAddressSpinBox_valueChanged(int value);

private:
    // The port's state shown without running the slots: opening a page changes nothing.
    void showPort();
    void showMode(bool master);

    Ui::RS485ConfigWidget *ui;
    RS485Config *m_port;
    UserPrompts *m_prompts;
};
