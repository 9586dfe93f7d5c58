/*
 * Asks the user before a port's devices are removed and tells the caller whether the mode change
 * may go on.
 */
#include "PortDevicesRemoval.h"

#include "PortConfigs.h"
#include "foundation/UserPrompts.h"

bool removeAllDevicesAfterAsking(UserPrompts *prompts, ModbusPort *port)
{
    if (port->deviceList().isEmpty())
        return true;
    if (handedPrompts(prompts, "Removing a port's devices")
            .question(nullptr, QStringLiteral("Warning"),
                QStringLiteral("All childern nodes will be deleted.\nContinue?"), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    // The port only emits a signal here; the removing is done by whoever is connected.
    port->requestRemoveAllDevices();
    return true;
}
