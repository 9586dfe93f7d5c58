// SFC transitions and action blocks.
#pragma once

#include "XMLClassParser.h"

namespace plcopen {

// Steps, jumps, SFC transitions with their conditions and connections, action
// blocks and their actions; attached after the shared graphic operations.
void AttachSfcOperations(const xmlbinding::XMLClassParserPtr &parser);

} // namespace plcopen
