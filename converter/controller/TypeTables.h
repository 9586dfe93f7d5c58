// Fixed IEC 61131-3 vocabulary of the converter: type hierarchy, integer
// ranges, located sizes, languages, conversion filters, identifier rule.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace plcconv {

struct TypeParent
{
    std::string type;
    std::optional<std::string> parent; // none for the root ANY
};

const std::vector<TypeParent> &TypeHierarchy_list();
// Name to parent; iterate TypeHierarchy_list() for the table order.
const std::map<std::string, std::optional<std::string>> &TypeHierarchy();

struct IntegerRange
{
    std::string type;
    __int128 minimum;
    __int128 maximum;
};
const std::vector<IntegerRange> &DataTypeRange_list();
const std::map<std::string, std::pair<__int128, __int128>> &DataTypeRange();

const std::vector<std::pair<std::string, std::vector<std::string>>> &LOCATIONDATATYPES();
const std::vector<std::string> &LANGUAGES();
extern const char *const DefaultType;

struct FilterRule
{
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};
const std::map<std::string, std::vector<FilterRule>> &ANY_TO_ANY_FILTERS();

// Thrown by IsOfType for a type outside the hierarchy.
class UnknownTypeError : public std::out_of_range
{
public:
    explicit UnknownTypeError(const std::string &type) : std::out_of_range("unknown type: " + type) { }
};

bool IsOfType(const std::string &type, const std::optional<std::string> &reference);
std::vector<std::string> GetSubTypes(const std::optional<std::string> &type);
bool TestIdentifier(const std::string &identifier);
// Upper case of the ASCII letters only; other bytes stay, so positions hold.
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
std::string AsciiUpper(std::string text);
bool IsGenericType(const std::string &type);

} // namespace plcconv
