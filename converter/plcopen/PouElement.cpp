// POU interface, description, body type and block description.
#include "ModelSupport.h"

namespace plcopen {

void _updatePouClasses() { }

} // namespace plcopen
