// The description of one user data type, as the generators read it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plcconv {

using Bounds = std::pair<std::string, std::string>;

struct DataTypeMember
{
    std::string Name;
    // The referenced name, the upper-cased elementary tag, or for an inline
    // array its text "ARRAY [l..u,...] OF <element type>".
    std::string Type;
    // For an inline array: its element type and dimensions.
    std::optional<std::pair<std::string, std::vector<Bounds>>> Array;
    std::string InitialValue;
};

struct DataTypeInfos
{
    std::string type; // "Subrange", "Enumerated", "Array", "Structure" or "Directly"
    std::string min, max; // Subrange
    std::string base_type; // Subrange, Array, Directly
    std::vector<std::string> values; // Enumerated
    std::vector<Bounds> dimensions; // Array
    std::vector<DataTypeMember> elements; // Structure
    std::string initial;
};

} // namespace plcconv
