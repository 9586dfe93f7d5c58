// Reading, upgrading and writing project documents.
#include "ModelSupport.h"
#include "Element.h"
#include "XmlLibrary.h"

#include <libxml/tree.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace plcopen {

bool ValidatesAsVersion10(const Element &root, std::string *message);

namespace {

struct DocGuard
{
    xmlDoc *doc;
    ~DocGuard() { xmlFreeDoc(doc); }
};

bool isXhtmlParagraph(const xmlNode *n)
{
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href
        && std::strcmp(reinterpret_cast<const char *>(n->ns->href), XHTML_NS) == 0
        && std::strcmp(reinterpret_cast<const char *>(n->name), "p") == 0;
}

bool inXhtml(const xmlNode *n)
{
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href
        && std::strcmp(reinterpret_cast<const char *>(n->ns->href), XHTML_NS) == 0;
}

// The text of XHTML markup: paragraphs, divisions and line breaks end lines.
void appendXhtmlText(const xmlNode *node, std::string &text)
{
    for (const xmlNode *c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content)
                text += reinterpret_cast<const char *>(c->content);
        } else if (c->type == XML_ENTITY_REF_NODE) {
            xmlbinding::appendNodesText(c, c->next, text);
        } else if (c->type == XML_ELEMENT_NODE) {
            const bool br = std::strcmp(reinterpret_cast<const char *>(c->name), "br") == 0;
            if (br) {
                text += '\n';
                continue;
            }
            appendXhtmlText(c, text);
            const bool block = std::strcmp(reinterpret_cast<const char *>(c->name), "p") == 0
                || std::strcmp(reinterpret_cast<const char *>(c->name), "div") == 0;
            if (block && c->next && !text.empty() && text.back() != '\n')
                text += '\n';
        }
    }
}

// The XHTML children of a text holder become one paragraph of their text
// unless they are one paragraph of plain text already: other tools write
// <xhtml>, <div>, several paragraphs or markup inside a paragraph.
void mergeXhtml(xmlDoc *doc, xmlNode *holder)
{
    xmlNode *first = nullptr;
    int count = 0;
    bool plain = true;
    for (xmlNode *c = holder->children; c; c = c->next) {
        if (!inXhtml(c))
            continue;
        if (!first)
            first = c;
        ++count;
        if (!isXhtmlParagraph(c))
            plain = false;
        for (const xmlNode *g = c->children; g && plain; g = g->next)
            if (g->type == XML_ELEMENT_NODE)
                plain = false;
    }
    if (!first || (count == 1 && plain))
        return;
    std::string text;
    for (xmlNode *c = first; c;) {
        xmlNode *next = c->next;
        if (inXhtml(c)) {
            if (c != first && !text.empty() && text.back() != '\n')
                text += '\n';
            appendXhtmlText(c, text);
            if (c != first) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
        }
        c = next;
    }
    // The namespace may be declared on the markup itself, which goes.
    xmlNs *ns = xmlSearchNsByHref(doc, holder, BAD_CAST XHTML_NS);
    xmlNode *p = xmlNewDocNode(doc, ns, BAD_CAST "p", nullptr);
    if (!ns)
        xmlSetNs(p, xmlNewNs(p, BAD_CAST XHTML_NS, BAD_CAST "xhtml"));
    xmlAddChild(p, xmlNewDocTextLen(doc, BAD_CAST text.data(), int(text.size())));
    xmlReplaceNode(first, p);
    xmlFreeNode(first);
}

// The elements whose content is XHTML markup; elsewhere (an expression, a
// value) a CDATA section is part of a plain text.
bool holdsFormattedText(const xmlNode *n)
{
    static const char *const names[] = {"ST", "IL", "content", "documentation", "description", "alternativeText"};
    for (const char *name : names)
        if (std::strcmp(reinterpret_cast<const char *>(n->name), name) == 0)
            return true;
    return false;
}

// What the references of one document may expand to in all: each text has a
// bound of its own, and a few bytes of declarations referenced many times
// would pass it as often as they are referenced.
constexpr size_t kDocumentEntityBytes = size_t(16) << 20;

// The text of a reference (or of the references among a value's nodes),
// counted against the document's bound.
std::string referencedText(const xmlNode *first, const xmlNode *end, const xmlNode *element, size_t &expanded)
{
    std::string text;
    try {
        // a part of a program that cannot be read is refused, never left out
        xmlbinding::appendNodesText(first, end, text, true);
    } catch (const xmlbinding::ValueError &e) {
        throw xmlbinding::ValueError("line " + std::to_string(xmlbinding::sourceLine(element)) + ": " + e.what());
    }
    if ((expanded += text.size()) > kDocumentEntityBytes)
        throw xmlbinding::ValueError("line " + std::to_string(xmlbinding::sourceLine(element)) + ": the element '"
            + reinterpret_cast<const char *>(element->name) + "' takes the entity references of the document beyond "
            + std::to_string(kDocumentEntityBytes >> 20) + " MiB of text");
    return text;
}

bool holdsReference(const xmlNode *first)
{
    for (const xmlNode *n = first; n; n = n->next)
        if (n->type == XML_ENTITY_REF_NODE)
            return true;
    return false;
}

// References to entities of the document type declaration become the text they
// stand for, in element content and in attribute values, so the schema and
// every reader see plain text.
void resolveReferences(xmlDoc *doc, xmlNode *node, size_t &expanded)
{
    for (xmlNode *n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttr *a = n->properties; a; a = a->next) {
                if (!holdsReference(a->children))
                    continue;
                const std::string text = referencedText(a->children, nullptr, n, expanded);
                xmlFreeNodeList(a->children);
                xmlNode *t = xmlNewDocTextLen(doc, BAD_CAST text.data(), int(text.size()));
                t->parent = reinterpret_cast<xmlNode *>(a);
                a->children = a->last = t;
            }
            resolveReferences(doc, n->children, expanded);
        } else if (n->type == XML_ENTITY_REF_NODE) {
            const std::string text = referencedText(n, n->next, n->parent, expanded);
            xmlNode *t = xmlNewDocTextLen(doc, BAD_CAST text.data(), int(text.size()));
            xmlReplaceNode(n, t);
            xmlFreeNode(n);
            n = t;
        }
    }
}

// Old namespace declarations name the 2.01 namespace.
void upgradeNamespaces(xmlNode *element)
{
    for (xmlNs *ns = element->nsDef; ns; ns = ns->next)
        if (ns->href && std::strcmp(reinterpret_cast<const char *>(ns->href), PLCOPEN_V10_NS) == 0) {
            xmlFree(const_cast<xmlChar *>(ns->href));
            ns->href = xmlStrdup(BAD_CAST PLCOPEN_V201_NS);
        }
}

// Bare CDATA sections of a text holder become the content of an XHTML
// paragraph. Text content is never touched. Tells whether it wrapped any.
bool wrapCData(xmlDoc *doc, xmlNode *element)
{
    bool holder = false, known = false, wrapped = false;
    for (xmlNode *n = element->children; n; n = n->next) {
        if (n->type != XML_CDATA_SECTION_NODE)
            continue;
        // Looked at once, and only where there is a section.
        if (!known) {
            holder = !isXhtmlParagraph(element) && holdsFormattedText(element);
            known = true;
        }
        if (!holder)
            return wrapped;
        xmlNs *ns = xmlSearchNsByHref(doc, element, BAD_CAST XHTML_NS);
        xmlNode *p = xmlNewDocNode(doc, ns, BAD_CAST "p", nullptr);
        if (!ns)
            xmlSetNs(p, xmlNewNs(p, BAD_CAST XHTML_NS, BAD_CAST "xhtml"));
        xmlReplaceNode(n, p);
        xmlAddChild(p, n);
        n = p;
        wrapped = true;
    }
    return wrapped;
}

bool isBlankChar(unsigned char c) { return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D; }

// Whether a kept text marks its element as holding mixed content, after
// which the parser keeps every blank in it: a run of characters between the
// characters that are written as references that starts with a blank or
// holds a character beyond ASCII.
bool marksMixed(const std::string_view text)
{
    bool runStart = true;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '<' || c == '>' || c == '&' || c == '\r') {
            runStart = true;
            continue;
        }
        if (c >= 0x80 || (runStart && isBlankChar(c)))
            return true;
        runStart = false;
    }
    return false;
}

// Whether a namespace declaration names XHTML, asked of every element: the
// answer for the last declaration met is kept until the tree changes.
struct XhtmlTest
{
    const xmlNs *last = nullptr;
    bool lastIsXhtml = false;

    bool operator()(const xmlNode *n)
    {
        if (!n || n->type != XML_ELEMENT_NODE || !n->ns || !n->ns->href)
            return false;
        if (n->ns != last) {
            last = n->ns;
            lastIsXhtml = std::strcmp(reinterpret_cast<const char *>(n->ns->href), XHTML_NS) == 0;
        }
        return lastIsXhtml;
    }
    void forget() { last = nullptr; }
};

// The element's own xml:space value, as xmlGetNsProp gives it; without a
// document type declaration no default can come from one, so only elements
// that carry the attribute need asking.
xmlChar *xmlSpaceOf(xmlDoc *doc, xmlNode *element)
{
    if (!doc->intSubset && !doc->extSubset) {
        const xmlAttr *a = element->properties;
        for (; a; a = a->next)
            if (a->ns && std::strcmp(reinterpret_cast<const char *>(a->name), "space") == 0)
                break;
        if (!a)
            return nullptr;
    }
    return xmlGetNsProp(element, BAD_CAST "space", XML_XML_NAMESPACE);
}

// The part of mergeXhtml that looks: whether the holder has XHTML children
// that are not one paragraph of plain text already.
bool needsMerge(const xmlNode *holder, XhtmlTest &isXhtml)
{
    const xmlNode *first = nullptr;
    bool plain = true;
    for (const xmlNode *c = holder->children; c; c = c->next) {
        if (!isXhtml(c))
            continue;
        if (first)
            return true;
        first = c;
        if (std::strcmp(reinterpret_cast<const char *>(c->name), "p") != 0)
            return true;
        for (const xmlNode *g = c->children; g && plain; g = g->next)
            if (g->type == XML_ELEMENT_NODE)
                plain = false;
    }
    return first && !plain;
}

// One walk over the tree: an element outside XHTML markup is rewritten
// (`rewrite`: its namespaces upgraded, its markup merged, its CDATA wrapped)
// before its children are looked at; then the blank text nodes that the
// parser leaves out when it is told to ignore blanks (XML_PARSE_NOBLANKS)
// are dropped, with its rules, so that the tree is what parsing the
// rewritten document's text without blanks gives. `space` is the element's
// xml:space state as the parser keeps it (-1 none, 0 default, 1 preserve,
// -2 mixed content seen).
void settleElement(xmlDoc *doc, xmlNode *element, int space, bool rewrite, XhtmlTest &isXhtml)
{
    if (rewrite) {
        // Only 1.0 names change, so what is known of XHTML stays true.
        upgradeNamespaces(element);
        // Markup is taken as it is, below its first element.
        rewrite = !isXhtml(element);
        if (rewrite) {
            // One look at the children tells which rewrites have work.
            bool markup = false, cdata = false;
            for (const xmlNode *c = element->children; c; c = c->next) {
                if (c->type == XML_CDATA_SECTION_NODE)
                    cdata = true;
                else if (!markup && isXhtml(c))
                    markup = true;
            }
            if (markup && needsMerge(element, isXhtml)) {
                mergeXhtml(doc, element);
                isXhtml.forget();
            }
            if (cdata && wrapCData(doc, element))
                isXhtml.forget();
        }
    }
    if (xmlChar *value = xmlSpaceOf(doc, element)) {
        if (std::strcmp(reinterpret_cast<const char *>(value), "default") == 0)
            space = 0;
        else if (std::strcmp(reinterpret_cast<const char *>(value), "preserve") == 0)
            space = 1;
        xmlFree(value);
    }
    // Asked of the document type declaration only when a blank text needs it.
    int mixed = doc->intSubset ? -3 : -1;
    bool anyKept = false, firstKeptIsText = false, lastKeptIsText = false;
    for (xmlNode *c = element->children; c;) {
        xmlNode *next = c->next;
        if (c->type == XML_TEXT_NODE) {
            const std::string_view text = c->content ? reinterpret_cast<const char *>(c->content) : "";
            const bool blank = std::all_of(text.begin(), text.end(),
                [](char ch) { return ch != '\r' && isBlankChar(static_cast<unsigned char>(ch)); });
            bool drop = text.empty(); // an empty text is no text once written
            if (!drop && blank && space != 1 && space != -2) {
                if (mixed == -3)
                    mixed = xmlIsMixedElement(doc, element->name);
                if (mixed == 0)
                    drop = true;
                else if (mixed == 1)
                    drop = false;
                else if (!anyKept && !next) // the only content before the end tag
                    drop = false;
                else
                    drop = !(anyKept && (lastKeptIsText || firstKeptIsText));
            }
            if (drop) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
                c = next;
                continue;
            }
            if (space == -1 && (blank || marksMixed(text)))
                space = -2;
            if (!anyKept)
                firstKeptIsText = true;
            lastKeptIsText = true;
        } else {
            if (c->type == XML_ELEMENT_NODE)
                settleElement(doc, c, space == -2 ? -1 : space, rewrite, isXhtml);
            if (!anyKept)
                firstKeptIsText = false;
            lastKeptIsText = false;
        }
        anyKept = true;
        c = next;
    }
}

void upgradeVersion10(const Element &root)
{
    for (const Element &resource :
        PLCOpen_XPath(root, "ppx:instances/ppx:configurations/ppx:configuration/ppx:resource")) {
        for (const Element &task : resource.xpath("*[local-name()='task']")) {
            auto interval = task.attribute("interval");
            if (!interval)
                continue;
            if (auto upgraded = UpgradeInterval(*interval))
                task.setAttribute("interval", *upgraded);
        }
        for (const Element &instance : PLCOpen_XPath(resource, "ppx:pouInstance | ppx:task/ppx:pouInstance")) {
            auto type = instance.attribute("type");
            if (!type)
                continue;
            instance.removeAttribute("type");
            instance.setAttribute("typeName", *type);
        }
    }
    for (const Element &condition :
        PLCOpen_XPath(root, "ppx:types/ppx:pous/ppx:pou/ppx:body/*/ppx:transition/ppx:condition")) {
        std::vector<Element> connections = PLCOpen_XPath(condition, "ppx:connection");
        if (connections.empty())
            continue;
        Element point = CreateElement("connectionPointIn", std::string("condition"));
        condition.call("setcontent", {Value(point)});
        point.call("setrelPositionXY", {Value(0), Value(0)});
        for (const Element &c : connections)
            point.append(c);
    }
    for (const Element &block : PLCOpen_XPath(root, "ppx:types/ppx:pous/ppx:pou/ppx:body/*/ppx:actionBlock")) {
        for (const Element &out : PLCOpen_XPath(block, "ppx:connectionPointOut"))
            block.remove(out);
        for (const Element &action : PLCOpen_XPath(block, "ppx:action")) {
            action.setAttribute("localId", "0");
            Element pos = CreateElement("relPosition", std::string("action"));
            pos.setAttribute("x", "0");
            pos.setAttribute("y", "0");
            action.call("setrelPosition", {Value(pos)});
        }
    }
}

LoadError failure(const std::string &message)
{
    LoadError e;
    e.message = message;
    e.parsed = false;
    return e;
}

} // namespace

std::optional<std::string> UpgradeInterval(const std::string &interval)
{
    static const xmlbinding::RegexPtr timeModel
        = xmlbinding::compileRegex("([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]*))?(?:Z)?$");
    std::vector<std::optional<std::string>> g;
    if (!timeModel->match(interval, &g))
        return std::nullopt;
    long long hours = std::stoll(*g[1]);
    long long minutes = std::stoll(*g[2]);
    long long seconds = std::stoll(*g[3]);
    // Microseconds from the fraction's digits, so 0.001 stays one millisecond.
    std::string digits = g[4] ? *g[4] : std::string();
    digits = digits.substr(0, 6);
    digits.append(6 - digits.size(), '0');
    long long micro = std::stoll(digits);
    std::string out = "T#";
    if (hours)
        out += std::to_string(hours) + "h";
    if (minutes)
        out += std::to_string(minutes) + "m";
    if (seconds)
        out += std::to_string(seconds) + "s";
    if (micro) {
        if (micro % 1000) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.3fms", double(micro) / 1000.0);
            out += buf;
        } else {
            out += std::to_string(micro / 1000) + "ms";
        }
    }
    if (out == "T#")
        out += "0ms";
    return out;
}

namespace {

// One parse: the tree is rewritten in place, with its blanks until the
// rewrite has taken the texts of XHTML markup.
LoadResult loadParsed(const std::function<xmlDoc *()> &parse)
{
    try {
        xmlDoc *doc = parse();
        DocGuard guard {doc};
        xmlNode *rootNode = xmlDocGetRootElement(doc);
        // References need entities, and entities a document type declaration.
        if (rootNode && (doc->intSubset || doc->extSubset)) {
            size_t expanded = 0;
            resolveReferences(doc, rootNode, expanded);
        }
        if (rootNode) {
            XhtmlTest isXhtml;
            settleElement(doc, rootNode, -1, true, isXhtml);
        }
        guard.doc = nullptr;
        auto [tree, error] = PLCOpenParser().LoadXMLDocument(doc);
        const std::string root = tree.isNull() ? std::string() : tree.tag();
        if (root != std::string("{") + PLCOPEN_V201_NS + "}project"
            && root != std::string("{") + PLCOPEN_V10_NS + "}project")
            return {Element(), failure("the document is not a PLCopen project: its root element is '" + root + "'")};
        if (!error)
            return {tree, std::nullopt};
        if (!ValidatesAsVersion10(tree, nullptr)) {
            LoadError e;
            e.line = error->line;
            e.message = error->message;
            return {tree, e};
        }
        upgradeVersion10(tree);
        return {tree, std::nullopt};
    } catch (const std::exception &e) {
        return {Element(), failure(e.what())};
    }
}

} // namespace

LoadResult LoadProjectXML(const std::string &projectXml)
{
    return loadParsed([&projectXml] { return xmlbinding::parseDocument(projectXml, true); });
}

LoadResult LoadProject(const std::string &filepath)
{
    {
        std::ifstream in(filepath, std::ios::binary);
        if (!in)
            throw std::runtime_error("Cannot open \"" + filepath + "\": " + std::strerror(errno));
    }
    // Read as it is parsed: a large project is never held twice.
    return loadParsed([&filepath] { return xmlbinding::parseFile(filepath, true); });
}

LoadResult LoadPou(const std::string &xmlString)
{
    auto [tree, error] = LoadProjectXML(LoadPouProjectTemplate(xmlString));
    if (tree.isNull())
        return {Element(), error};
    auto pous = PLCOpen_XPath(tree, "/ppx:project/ppx:types/ppx:pous/ppx:pou");
    if (pous.empty())
        return {Element(), error ? error : std::optional<LoadError>(failure("No POU found"))};
    return {pous.front(), error};
}

std::pair<std::vector<Element>, std::optional<LoadError>> LoadPouInstances(
    const std::string &xmlString, const std::string &bodyType)
{
    if (bodyType != "FBD" && bodyType != "LD" && bodyType != "SFC")
        return {{}, failure(bodyType + " body don't have instances!")};
    auto [tree, error] = LoadProjectXML(LoadPouInstancesProjectTemplate(bodyType, xmlString));
    if (tree.isNull())
        return {{}, error};
    return {PLCOpen_XPath(
                tree, "/ppx:project/ppx:types/ppx:pous/ppx:pou[@name='paste_pou']/ppx:body/ppx:" + bodyType + "/*"),
        error};
}

void SaveProject(const Element &project, const std::string &filepath)
{
    xmlNode *node = project.node();
    xmlDoc *doc = node->doc;
    xmlDoc *own = nullptr;
    if (xmlDocGetRootElement(doc) != node) {
        own = xmlNewDoc(BAD_CAST "1.0");
        xmlNode *copy = xmlDocCopyNode(node, own, 1);
        xmlDocSetRootElement(own, copy);
        xmlReconciliateNs(own, copy);
        doc = own;
    }
    xmlChar *out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &out, &size, "utf-8", 1);
    if (own)
        xmlFreeDoc(own);
    std::string text = out ? std::string(reinterpret_cast<const char *>(out), size_t(size)) : std::string();
    xmlFree(out);
    if (text.empty())
        throw std::runtime_error("Nothing to write to \"" + filepath + "\"");

    std::string temp = filepath + ".tmp" + std::to_string(getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f)
            throw std::runtime_error("Cannot write \"" + temp + "\": " + std::strerror(errno));
        f << text;
        f.flush();
        if (!f) {
            f.close();
            std::remove(temp.c_str());
            throw std::runtime_error("Cannot write \"" + temp + "\"");
        }
    }
    if (std::rename(temp.c_str(), filepath.c_str()) != 0) {
        int err = errno;
        std::remove(temp.c_str());
        throw std::runtime_error("Cannot replace \"" + filepath + "\": " + std::strerror(err));
    }
}

} // namespace plcopen
