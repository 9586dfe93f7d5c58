#pragma once

// Declarations of the project's data types in the TYPE block, each after the
// types it refers to, and the quoting of initial values.

#include "ExpressionTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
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
    std::shared_ptr<DataTypeContent> base; // subrange and array
    std::string lower, upper; // subrange bounds
    std::vector<std::string> values; // enum value names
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

class DataTypeDeclGenerator
{
public:
    // pending(name): true while the name is recorded and not yet generated;
    // markStarted(name) sets its flag. Declarations are appended to program.
    DataTypeDeclGenerator(const DataTypeSource &source, ChunkList &program,
        std::function<bool(const std::string &)> pending, std::function<void(const std::string &)> markStarted);

    void GenerateDataType(const std::string &name);
    std::string ComputeValue(const std::string &value, const std::string &varType) const;

    static std::string ComputeDataTypeName(const std::string &name) { return "D::" + name; }

private:
    std::string referencedName(const DataTypeContent &content, const std::string &owner);
    std::string elementaryName(const DataTypeContent &content, const std::string &owner, bool upper) const;
    std::string arrayText(
        const DataTypeContent &array, const std::string &owner, ChunkList *out, const TagPath *rangeTag);
    void require(bool ok, const std::string &owner, const std::string &what, const std::string &text) const;

    const DataTypeSource &m_source;
    ChunkList &m_program;
    std::function<bool(const std::string &)> m_pending;
    std::function<void(const std::string &)> m_markStarted;
    std::set<std::string> m_inProgress;
    std::vector<std::string> m_chain;
};

} // namespace generator
