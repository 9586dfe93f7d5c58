// The controller's clock set from the PC: seven holding registers from 10608,
// the setting registers of the clock block and then its apply register.
#pragma once

#include <QByteArray>

class ModbusController;

class QDateTime;

class PlcClock
{
public:
    static constexpr int firstRegister = 10608;
    static constexpr int registerCount = 7;

    // The registers' bytes for moment: full year, month, day, hour, minute,
    // second and 1 (apply), each 16 bits in little-endian order.
    static QByteArray settingBytes(const QDateTime &moment);
    // Writes the PC's local time of now through link.
    static void sync(ModbusController *link);
};
