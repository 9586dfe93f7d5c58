// Elements the converter cannot take: any of another namespace where the
// project's own stand, one of its namespace that the schema does not know
// there (a misspelt name), and markup other than XHTML in the text of a body.
#pragma once

#include "Element.h"

namespace plcgen {

// Throws PLCGenException "line <n>: The element '{<uri>}<name>' ..." for the
// first such element in document order.
void RefuseForeignElements(const xmlbinding::Element &project);

} // namespace plcgen
