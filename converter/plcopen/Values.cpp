// Initial values: simple, array and structure values as text.
#include "ModelSupport.h"

namespace plcopen {

void _updateValueClasses() { }

} // namespace plcopen
