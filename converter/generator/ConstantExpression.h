// The initial values that may enter the program text: constant expressions of
// the language and the initialisers of arrays and structures, nothing else.
#pragma once

#include <string>

namespace generator {

// Literals (typed ones included), names of constants and enumeration values,
// operators, parentheses, "[a, n(b)]" array and "(m := v, ...)" structure
// initialisers, nested within a fixed depth. Refuses ";", comments, pragmas,
// line breaks, keywords of the language, calls and unclosed strings.
bool IsConstantExpression(const std::string &text);

// An array or subrange bound: a constant expression that is no initialiser.
bool IsConstantBound(const std::string &text);

} // namespace generator
