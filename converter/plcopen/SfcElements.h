// SFC steps, transitions, jumps and action blocks.
#pragma once

#include "XMLClassParser.h"

namespace plcopen {

// Step, SFC transition, jump, action block and its actions. Call after the
// common graphic operations are attached: these replace them.
void AttachSfcOperations(const xmlbinding::XMLClassParserPtr &parser);

} // namespace plcopen
