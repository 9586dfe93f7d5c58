// The optional window of the host: LCD, LEDs, outputs, inputs and keys.
#pragma once

#include "hoststate.h"

#include <functional>
#include <string>

namespace SimWindow {

// Runs the window until it is closed, the firmware ended or stop() says so.
// beside, "x,y,w,h" or empty, is the frame of the window it opens next to.
int run(int argc, char **argv, HostState &state, std::function<bool()> finished, std::function<bool()> stop,
        const std::string &beside = std::string());

} // namespace SimWindow
