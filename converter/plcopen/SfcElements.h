// SFC steps, transitions, jumps and action blocks, and the actions and
// transitions a POU owns.
#pragma once

#include "XMLClassParser.h"

namespace plcopen {

// Step, SFC transition, jump, action block and its actions. Call after the
// common graphic operations are attached: these replace them.
void AttachSfcOperations(const xmlbinding::XMLClassParserPtr &parser);
// add/get/remove of a POU's transitions and actions, the POU's hasblock, and
// the operations of the transition and action classes.
void AttachPouActionsOperations(const xmlbinding::XMLClassParserPtr &parser);

} // namespace plcopen
