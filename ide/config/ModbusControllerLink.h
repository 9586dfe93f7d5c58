// The commissioning page's link over the workbench's ModbusController: requests go to
// the controller, its results and state changes come back as this link's signals.
#pragma once

#include "CommissioningLink.h"

class ModbusController;

class ModbusControllerLink : public CommissioningLink
{
    Q_OBJECT
public:
    explicit ModbusControllerLink(ModbusController *controller, QObject *parent = nullptr);

    int linkState() const override;
    void readBit(int addr) override;
    void readInputBit(int addr) override;
    void readRegister(int addr, int byteLen) override;
    void readInputRegister(int addr, int byteLen) override;
    void writeBit(int addr, bool flag) override;
    void writeRegister(int addr, ushort value) override;
    void writeRegisters(int startAddr, int nb, const QByteArray &sendData) override;

private:
    ModbusController *m_controller;
};
