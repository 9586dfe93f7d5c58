#include "XmlLibrary.h"

#include "Errors.h"
#include "MarkupLimits.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace xmlbinding {

namespace {

void ignoreStructured(void *, xmlErrorPtr) { }
void ignoreGeneric(void *, const char *, ...) { }

std::string trimmed(const char *message)
{
    std::string m = message ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r'))
        m.pop_back();
    return m;
}

} // namespace

void quietXmlErrors()
{
    xmlSetStructuredErrorFunc(nullptr, ignoreStructured);
    xmlSetGenericErrorFunc(nullptr, ignoreGeneric);
    // Schemas and documents never reach the network.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
}

int safeParseOptions(bool keepBlanks)
{
    // Names share the document's dictionary; a node that leaves its document
    // takes copies of them (Element's moves). Short texts live in their node
    // (a project is mostly numbers and names in attributes).
    int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_COMPACT;
    if (!keepBlanks)
        options |= XML_PARSE_NOBLANKS;
    return options;
}

namespace {

// The parsed document, or XmlError with the message and line of the markup
// scan when it stopped the read, else libxml2's.
xmlDoc *parsed(xmlParserCtxtPtr ctxt, xmlDoc *doc, const MarkupLimits &limits)
{
    if (!doc || !ctxt->wellFormed || limits.passed()) {
        std::string message = trimmed(ctxt->lastError.message);
        int line = ctxt->lastError.line;
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        if (limits.passed())
            throw XmlError(limits.failure(), int(limits.line()));
        if (message.empty())
            message = "Document is not well-formed";
        throw XmlError(message + (line ? ", line " + std::to_string(line) : std::string()), line);
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

// An element's node holds its line up to 65535 only. Past that the parser's
// line at its start tag goes into the node's psvi, which nothing else of a
// parsed tree uses.
constexpr unsigned short kLineCap = USHRT_MAX;

void startElementKeepingLine(void *context, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri,
    int nbNamespaces, const xmlChar **namespaces, int nbAttributes, int nbDefaulted, const xmlChar **attributes)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(context);
    const xmlNode *parent = ctxt->node;
    xmlSAX2StartElementNs(
        context, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
    xmlNode *made = ctxt->node;
    if (made && made != parent && made->line == kLineCap && ctxt->input)
        made->psvi = reinterpret_cast<void *>(intptr_t(ctxt->input->line));
}

xmlParserCtxtPtr newContext()
{
    quietXmlErrors();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw XmlError("Out of memory");
    ctxt->sax->startElementNs = startElementKeepingLine;
    return ctxt;
}

// A file handed to the parser piece by piece, each piece scanned first: the
// parser never reads past the point where a limit is passed.
struct ScannedFile
{
    std::FILE *file;
    MarkupLimits limits;
};

int readScanned(void *context, char *buffer, int length)
{
    auto *f = static_cast<ScannedFile *>(context);
    const size_t got = std::fread(buffer, 1, size_t(length), f->file);
    if ((got == 0 && std::ferror(f->file)) || !f->limits.feed(buffer, got))
        return -1;
    return int(got);
}

} // namespace

int sourceLine(const xmlNode *node)
{
    if (!node)
        return 0;
    if (node->type == XML_ELEMENT_NODE && node->line == kLineCap && node->psvi)
        return int(reinterpret_cast<intptr_t>(node->psvi));
    return int(xmlGetLineNo(node));
}

xmlDoc *parseDocument(const std::string &text, bool keepBlanks, const char *url)
{
    if (text.size() > size_t(INT_MAX))
        throw XmlError("Document too large");
    MarkupLimits limits;
    if (!limits.feed(text.data(), text.size()))
        throw XmlError(limits.failure(), int(limits.line()));
    xmlParserCtxtPtr ctxt = newContext();
    return parsed(ctxt, xmlCtxtReadMemory(ctxt, text.data(), int(text.size()), url, nullptr, safeParseOptions(keepBlanks)),
        limits);
}

xmlDoc *parseFile(const std::string &path, bool keepBlanks)
{
    ScannedFile f {std::fopen(path.c_str(), "rb"), {}};
    if (!f.file)
        throw XmlError("Cannot open \"" + path + "\": " + std::strerror(errno));
    xmlParserCtxtPtr ctxt = newContext();
    xmlDoc *doc = xmlCtxtReadIO(ctxt, readScanned, nullptr, &f, path.c_str(), nullptr, safeParseOptions(keepBlanks));
    std::fclose(f.file);
    return parsed(ctxt, doc, f.limits);
}

} // namespace xmlbinding
