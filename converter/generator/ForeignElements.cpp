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
    for (; *names; ++names)
        if (std::strcmp(name(n), *names) == 0)
            return true;
    return false;
}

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

} // namespace

void RefuseForeignElements(const xmlbinding::Element &project)
{
    const xmlNode *root = project.node();
    if (!root)
        return;
    // One walk in document order, without recursion: a deep document needs no stack.
    const xmlNode *n = root->children;
    while (n) {
        bool descend = false;
        if (n->type == XML_ELEMENT_NODE) {
            const xmlNode *holder = n->parent;
            if (named(holder, kBodyText)) {
                if (std::strcmp(uri(n), plcopen::XHTML_NS) != 0)
                    refuse(n, holder, "is no XHTML markup");
            } else if (std::strcmp(uri(n), plcopen::PLCOPEN_V201_NS) != 0) {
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
