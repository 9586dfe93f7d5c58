/*
 * Adapts a ModbusController to the CommissioningLink interface without adding state or logic of
 * its own. Requests and the state query go straight to the controller, while its signals are
 * chained to the link's signals of the same name. The read calls return nothing; a result arrives
 * through the matching complete signal.
 */
#include "ModbusControllerLink.h"

#include "online/ModbusController.h"

// The controller is not deleted here and must outlive this link, since every request goes through
// the pointer.
ModbusControllerLink::ModbusControllerLink(ModbusController *controller, QObject *parent)
    : CommissioningLink(parent), m_controller(controller)
{
    // Signals are connected directly to signals, so results are passed on without a slot in
    // between.
    connect(controller, &ModbusController::modbusStateChanged, this, &CommissioningLink::modbusStateChanged);
    connect(controller, &ModbusController::readRegisterComplete, this, &CommissioningLink::readRegisterComplete);
    connect(controller, &ModbusController::readInputRegisterComplete, this,
            &CommissioningLink::readInputRegisterComplete);
    connect(controller, &ModbusController::readBitComplete, this, &CommissioningLink::readBitComplete);
    connect(controller, &ModbusController::readInputBitComplete, this, &CommissioningLink::readInputBitComplete);
}

int ModbusControllerLink::linkState() const { return m_controller->modbusState(); }

void ModbusControllerLink::readBit(int addr) { m_controller->readBit(addr); }

void ModbusControllerLink::readInputBit(int addr) { m_controller->readInputBit(addr); }

void ModbusControllerLink::readRegister(int addr, int byteLen) { m_controller->readRegister(addr, byteLen); }

void ModbusControllerLink::readInputRegister(int addr, int byteLen) { m_controller->readInputRegister(addr, byteLen); }

void ModbusControllerLink::writeBit(int addr, bool flag) { m_controller->writeBit(addr, flag); }

void ModbusControllerLink::writeRegister(int addr, ushort value) { m_controller->writeRegister(addr, value); }

void ModbusControllerLink::writeRegisters(int startAddr, int nb, const QByteArray &sendData)
{
    m_controller->writeRegisters(startAddr, nb, sendData);
}
