/*
 * Turns schema text into a tree of SchemaNode objects and offers small edits on it.
 * ParseSchemaFile reads the bytes, ParseSchemaDocument has libxml2 parse them, and convert()
 * copies the result node by node. Names and texts are copied into strings, so the tree does not
 * depend on the libxml2 document, which is either freed or handed to the caller.
 */
#include "SchemaDom.h"

#include "Errors.h"
#include "Models.h"
#include "XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <sstream>

namespace xmlbinding {

SchemaNodePtr SchemaNode::documentElement() const
{
    // Comments before the root are stepped over; the result is null when there is no element
    // child.
    for (const auto &c : childNodes)
        if (c->nodeType == ElementNode)
            return c;
    return nullptr;
}

namespace {

std::string xmlText(const xmlChar *s) { return s ? std::string(reinterpret_cast<const char *>(s)) : std::string(); }

SchemaNodePtr textChild(const std::string &data)
{
    auto t = std::make_shared<SchemaNode>();
    t->nodeType = SchemaNode::TextNode;
    t->nodeName = "#text";
    t->data = data;
    return t;
}

SchemaNodePtr attributeNode(const std::string &name, const std::string &value)
{
    // The value sits in a text child, as in the W3C DOM; the attribute node's own `data` stays
    // empty.
    auto a = std::make_shared<SchemaNode>();
    a->nodeType = SchemaNode::AttributeNode;
    a->nodeName = name;
    a->childNodes.push_back(textChild(value));
    return a;
}

std::string qualified(const xmlNs *ns, const xmlChar *name)
{
    // A default namespace has no prefix, so its elements get the bare local name.
    if (ns && ns->prefix)
        return xmlText(ns->prefix) + ":" + xmlText(name);
    return xmlText(name);
}

SchemaNodePtr convert(xmlNode *node, int depth)
{
    // Schemas nest a few levels deep; a runaway depth is a hostile document.
    if (depth > 2000)
        throw ValueError("Schema document nested too deeply");
    auto n = std::make_shared<SchemaNode>();
    n->line = sourceLine(node);
    switch (node->type) {
    case XML_ELEMENT_NODE: {
        n->nodeType = SchemaNode::ElementNode;
        n->nodeName = qualified(node->ns, node->name);
        // libxml2 keeps namespace declarations apart from the attributes, so they are stored ahead
        // of them.
        for (xmlNs *ns = node->nsDef; ns; ns = ns->next) {
            std::string name = ns->prefix ? "xmlns:" + xmlText(ns->prefix) : std::string("xmlns");
            n->attributes.set(name, attributeNode(name, xmlText(ns->href)));
        }
        for (xmlAttr *a = node->properties; a; a = a->next) {
            // xmlNodeGetContent returns a new copy that belongs to the caller, hence the xmlFree
            // below.
            xmlChar *value = xmlNodeGetContent(reinterpret_cast<xmlNode *>(a));
            std::string name = qualified(a->ns, a->name);
            n->attributes.set(name, attributeNode(name, xmlText(value)));
            xmlFree(value);
        }
        for (xmlNode *c = node->children; c; c = c->next) {
            // Other kinds, such as processing instructions, are left out of the tree.
            if (c->type == XML_ELEMENT_NODE || c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE
                || c->type == XML_COMMENT_NODE)
                n->childNodes.push_back(convert(c, depth + 1));
        }
        break;
    }
    case XML_TEXT_NODE:
        n->nodeType = SchemaNode::TextNode;
        n->nodeName = "#text";
        n->data = xmlText(node->content);
        break;
    case XML_CDATA_SECTION_NODE:
        n->nodeType = SchemaNode::CDataNode;
        n->nodeName = "#cdata-section";
        n->data = xmlText(node->content);
        break;
    case XML_COMMENT_NODE:
        n->nodeType = SchemaNode::CommentNode;
        n->nodeName = "#comment";
        n->data = xmlText(node->content);
        break;
    default:
        n->nodeType = SchemaNode::OtherNode;
        n->nodeName = xmlText(node->name);
        break;
    }
    return n;
}

} // namespace

void XmlDocFree::operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }

SchemaNodePtr ParseSchemaDocument(const std::string &text, XmlDocPtr *parsed)
{
    xmlDoc *doc = parseDocument(text, true);
    auto document = std::make_shared<SchemaNode>();
    document->nodeType = SchemaNode::DocumentNode;
    document->nodeName = "#document";
    try {
        for (xmlNode *c = doc->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE || c->type == XML_COMMENT_NODE)
                document->childNodes.push_back(convert(c, 0));
    } catch (...) {
        // convert() can throw, for instance at its depth limit, and the raw document has no owner
        // yet. `parsed` is still untouched then.
        xmlFreeDoc(doc);
        throw;
    }
    if (parsed)
        parsed->reset(doc);
    else
        xmlFreeDoc(doc);
    return document;
}

SchemaNodePtr ParseSchemaFile(const std::string &path)
{
    // Binary mode passes the bytes on unchanged, so the parser sees the encoding the file was
    // written in.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw LookupError("No such file or directory: '" + path + "'");
    std::ostringstream s;
    s << in.rdbuf();
    return ParseSchemaDocument(s.str());
}

SchemaNodePtr CreateNode(const std::string &name)
{
    auto n = std::make_shared<SchemaNode>();
    n->nodeType = SchemaNode::ElementNode;
    n->nodeName = name;
    return n;
}

void NodeSetAttr(const SchemaNodePtr &node, const std::string &name, const std::string &value)
{
    // An existing attribute keeps its place in the order but gets a new node; whoever holds the
    // old node still sees the old value.
    node->attributes.set(name, attributeNode(name, value));
}

void NodeRenameAttr(const SchemaNodePtr &node, const std::string &old_name, const std::string &new_name)
{
    SchemaNodePtr *attr = node->attributes.find(old_name);
    if (!attr)
        throw LookupError("'" + old_name + "'");
    // Tested after the lookup, so a missing attribute fails even when both names are equal. Going
    // on would move the attribute to the end.
    if (old_name == new_name)
        return;
    // `attr` points into the map's storage, which erase() shifts; the copy keeps the node alive
    // until it is stored again.
    SchemaNodePtr keep = *attr;
    node->attributes.erase(old_name);
    node->attributes.set(new_name, keep);
}

std::pair<std::optional<std::string>, std::string> DecomposeQualifiedName(const std::string &name)
{
    if (!MatchesQName(name))
        throw ValueError(formatMessage("\"%s\" isn't a valid QName value!", name));
    // The model accepts one final line feed; it is not part of the name.
    std::string n = name;
    if (!n.empty() && n.back() == '\n')
        n.pop_back();
    // The check above leaves at most one colon with a name on both sides: "xs:int" gives "xs" and
    // "int", while "int" gives an absent prefix.
    size_t colon = n.find(':');
    if (colon == std::string::npos)
        return {std::nullopt, n};
    return {n.substr(0, colon), n.substr(colon + 1)};
}

} // namespace xmlbinding
