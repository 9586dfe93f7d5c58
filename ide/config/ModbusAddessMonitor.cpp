/*
 * Turns the link's four kinds of read result into cache entries by adding the area's key offset to
 * the address. All four handlers end in countCompletion, which records the outcome and ends the
 * in-flight state set by markInFlight.
 */
#include "ModbusAddessMonitor.h"

#include "CommissioningLink.h"

ModbusAddessMonitor::ModbusAddessMonitor(CommissioningLink *link, QObject *parent) : QObject(parent), m_link(link)
{
    connect(link, &CommissioningLink::readRegisterComplete, this, &ModbusAddessMonitor::HandleReadRegisterComplete);
    connect(link, &CommissioningLink::readInputRegisterComplete, this,
            &ModbusAddessMonitor::HandleReadInputRegisterComplete);
    connect(link, &CommissioningLink::readBitComplete, this, &ModbusAddessMonitor::HandleReadBitComplete);
    connect(link, &CommissioningLink::readInputBitComplete, this, &ModbusAddessMonitor::HandleReadInputBitComplete);
}

bool ModbusAddessMonitor::isInFlight(int key) const
{
    // Uses constFind because operator[] would insert an empty entry for a key never read.
    const auto it = m_cache.constFind(key);
    return it != m_cache.constEnd() && it->inFlight;
}

// Creates the entry when the key is new, with success false and no data until a result arrives.
void ModbusAddessMonitor::markInFlight(int key) { m_cache[key].inFlight = true; }

void ModbusAddessMonitor::clearInFlight()
{
    for (AddressCacheEntry &entry : m_cache)
        entry.inFlight = false;
}

void ModbusAddessMonitor::countCompletion(int key, bool success, const QByteArray &data)
{
    AddressCacheEntry &entry = m_cache[key];
    entry.success = success;
    // A failed read keeps the bytes of the last good one, so data alone does not tell whether the
    // latest read succeeded.
    if (success)
        entry.data = data;
    ++entry.completions;
    entry.inFlight = false;
}

void ModbusAddessMonitor::HandleReadRegisterComplete(bool success, int addr, QByteArray value)
{
    // Address 10 is filed under 0x40000 + 10 = 262154, apart from input register 10 at 0x30000 +
    // 10 = 196618.
    countCompletion(addr + HoldingRegisterKey, success, value);
}

void ModbusAddessMonitor::HandleReadInputRegisterComplete(bool success, int addr, QByteArray value)
{
    countCompletion(addr + InputRegisterKey, success, value);
}

void ModbusAddessMonitor::HandleReadBitComplete(bool success, int addr, uchar value)
{
    countCompletion(addr + CoilKey, success, QByteArray(1, char(value)));
}

void ModbusAddessMonitor::HandleReadInputBitComplete(bool success, int addr, uchar value)
{
    countCompletion(addr + InputBitKey, success, QByteArray(1, char(value)));
}
