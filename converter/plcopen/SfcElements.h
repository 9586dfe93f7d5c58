// SFC transitions and action blocks.
#pragma once

#include "XMLClassParser.h"

namespace plcopen {

// Conditions and connections of the SFC transition, the actions of an action
// block and their contents. Rename, readdress and search of these elements
// come with the common graphic operations.
void AttachSfcOperations(const xmlbinding::XMLClassParserPtr &parser);

} // namespace plcopen
