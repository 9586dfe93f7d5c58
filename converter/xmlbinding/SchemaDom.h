// The schema document as a small W3C-like DOM: node names as written
// (qualified or local), attributes in document order (namespace declarations
// included, as "xmlns" / "xmlns:p" attributes), children in document order.
// Text nodes are named "#text", CDATA "#cdata-section", comments "#comment".
#pragma once

#include "OrderedMap.h"
#include "Value.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _xmlDoc xmlDoc;

namespace xmlbinding {

// A parsed libxml2 document, freed with it.
struct XmlDocFree
{
    void operator()(xmlDoc *doc) const;
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

struct SchemaNode
{
    enum Type { ElementNode, AttributeNode, TextNode, CDataNode, CommentNode, DocumentNode, OtherNode };

    Type nodeType = ElementNode;
    std::string nodeName;
    std::string data; // text of text, CDATA and comment nodes
    OrderedMap<std::string, SchemaNodePtr> attributes;
    std::vector<SchemaNodePtr> childNodes;
    int line = 0;

    bool isElement() const { return nodeType == ElementNode || nodeType == OtherNode; }
    // First element child (the root element of a document node).
    SchemaNodePtr documentElement() const;
};

// Parses schema text; never reads the network, loads a DTD or substitutes
// entities. Fails with XmlError (message and line).
// `parsed`, when given, receives the libxml2 tree the nodes were read from,
// so that the schema compiler need not parse the same text again.
SchemaNodePtr ParseSchemaDocument(const std::string &text, XmlDocPtr *parsed = nullptr);
SchemaNodePtr ParseSchemaFile(const std::string &path);

// A new detached element node with no attributes and no children.
SchemaNodePtr CreateNode(const std::string &name);
// Sets attribute `name` to the text `value`, replacing one of that name.
void NodeSetAttr(const SchemaNodePtr &node, const std::string &name, const std::string &value);
// Moves the attribute stored under old_name to new_name; LookupError when absent.
void NodeRenameAttr(const SchemaNodePtr &node, const std::string &old_name, const std::string &new_name);

// (prefix or absent, local name); ValueError "\"%s\" isn't a valid QName value!".
std::pair<std::optional<std::string>, std::string> DecomposeQualifiedName(const std::string &name);

} // namespace xmlbinding
