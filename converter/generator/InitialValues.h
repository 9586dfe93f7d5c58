#pragma once

// Initial values as the program writes them: string values quoted and
// escaped, also inside structure and array values, by the type of the member
// or element that holds them.

#include "DataTypeRecord.h"

#include <optional>
#include <string>

namespace generator {

class InitialValues
{
public:
    explicit InitialValues(const DataTypeSource &source);

    // A value's text for a variable of that type (a name or a type text).
    std::string ComputeValue(const std::string &value, const std::string &type) const;
    // One simple value: a STRING or WSTRING value quoted when it is not.
    std::string SimpleValue(const std::string &value, const std::string &type) const;
    // The element type of an array type, the type of a structure's member;
    // none when the type is no such type.
    std::optional<std::string> ElementType(const std::string &type) const;
    std::optional<std::string> MemberType(const std::string &type, const std::string &member) const;

    // The type as a declaration writes it: a name, ARRAY [..] OF X, STRING[n].
    static std::string TypeTextOf(const DataTypeContent &content);

private:
    const DataTypeContent *baseOf(const std::string &type) const;
    std::string renderValue(const std::string &value, const std::string &type, int depth) const;
    std::string renderArrayValue(
        const std::string &value, size_t begin, size_t end, const std::string &elementType, int depth) const;
    std::string renderStructValue(
        const std::string &value, size_t begin, size_t end, const std::string &type, int depth) const;

    const DataTypeSource &m_source;
};

} // namespace generator
