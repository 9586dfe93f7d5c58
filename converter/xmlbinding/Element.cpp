/*
 * Implements the element operations of the converter on libxml2 trees: tags, text and attributes,
 * moving nodes, XPath, serialising and copying. An Arena owns one xmlDoc and the nodes taken out
 * of its tree, and the document's private pointer leads back to it. A node's private pointer holds
 * its ElementClass, which get, set and call consult. Methods that insert a node run prepareMove,
 * link the node, then run settleNamespaces, in that order, so that strings, namespace references
 * and lifetimes hold across documents. A null handle ends in ValueError wherever a method goes
 * through checked.
 */
#include "Element.h"

#include "Arena.h"
#include "ElementClass.h"
#include "Errors.h"
#include "Models.h"
#include "XmlLibrary.h"

#include <libxml/entities.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <functional>

namespace xmlbinding {

Arena::Arena(xmlDoc *doc, std::shared_ptr<void> owner) : m_doc(doc), m_owner(std::move(owner))
{
    // Arena::of and wrapNode find the arena again from a bare node through this pointer, so
    // nothing else may use the document's private field.
    m_doc->_private = this;
}

Arena::~Arena()
{
    // Detached nodes hang on no tree, so freeing the document would miss them. They go first
    // because xmlFreeNode consults the document's dictionary to tell which strings it may free. A
    // node that has a parent again is left to its tree.
    for (xmlNode *n : m_detached)
        if (!n->parent)
            xmlFreeNode(n);
    xmlFreeDoc(m_doc);
}

std::shared_ptr<Arena> Arena::create(xmlDoc *doc, std::shared_ptr<void> owner)
{
    return std::make_shared<Arena>(doc, std::move(owner));
}

// Gives null for a null node, a node without document, or a document that no arena has claimed;
// callers have to test the result.
std::shared_ptr<Arena> Arena::of(xmlNode *node)
{
    if (!node || !node->doc || !node->doc->_private)
        return nullptr;
    return static_cast<Arena *>(node->doc->_private)->shared_from_this();
}

// Starts with an empty document without a root; deepcopy uses it as the home of a copy that stands
// on its own.
std::shared_ptr<Arena> Arena::scratch(std::shared_ptr<void> owner)
{
    return create(xmlNewDoc(BAD_CAST "1.0"), std::move(owner));
}

void Arena::dropSelf()
{
    // The last handle may be the last holder: nothing of the arena is used after.
    std::shared_ptr<Arena> self = std::move(m_self);
}

// Extends the other arena's life to at least this one's. Each arena is held once, so repeated
// moves between the same trees don't lengthen the list. An arena that has no owner yet takes over
// the other's; one that has an owner keeps its own.
void Arena::keep(const std::shared_ptr<Arena> &other)
{
    if (!other || other.get() == this)
        return;
    for (const auto &k : m_keep)
        if (k == other)
            return;
    m_keep.push_back(other);
    if (!m_owner && other->m_owner)
        m_owner = other->m_owner;
}

namespace {

std::string str(const xmlChar *s) { return s ? std::string(reinterpret_cast<const char *>(s)) : std::string(); }

bool isTextLike(const xmlNode *n) { return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE; }

// Every element and attribute of the subtree.
void forEachNode(xmlNode *root, const std::function<void(xmlNode *)> &f)
{
    f(root);
    for (xmlNode *c = root->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            forEachNode(c, f);
}

// An element whose namespace pointer is null counts, the root of the subtree included; attributes
// are not looked at.
bool subtreeHasNoNamespaceElement(xmlNode *root)
{
    bool found = false;
    forEachNode(root, [&](xmlNode *n) {
        if (!n->ns)
            found = true;
    });
    return found;
}

// After `node` entered a tree: its own declarations that the new parent
// already has in scope are dropped, and every reference is made valid.
void settleNamespaces(xmlNode *node)
{
    xmlNode *parent = node->parent;
    if (parent && parent->type == XML_ELEMENT_NODE) {
        // The loop holds the address of the link and not the declaration, so that unlinking the
        // first one and a later one work alike. After a removal the same link already leads to the
        // next declaration.
        xmlNs **link = &node->nsDef;
        while (*link) {
            xmlNs *d = *link;
            xmlNs *inScope = xmlSearchNs(node->doc, parent, d->prefix);
            bool sameHref = inScope && xmlStrEqual(inScope->href, d->href);
            // A default declaration may also give way to one with the same URI under another
            // prefix, since elements can refer to either. That is ruled out when the subtree has
            // an element without namespace: with the local default gone, it would fall under
            // whatever default the parent has in scope.
            if (!sameHref && !d->prefix && !subtreeHasNoNamespaceElement(node)) {
                inScope = xmlSearchNsByHref(node->doc, parent, d->href);
                sameHref = inScope != nullptr;
            }
            if (!sameHref) {
                link = &d->next;
                continue;
            }
            // Every element and attribute that refers to the declaration is redirected before
            // xmlFreeNs, or it would be left with a dangling pointer.
            forEachNode(node, [&](xmlNode *n) {
                if (n->ns == d)
                    n->ns = inScope;
                for (xmlAttr *a = n->properties; a; a = a->next)
                    if (a->ns == d)
                        a->ns = inScope;
            });
            *link = d->next;
            d->next = nullptr;
            xmlFreeNs(d);
        }
    }
    // Catches the references that still lead to declarations outside the node's new scope, and
    // declares on the node what it needs.
    xmlReconciliateNs(node->doc, node);
}

xmlNode *checked(const Element &e)
{
    if (!e.node())
        throw ValueError("Operation on an empty element handle");
    return e.node();
}

// Strings of a subtree that its document's dictionary holds become the
// subtree's own, so that it can live in another document.
void ownStrings(xmlNode *n, xmlDict *dict)
{
    // xmlStrdup gives the subtree a heap copy. A string left in the old dictionary would die with
    // it, and the new document, whose dictionary doesn't know the string, would try to free it
    // singly.
    auto own = [dict](const xmlChar *&text) {
        if (text && xmlDictOwns(dict, text) == 1)
            text = xmlStrdup(text);
    };
    auto ownContent = [dict](xmlChar *&text) {
        if (text && xmlDictOwns(dict, text) == 1)
            text = xmlStrdup(text);
    };
    own(n->name);
    // Nodes other than elements have no properties to visit, and the children of an entity
    // reference belong to its declaration, so the walk stops here.
    if (n->type != XML_ELEMENT_NODE) {
        ownContent(n->content);
        return;
    }
    for (xmlAttr *a = n->properties; a; a = a->next) {
        own(a->name);
        for (xmlNode *t = a->children; t; t = t->next)
            ownContent(t->content);
    }
    for (xmlNode *c = n->children; c; c = c->next)
        ownStrings(c, dict);
}

// Moves `child` out of wherever it is, ready to be linked under `target`.
void prepareMove(xmlNode *child, xmlNode *target)
{
    // The walk starts at the target itself, so inserting an element into itself is refused as well
    // as inserting it below one of its descendants. It runs before any change, so a refused move
    // leaves both trees as they were.
    for (xmlNode *p = target; p; p = p->parent)
        if (p == child)
            throw ValueError("An element can't be inserted into itself");
    auto from = Arena::of(child);
    auto to = Arena::of(target);
    // Only the node itself leaves; text that follows it stays behind in the old parent.
    if (child->parent) {
        xmlUnlinkNode(child);
        // Keep references valid while the node is between trees.
        xmlReconciliateNs(child->doc, child);
    }
    // Must run while child->doc still names the old document, because linking the node under the
    // target changes it.
    if (child->doc && child->doc != target->doc && child->doc->dict)
        ownStrings(child, child->doc->dict);
    // The node now belongs to the target's tree, so the source arena must no longer list it as its
    // own to free. Handles made before the move still name the source arena, which is why it keeps
    // the target alive.
    if (from) {
        from->dropDetached(child);
        from->keep(to);
    }
}

} // namespace

// "{urn:x}item" gives uri "urn:x" and local "item": the brace closes at index 6, so five
// characters are taken from index 1. Without a closing brace the whole string is the local name
// and uri is empty.
void splitTag(const std::string &tag, std::string &uri, std::string &local)
{
    if (!tag.empty() && tag[0] == '{') {
        size_t close = tag.find('}');
        if (close != std::string::npos) {
            uri = tag.substr(1, close - 1);
            local = tag.substr(close + 1);
            return;
        }
    }
    uri.clear();
    local = tag;
}

std::string localNameOf(const std::string &tag)
{
    std::string uri, local;
    splitTag(tag, uri, local);
    return local;
}

// A null node gives an empty handle, so lookups can pass their result through without a test of
// their own.
Element wrapNode(xmlNode *node)
{
    if (!node)
        return Element();
    Arena *arena = node->doc ? static_cast<Arena *>(node->doc->_private) : nullptr;
    return Element(ElementHandle(arena, node));
}

void setNodeClass(xmlNode *node, ElementClass *cls) { node->_private = cls; }

// Fast read without a copy: for InPlace, text points into the tree and holds only until the
// attribute changes or is freed. Otherwise text is not set. General means that the answer can't be
// given here and the caller needs the full lookup; Absent is a definite no.
AttributeText attributeInPlace(const xmlNode *n, const char *name, const char *&text)
{
    // An internal subset can declare default attribute values, so a missing property would not
    // prove that the attribute is absent.
    if (!n || n->type != XML_ELEMENT_NODE || (n->doc && n->doc->intSubset))
        return AttributeText::General;
    for (const xmlAttr *a = n->properties; a; a = a->next) {
        // Names mostly differ in their first character.
        if (a->ns || *a->name != static_cast<unsigned char>(*name)
            || std::strcmp(reinterpret_cast<const char *>(a->name), name) != 0)
            continue;
        const xmlNode *only = a->children;
        if (!only) {
            text = "";
            return AttributeText::InPlace;
        }
        if (!only->next && only->type == XML_TEXT_NODE) {
            text = only->content ? reinterpret_cast<const char *>(only->content) : "";
            return AttributeText::InPlace;
        }
        // Several child nodes or an entity reference have no single string to point at.
        return AttributeText::General;
    }
    return AttributeText::Absent;
}

// Never fails: an empty handle and a node without a class of its own both get the default class.
ElementClass &Element::elementClass() const
{
    xmlNode *n = node();
    if (n && n->_private)
        return *static_cast<ElementClass *>(n->_private);
    return *DefaultElementClass();
}

ClassPtr Element::elementClassPtr() const
{
    ElementClass &c = elementClass();
    if (&c == DefaultElementClass().get())
        return DefaultElementClass();
    // Classes are owned by their factory; the handle keeps it alive.
    return ClassPtr(m_h.arena() ? m_h.arena()->owner() : nullptr, &c);
}

std::string Element::tag() const
{
    xmlNode *n = checked(*this);
    if (n->ns && n->ns->href)
        return "{" + str(n->ns->href) + "}" + str(n->name);
    return str(n->name);
}

// Takes the same "{uri}local" form that tag() returns. The element is renamed in place, so its
// attributes, children and class remain.
void Element::setTag(const std::string &tag) const
{
    xmlNode *n = checked(*this);
    std::string uri, local;
    splitTag(tag, uri, local);
    xmlNodeSetName(n, BAD_CAST local.c_str());
    if (uri.empty()) {
        xmlNs *def = xmlSearchNs(n->doc, n, nullptr);
        // Under a default declaration the element must undeclare it.
        n->ns = (def && def->href && *def->href) ? xmlNewNs(n, BAD_CAST "", nullptr) : nullptr;
        return;
    }
    // A declaration already in scope is reused. Otherwise the URI becomes the element's default
    // namespace if no default applies here, and is declared with a prefix if one does, which
    // leaves the existing default in force for the children.
    xmlNs *ns = xmlSearchNsByHref(n->doc, n, BAD_CAST uri.c_str());
    if (!ns) {
        xmlNs *def = xmlSearchNs(n->doc, n, nullptr);
        ns = xmlNewNs(n, BAD_CAST uri.c_str(), (def && def->href && *def->href) ? BAD_CAST "ns0" : nullptr);
    }
    n->ns = ns;
}

std::string Element::getLocalTag() const { return str(checked(*this)->name); }

namespace {

// A few bytes of entity declarations can stand for gigabytes of text.
constexpr int kEntityNesting = 40;
// 1,048,576 bytes for all the references of one read together; text that stands directly in the
// element is not counted.
constexpr size_t kEntityBytes = size_t(1) << 20;

bool isTextPart(const xmlNode *n) { return isTextLike(n) || n->type == XML_ENTITY_REF_NODE; }

// Text and CDATA in document order, references replaced by their text;
// comments, processing instructions and elements add nothing.
void appendText(
    const xmlNode *first, const xmlNode *end, std::string &out, int depth, size_t &expanded, bool strict)
{
    // The node `end` is exclusive, and null reads to the last sibling. Depth is 0 for the
    // element's own nodes and grows by one with each entity entered; `expanded` is passed by
    // reference so that sibling and nested references draw on the same budget.
    for (const xmlNode *c = first; c && c != end; c = c->next) {
        if (isTextLike(c)) {
            if (!c->content)
                continue;
            const size_t before = out.size();
            out += reinterpret_cast<const char *>(c->content);
            if (depth > 0 && (expanded += out.size() - before) > kEntityBytes)
                throw ValueError("The entity references of one text expand beyond "
                    + std::to_string(kEntityBytes) + " bytes");
        } else if (c->type == XML_ELEMENT_NODE && depth > 0) {
            // markup from an entity would be lost as text
            throw ValueError("An entity reference holds the element '" + str(c->name) + "' where text belongs");
        } else if (c->type == XML_ENTITY_REF_NODE) {
            const std::string name = str(c->name);
            // References at depths 0 to 39 are followed, and one met at depth 40 throws. This also
            // ends an entity that refers to itself without producing text, which the byte limit
            // would not stop.
            if (depth >= kEntityNesting)
                throw ValueError("Entity references nest deeper than " + std::to_string(kEntityNesting) + " levels");
            // A reference may have its declaration linked as its child; if not, the declaration is
            // looked up by name in the document.
            const xmlEntity *ent = c->children && c->children->type == XML_ENTITY_DECL
                ? reinterpret_cast<const xmlEntity *>(c->children)
                : xmlGetDocEntity(c->doc, c->name);
            // an external entity is never read: it has no text here
            if (!ent || (!ent->children && !ent->content)) {
                if (strict)
                    throw ValueError("The entity reference &" + name + "; cannot be resolved");
                continue;
            }
            // An entity with parsed children is walked like any other content, so nested
            // references count too. One that has only raw content is appended as it stands, under
            // the same byte limit.
            if (ent->children) {
                appendText(ent->children, nullptr, out, depth + 1, expanded, strict);
            } else {
                const size_t before = out.size();
                out += reinterpret_cast<const char *>(ent->content);
                if ((expanded += out.size() - before) > kEntityBytes)
                    throw ValueError("The entity references of one text expand beyond "
                        + std::to_string(kEntityBytes) + " bytes");
            }
        }
    }
}

} // namespace

// Each call starts a fresh expansion budget. The text is added to what `out` already holds, and
// with strict an unresolvable reference throws where it would otherwise be left out.
void appendNodesText(const xmlNode *first, const xmlNode *end, std::string &out, bool strict)
{
    size_t expanded = 0;
    appendText(first, end, out, 0, expanded, strict);
}

std::optional<std::string> Element::text() const
{
    xmlNode *n = checked(*this);
    // Nearly every value is one text node: read it in place.
    xmlNode *only = n->children;
    if (!only)
        return std::nullopt;
    if (!only->next && isTextLike(only))
        return str(only->content);
    // Separates "no text" from "empty text": an element with only child elements gives nullopt,
    // while one whose sole text part is an unresolvable reference gives an empty string. For
    // "x<b/>y" the result is "xy", as text after a child counts too.
    bool any = false;
    for (xmlNode *c = only; c && !any; c = c->next)
        any = isTextPart(c);
    if (!any)
        return std::nullopt;
    std::string out;
    size_t expanded = 0;
    appendText(only, nullptr, out, 0, expanded, false);
    return out;
}

void Element::setText(const std::optional<std::string> &text) const
{
    xmlNode *n = checked(*this);
    // every part of the old text goes, wherever it stands; comments and elements stay
    for (xmlNode *c = n->children; c;) {
        // The successor is read first because xmlFreeNode destroys the link to it.
        xmlNode *next = c->next;
        if (isTextPart(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = next;
    }
    if (!text)
        return;
    // The text is stored literally, so "&" stays one character in the tree and is escaped only on
    // output. It goes in front of the children that remain: setting "z" on "x<!--c-->y" leaves
    // "z<!--c-->". An empty string still makes a text node, so text() then returns "" and not
    // nullopt.
    xmlNode *t = xmlNewDocTextLen(n->doc, BAD_CAST text->data(), int(text->size()));
    if (n->children)
        xmlAddPrevSibling(n->children, t);
    else
        xmlAddChild(n, t);
}

void Element::setCData(const std::string &text) const
{
    // Tested before the old text is cleared, so a refused call changes nothing. The sequence would
    // end the section early.
    if (text.find("]]>") != std::string::npos)
        throw ValueError("A CDATA section can't hold \"]]>\"");
    xmlNode *n = checked(*this);
    setText(std::nullopt);
    xmlNode *t = xmlNewCDataBlock(n->doc, BAD_CAST text.data(), int(text.size()));
    if (n->children)
        xmlAddPrevSibling(n->children, t);
    else
        xmlAddChild(n, t);
}

// A plain name finds only an attribute without namespace, and "{uri}local" one in that namespace;
// "{}local" means the same as the plain name. Returns nullopt for a missing attribute.
std::optional<std::string> Element::attribute(const std::string &name) const
{
    xmlNode *n = checked(*this);
    xmlAttr *a = nullptr;
    if (name.empty() || name.front() != '{') {
        a = xmlHasNsProp(n, BAD_CAST name.c_str(), nullptr);
        if (a && a->ns)
            return std::nullopt;
    } else {
        std::string uri, local;
        splitTag(name, uri, local);
        a = xmlHasNsProp(n, BAD_CAST local.c_str(), uri.empty() ? nullptr : BAD_CAST uri.c_str());
        if (a && uri.empty() && a->ns)
            return std::nullopt;
    }
    if (!a)
        return std::nullopt;
    // Nearly every value is one text node: read it in place.
    const xmlNode *only = a->children;
    // An attribute written as a="" has no child node; it is present and empty, not missing.
    if (!only)
        return std::string();
    if (!only->next && only->type == XML_TEXT_NODE)
        return str(only->content);
    // The general case joins several nodes and replaces entity references. The result is allocated
    // by libxml2 and has to go back through xmlFree.
    xmlChar *v = xmlNodeGetContent(reinterpret_cast<xmlNode *>(a));
    std::string out = str(v);
    xmlFree(v);
    return out;
}

void Element::setAttribute(const std::string &name, const std::string &value) const
{
    xmlNode *n = checked(*this);
    std::string uri, local;
    splitTag(name, uri, local);
    xmlNs *ns = nullptr;
    if (!uri.empty()) {
        ns = xmlSearchNsByHref(n->doc, n, BAD_CAST uri.c_str());
        // A default declaration doesn't apply to attributes: without a prefix the attribute would
        // be written as one in no namespace. A match that has no prefix is therefore not good
        // enough.
        if (!ns || !ns->prefix)
            ns = xmlNewNs(n, BAD_CAST uri.c_str(), BAD_CAST "ns1");
    }
    xmlSetNsProp(n, ns, BAD_CAST local.c_str(), BAD_CAST value.c_str());
}

// Removing an attribute that isn't there does nothing. Names are matched as in attribute().
void Element::removeAttribute(const std::string &name) const
{
    xmlNode *n = checked(*this);
    std::string uri, local;
    splitTag(name, uri, local);
    xmlAttr *a = xmlHasNsProp(n, BAD_CAST local.c_str(), uri.empty() ? nullptr : BAD_CAST uri.c_str());
    if (a && (!uri.empty() || !a->ns))
        xmlRemoveProp(a);
}

std::vector<std::pair<std::string, std::string>> Element::attributes() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (xmlAttr *a = checked(*this)->properties; a; a = a->next) {
        xmlChar *v = xmlNodeGetContent(reinterpret_cast<xmlNode *>(a));
        std::string name = a->ns && a->ns->href ? "{" + str(a->ns->href) + "}" + str(a->name) : str(a->name);
        out.emplace_back(name, str(v));
        xmlFree(v);
    }
    return out;
}

Element Element::parent() const
{
    // The root's parent is the document node, which is no element, so the root gives an empty
    // handle.
    xmlNode *p = checked(*this)->parent;
    if (!p || p->type != XML_ELEMENT_NODE)
        return Element();
    return wrapNode(p);
}

std::vector<Element> Element::children() const
{
    std::vector<Element> out;
    for (xmlNode *c = checked(*this)->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out.push_back(wrapNode(c));
    return out;
}

// Counts what insert and index count, so the result is also the position that appends at the end.
size_t Element::childNodeCount() const
{
    size_t count = 0;
    for (xmlNode *c = checked(*this)->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE || c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE)
            ++count;
    return count;
}

void Element::insert(size_t position, const Element &child) const
{
    xmlNode *n = checked(*this);
    xmlNode *c = checked(child);
    // The child is unlinked before positions are counted. With children a, b, c, insert(2, a)
    // therefore sees only b and c, finds no node at 2 and puts a last.
    prepareMove(c, n);
    // Positions count elements, comments and processing instructions, as the
    // tree's child list does; text belongs to the element before it.
    xmlNode *at = n->children;
    size_t i = 0;
    for (; at; at = at->next) {
        if (at->type == XML_ELEMENT_NODE || at->type == XML_COMMENT_NODE || at->type == XML_PI_NODE) {
            if (i == position)
                break;
            ++i;
        }
    }
    // A position past the end appends. Otherwise the node goes directly before the one counted,
    // after any text that precedes it: with "<a/>tail<b/>", position 1 gives "<a/>tail", the new
    // node, then b.
    if (at)
        xmlAddPrevSibling(at, c);
    else
        xmlAddChild(n, c);
    settleNamespaces(c);
}

void Element::append(const Element &child) const
{
    xmlNode *n = checked(*this);
    xmlNode *c = checked(child);
    prepareMove(c, n);
    xmlAddChild(n, c);
    settleNamespaces(c);
}

void Element::addnext(const Element &sibling) const
{
    xmlNode *n = checked(*this);
    xmlNode *s = checked(sibling);
    // prepareMove and the linking both need a parent, and a detached element has none.
    if (!n->parent)
        throw ValueError("An element without parent has no siblings");
    prepareMove(s, n->parent);
    // Skip the tail text so that it stays with this element.
    xmlNode *after = n;
    // Looked up only after prepareMove, since the sibling being moved may itself have stood right
    // here. For "<a/>tail<b/>" the new node lands between "tail" and b.
    while (after->next && isTextLike(after->next))
        after = after->next;
    xmlAddNextSibling(after, s);
    settleNamespaces(s);
}

void Element::addprevious(const Element &sibling) const
{
    xmlNode *n = checked(*this);
    xmlNode *s = checked(sibling);
    if (!n->parent)
        throw ValueError("An element without parent has no siblings");
    prepareMove(s, n->parent);
    xmlAddPrevSibling(n, s);
    settleNamespaces(s);
}

void Element::remove(const Element &child) const
{
    xmlNode *n = checked(*this);
    xmlNode *c = checked(child);
    // Only a direct child is accepted; a deeper descendant throws and stays in place.
    if (c->parent != n)
        throw ValueError("Element is not a child of this node");
    xmlUnlinkNode(c);
    // The child's references may lead to declarations on its former ancestors, so it gets its own.
    // The arena then takes charge of it, because the document no longer frees a node outside its
    // tree.
    xmlReconciliateNs(c->doc, c);
    if (auto arena = Arena::of(c))
        arena->addDetached(c);
}

// The position in insert's terms, or -1 if the node is not a direct child. In "x<!--c--><a/>" the
// element a has index 1: the comment counts, the text doesn't.
long Element::index(const Element &child) const
{
    long i = 0;
    for (xmlNode *c = checked(*this)->children; c; c = c->next) {
        if (c == child.node())
            return i;
        if (c->type == XML_ELEMENT_NODE || c->type == XML_COMMENT_NODE || c->type == XML_PI_NODE)
            ++i;
    }
    return -1;
}

namespace {

// Compiled expressions, each compiled once: the converter asks the same few
// expressions for every element. Prefixes are resolved when an expression is
// evaluated, so the text alone is the key.
class CompiledExpressions
{
public:
    ~CompiledExpressions()
    {
        for (auto &[text, compiled] : m_compiled)
            xmlXPathFreeCompExpr(compiled);
    }
    // The cache keeps ownership of what it returns, so callers must not free it. A null result for
    // an expression that doesn't compile is not stored, and the next request compiles it again.
    xmlXPathCompExprPtr of(const std::string &expression)
    {
        auto it = m_compiled.find(expression);
        if (it != m_compiled.end())
            return it->second;
        xmlXPathCompExprPtr compiled = xmlXPathCompile(BAD_CAST expression.c_str());
        if (compiled)
            m_compiled.emplace(expression, compiled);
        return compiled;
    }

private:
    std::map<std::string, xmlXPathCompExprPtr> m_compiled;
};

} // namespace

std::vector<Element> Element::xpath(const std::string &expression, const NamespaceMap &namespaces) const
{
    xmlNode *n = checked(*this);
    std::vector<Element> out;
    // One cache per thread needs no lock; its entries live until the thread ends.
    static thread_local CompiledExpressions compiledExpressions;
    xmlXPathCompExprPtr compiled = compiledExpressions.of(expression);
    if (!compiled)
        throw ValueError("Invalid expression \"" + expression + "\"");
    xmlXPathContextPtr ctx = xmlXPathNewContext(n->doc);
    if (!ctx)
        throw ValueError("Out of memory");
    ctx->node = n;
    // XPath 1.0 has no default namespace, so an empty prefix can't be registered, and an
    // unprefixed name matches only elements without namespace.
    for (const auto &[prefix, uri] : namespaces)
        if (!prefix.empty())
            xmlXPathRegisterNs(ctx, BAD_CAST prefix.c_str(), BAD_CAST uri.c_str());
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, ctx);
    // An expression that compiled can still fail here, for example on a prefix that was not
    // registered. The context is freed before the throw.
    if (!result) {
        xmlXPathFreeContext(ctx);
        throw ValueError("Invalid expression \"" + expression + "\"");
    }
    // Attributes and text nodes in the result are dropped, and an expression that yields a number,
    // string or boolean gives an empty list.
    if (result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNode *r = result->nodesetval->nodeTab[i];
            if (r->type == XML_ELEMENT_NODE)
                out.push_back(wrapNode(r));
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return out;
}

std::string missingMemberMessage(const Element &element, const std::string &member)
{
    std::string name = member;
    for (const char *prefix : {"get", "set", "add", "remove", "insert"}) {
        const size_t n = std::strlen(prefix);
        if (name.size() > n && name.compare(0, n, prefix) == 0) {
            name = name.substr(n);
            break;
        }
    }
    xmlNode *node = element.isNull() ? nullptr : element.node();
    std::string where;
    if (const int line = sourceLine(node); line > 0)
        where = "line " + std::to_string(line) + ": ";
    const std::string tag = node ? str(node->name) : std::string("document");
    return where + "'" + tag + "' has no '" + name + "'";
}

Value Element::get(const std::string &name) const
{
    checked(*this);
    ElementClass &cls = elementClass();
    // Class members win over the hook, which is asked only when findMember has nothing; the hook
    // nearest in the parent chain decides alone. A function comes back as it is, not bound to this
    // element; call() is what passes the element along.
    if (const Value *member = cls.findMember(name))
        return *member;
    for (const ElementClass *c = &cls; c; c = c->parentClass().get())
        if (c->getattrMethod)
            return c->getattrMethod(*this, name);
    throw MissingMemberError(missingMemberMessage(*this, name));
}

void Element::set(const std::string &name, const Value &value) const
{
    checked(*this);
    ElementClass &cls = elementClass();
    // Unlike in get, the hook comes first: a class that has one, or inherits one, handles every
    // name, "tag" and "text" included. Without a hook these two are the only names accepted, and
    // None as text removes the text.
    for (const ElementClass *c = &cls; c; c = c->parentClass().get()) {
        if (c->setattrMethod) {
            c->setattrMethod(*this, name, value);
            return;
        }
    }
    Element self = *this;
    if (name == "tag") {
        self.setTag(value.toText());
        return;
    }
    if (name == "text") {
        self.setText(value.isNone() ? std::nullopt : std::optional<std::string>(value.toText()));
        return;
    }
    throw MissingMemberError("'" + cls.name() + "' can't have an attribute '" + name + "'.");
}

Value Element::call(const std::string &operation, const Args &args) const
{
    checked(*this);
    const Value *member = elementClass().findMember(operation);
    if (!member || !member->isFunction())
        throw MissingMemberError(missingMemberMessage(*this, operation));
    Args full;
    full.reserve(args.size() + 1);
    // The element itself becomes the first argument, so an operation called with two arguments
    // receives three.
    full.emplace_back(*this);
    full.insert(full.end(), args.begin(), args.end());
    return (*member)(full);
}

bool Element::hasOperation(const std::string &operation) const
{
    const Value *member = elementClass().findMember(operation);
    return member && member->isFunction();
}

namespace {

std::string serialise(xmlNode *n, bool withTail)
{
    // A copy carries every declaration in scope on its start tag.
    xmlNode *copy = xmlDocCopyNode(n, n->doc, 1);
    if (!copy)
        throw ValueError("Out of memory");
    // Declarations in scope, own first, then the nearest ancestor's first.
    std::vector<xmlNs *> inScope;
    auto declared = [&](const xmlChar *prefix) {
        for (xmlNs *d = copy->nsDef; d; d = d->next)
            if (xmlStrEqual(d->prefix, prefix))
                return true;
        return false;
    };
    // Going outwards and skipping prefixes already declared lets the nearest declaration win: with
    // p bound to "a" on the parent and to "b" further out, the copy gets "a".
    for (xmlNode *p = n->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
        for (xmlNs *d = p->nsDef; d; d = d->next)
            if (!declared(d->prefix))
                xmlNewNs(copy, d->href, d->prefix);
    xmlReconciliateNs(n->doc, copy);
    // Own declarations first, then each ancestor's, the nearest first.
    std::vector<const xmlChar *> order;
    for (xmlNs *d = n->nsDef; d; d = d->next)
        order.push_back(d->prefix);
    for (xmlNode *p = n->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
        for (xmlNs *d = p->nsDef; d; d = d->next)
            order.push_back(d->prefix);
    std::vector<xmlNs *> sorted, rest;
    std::vector<bool> used;
    for (xmlNs *d = copy->nsDef; d; d = d->next)
        rest.push_back(d);
    used.assign(rest.size(), false);
    // Each prefix in the order list takes the first unused declaration that matches. A prefix
    // listed again for an outer ancestor finds none left and adds nothing.
    for (const xmlChar *prefix : order)
        for (size_t i = 0; i < rest.size(); ++i)
            if (!used[i] && xmlStrEqual(rest[i]->prefix, prefix)) {
                used[i] = true;
                sorted.push_back(rest[i]);
                break;
            }
    // Declarations whose prefix appears nowhere in the order list still have to be written, so
    // they follow at the end.
    for (size_t i = 0; i < rest.size(); ++i)
        if (!used[i])
            sorted.push_back(rest[i]);
    copy->nsDef = nullptr;
    // Relinks from last to first, each in front of the list so far, which leaves the list in
    // sorted order.
    for (size_t i = sorted.size(); i-- > 0;) {
        sorted[i]->next = copy->nsDef;
        copy->nsDef = sorted[i];
    }
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, n->doc, copy, 0, 0);
    std::string out(reinterpret_cast<const char *>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    xmlFreeNode(copy);
    // xmlNodeDump writes the node alone; the text after it is a sibling and is added by hand,
    // escaped for text nodes and wrapped again for CDATA.
    if (withTail) {
        for (xmlNode *t = n->next; t && isTextLike(t); t = t->next) {
            if (t->type == XML_TEXT_NODE) {
                xmlChar *esc = xmlEncodeSpecialChars(n->doc, t->content);
                out += str(esc);
                xmlFree(esc);
            } else {
                out += "<![CDATA[" + str(t->content) + "]]>";
            }
        }
    }
    return out;
}

} // namespace

// The same text as dumps(), tail included, with the matches of NAMESPACE_PATTERN taken out.
std::string Element::tostring() const { return NAMESPACE_PATTERN().removeAll(serialise(checked(*this), true)); }

std::string Element::dumps() const { return serialise(checked(*this), true); }

Element Element::deepcopy() const
{
    xmlNode *n = checked(*this);
    // The scratch arena shares the owner, because the class pointers copied below are bare and
    // need the owner to stay alive.
    auto arena = Arena::scratch(m_h.arena() ? m_h.arena()->owner() : nullptr);
    xmlNode *copy = xmlDocCopyNode(n, arena->doc(), 1);
    if (!copy)
        throw ValueError("Out of memory");
    // Keep the classes: the copy walks alongside the original.
    std::function<void(xmlNode *, xmlNode *)> copyClasses = [&](xmlNode *from, xmlNode *to) {
        // xmlDocCopyNode doesn't carry these fields over. The two trees are walked in step, which
        // relies on the copy having the same child nodes in the same order.
        to->_private = from->_private;
        to->psvi = from->psvi;
        xmlNode *a = from->children, *b = to->children;
        for (; a && b; a = a->next, b = b->next)
            if (a->type == XML_ELEMENT_NODE)
                copyClasses(a, b);
    };
    copyClasses(n, copy);
    // In-scope declarations of the original's ancestors go onto the copy.
    for (xmlNode *p = n->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
        for (xmlNs *d = p->nsDef; d; d = d->next)
            if (!xmlSearchNs(arena->doc(), copy, d->prefix))
                xmlNewNs(copy, d->href, d->prefix);
    xmlReconciliateNs(arena->doc(), copy);
    // The copy is never linked under the scratch document, so the arena has to list it or nothing
    // would free it.
    arena->addDetached(copy);
    return wrapNode(copy);
}

} // namespace xmlbinding
