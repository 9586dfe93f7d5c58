// Formatted text operations.
#include "ModelSupport.h"

namespace plcopen {

void _updateTextClasses() { }

} // namespace plcopen
