#include "ForeignElements.h"

#include "PLCGenException.h"
#include "PLCOpenModel.h"
#include "ElementClass.h"
#include "XmlLibrary.h"

#include <libxml/tree.h>

#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace plcgen {

namespace {

const char *name(const xmlNode *n) { return reinterpret_cast<const char *>(n->name); }

const char *uri(const xmlNode *n) { return n->ns && n->ns->href ? reinterpret_cast<const char *>(n->ns->href) : ""; }

bool named(const xmlNode *n, const char *const *names)
{
    const char *own = name(n);
    for (; *names; ++names)
        if (own[0] == (*names)[0] && std::strcmp(own, *names) == 0)
            return true;
    return false;
}

// An answer about a node kept while the walk asks it of the same node again:
// the elements of a document share a few namespace declarations, and siblings
// their parent.
template<typename Key, bool (*Ask)(const Key *)> struct LastAnswer
{
    const Key *last = nullptr;
    bool answer = false;
    bool operator()(const Key *key)
    {
        if (key != last) {
            last = key;
            answer = Ask(key);
        }
        return answer;
    }
};

// Elements whose content is another tool's (data, the ladder editor's
// networks, a vendor's element) or a text the program never reads.
const char *const kAnyContent[]
    = {"data", "LDD", "vendorElement", "documentation", "description", "content", "alternativeText", nullptr};
const char *const kSubstitutes[] = {"EmptyGlobalVars", "myVariable", nullptr};
// The text of a body: the converter reads its XHTML markup.
const char *const kBodyText[] = {"ST", "IL", nullptr};

[[noreturn]] void refuse(const xmlNode *element, const xmlNode *holder, const char *what)
{
    const bool list = std::strcmp(name(holder), "pous") == 0 || std::strcmp(name(holder), "dataTypes") == 0;
    throw PLCGenException("line " + std::to_string(xmlbinding::sourceLine(element)) + ": The element '{" + uri(element)
        + "}" + name(element) + "' " + (list ? "among the " : "in the ") + name(holder) + " " + what);
}

bool isBodyText(const xmlNode *holder) { return named(holder, kBodyText); }
bool hrefIs(const xmlNs *ns, const char *href)
{
    return ns && ns->href && std::strcmp(reinterpret_cast<const char *>(ns->href), href) == 0;
}
bool isXhtml(const xmlNs *ns) { return hrefIs(ns, plcopen::XHTML_NS); }
bool isProjects(const xmlNs *ns) { return hrefIs(ns, plcopen::PLCOPEN_V201_NS); }

// Whether the schema declares an element of that name in its parent. One with a
// class of its own is; one without (an elementary type's) is asked of the schema's
// table once for each name and parent name, which the document interns.
class KnownElements
{
public:
    bool operator()(const xmlNode *n)
    {
        if (n->_private && n->_private != xmlbinding::DefaultElementClass().get())
            return true;
        const xmlNode *parent = n->parent && n->parent->type == XML_ELEMENT_NODE ? n->parent : nullptr;
        const Key key {n->name, parent ? parent->name : nullptr};
        const auto found = m_known.find(key);
        if (found != m_known.end())
            return found->second;
        const std::optional<std::string> parentName
            = parent ? std::optional<std::string>(name(parent)) : std::nullopt;
        // The schema's members of substitution groups, the IDE's own elements, stand
        // where their group's head does; the binding gives them no class and reads
        // nothing of them (an empty list, the copy of a variable listed elsewhere).
        const bool known = named(n, kSubstitutes)
            || !plcopen::PLCOpenParser().GetElementClass(name(n), parentName).isNone();
        m_known.emplace(key, known);
        return known;
    }

private:
    using Key = std::pair<const xmlChar *, const xmlChar *>;
    struct Hash
    {
        size_t operator()(const Key &k) const
        {
            return std::hash<const void *>()(k.first) * 31 + std::hash<const void *>()(k.second);
        }
    };
    std::unordered_map<Key, bool, Hash> m_known;
};

} // namespace

void RefuseForeignElements(const xmlbinding::Element &project)
{
    const xmlNode *root = project.node();
    if (!root)
        return;
    // One walk in document order, without recursion: a deep document needs no stack.
    LastAnswer<xmlNode, isBodyText> holdsBodyText;
    LastAnswer<xmlNs, isXhtml> inXhtml;
    LastAnswer<xmlNs, isProjects> inProjects;
    KnownElements knownThere;
    const xmlNode *n = root->children;
    while (n) {
        bool descend = false;
        if (n->type == XML_ELEMENT_NODE) {
            const xmlNode *holder = n->parent;
            if (holdsBodyText(holder)) {
                if (!inXhtml(n->ns))
                    refuse(n, holder, "is no XHTML markup");
            } else if (!inProjects(n->ns)) {
                refuse(n, holder, "is not of the project's namespace");
            } else if (!knownThere(n)) {
                // The schema has no such element there: what it says would be lost.
                refuse(n, holder, "is not an element of the schema there");
            } else {
                descend = !named(n, kAnyContent) && !named(n, kSubstitutes);
            }
        }
        if (descend && n->children) {
            n = n->children;
            continue;
        }
        while (n != root && !n->next)
            n = n->parent;
        n = n == root ? nullptr : n->next;
    }
}

} // namespace plcgen
