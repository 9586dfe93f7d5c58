#pragma once

// The project's data types as plain records, and what the declarations and
// initial values ask of the project and the controller.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace generator {

// The content of a type holder (base type of a data type, array or subrange;
// type of a structure member), as the PLCopen model gives it.
struct DataTypeContent
{
    // localTag of the content element: "derived", "subrangeSigned",
    // "subrangeUnsigned", "enum", "array", "struct" or an elementary name.
    std::string kind;
    std::string name; // "derived": the referenced type name
    std::shared_ptr<DataTypeContent> base; // subrange and array; enum: its base type, if given
    std::string lower, upper; // subrange bounds
    std::vector<std::string> values; // enum value names
    std::vector<std::optional<std::string>> valueNumbers; // enum: the number a value is given, if any
    std::vector<std::pair<std::string, std::string>> dimensions; // array
    struct Member
    {
        std::string name;
        std::shared_ptr<DataTypeContent> type;
        std::optional<std::string> initialValue;
    };
    std::vector<Member> members; // struct
    std::optional<std::string> length; // string and wstring: the length as the project gives it
};

struct DataTypeRecord
{
    std::string name;
    DataTypeContent base;
    std::optional<std::string> initialValue;
};

// What the declarations need of the project and the controller.
class DataTypeSource
{
public:
    virtual ~DataTypeSource() = default;
    // The project's data types of that name (none, one, or several when the
    // project holds duplicates).
    virtual std::vector<const DataTypeRecord *> FindDataTypes(const std::string &name) const = 0;
    // The controller's base type of a type name, none when it does not know it.
    virtual std::optional<std::string> GetBaseType(const std::string &name) const = 0;
};

} // namespace generator
