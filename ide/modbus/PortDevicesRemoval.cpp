#include "PortDevicesRemoval.h"

#include "FieldPrompts.h"
#include "PortConfigs.h"

bool removeAllDevicesAfterAsking(UserPrompts *prompts, ModbusPort *port)
{
    if (port->deviceList().isEmpty())
        return true;
    if (FieldPrompts::ask(prompts, QStringLiteral("Warning"), QStringLiteral("All childern nodes will be deleted.\nContinue?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    port->requestRemoveAllDevices();
    return true;
}
