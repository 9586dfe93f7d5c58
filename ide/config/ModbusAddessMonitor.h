// The address cache of the commissioning page: the last read result of every Modbus key
// (area x 65536 + address), filled from the link's four read results.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

class CommissioningLink;

struct AddressCacheEntry
{
    bool success = false;
    // A read of the key is outstanding; every completion and every loss of the link clears it.
    bool inFlight = false;
    int completions = 0;
    QByteArray data;
};

using AddressCache = QHash<int, AddressCacheEntry>;

class ModbusAddessMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int CoilKey = 0;
    static constexpr int InputBitKey = 0x10000;
    static constexpr int InputRegisterKey = 0x30000;
    static constexpr int HoldingRegisterKey = 0x40000;

    explicit ModbusAddessMonitor(CommissioningLink *link, QObject *parent = nullptr);

    const AddressCache &cache() const { return m_cache; }
    bool isInFlight(int key) const;
    void markInFlight(int key);
    void clearInFlight();

public slots:
    void HandleReadRegisterComplete(bool success, int addr, QByteArray value);
    void HandleReadInputRegisterComplete(bool success, int addr, QByteArray value);
    void HandleReadBitComplete(bool success, int addr, uchar value);
    void HandleReadInputBitComplete(bool success, int addr, uchar value);

private:
    void countCompletion(int key, bool success, const QByteArray &data);

    AddressCache m_cache;
    CommissioningLink *m_link;
};
