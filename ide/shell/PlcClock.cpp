/*
 * Builds the byte image of the clock registers and sends it to the controller in a single write.
 */
#include "PlcClock.h"

#include "online/ModbusController.h"

#include <QDateTime>
#include <QtEndian>

QByteArray PlcClock::settingBytes(const QDateTime &moment)
{
    const quint16 values[registerCount]
        = {quint16(moment.date().year()), quint16(moment.date().month()), quint16(moment.date().day()),
            quint16(moment.time().hour()), quint16(moment.time().minute()), quint16(moment.time().second()), 1};
    QByteArray bytes(2 * registerCount, '\0');
    // Each value takes two bytes, low byte first: year 2024 is 0x07E8 and gives E8 07 at offset 0.
    for (int i = 0; i < registerCount; ++i)
        qToLittleEndian(values[i], bytes.data() + 2 * i);
    return bytes;
}

void PlcClock::sync(ModbusController *link)
{
    if (link)
        link->writeRegisters(firstRegister, registerCount, settingBytes(QDateTime::currentDateTime()));
}
