/*
 * Turns an XML Schema document into a parser with its classes. The entry points parse the schema
 * text, build a factory around the document and hand both to the parser generation. ParseSchema
 * then binds the namespace prefixes, extracts the root into Schema and starts the reduction of its
 * children. When a reducer meets a name that has no record yet, the lookup searches the extracted
 * children and reduces that declaration out of turn. CurrentCompilations, m_circular and m_reduced
 * are shared between these steps: they stop endless recursion and let a finished reduction be
 * reused when its turn comes.
 */
#include "XSDClassFactory.h"

#include "Codecs.h"
#include "Errors.h"
#include "Models.h"
#include "SchemaDom.h"
#include "XsdNamespace.h"
#include "XsdReducers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace xmlbinding;

namespace xsd {

namespace {

// Wraps a codec as the "default" entry of an "extract" map, the same place from which ParseSchema
// takes the extractor of the "schema" entry.
RecordPtr syntaxAttribute(Value codec)
{
    RecordPtr r = makeRecord(Value(int(SYNTAXATTRIBUTE)));
    RecordPtr extract = makeMap();
    extract->set("default", std::move(codec));
    r->set("extract", Value(extract));
    return r;
}

struct Kind
{
    const char *tag;
    int kind;
    Reducer reduce;
};

// The tag and the kind must both fit, so a lookup for SIMPLETYPE passes over an element of the
// same name.
const Kind declarationKinds[] = {
    {"attribute", ATTRIBUTE, ReduceAttribute},
    {"element", ELEMENT, ReduceElement},
    {"attributeGroup", ATTRIBUTESGROUP, ReduceAttributeGroup},
    {"group", ELEMENTSGROUP, ReduceGroup},
    {"simpleType", SIMPLETYPE, ReduceSimpleType},
    {"complexType", COMPLEXTYPE, ReduceComplexType},
};

// Restores the working folder when the generation ends, however it ends.
class WorkingFolder
{
public:
    WorkingFolder()
    {
        // If getcwd fails, m_saved stays empty and the destructor leaves the folder alone.
        char buf[PATH_MAX];
        if (::getcwd(buf, sizeof buf))
            m_saved = buf;
    }
    // Only prints on failure, because a destructor that throws while an exception unwinds would
    // end the program.
    ~WorkingFolder()
    {
        if (!m_saved.empty() && ::chdir(m_saved.c_str()) != 0)
            std::fprintf(stderr, "can't return to folder %s\n", m_saved.c_str());
    }
    void enter(const std::string &folder)
    {
        if (::chdir(folder.c_str()) != 0)
            throw std::runtime_error(std::string(std::strerror(errno)) + ": '" + folder + "'");
    }

private:
    std::string m_saved;
};

} // namespace

XSDClassFactory::XSDClassFactory(SchemaNodePtr document, std::optional<std::string> filepath, bool debug)
    : ClassFactory(std::move(document), std::move(filepath), debug)
{
    DefinitionTable &xml = registerNamespace(std::string("xml"));
    xml.set("lang", Value(syntaxAttribute(GenerateModelNameExtraction("lang", modelPtr(LANGUAGE_model())))));
    DefinitionTable &xsi = registerNamespace(std::string("xsi"));
    for (const char *name : {"noNamespaceSchemaLocation", "nil", "schemaLocation", "type"})
        xsi.set(name, Value(syntaxAttribute(NotSupportedYet(name))));
    if (FileName)
        IncludeChain.push_back(BaseFolder && !BaseFolder->empty() ? *BaseFolder + "/" + *FileName : *FileName);
    // The chain holds resolved paths, so that two spellings of one file compare equal. When
    // realpath fails, the joined path stays as it is.
    if (!IncludeChain.empty()) {
        char buf[PATH_MAX];
        if (::realpath(IncludeChain.back().c_str(), buf))
            IncludeChain.back() = buf;
    }
}

XSDClassFactory &xsdFactory(ClassFactory &factory)
{
    auto *f = dynamic_cast<XSDClassFactory *>(&factory);
    if (!f)
        throw ValueError("the schema reader needs its own class factory");
    return *f;
}

void XSDClassFactory::ParseSchema()
{
    SchemaNodePtr root = Document
        ? (Document->nodeType == SchemaNode::DocumentNode ? Document->documentElement() : Document)
        : nullptr;
    if (!root)
        throw ValueError("The schema document has no root element!");
    // Only prefixed declarations count: xmlns:xs="..." splits into "xmlns" and "xs", and "xs"
    // becomes the key. A plain xmlns="..." has no prefix and is skipped, so it can't supply
    // SchemaNamespace.
    for (const auto &[qname, attr] : root->attributes) {
        auto [prefix, local] = DecomposeQualifiedName(qname);
        if (!prefix || *prefix != "xmlns")
            continue;
        std::string uri = GetAttributeValue(Value(attr));
        DefinedNamespaces.set(uri, local);
        NSMAP.set(local, uri);
        if (uri == XSD_NAMESPACE_URI) {
            SchemaNamespace = local;
            Namespaces.set(SchemaNamespace, XSD_NAMESPACE());
        }
    }
    if (!SchemaNamespace)
        throw ValueError("The XML Schema namespace must be bound to a prefix on the schema element!");
    // Records kept from an earlier run belong to the old extracted elements, which the new
    // extraction replaces.
    m_reduced.clear();
    const RecordPtr &entry = XSD_NAMESPACE()->at("schema").toRecord();
    // Schema must be set before ReduceSchema runs, since lookups made during the reduction search
    // its children.
    Schema = callElementExtract(entry->get("extract").toRecord()->get("default"), *this, root);
    auto schema = asExtractedElement(Schema);
    ReduceSchema(*this, schema->attributes, schema->children);
}

// Looks in the definition tables first and reduces the declaration only if nothing is found there.
// A name already being reduced gives None instead of recursing, so callers must expect it; an
// unknown name or a wrong kind throws.
Value XSDClassFactory::FindSchemaElement(const std::string &element_name, int element_type)
{
    auto [prefix, local] = DecomposeQualifiedName(element_name);
    Value record = GetQualifiedNameInfos(local, prefix, true);
    bool compiling
        = std::find(CurrentCompilations.begin(), CurrentCompilations.end(), local) != CurrentCompilations.end();
    if (record.isNone() && prefix == TargetNamespace && !compiling) {
        CurrentCompilations.push_back(local);
        try {
            record = CreateSchemaElement(local, element_type);
        } catch (...) {
            // The name must leave the list on failure too, or a later lookup would take it for a
            // circular reference.
            CurrentCompilations.pop_back();
            throw;
        }
        CurrentCompilations.pop_back();
        if (!record.isNone())
            registerNamespace(TargetNamespace).set(local, record);
    }
    if (record.isNone()) {
        if (compiling) {
            // Tells the reductions under way that they saw an incomplete result. If type A refers
            // to itself, the inner lookup raises the count from 0 to 1, and CreateSchemaElement
            // then doesn't keep A for reuse.
            ++m_circular;
            if (Debug)
                std::printf("Warning : \"%s\" is circular referenced!\n", element_name.c_str());
            return Value();
        }
        throw ValueError(formatMessage("\"%s\" isn't defined!", element_name));
    }
    if (element_type >= 0 && (!record.isRecord() || record.toRecord()->kind() != element_type))
        throw ValueError(formatMessage("\"%s\" isn't of the expected type!", element_name));
    return record;
}

Value XSDClassFactory::CreateSchemaElement(const std::string &element_name, int element_type)
{
    auto schema = asExtractedElement(Schema);
    if (!schema || !schema->children)
        return Value();
    // Children are searched in document order, and with element_type -1 the first one of that name
    // with a known tag and a record wins.
    for (const auto &child : *schema->children) {
        auto e = asExtractedElement(child);
        if (!e || !e->attributes)
            continue;
        const Value &name = e->attributes->get("name");
        if (!name.isText() || name.toText() != element_name)
            continue;
        std::string tag = DecomposeQualifiedName(e->tag).second;
        for (const auto &k : declarationKinds) {
            if (tag != k.tag || (element_type >= 0 && element_type != k.kind))
                continue;
            const size_t circular = m_circular;
            Value record = k.reduce(*this, e->attributes, e->children ? e->children : makeList());
            if (!record.isNone()) {
                registerNamespace(TargetNamespace).set(element_name, record);
                // Kept only when no circular reference turned up meanwhile; otherwise the
                // declaration is reduced again in its turn. The key is the element's address, so
                // the element is stored along with the record.
                if (ReuseReductions && circular == m_circular)
                    m_reduced[e.get()] = {e, record};
                return record;
            }
            // The tag fitted but the reducer gave None, so the search goes on with the next child.
            break;
        }
    }
    return Value();
}

bool XSDClassFactory::ReducedBefore(const ExtractedElement &element, Value &result)
{
    auto it = m_reduced.find(&element);
    if (it == m_reduced.end())
        return false;
    result = it->second.second;
    ++ReusedReductions;
    return true;
}

XMLClassParserPtr GenerateParserFromXSD(const std::string &filepath)
{
    // Read before the folder changes, because a relative path counts from the caller's folder.
    std::ifstream file(filepath, std::ios::binary);
    if (!file)
        throw std::runtime_error(std::string(std::strerror(errno)) + ": '" + filepath + "'");
    std::stringstream buffer;
    buffer << file.rdbuf();
    if (file.bad())
        throw std::runtime_error("can't read '" + filepath + "'");
    file.close();
    std::string text = buffer.str();

    WorkingFolder folder;
    size_t slash = filepath.find_last_of('/');
    // "dir/a.xsd" enters "dir" and "/a.xsd" enters "/", where the substring would be empty. A bare
    // file name stays in the current folder.
    if (slash != std::string::npos)
        folder.enter(slash == 0 ? std::string("/") : filepath.substr(0, slash));
    XmlDocPtr parsed;
    // Fills parsed, so it has to be a statement of its own before parsed is moved into
    // GenerateParser.
    auto factory = std::make_shared<XSDClassFactory>(ParseSchemaDocument(text, &parsed), filepath);
    return GenerateParser(factory, text, std::move(parsed));
}

XMLClassParserPtr GenerateParserFromXSDstring(const std::string &xsdstring)
{
    XmlDocPtr parsed;
    auto factory = std::make_shared<XSDClassFactory>(ParseSchemaDocument(xsdstring, &parsed));
    return GenerateParser(factory, xsdstring, std::move(parsed));
}

} // namespace xsd
