// Type questions that follow the project's own data types down to the
// hierarchy name they rest on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plcconv {

// The base type name of the project data type `name` (the element type of
// an array, the value type of a subrange, ENUM/STRUCT, or the referenced
// name); none when the project declares no such type.
using DataTypeBase = std::function<std::optional<std::string>(const std::string &name)>;

class DataTypeQueries
{
public:
    explicit DataTypeQueries(DataTypeBase baseOf);

    std::optional<std::string> GetBaseType(const std::string &typeName) const;
    static std::vector<std::string> GetBaseTypes();
    bool IsOfType(const std::string &typeName, const std::optional<std::string> &reference) const;
    static bool IsEndType(const std::optional<std::string> &typeName);
    bool IsNumType(const std::string &typeName) const;

private:
    DataTypeBase m_baseOf;
};

} // namespace plcconv
