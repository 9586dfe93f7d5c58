// The schema-language table: how every element and attribute of the XML Schema
// namespace is read, and the built-in types. Built once, shared read-only.
#pragma once

#include "ClassFactory.h"

namespace xsd {

// Namespace names the reader knows.
extern const char *const XSD_NAMESPACE_URI;
extern const char *const XML_NAMESPACE_URI;

const xmlbinding::DefinitionTablePtr &XSD_NAMESPACE();

} // namespace xsd
