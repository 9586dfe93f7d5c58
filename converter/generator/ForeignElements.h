// Elements the converter cannot take: any of another namespace where the
// project's own stand, and markup other than XHTML in the text of a body.
#pragma once

#include "Element.h"

namespace plcgen {

// Throws PLCGenException "line <n>: The element '{<uri>}<name>' ..." for the
// first such element in document order.
void RefuseForeignElements(const xmlbinding::Element &project);

} // namespace plcgen
