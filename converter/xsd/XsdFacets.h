// Facet maps of simple types and the text writers shared by the built-in and
// derived simple types.
//
// A facets map is a record: facet name -> [value, fixed] (a two-item list),
// in the order the facets were first set.
#pragma once

#include "Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xsd {

using xmlbinding::RecordPtr;
using xmlbinding::Value;

// A new map in which every given facet is allowed and not set.
RecordPtr GenerateDictFacets(const std::vector<std::string> &facets);

// The shared maps of the built-in types; nothing may change them.
const RecordPtr &DEFAULT_FACETS();
const RecordPtr &NUMBER_FACETS();
const RecordPtr &DECIMAL_FACETS();
const RecordPtr &STRING_FACETS();
const std::vector<std::string> &ALL_FACETS();
bool isFacetName(const std::string &name);

// A facet's [value, fixed] pair and its parts.
Value facetPair(const Value &value, bool fixed);
Value facetValue(const RecordPtr &facets, const std::string &name);
bool facetFixed(const RecordPtr &facets, const std::string &name);

// generate(value, name, indent) writing function(value), wrapped in an
// indented element of that name when a name is given.
Value GenerateSimpleTypeXMLText(std::function<std::string(const Value &)> function);

// Zero-padded lexical parts: "YYYY-MM-DD", "hh:mm:ss[.ffffff]" and "+hh:mm"
// (empty without a time zone).
std::string datePartText(int y, int m, int d);
std::string timePartText(int h, int mi, int s, int us);
std::string offsetPartText(const std::optional<xmlbinding::XmlTimezone> &tz);

// Plain text form of a value (the text function of union types).
std::string GenerateSimpleTypeFunction(const Value &value);

// Writer of the float family: extra literal texts and an optional count of
// decimals.
Value GenerateFloatXMLText(const std::vector<std::string> &extra_values = {}, std::optional<int> decimal = {});

// Order of two values of one simple type: numbers by magnitude, texts by
// character codes, dates and times in time order. ValueError otherwise.
int compareValues(const Value &a, const Value &b);

// Characters of a text (code points) or items of a list.
long valueLength(const Value &value);

} // namespace xsd
