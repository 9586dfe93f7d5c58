// Helpers of the schema reader tests.
#pragma once

#include "Errors.h"
#include "Models.h"
#include "SchemaDom.h"
#include "XSDClassFactory.h"
#include "XsdNamespace.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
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

} // namespace xsdtest
