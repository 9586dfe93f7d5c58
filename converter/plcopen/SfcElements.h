// SFC transitions and action blocks.
#pragma once

namespace plcopen {

// Steps, jumps, SFC transitions with their conditions and connections, action
// blocks and their actions; attached after the shared graphic operations.
void _updateSfcClasses();

} // namespace plcopen
