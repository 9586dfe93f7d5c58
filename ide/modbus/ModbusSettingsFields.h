// The instance settings on the RTU and TCP tabs of a device page (generic or
// user-defined): Modbus address, node number, word order, and for TCP the IP
// address and port. The page names its widgets; the fields show and take them.
#pragma once

#include "ModbusDevice.h"

#include <QComboBox>
#include <QList>
#include <QSpinBox>
#include <QTabWidget>

struct ModbusSettingsFields
{
    QSpinBox *rtuAddress;
    QSpinBox *rtuNode;
    QComboBox *rtuOrder;
    QSpinBox *tcpAddress;
    QSpinBox *tcpNode;
    QComboBox *tcpOrder;
    QSpinBox *octets[4];
    QSpinBox *port;

    QList<QSpinBox *> spinBoxes() const
    {
        return {rtuAddress, rtuNode, octets[0], octets[1], octets[2], octets[3], port, tcpAddress, tcpNode};
    }

    // Shows the device's settings on the tab of its kind and removes the other tab.
    template <typename Device>
    void show(const Device *device, QTabWidget *tabs) const
    {
        if (device->isRtu()) {
            rtuAddress->setValue(device->modbusAddress());
            rtuNode->setValue(device->nodeNumber());
            rtuOrder->setCurrentIndex(device->byteOrder());
            tabs->removeTab(0);
            return;
        }
        tcpAddress->setValue(device->modbusAddress());
        tcpNode->setValue(device->nodeNumber());
        tcpOrder->setCurrentIndex(device->byteOrder());
        const TcpEndpoint *endpoint = device->endpoint();
        for (int i = 0; i < 4; ++i)
            octets[i]->setValue(endpoint->ipAddress[i]);
        port->setValue(endpoint->ipPort);
        tabs->removeTab(1);
    }

    // The values of the device's tab into the device; TcpDevice is its kind's Ethernet class.
    template <typename TcpDevice, typename Device>
    void take(Device *device) const
    {
        if (device->isRtu()) {
            device->setModbusAddress(rtuAddress->value());
            device->setNodeNumber(rtuNode->value());
            return;
        }
        device->setModbusAddress(tcpAddress->value());
        device->setNodeNumber(tcpNode->value());
        if (auto *tcp = dynamic_cast<TcpDevice *>(device)) {
            for (int i = 0; i < 4; ++i)
                tcp->tcp().ipAddress[i] = octets[i]->value();
            tcp->tcp().setIpPort(port->value());
        }
    }
};
