#pragma once

// Reads the data types of a loaded PLCopen project into the records of the
// declaration generator. Header only: it needs the PLCopen model, which the
// users of the declarations link anyway.

#include "DataTypeDecl.h"

#include "ModelSupport.h"
#include "PLCOpenModel.h"

#include <functional>
#include <map>
#include <memory>

namespace generator {

inline DataTypeContent ReadTypeContent(const xmlbinding::Element &holder)
{
    DataTypeContent c;
    if (!holder)
        return c;
    const xmlbinding::Value v = holder.call("getcontent");
    if (v.isNone())
        return c;
    const xmlbinding::Element e = v.toElement();
    c.kind = e.getLocalTag();
    if (c.kind == "string" || c.kind == "wstring") {
        c.length = plcopen::textOf(e.call("getlength"));
    } else if (c.kind == "derived") {
        c.name = plcopen::textOr(e.call("getname"));
    } else if (c.kind == "subrangeSigned" || c.kind == "subrangeUnsigned") {
        c.base = std::make_shared<DataTypeContent>(ReadTypeContent(plcopen::childOf(e, "baseType")));
        const xmlbinding::Element range = plcopen::childOf(e, "range");
        if (range) {
            c.lower = plcopen::textOr(range.call("getlower"));
            c.upper = plcopen::textOr(range.call("getupper"));
        }
    } else if (c.kind == "enum") {
        for (const auto &value : plcopen::PLCOpen_XPath(e, "ppx:values/ppx:value"))
            c.values.push_back(plcopen::textOr(value.call("getname")));
    } else if (c.kind == "array") {
        c.base = std::make_shared<DataTypeContent>(ReadTypeContent(plcopen::childOf(e, "baseType")));
        for (const auto &d : plcopen::elementsOf(e.call("getdimension")))
            c.dimensions.emplace_back(plcopen::textOr(d.call("getlower")), plcopen::textOr(d.call("getupper")));
    } else if (c.kind == "struct") {
        for (const auto &m : plcopen::elementsOf(e.call("getvariable"))) {
            DataTypeContent::Member member;
            member.name = plcopen::textOr(m.call("getname"));
            member.type = std::make_shared<DataTypeContent>(ReadTypeContent(plcopen::childOf(m, "type")));
            const xmlbinding::Element init = plcopen::childOf(m, "initialValue");
            if (init)
                member.initialValue = plcopen::textOr(init.call("getvalue"));
            c.members.push_back(std::move(member));
        }
    }
    return c;
}

inline DataTypeRecord ReadDataTypeRecord(const xmlbinding::Element &dataType)
{
    DataTypeRecord r;
    r.name = plcopen::textOr(dataType.call("getname"));
    r.base = ReadTypeContent(plcopen::childOf(dataType, "baseType"));
    const xmlbinding::Element init = plcopen::childOf(dataType, "initialValue");
    if (init)
        r.initialValue = plcopen::textOr(init.call("getvalue"));
    return r;
}

// The project's data types, read once; base types come from the controller.
class ModelDataTypes : public DataTypeSource
{
public:
    using BaseTypeQuery = std::function<std::optional<std::string>(const std::string &)>;

    ModelDataTypes(const xmlbinding::Element &project, BaseTypeQuery baseType) : m_baseType(std::move(baseType))
    {
        for (const auto &e : plcopen::elementsOf(project.call("getdataTypes"))) {
            auto record = std::make_unique<DataTypeRecord>(ReadDataTypeRecord(e));
            m_byName[record->name].push_back(record.get());
            m_records.push_back(std::move(record));
        }
    }

    // Names in document order, each once.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const auto &r : m_records)
            if (m_byName.at(r->name).front() == r.get())
                out.push_back(r->name);
        return out;
    }

    std::vector<const DataTypeRecord *> FindDataTypes(const std::string &name) const override
    {
        auto it = m_byName.find(name);
        return it == m_byName.end() ? std::vector<const DataTypeRecord *> {} : it->second;
    }
    std::optional<std::string> GetBaseType(const std::string &name) const override
    {
        return m_baseType ? m_baseType(name) : std::nullopt;
    }

private:
    BaseTypeQuery m_baseType;
    std::vector<std::unique_ptr<DataTypeRecord>> m_records;
    std::map<std::string, std::vector<const DataTypeRecord *>> m_byName;
};

} // namespace generator
