// Helpers of the schema reader tests.
#pragma once

#include "Errors.h"
#include "Models.h"
#include "SchemaDom.h"
#include "XSDClassFactory.h"
#include "XsdNamespace.h"

#include <functional>
#include <memory>
#include <string>

namespace xsdtest {

using namespace xmlbinding;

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

} // namespace xsdtest
