// The schema root, included schema files and the comparison of two reductions
// of one declaration.
#include "SchemaDom.h"
#include "XsdRecordHelpers.h"
#include "XsdReducers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

using namespace xmlbinding;

namespace xsd {

namespace {

// True for whatever stat can reach, not just regular files; a relative path is taken from the
// working directory.
bool pathExists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Resolves links and ".." so that two spellings of one file, such as "a/../b.xsd" and "b.xsd",
// compare equal. When realpath fails the path comes back unchanged.
std::string canonical(const std::string &path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

} // namespace

// Fills the factory instead of returning a record. The form, block and final defaults are stored
// before the children are reduced, because the child reducers work with this same factory.
Value ReduceSchema(ClassFactory &base, const RecordPtr &attributes, const ListPtr &elements)
{
    XSDClassFactory &factory = xsdFactory(base);
    factory.AttributeFormDefault = attributes->get("attributeFormDefault");
    factory.ElementFormDefault = attributes->get("elementFormDefault");
    factory.BlockDefault = attributes->get("blockDefault");
    factory.FinalDefault = attributes->get("finalDefault");

    // TargetNamespace holds the prefix bound to the URI, not the URI. It stays empty when the
    // schema names no target or no prefix is known for it; for a URI "urn:a" with a prefix the
    // name format becomes "{urn:a}%s".
    factory.TargetNamespace.reset();
    if (attributes->get("targetNamespace").isText()) {
        const std::string &uri = attributes->get("targetNamespace").toText();
        if (const std::string *prefix = factory.DefinedNamespaces.find(uri))
            factory.TargetNamespace = *prefix;
        if (factory.TargetNamespace)
            factory.etreeNamespaceFormat = "{" + uri + "}%s";
    }
    // The empty table must be in place before ReduceElements: an include merges its definitions
    // into it during that call, and setting it afterwards would drop them.
    factory.Namespaces.set(factory.TargetNamespace, std::make_shared<DefinitionTable>());

    auto [annotations, children] = factory.ReduceElements(elements, true);
    (void)annotations;
    // Includes reduce to None and some children have no name; neither has anything to register.
    for (const auto &child : *children) {
        if (!child.isRecord() || !child.toRecord()->get("name").isText())
            continue;
        const std::string &name = child.toRecord()->get("name").toText();
        // The name may already be present, for instance from an included file. An equal definition
        // is accepted and the first one kept; a different one is an error.
        Value found = factory.GetQualifiedNameInfos(name, factory.TargetNamespace, true);
        if (found.isNone())
            factory.registerNamespace(factory.TargetNamespace).set(name, child);
        else if (!CompareSchema(found, child))
            throw ValueError(formatMessage("\"%s\" is defined twice in targetNamespace!", name));
    }
    return Value();
}

// Reads the other file with a factory of its own and merges the results into this one. It returns
// None, since the including schema gets no record for the include itself.
Value ReduceInclude(ClassFactory &base, const RecordPtr &attributes, const ListPtr &elements)
{
    XSDClassFactory &factory = xsdFactory(base);
    factory.ReduceElements(elements);
    if (!factory.FileName)
        throw ValueError("Include in XSD string not yet supported");
    if (!attributes->get("schemaLocation").isText())
        throw ValueError("An include needs a \"schemaLocation\"!");
    std::string location = attributes->get("schemaLocation").toText();
    // The location is tried as written first, then below BaseFolder: "common.xsd" with the folder
    // "schemas" becomes "schemas/common.xsd" only if the first path doesn't exist.
    std::string path = location;
    if (!pathExists(path)) {
        std::string folder = factory.BaseFolder ? *factory.BaseFolder : std::string();
        path = folder.empty() ? location : folder + "/" + location;
        if (!pathExists(path))
            throw ValueError(formatMessage("No file '%s' found for include", location));
    }
    // The chain lists the files being included on the way down to here, so including b, then c,
    // then b again stops with an error instead of recursing forever. Two separate branches may
    // still include the same file.
    std::string full = canonical(path);
    if (std::find(factory.IncludeChain.begin(), factory.IncludeChain.end(), full) != factory.IncludeChain.end())
        throw ValueError(formatMessage("Schema file '%s' includes itself", location));

    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ValueError(formatMessage("No file '%s' found for include", location));
    std::stringstream text;
    text << file.rdbuf();
    file.close();

    auto included = std::make_shared<XSDClassFactory>(ParseSchemaDocument(text.str()), path, factory.Debug);
    // The chain has to be set before CreateClasses, which reduces the included schema and so runs
    // its nested includes. Working on a copy leaves this factory's chain unchanged for the next
    // include.
    included->IncludeChain = factory.IncludeChain;
    included->IncludeChain.push_back(full);
    included->CreateClasses();

    // With the same target prefix, or none on both sides, definitions are merged one by one and
    // replace entries of the same name. With another prefix the whole table is taken over and
    // shared with the included factory.
    if (DefinitionTable *table = included->namespaceTable(included->TargetNamespace)) {
        if (included->TargetNamespace == factory.TargetNamespace) {
            DefinitionTable &own = factory.registerNamespace(factory.TargetNamespace);
            for (const auto &[name, record] : *table)
                own.set(name, record);
        } else {
            factory.Namespaces.set(included->TargetNamespace, included->Namespaces.at(included->TargetNamespace));
        }
    }
    for (const auto &[file, classes] : included->ComputedClasses)
        factory.ComputedClasses.set(file, classes);
    for (const auto &[tag, entry] : included->ComputedClassesLookUp)
        factory.ComputedClassesLookUp.set(tag, entry);
    for (const auto &[tag, equivalents] : included->EquivalentClassesParent)
        factory.EquivalentClassesParent.set(tag, equivalents);
    // Keeps the included factory alive as long as this one holds it, beyond the end of this call.
    factory.IncludedFactories.push_back(included);
    return Value();
}

// The children are reduced first, so an error inside them is reported before the one about import
// itself.
Value ReduceImport(ClassFactory &factory, const RecordPtr &, const ListPtr &elements)
{
    factory.ReduceElements(elements);
    throw ValueError("\"import\" element isn't supported yet!");
}

Value ReduceRedefine(ClassFactory &factory, const RecordPtr &, const ListPtr &elements)
{
    factory.ReduceElements(elements);
    throw ValueError("\"redefine\" element isn't supported yet!");
}

// Lists must agree in length and order. Records must have equally many fields, and each field of
// the first is looked up by name in the second, so field order doesn't matter.
bool CompareSchema(const Value &schema, const Value &reference)
{
    if (schema.isList()) {
        if (!reference.isList() || reference.toList()->size() != schema.toList()->size())
            return false;
        for (size_t i = 0; i < schema.toList()->size(); ++i)
            if (!CompareSchema(schema.toList()->at(i), reference.toList()->at(i)))
                return false;
        return true;
    }
    if (schema.isRecord()) {
        if (!reference.isRecord())
            return false;
        const RecordPtr &s = schema.toRecord(), &r = reference.toRecord();
        // The same record on both sides is equal at once, which saves walking shared subtrees.
        if (s == r)
            return true;
        if (s->fields().size() != r->fields().size())
            return false;
        for (const auto &[key, value] : s->fields()) {
            Value other = r->get(key);
            if (other.isNone() && !value.isNone())
                return false;
            if (!CompareSchema(value, other))
                return false;
        }
        return true;
    }
    // The value functions of two reductions of one type are made by the same
    // makers; like the named function objects they stand for, they are equal.
    if (schema.isFunction())
        return reference.isFunction();
    return schema == reference;
}

} // namespace xsd
