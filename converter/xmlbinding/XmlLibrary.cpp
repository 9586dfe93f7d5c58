#include "XmlLibrary.h"

#include "Errors.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <climits>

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

// The parsed document, or XmlError with libxml2's message and line.
xmlDoc *parsed(xmlParserCtxtPtr ctxt, xmlDoc *doc)
{
    if (!doc || !ctxt->wellFormed) {
        std::string message = trimmed(ctxt->lastError.message);
        int line = ctxt->lastError.line;
        if (message.empty())
            message = "Document is not well-formed";
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        throw XmlError(message + (line ? ", line " + std::to_string(line) : std::string()), line);
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

xmlParserCtxtPtr newContext()
{
    quietXmlErrors();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw XmlError("Out of memory");
    return ctxt;
}

} // namespace

xmlDoc *parseDocument(const std::string &text, bool keepBlanks, const char *url)
{
    if (text.size() > size_t(INT_MAX))
        throw XmlError("Document too large");
    xmlParserCtxtPtr ctxt = newContext();
    return parsed(ctxt, xmlCtxtReadMemory(ctxt, text.data(), int(text.size()), url, nullptr, safeParseOptions(keepBlanks)));
}

xmlDoc *parseFile(const std::string &path, bool keepBlanks)
{
    xmlParserCtxtPtr ctxt = newContext();
    return parsed(ctxt, xmlCtxtReadFile(ctxt, path.c_str(), nullptr, safeParseOptions(keepBlanks)));
}

} // namespace xmlbinding
