// The value texts of special-function parameters that may enter the program
// as literals of their input's type.
#pragma once

#include <string>

namespace generator {

// True when value is, for an input of type, one of the forms the parameter
// widgets write: a decimal integer within the type, a number with two decimals
// for REAL and LREAL, true or false (any case) for BOOL, and
// T#<h>h<m>m<s>s<ms>ms within the 32-bit millisecond range for TIME.
bool IsParameterLiteral(const std::string &type, const std::string &value);

} // namespace generator
