/*
 * Resolves type names by combining two sources: the fixed type hierarchy, and a callback that
 * gives the base of a project data type. GetBaseType stops at the first name the hierarchy knows,
 * while IsOfType goes on upwards through the parents until it meets the reference or runs out.
 * Both loop instead of recursing and remember the project names visited.
 */
#include "DataTypeQueries.h"

#include "TypeTables.h"

#include <set>

namespace plcconv {

DataTypeQueries::DataTypeQueries(DataTypeBase baseOf) : m_baseOf(std::move(baseOf)) { }

// Types that refer to each other in a ring rest on nothing: the walk stops
// at the first name seen twice instead of recursing for ever.
std::optional<std::string> DataTypeQueries::GetBaseType(const std::string &typeName) const
{
    std::set<std::string> seen;
    std::string current = typeName;
    for (;;) {
        if (TypeHierarchy().count(current))
            return current;
        if (!seen.insert(current).second)
            return std::nullopt;
        auto base = m_baseOf ? m_baseOf(current) : std::nullopt;
        if (!base)
            return std::nullopt;
        current = *base;
    }
}

std::vector<std::string> DataTypeQueries::GetBaseTypes()
{
    std::vector<std::string> names;
    for (const auto &entry : TypeHierarchy_list()) {
        if (!IsGenericType(entry.type))
            names.push_back(entry.type);
    }
    return names;
}

bool DataTypeQueries::IsOfType(const std::string &typeName, const std::optional<std::string> &reference) const
{
    // No reference means no restriction, so any type passes.
    if (!reference)
        return true;
    std::set<std::string> seen;
    std::string current = typeName;
    for (;;) {
        if (current == *reference)
            return true;
        // Hierarchy names climb by parent and are not recorded in seen; only names resolved
        // through the callback can form a ring of project types.
        auto it = TypeHierarchy().find(current);
        if (it != TypeHierarchy().end()) {
            if (!it->second)
                return false;
            current = *it->second;
            continue;
        }
        if (!seen.insert(current).second)
            return false;
        auto base = m_baseOf ? m_baseOf(current) : std::nullopt;
        if (!base)
            return false;
        current = *base;
    }
}

bool DataTypeQueries::IsEndType(const std::optional<std::string> &typeName)
{
    // A missing type name counts as an end type.
    return !typeName || !IsGenericType(*typeName);
}

bool DataTypeQueries::IsNumType(const std::string &typeName) const
{
    // Bit types count as numeric here too.
    return IsOfType(typeName, std::string("ANY_NUM")) || IsOfType(typeName, std::string("ANY_BIT"));
}

} // namespace plcconv
