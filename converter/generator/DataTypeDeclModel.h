/*
 * ModelDataTypes fills its store in two passes. The first turns each data type element into a
 * record through ReadDataTypeRecord and ReadTypeContent, which calls itself for base and member
 * types. The second renders the initial values again with ValueText, which needs element and
 * member types from an InitialValues built over the same store; hence the records must be in place
 * first.
 */
#pragma once

// Reads the data types of a loaded PLCopen project into the records of the
// declaration generator. Header only: it needs the PLCopen model, which the
// users of the declarations link anyway.

#include "DataTypeDecl.h"

#include "MemberReads.h"
#include "ModelSupport.h"
#include "PLCOpenModel.h"

#include <functional>
#include <map>
#include <memory>

namespace generator {

// The text of an initial value element. Inside array and structure values
// each simple value is rendered by the type of its element or member, so a
// string stays one quoted element whatever it holds.
inline std::string ValueText(
    const InitialValues &values, const xmlbinding::Element &value, const std::string &type, int depth = 0)
{
    // A value without a content element, or one nested deeper than 64 levels, falls back to its
    // plain getvalue text.
    const xmlbinding::Value held = plcopen::reads::content.call(value);
    if (!held.isElement() || depth > 64)
        return plcopen::textOr(value.call("getvalue"));
    const xmlbinding::Element content = held.toElement();
    const std::string kind = content.getLocalTag();
    // A simple value goes through SimpleValue when its element or member type is known, and stays
    // raw otherwise. Inner arrays and structures recurse one level deeper.
    auto nested = [&](const xmlbinding::Element &item, const std::optional<std::string> &itemType) {
        const xmlbinding::Value inner = plcopen::reads::content.call(item);
        if (inner.isElement() && inner.toElement().getLocalTag() == "simpleValue") {
            const std::string text = plcopen::textOr(inner.toElement().call("getvalue"));
            return itemType ? values.SimpleValue(text, *itemType) : text;
        }
        return ValueText(values, item, itemType.value_or(std::string()), depth + 1);
    };
    std::string out;
    if (kind == "arrayValue") {
        const auto element = values.ElementType(type);
        for (const auto &item : plcopen::childrenOf(content, "value")) {
            // A repetition that is absent or no integer counts as 1. The value 0 repeated three
            // times and then a 5 give [3(0), 5], the form the constant expression parser reads as
            // a repeat.
            long long count = 1;
            if (auto rep = plcopen::textOf(item.call("getrepetitionValue")))
                if (auto n = xmlbinding::parseInteger(*rep))
                    count = (long long)*n;
            const std::string text = nested(item, element);
            out += (out.empty() ? "" : ", ") + (count > 1 ? std::to_string(count) + "(" + text + ")" : text);
        }
        return "[" + out + "]";
    }
    if (kind == "structValue") {
        for (const auto &item : plcopen::childrenOf(content, "value")) {
            // The member name serves twice: as the label in the text, as in (x := 1, y := 2), and
            // as the key for the type of its value.
            const std::string member = plcopen::textOr(item.call("getmember"));
            out += (out.empty() ? "" : ", ") + member + " := " + nested(item, values.MemberType(type, member));
        }
        return "(" + out + ")";
    }
    // A simple value at the top stays raw here; DataTypeDeclGenerator::ComputeValue renders it by
    // its type when the declaration is written.
    return plcopen::textOr(content.call("getvalue"));
}

inline DataTypeContent ReadTypeContent(const xmlbinding::Element &holder)
{
    DataTypeContent c;
    // An absent holder or content gives a default content. Subrange, array and member types
    // therefore get a non-null pointer even when the project names no type.
    if (!holder)
        return c;
    const xmlbinding::Value v = plcopen::reads::content.call(holder);
    if (v.isNone())
        return c;
    const xmlbinding::Element e = v.toElement();
    // The tag itself is the kind. An elementary type such as INT matches none of the branches
    // below and is complete with it.
    c.kind = e.getLocalTag();
    if (c.kind == "string" || c.kind == "wstring") {
        c.length = plcopen::textOf(e.call("getlength"));
    } else if (c.kind == "derived") {
        c.name = plcopen::textOr(plcopen::reads::name.call(e));
    } else if (c.kind == "subrangeSigned" || c.kind == "subrangeUnsigned") {
        c.base = std::make_shared<DataTypeContent>(ReadTypeContent(plcopen::childOf(e, "baseType")));
        const xmlbinding::Element range = plcopen::childOf(e, "range");
        if (range) {
            c.lower = plcopen::textOr(range.call("getlower"));
            c.upper = plcopen::textOr(range.call("getupper"));
        }
    } else if (c.kind == "enum") {
        // Both lists grow together, so index i means the same value in each; GenerateDataType
        // relies on that.
        for (const auto &value : plcopen::PLCOpen_XPath(e, "ppx:values/ppx:value")) {
            c.values.push_back(plcopen::textOr(plcopen::reads::name.call(value)));
            c.valueNumbers.push_back(plcopen::textOf(value.call("getvalue")));
        }
        // Stays null when absent, unlike the base of a subrange or array: GenerateDataType decides
        // by the pointer whether to write a base type.
        const xmlbinding::Element base = plcopen::childOf(e, "baseType");
        if (base)
            c.base = std::make_shared<DataTypeContent>(ReadTypeContent(base));
    } else if (c.kind == "array") {
        c.base = std::make_shared<DataTypeContent>(ReadTypeContent(plcopen::childOf(e, "baseType")));
        for (const auto &d : plcopen::elementsOf(e.call("getdimension")))
            c.dimensions.emplace_back(plcopen::textOr(d.call("getlower")), plcopen::textOr(d.call("getupper")));
    } else if (c.kind == "struct") {
        for (const auto &m : plcopen::elementsOf(e.call("getvariable"))) {
            DataTypeContent::Member member;
            member.name = plcopen::textOr(plcopen::reads::name.call(m));
            member.type = std::make_shared<DataTypeContent>(ReadTypeContent(plcopen::childOf(m, "type")));
            const xmlbinding::Element init = plcopen::childOf(m, "initialValue");
            // A first, plain reading. For the members of a declared structure ModelDataTypes
            // replaces it once the types are known.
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
    r.name = plcopen::textOr(plcopen::reads::name.call(dataType));
    r.base = ReadTypeContent(plcopen::childOf(dataType, "baseType"));
    const xmlbinding::Element init = plcopen::childOf(dataType, "initialValue");
    // Also provisional: the second pass of ModelDataTypes overwrites it with the ValueText result.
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
        const auto elements = plcopen::elementsOf(project.call("getdataTypes"));
        for (const auto &e : elements) {
            auto record = std::make_unique<DataTypeRecord>(ReadDataTypeRecord(e));
            // The map holds plain pointers to records owned by m_records; unique_ptr keeps their
            // addresses fixed while the vector grows. This line must precede the move, which
            // empties record.
            m_byName[record->name].push_back(record.get());
            m_records.push_back(std::move(record));
        }
        // Structured initial values once every type is known.
        const InitialValues values(*this);
        // elements[i] and m_records[i] belong together, because the first pass stored one record
        // per element. The map points to the same records, so changes made here show in
        // FindDataTypes.
        for (size_t i = 0; i < elements.size(); ++i) {
            DataTypeRecord &r = *m_records[i];
            if (const xmlbinding::Element init = plcopen::childOf(elements[i], "initialValue"))
                r.initialValue = ValueText(values, init, r.name);
            if (r.base.kind != "struct")
                continue;
            // The members are read from the model again, since the record kept their values as
            // plain text without structure.
            const xmlbinding::Value content = plcopen::reads::content.call(plcopen::childOf(elements[i], "baseType"));
            const auto members = plcopen::elementsOf(content.toElement().call("getvariable"));
            // ReadTypeContent built the members from this same list, so they pair up by index;
            // both sizes bound the loop.
            for (size_t k = 0; k < members.size() && k < r.base.members.size(); ++k) {
                auto &m = r.base.members[k];
                if (const xmlbinding::Element init = plcopen::childOf(members[k], "initialValue"); init && m.type)
                    m.initialValue = ValueText(values, init, InitialValues::TypeTextOf(*m.type));
            }
        }
    }

    // Names in document order, each once.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        // A record is listed when it is the first of its name: types A, B, A give A, B.
        for (const auto &r : m_records)
            if (m_byName.at(r->name).front() == r.get())
                out.push_back(r->name);
        return out;
    }

    // Returns duplicates too, which lets GenerateDataType refuse an ambiguous name; an unknown
    // name gives an empty list. The records stay owned by this object.
    std::vector<const DataTypeRecord *> FindDataTypes(const std::string &name) const override
    {
        auto it = m_byName.find(name);
        return it == m_byName.end() ? std::vector<const DataTypeRecord *> {} : it->second;
    }
    std::optional<std::string> GetBaseType(const std::string &name) const override
    {
        // Calling an empty std::function would throw, so without a query the base type is reported
        // as unknown.
        return m_baseType ? m_baseType(name) : std::nullopt;
    }

private:
    BaseTypeQuery m_baseType;
    std::vector<std::unique_ptr<DataTypeRecord>> m_records;
    std::map<std::string, std::vector<const DataTypeRecord *>> m_byName;
};

} // namespace generator
