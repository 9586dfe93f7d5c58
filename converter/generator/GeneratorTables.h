// Keyword and literal tables shared by the generators.
#pragma once

#include <optional>
#include <string>

namespace plcgen {

// Section keyword of a variable-list tag, none for an unknown tag.
std::optional<std::string> VarTypeName(const std::string &listTag);
// POU keyword of a pouType, none for an unknown type.
std::optional<std::string> PouTypeName(const std::string &pouType);
// Kind word of a section keyword for tag paths ("var_local" by default).
std::string ErrorVarType(const std::string &sectionKeyword);
// The type a literal's prefix gives it; none for based integers and plain
// literals without "#".
std::optional<std::string> LiteralType(const std::string &literal);

} // namespace plcgen
