// The optional window of the host: LCD, LEDs, outputs, inputs and keys.
#pragma once

#include "hoststate.h"

#include <functional>

namespace SimWindow {

// Runs the window until it is closed, the firmware ended or stop() says so.
int run(int argc, char **argv, HostState &state, std::function<bool()> finished, std::function<bool()> stop);

} // namespace SimWindow
