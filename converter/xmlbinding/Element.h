// Element objects: an element node of a libxml2 tree together with the class
// the lookup chose for it. Handles are cheap to copy; the tree lives as long
// as any handle into it (or into a tree that took nodes from it) exists.
#pragma once

#include "Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

typedef struct _xmlNode xmlNode;

namespace xmlbinding {

class Arena;
using NamespaceMap = std::map<std::string, std::string>; // prefix -> URI ("" = default)

class Element
{
public:
    Element() = default;
    explicit Element(ElementHandle handle) : m_h(std::move(handle)) { }

    bool isNull() const { return m_h.node() == nullptr; }
    explicit operator bool() const { return !isNull(); }
    // Asked for at nearly every step of a walk over the model.
    xmlNode *node() const { return m_h.node(); }
    const ElementHandle &handle() const { return m_h; }
    ElementHandle takeHandle() && { return std::move(m_h); }
    bool operator==(const Element &o) const { return node() == o.node(); }
    bool operator!=(const Element &o) const { return node() != o.node(); }

    // The class of this element (DefaultElementClass when none was chosen).
    ElementClass &elementClass() const;
    ClassPtr elementClassPtr() const;

    // "{uri}local" or "local".
    std::string tag() const;
    // Sets the namespaced tag directly (the base class's own write of "tag").
    void setTag(const std::string &tag) const;
    std::string getLocalTag() const;

    // Text: the first text or CDATA child before any element child.
    std::optional<std::string> text() const;
    void setText(const std::optional<std::string> &text) const;
    // Replaces the text by one CDATA section; ValueError when text holds "]]>".
    void setCData(const std::string &text) const;

    std::optional<std::string> attribute(const std::string &name) const;
    void setAttribute(const std::string &name, const std::string &value) const;
    void removeAttribute(const std::string &name) const;
    std::vector<std::pair<std::string, std::string>> attributes() const;

    Element parent() const;
    std::vector<Element> children() const; // element children in document order
    size_t childNodeCount() const; // all children (comments included)
    // Position among all children (comments included), counted from 0.
    void insert(size_t position, const Element &child) const;
    void append(const Element &child) const;
    void addnext(const Element &sibling) const;
    void addprevious(const Element &sibling) const;
    void remove(const Element &child) const;
    // Position of child among all children, or -1.
    long index(const Element &child) const;

    // XPath relative to this element; only element results are returned.
    std::vector<Element> xpath(const std::string &expression, const NamespaceMap &namespaces = {}) const;

    // Dynamic members of the element's class.
    // Member read: ordinary members first, then the class's getattr hook.
    Value get(const std::string &name) const;
    // Member write through the class's setattr hook.
    void set(const std::string &name, const Value &value) const;
    // Calls a named operation of the class ("getname", "appendpou", ...).
    Value call(const std::string &operation, const Args &args = {}) const;
    bool hasOperation(const std::string &operation) const;

    // XML text without namespace declarations followed by a blank.
    std::string tostring() const;
    // Serialised element, namespace declarations in scope on its start tag.
    std::string dumps() const;
    // A new tree of the same classes, sharing nothing.
    Element deepcopy() const;

private:
    ElementHandle m_h;
};

// Makes a handle for a node of a tree owned by an arena.
Element wrapNode(xmlNode *node);

// The text of the sibling nodes from first up to end (end excluded; null: all):
// text, CDATA and entity references in document order, references resolved.
// Throws ValueError on references that expand beyond a bound, and, when
// strict, on references that cannot be resolved (else they give no text).
void appendNodesText(const xmlNode *first, const xmlNode *end, std::string &out, bool strict = false);
// Element::attribute(name) for a name without namespace, read in place on
// the attribute list: nearly every read of a project. A document type may
// give defaults, and a value of several nodes needs joining: those are left
// to the general read.
enum class AttributeText { Absent, InPlace, General };
AttributeText attributeInPlace(const xmlNode *node, const char *name, const char *&text);
// Sets the class of a node (kept with the node).
void setNodeClass(xmlNode *node, ElementClass *cls);

// Splits "{uri}local" (or a bare "local") into its namespace URI and local name.
void splitTag(const std::string &tag, std::string &uri, std::string &local);
std::string localNameOf(const std::string &tag);

// "line 12: 'block' has no 'localId'": what a reader lacks, in the user's terms.
std::string missingMemberMessage(const Element &element, const std::string &member);

} // namespace xmlbinding
