// The link of the shell tests' IDE opened and closed as a user does it: the connection
// button's settings answered with TCP to 127.0.0.1 at the port, then the toolbar's
// "Connect" action.
#pragma once

#include "CommissioningTestSupport.h"
#include "ShellFixture.h"
#include "compile/Workbench.h"
#include "online/ModbusController.h"

#include <QAction>
#include <QPushButton>

inline ModbusController *shellLinkController()
{
    return ShellEnv::workbench().getModbusController();
}

// True once the link is open and the controller has told its model.
inline bool openShellLink(MainProcessControl *control, quint16 port)
{
    ShellEnv::dialogs.linkSettings = tcpLinkTo(port);
    ShellEnv::window->connectionButton()->click();
    ShellEnv::window->connectAction()->trigger();
    return waitUntil([] { return shellLinkController()->modbusState() == 1; }, 60000)
           && waitUntil([control] { return !control->link()->getConnectedModel().isEmpty(); }, 60000);
}

// True once the link is closed again.
inline bool closeShellLink()
{
    ShellEnv::window->connectAction()->trigger();
    return waitUntil([] { return shellLinkController()->modbusState() == 3; }, 30000);
}
