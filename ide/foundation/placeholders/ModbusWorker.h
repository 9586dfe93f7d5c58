// Minimal form of the Modbus worker that lives on the Modbus thread.
#pragma once

#include <QObject>

#include <atomic>

class ModbusWorker : public QObject
{
    Q_OBJECT
public:
    // 0 connecting, 1 connected, 2 closing, 3 unconnected
    enum ModbusConnectionState { Connecting = 0, Connected = 1, Closing = 2, Unconnected = 3 };

    ModbusWorker();

    bool isTcpConnection() const { return tcpLink.load(); }
    int state() const { return linkState.load(); }

signals:
    void myStateChanged(int state);
    void printInfoReport(const QString &text);

protected:
    void setLink(bool tcp, int state);

private:
    std::atomic<bool> tcpLink {false};
    std::atomic<int> linkState {Unconnected};
};
