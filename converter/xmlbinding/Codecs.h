// Value codecs of the XML Schema simple types. Every codec is called as
// codec(attr, extract = true): with extract true `attr` is a SchemaNode whose
// text is read with GetAttributeValue, with extract false it is the text.
// Rejections are ValueErrors with fixed messages. The schema reader builds its
// table of built-in types from these codecs and supplies generate, initial and
// check itself.
#pragma once

#include "Regex.h"
#include "Value.h"

#include <optional>
#include <string>
#include <vector>

namespace xmlbinding {

// Text of a node (extract true) or the text itself (extract false).
std::string GetAttributeValue(const Value &attr, bool extract = true);
std::string GetNormalizedString(const Value &attr, bool extract = true);
std::string GetToken(const Value &attr, bool extract = true);
Integer GetHexInteger(const Value &attr, bool extract = true);
bool GetBoolean(const Value &attr, bool extract = true);
Time GetTime(const Value &attr, bool extract = true);
Date GetDate(const Value &attr, bool extract = true);
DateTime GetDateTime(const Value &attr, bool extract = true);
std::vector<std::string> GetNamespaces(const Value &attr, bool extract = true);

// Makers: each returns a codec value (makeCodec) bound to its parameters.
Value GenerateIntegerExtraction(std::optional<Integer> minInclusive = {}, std::optional<Integer> maxInclusive = {},
    std::optional<Integer> minExclusive = {}, std::optional<Integer> maxExclusive = {});
// Result: a double, or one of extra_values as text.
Value GenerateFloatExtraction(const std::string &type, const std::vector<std::string> &extra_values = {});
Value GenerateModelNameExtraction(const std::string &type, RegexPtr model);
// Result: an Int, or the text "unbounded".
Value GenerateLimitExtraction(std::optional<Integer> min = {}, std::optional<Integer> max = {}, bool unbounded = true);
Value GenerateEnumeratedExtraction(const std::string &type, const std::vector<std::string> &list);
// Results: lists of texts.
Value GenerateGetList(const std::string &type, const std::vector<std::string> &list);
Value GenerateModelNameListExtraction(const std::string &type, RegexPtr model);

// The plain codecs above as codec values, for tables.
Value codecGetAttributeValue();
Value codecGetNormalizedString();
Value codecGetToken();
Value codecGetHexInteger();
Value codecGetBoolean();
Value codecGetTime();
Value codecGetDate();
Value codecGetDateTime();
Value codecGetNamespaces();

} // namespace xmlbinding
