// The optional window of the host: LCD, LEDs, outputs, inputs and keys.
#pragma once

#include "hoststate.h"

#include <functional>
#include <string>
#include <vector>

namespace SimWindow {

// Where the window opens, each "x,y,w,h" (at: "x,y") or empty: beside the frame
// of the window it belongs to, never over the rows keepClear (that window's menu
// and toolbars) and over as little of the spared areas (what the user watches
// and edits there) as it can when it cannot stand beside it, at the top left
// corner at (where the user last moved it) when given. above: the window
// system's id of that window, which it then stays above.
struct Placement
{
    std::string beside;
    std::string keepClear;
    std::vector<std::string> spared;
    std::string at;
    std::string above;
};

// Runs the window until it is closed, the firmware ended or stop() says so.
// Prints "WINDOW x y w h" (its frame) when shown and whenever it moved, "WINDOW x y w h user"
// where the user put it (windowplacement.h).
int run(int argc, char **argv, HostState &state, std::function<bool()> finished, std::function<bool()> stop,
        const Placement &placement = Placement());

} // namespace SimWindow
