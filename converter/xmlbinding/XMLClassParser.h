// The parser bound to a class set: reads documents (never from the network,
// no DTD, no entity substitution), validates them against the schema, creates
// elements of the generated classes and serialises them.
#pragma once

#include "ClassFactory.h"
#include "Element.h"
#include "ElementClassLookUp.h"
#include "SchemaDom.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

typedef struct _xmlDoc xmlDoc;

namespace xmlbinding {

struct ValidationError
{
    int line = 0;
    std::string message;
};

class XMLClassParser : public std::enable_shared_from_this<XMLClassParser>
{
public:
    XMLClassParser();
    ~XMLClassParser();

    std::string DefaultNamespaceFormat = "%s";
    NamespaceMap NSMAP;
    std::vector<std::pair<std::string, std::string>> RootNSMAP; // "" = default namespace
    std::optional<std::pair<std::string, ClassPtr>> BaseClass;
    std::unique_ptr<ElementClassLookUp> ClassLookup;
    ClassFactoryPtr Factory; // keeps the classes alive

    void initMembers(const NamespaceMap &namespaces, const std::string &default_namespace_format,
        std::optional<std::pair<std::string, ClassPtr>> base_class, const std::string &xsd_schema,
        XmlDocPtr parsed = nullptr);
    void set_element_class_lookup(std::unique_ptr<ElementClassLookUp> lookup);

    // Parses and validates; XmlError when the text is not well-formed.
    std::pair<Element, std::optional<ValidationError>> LoadXMLString(const std::string &xml_string);
    Element Loads(const std::string &xml_string);
    // The same for a document parsed already, which the parser owns from then on.
    std::pair<Element, std::optional<ValidationError>> LoadXMLDocument(xmlDoc *doc);
    Element Adopt(xmlDoc *doc);
    std::string Dumps(const Element &element) const;
    Element CreateRoot();
    // A class, a candidate list, or None (local names).
    Value GetElementClass(const std::string &element_tag, const std::optional<std::string> &parent_tag = {}) const;
    Element CreateElement(const std::string &element_tag, const std::optional<std::string> &parent_tag = {},
        std::optional<long> class_idx = {});
    Element CreateElementFromClass(const ClassPtr &element_class, std::optional<std::string> element_tag = {});
    // Plain creation: class from the lookup table, no _init_.
    Element makeelement(const std::string &tag, const NamespaceMap &nsmap = {});

    std::string formatTag(const std::string &name) const;

private:
    struct Schema;
    std::unique_ptr<Schema> m_schema;
};

using XMLClassParserPtr = std::shared_ptr<XMLClassParser>;

// `parsed`: the schema text parsed already (ParseSchemaDocument), compiled as it is.
XMLClassParserPtr GenerateParser(const ClassFactoryPtr &factory, const std::string &xsdstring, XmlDocPtr parsed = nullptr);

} // namespace xmlbinding
