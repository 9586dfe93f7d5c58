#include "ForeignElements.h"

#include "PLCGenException.h"
#include "PLCOpenModel.h"
#include "XmlLibrary.h"

#include <libxml/tree.h>

#include <cstring>
#include <string>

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
            } else {
                descend = !named(n, kAnyContent);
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
