// Helpers of the schema reader tests.
#pragma once

#include "ContentInfos.h"
#include "ElementClass.h"
#include "Errors.h"
#include "Models.h"
#include "Regex.h"
#include "SchemaDom.h"
#include "XSDClassFactory.h"
#include "XsdNamespace.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace xsdtest {

using namespace xmlbinding;

// A new folder <prefix>XXXXXX under TMPDIR (or /tmp), removed with all it
// holds when the case ends, also when it fails.
class ScratchFolder
{
public:
    explicit ScratchFolder(const char *prefix)
    {
        const char *base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed: " + tmpl);
        m_path = tmpl;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// The message of the error that f raises; empty when it raises none.
inline std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return std::string();
}

inline RecordPtr builtin(const std::string &name) { return xsd::XSD_NAMESPACE()->at(name).toRecord(); }

inline Value read(const std::string &type, const std::string &text)
{
    return callExtract(builtin(type)->get("extract"), Value(text), false);
}

inline std::string write(const std::string &type, const Value &value)
{
    return callGenerate(builtin(type)->get("generate"), value);
}

// Schema text with the usual prefixes around the given declarations.
inline std::string schemaText(const std::string &body, bool withTarget = true)
{
    std::string root = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
    if (withTarget)
        root += " xmlns:tns=\"http://test.example/ns\" targetNamespace=\"http://test.example/ns\"";
    return root + ">" + body + "</xsd:schema>";
}

// A factory that has read (reduced) the schema, without class creation.
inline std::shared_ptr<xsd::XSDClassFactory> reduce(const std::string &text)
{
    auto factory = std::make_shared<xsd::XSDClassFactory>(ParseSchemaDocument(text));
    factory->ParseSchema();
    return factory;
}

inline RecordPtr definition(xsd::XSDClassFactory &factory, const std::string &name)
{
    return factory.namespaceTable(factory.TargetNamespace)->at(name).toRecord();
}

// The whole model a factory made, as text: every definition of the target
// namespace with each field, value, facet and content choice, every class with
// its members, and the lookup table. A record seen before is written by its
// number, so two models give the same text only when they also share the
// same records in the same places.
class ModelText
{
public:
    static std::string of(ClassFactory &factory)
    {
        ModelText t;
        if (DefinitionTable *table = factory.namespaceTable(factory.TargetNamespace))
            for (const auto &[name, value] : *table)
                t.m_out += "def " + name + " = " + t.value(value) + "\n";
        for (const auto &[file, classes] : factory.ComputedClasses) {
            for (const auto &[name, cls] : classes) {
                t.m_out += "class " + (file ? *file : std::string("-")) + " " + name + " " + cls->describe() + "\n";
                for (const auto &[member, value] : cls->classmembers)
                    t.m_out += "  " + member + " = " + t.value(value) + "\n";
            }
        }
        for (const auto &[name, value] : factory.ComputedClassesInfos)
            t.m_out += "infos " + name + " = " + t.value(value) + "\n";
        for (const auto &[tag, entry] : factory.ComputedClassesLookUp) {
            t.m_out += "lookup " + tag + (entry.perParent ? " per parent" : " " + t.value(entry.target));
            for (const auto &[parent, target] : entry.byParent)
                t.m_out += " " + (parent ? *parent : std::string("-")) + ":" + t.value(target);
            t.m_out += "\n";
        }
        for (const auto &[name, value] : factory.XMLClassDefinitions)
            t.m_out += "complex " + name + " = " + t.value(value) + "\n";
        return t.m_out;
    }

private:
    std::string value(const Value &v)
    {
        switch (v.kind()) {
        case Value::RecordKind: {
            const Record *r = v.toRecord().get();
            auto seen = m_records.find(r);
            if (seen != m_records.end())
                return "#" + std::to_string(seen->second);
            const size_t number = m_records.size();
            m_records.emplace(r, number);
            std::string out = "#" + std::to_string(number) + "{";
            for (const auto &[field, fieldValue] : r->fields())
                out += field + ":" + value(fieldValue) + " ";
            return out + "}";
        }
        case Value::ListKind: {
            std::string out = "[";
            for (const auto &item : *v.toList())
                out += value(item) + " ";
            return out + "]";
        }
        case Value::FunctionKind:
            return "fn";
        case Value::ClassKind:
            return "class " + v.toClass()->name();
        case Value::ObjectKind:
            if (auto re = v.as<Regex>())
                return "regex " + re->pattern();
            if (auto xpath = v.as<CompiledXPath>())
                return "xpath " + xpath->path();
            return "object";
        case Value::NodeKind:
            return "node " + v.toNode()->nodeName;
        case Value::FactoryKind:
            return "factory";
        default:
            return v.repr();
        }
    }

    std::string m_out;
    std::map<const Record *, size_t> m_records;
};

} // namespace xsdtest
