/*
 * Registers the Modbus icon resources once, on the first call.
 */
#include "ModbusIcons.h"

#include <QtGlobal>

static void initModbusResources() { Q_INIT_RESOURCE(modbus); }

void initModbusIcons()
{
    static const bool done = (initModbusResources(), true);
    Q_UNUSED(done);
}
