// Hand-made schema records for the binding tests: the records the schema
// reader would make for data/project.xsd, with small simple types.
#pragma once

#include "ClassFactory.h"
#include "Codecs.h"
#include "Errors.h"
#include "Models.h"
#include "Value.h"
#include "XMLClassParser.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace testschema {

using namespace xmlbinding;

// Makes a record with the same keys that CreateSimpleType fills: extract turns text into a value,
// text does the reverse, and initial is the start value. The check accepts everything, so a bad
// text is caught by extract alone.
inline RecordPtr simpleType(
    const std::string &basename, Value extract, std::function<std::string(const Value &)> text, Value initial)
{
    RecordPtr r = makeRecord(Value(int(SIMPLETYPE)));
    r->set("basename", Value(basename));
    r->set("extract", extract);
    // Without a name the result is the bare text, as an attribute needs it. With one it is a whole
    // line: the name title and the text T give the indent followed by <title>T</title> and a line
    // break.
    r->set("generate", makeGenerate([text](const Value &v, const Value &name, int indent) {
        std::string t = text(v);
        if (name.isNone())
            return t;
        return getIndent(indent, name.toText()).first + "<" + name.toText() + ">" + t + "</" + name.toText() + ">\n";
    }));
    r->set("initial", makeInitial([initial]() { return initial; }));
    r->set("check", makeCheck([](const Value &) { return true; }));
    // Each facet is a pair of its value and its fixed flag. None and false mean that a restriction
    // may set the facet but that it has no value yet.
    RecordPtr facets = makeMap();
    facets->set("enumeration", Value(List {Value(), Value(false)}));
    r->set("facets", Value(facets));
    return r;
}

inline RecordPtr stringType()
{
    return simpleType(
        "string", codecGetAttributeValue(), [](const Value &v) { return v.isText() ? v.toText() : v.repr(); },
        Value(std::string()));
}

inline RecordPtr integerType()
{
    // A value that is still text is written unchanged; only numbers go through integerToString.
    RecordPtr r = simpleType(
        "integer", GenerateIntegerExtraction(),
        [](const Value &v) {
            if (v.isText())
                return v.toText();
            return integerToString(v.toInt());
        },
        Value(0));
    // Replaces the map that simpleType made, so enumeration has to be listed again beside the four
    // bounds.
    RecordPtr facets = makeMap();
    for (const char *f : {"enumeration", "maxInclusive", "maxExclusive", "minInclusive", "minExclusive"})
        facets->set(f, Value(List {Value(), Value(false)}));
    r->set("facets", Value(facets));
    return r;
}

inline RecordPtr booleanType()
{
    return simpleType(
        "boolean", codecGetBoolean(),
        [](const Value &v) {
            if (v.isText())
                return v.toText();
            // Goes by truthiness, so the output is one of the two words whatever kind of value
            // comes in.
            return std::string(v.truthy() ? "true" : "false");
        },
        Value(false));
}

inline RecordPtr attribute(
    const std::string &name, Value type, const std::string &use, std::optional<std::string> def = {})
{
    RecordPtr r = makeRecord(Value(int(ATTRIBUTE)));
    r->set("name", Value(name));
    r->set("attr_type", type);
    r->set("use", Value(use));
    // The key is set only when a default is given, so an empty default stays different from none.
    // It is kept as text: version holds \"5\", and the attribute's type makes the number.
    if (def)
        r->set("default", Value(*def));
    r->set("doc", Value(List {}));
    return r;
}

// maxOccurs is a Value because it holds either a number or the word unbounded. With the defaults
// the element must occur exactly once.
inline RecordPtr element(const std::string &name, Value type, int minOccurs = 1, Value maxOccurs = Value(1))
{
    RecordPtr r = makeRecord(Value(int(ELEMENT)));
    r->set("name", Value(name));
    r->set("elmt_type", type);
    r->set("minOccurs", Value(minOccurs));
    r->set("maxOccurs", maxOccurs);
    r->set("doc", Value(List {}));
    return r;
}

inline RecordPtr choice(List alternatives, int minOccurs = 1, Value maxOccurs = Value(1))
{
    RecordPtr r = makeRecord(Value(int(CHOICE)));
    r->set("name", Value("content"));
    r->set("choices", Value(std::move(alternatives)));
    r->set("minOccurs", Value(minOccurs));
    r->set("maxOccurs", maxOccurs);
    r->set("doc", Value(List {}));
    return r;
}

inline RecordPtr any(const std::string &ns)
{
    RecordPtr r = makeRecord(Value(int(ANY)));
    r->set("namespace", Value(List {Value(ns)}));
    r->set("minOccurs", Value(1));
    r->set("maxOccurs", Value(1));
    r->set("processContents", Value("lax"));
    r->set("doc", Value(List {}));
    return r;
}

// name and base are left out of the record when not given, as for a type written inside an element
// or choice, which has no name to be found by.
inline RecordPtr complexType(
    List attributes, List elements, std::optional<std::string> name = {}, std::optional<std::string> base = {})
{
    RecordPtr r = makeRecord(Value(int(COMPLEXTYPE)));
    if (name)
        r->set("name", Value(*name));
    if (base)
        r->set("base", Value(*base));
    r->set("attributes", Value(std::move(attributes)));
    r->set("elements", Value(std::move(elements)));
    r->set("order", Value(true));
    r->set("doc", Value(List {}));
    return r;
}

// A factory whose ParseSchema runs a filler instead of reading a document.
class HandFactory : public ClassFactory
{
public:
    // The base class gets a null document because nothing is read from one; the definitions come
    // from fill when ParseSchema runs.
    explicit HandFactory(std::function<void(HandFactory &)> fill) : ClassFactory(nullptr), m_fill(std::move(fill)) { }
    void ParseSchema() override { m_fill(*this); }
    // Registers the built-in types under "xsd".
    void builtins()
    {
        NSMAP.set("xsd", "http://www.w3.org/2001/XMLSchema");
        DefinedNamespaces.set("http://www.w3.org/2001/XMLSchema", "xsd");
        SchemaNamespace = std::string("xsd");
        // Must stay a reference, so that the types land in the factory's own table and not in a
        // copy.
        DefinitionTable &xsd = registerNamespace(std::string("xsd"));
        xsd.set("string", Value(stringType()));
        xsd.set("integer", Value(integerType()));
        xsd.set("boolean", Value(booleanType()));
    }
    // Registers the prefix in both directions and makes it the target. For urn:noxa:test the
    // format becomes {urn:noxa:test}%s, where the local name takes the place of %s.
    void target(const std::string &prefix, const std::string &uri)
    {
        NSMAP.set(prefix, uri);
        DefinedNamespaces.set(uri, prefix);
        TargetNamespace = prefix;
        etreeNamespaceFormat = "{" + uri + "}%s";
    }

private:
    std::function<void(HandFactory &)> m_fill;
};

// Namespaces come first, then the definitions. Types are named by text such as t:header, so
// project can mention header and item before they are set in the table.
inline void fillProject(HandFactory &f)
{
    f.builtins();
    f.NSMAP.set("xhtml", "http://www.w3.org/1999/xhtml");
    f.target("t", "urn:noxa:test");
    DefinitionTable &t = f.registerNamespace(std::string("t"));
    RecordPtr project = makeRecord(Value(int(ELEMENT)));
    project->set("name", Value("project"));
    // The tests count on these details: version falls back to 5, flag has no default, and item and
    // code may repeat, code up to three times.
    project->set("elmt_type",
        Value(complexType({Value(attribute("name", Value("xsd:string"), "required")),
                              Value(attribute("version", Value("xsd:integer"), "optional", std::string("5"))),
                              Value(attribute("flag", Value("xsd:boolean"), "optional"))},
            {Value(element("header", Value("t:header"))), Value(element("note", Value("xsd:string"), 0)),
                Value(element("item", Value("t:item"), 0, Value("unbounded"))),
                Value(element("code", Value("xsd:integer"), 0, Value(3))), Value(element("body", Value("t:body"), 0)),
                Value(element("doc", Value("t:formatted"), 0))})));
    t.set("project", Value(project));
    t.set("header",
        Value(complexType({Value(attribute("author", Value("xsd:string"), "required"))},
            {Value(element("title", Value("xsd:string")))}, std::string("header"))));
    t.set("item",
        Value(complexType({Value(attribute("id", Value("xsd:integer"), "required"))},
            {Value(element("value", Value("xsd:integer"), 0))}, std::string("item"))));
    // A nameless type, built beforehand so that it can be placed directly in the choice of body.
    // It takes any number of a and b in any order, also none.
    RecordPtr list = complexType({},
        {Value(choice(
            {Value(element("a", Value("xsd:string"))), Value(element("b", Value("t:item")))}, 0, Value("unbounded")))});
    t.set("body",
        Value(complexType({},
            {Value(choice({Value(element("ST", Value("t:formatted"))), Value(element("list", Value(list)))}))},
            std::string("body"))));
    t.set("formatted", Value(complexType({}, {Value(any("http://www.w3.org/1999/xhtml"))}, std::string("formatted"))));
}

inline std::string readFile(const std::string &path)
{
    // Binary mode keeps the line ends as they are in the file. A file that can't be opened gives
    // an empty text, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The message of the binding error f throws, or "<no error>".
inline std::string errorOf(const std::function<void()> &f)
{
    // Only binding errors become text; any other exception goes on to the caller.
    try {
        f();
    } catch (const BindingError &e) {
        return e.what();
    }
    return "<no error>";
}

inline XMLClassParserPtr projectParser(const std::string &xsdPath)
{
    // The definitions come from fillProject, not from the file, whose text is only passed along to
    // GenerateParser. A change to the schema file must therefore be repeated in fillProject.
    auto factory = std::make_shared<HandFactory>(fillProject);
    return GenerateParser(factory, readFile(xsdPath));
}

} // namespace testschema
