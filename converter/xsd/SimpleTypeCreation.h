// Simple types made from a restriction, list or union derivation, with their
// value functions (extract, check, initial) and facet checks.
#pragma once

#include "XSDClassFactory.h"

namespace xsd {

// typeinfos: a derivation record with `type` "restriction", "extension",
// "list" or "union". Fails with ValueError carrying the facet or base message.
RecordPtr CreateSimpleType(XSDClassFactory &factory, const RecordPtr &attributes, const RecordPtr &typeinfos);

} // namespace xsd
