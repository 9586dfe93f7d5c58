#pragma once

// Declarations of the project's data types in the TYPE block, each after the
// types it refers to, and the quoting of initial values.

#include "DataTypeRecord.h"
#include "ExpressionTypes.h"
#include "InitialValues.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace generator {

class DataTypeDeclGenerator
{
public:
    // pending(name): true while the name is recorded and not yet generated;
    // markStarted(name) sets its flag. Declarations are appended to program.
    DataTypeDeclGenerator(const DataTypeSource &source, ChunkList &program,
        std::function<bool(const std::string &)> pending, std::function<void(const std::string &)> markStarted);

    void GenerateDataType(const std::string &name);
    std::string ComputeValue(const std::string &value, const std::string &varType) const;
    const InitialValues &Values() const { return m_values; }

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
    InitialValues m_values;
};

} // namespace generator
