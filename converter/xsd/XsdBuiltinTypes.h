// The built-in simple types of XML Schema and the complex type "anyType", as
// records of the schema-language table.
#pragma once

#include "ClassFactory.h"

namespace xsd {

// Appends the 44 simple types and "anyType" to the table, in table order.
void AddBuiltinTypes(xmlbinding::DefinitionTable &table);

} // namespace xsd
