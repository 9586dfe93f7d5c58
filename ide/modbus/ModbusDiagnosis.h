// The four diagnosis variables the controller keeps for each polled device.
#pragma once

#include <QList>
#include <QString>

#include "variables/Variable.h"

// n: the device's position on its port ("RS485-1", "RS485-2" or "Ethernet").
QList<Variable> modbusDiagnosisVariables(const QString &portName, int n, bool switchFlag);
