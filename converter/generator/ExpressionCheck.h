#pragma once

// Checks on project texts before they are written into the program, so that a
// name, bound or expression of the project can never add statements of its own.

#include <string>

namespace generator {

// Letters, digits and underscores, not starting with a digit.
bool IsIdentifier(const std::string &text);

// A word of Structured Text that cannot name anything (IF, ON, MOD, TRUE, ...),
// in any letter case.
bool IsStKeyword(const std::string &text);

// A single expression: no ";", no line break and no comment delimiters outside
// string literals, and every string literal closed.
bool IsPlainExpression(const std::string &text);

// The quoted literal of a raw string value: quote is ' (STRING) or " (WSTRING);
// quotes, "$" and control characters inside get their "$" escapes.
std::string QuoteStringValue(const std::string &raw, char quote);

// A value that already stands in quotes keeps its escapes; unescaped quotes and
// line breaks inside it get theirs.
std::string EscapeQuotedValue(const std::string &quoted, char quote);

} // namespace generator
