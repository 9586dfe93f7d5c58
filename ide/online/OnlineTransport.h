// Modbus user function code 101 on top of libmodbus: the library sends the
// request, our own receiver reads the reply from the context's socket with the
// context's time-outs. Also the process-wide count of received data that the
// link watchdog reads.
#pragma once

#include <modbus.h>

#include <atomic>
#include <cstdint>

constexpr int MODBUS_FC_ONLINE = 101;
constexpr int ONLINE_MAX_DATA = 251;

// Raised on the Modbus thread whenever a wait for reply data ended with data
// ready; read on the GUI thread.
extern std::atomic<std::uint32_t> modbusReceiveCounter;

void resetModbusReceiveCounter();
// One reply of a standard function code arrived (or not, for rc == -1 with a
// time-out or a closed link); standard calls are counted once per reply.
void countStandardReply(int rc);

// Sends [0x65][n][data] and receives the reply's data into replyData (room
// for 251 bytes). 1 on a well-formed reply, -1 with errno set otherwise; on
// failure replyLength and replyData stay untouched.
int modbus_send_user_function(modbus_t *ctx, int length, const std::uint8_t *data, int *replyLength,
                              std::uint8_t *replyData);
