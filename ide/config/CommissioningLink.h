// What the commissioning page needs of the online link: plain Modbus reads and writes of
// coils, discrete inputs, input and holding registers, their results and the link state.
// ModbusControllerLink is the link of the IDE; tests put a double in its place.
#pragma once

#include <QByteArray>
#include <QObject>

class CommissioningLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CommissioningLink() override;

    // 0 connecting, 1 connected, 2 closing, 3 unconnected.
    virtual int linkState() const = 0;
    virtual void readBit(int addr) = 0;
    virtual void readInputBit(int addr) = 0;
    virtual void readRegister(int addr, int byteLen) = 0;
    virtual void readInputRegister(int addr, int byteLen) = 0;
    virtual void writeBit(int addr, bool flag) = 0;
    virtual void writeRegister(int addr, ushort value) = 0;
    virtual void writeRegisters(int startAddr, int nb, const QByteArray &sendData) = 0;

signals:
    void modbusStateChanged(int state);
    void readRegisterComplete(bool success, int addr, QByteArray value);
    void readInputRegisterComplete(bool success, int addr, QByteArray value);
    void readBitComplete(bool success, int addr, uchar value);
    void readInputBitComplete(bool success, int addr, uchar value);
};
