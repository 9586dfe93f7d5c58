// A port switched to a mode that takes no devices (slave, server) loses them all,
// once the user agreed; both kinds of port ask the same.
#pragma once

class ModbusPort;
class UserPrompts;

// True when the port may switch: it has no devices, or the user agreed and they are removed.
bool removeAllDevicesAfterAsking(UserPrompts *prompts, ModbusPort *port);
