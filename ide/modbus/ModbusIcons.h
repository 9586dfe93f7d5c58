// The icons of the Modbus and field pages live in the library's resources,
// which a static library must register before the first use.
#pragma once

void initModbusIcons();
