// A link that records every request and answers only when the test says so.
#pragma once

#include "config/CommissioningLink.h"

#include <QList>
#include <QString>

// One recorded call. The link fills it by position, so the order of the fields must match the
// initializer lists below; parts that a request does not use stay 0 or empty.
struct LinkRequest
{
    QString kind; // "readBit", "readInputBit", "readRegister", "readInputRegister", "writeBit", ...
    int addr = 0;
    int length = 0; // byte length of a read, register count of a multi-register write
    qint64 value = 0;
    QByteArray bytes;
};

class FakeCommissioningLink : public CommissioningLink
{
public:
    int linkState() const override { return state; }
    void readBit(int addr) override { requests.append({QStringLiteral("readBit"), addr, 0, 0, {}}); }
    void readInputBit(int addr) override { requests.append({QStringLiteral("readInputBit"), addr, 0, 0, {}}); }
    void readRegister(int addr, int byteLen) override
    {
        requests.append({QStringLiteral("readRegister"), addr, byteLen, 0, {}});
    }
    void readInputRegister(int addr, int byteLen) override
    {
        requests.append({QStringLiteral("readInputRegister"), addr, byteLen, 0, {}});
    }
    // The flag is kept in value as 0 or 1.
    void writeBit(int addr, bool flag) override { requests.append({QStringLiteral("writeBit"), addr, 0, flag, {}}); }
    void writeRegister(int addr, ushort value) override
    {
        requests.append({QStringLiteral("writeRegister"), addr, 0, value, {}});
    }
    void writeRegisters(int startAddr, int nb, const QByteArray &sendData) override
    {
        requests.append({QStringLiteral("writeRegisters"), startAddr, nb, 0, sendData});
    }
    // Stores the state before the signal goes out, so a slot that asks linkState() already gets
    // the new value.
    void setState(int s)
    {
        state = s;
        emit modbusStateChanged(s);
    }
    // Condenses the log to one text per request in call order, such as "readRegister 10300", so a
    // test can compare a whole sequence at once; lengths and values are left out.
    QStringList kinds() const
    {
        QStringList k;
        for (const LinkRequest &r : requests)
            k << QStringLiteral("%1 %2").arg(r.kind).arg(r.addr);
        return k;
    }

    int state = 3;
    QList<LinkRequest> requests;
};
