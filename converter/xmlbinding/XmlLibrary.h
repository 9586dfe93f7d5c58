// libxml2 settings shared by every reader of the binding.
#pragma once

#include <string>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace xmlbinding {

// Parse options: never the network, no DTD loading, no entity substitution,
// no dictionary (nodes move between trees).
int safeParseOptions(bool keepBlanks);
// Parses bytes; XmlError with libxml2's message and line when not well-formed.
xmlDoc *parseDocument(const std::string &text, bool keepBlanks, const char *url = nullptr);
// Parses a file as it is read, without holding its bytes; the same errors,
// and XmlError when it cannot be read.
xmlDoc *parseFile(const std::string &path, bool keepBlanks);
// The line of the text a node was parsed from, 0 when unknown. An element
// keeps only 16 bits of it; the readers above record the rest at its start tag.
int sourceLine(const xmlNode *node);
// Silences libxml2's default printing of errors to stderr once.
void quietXmlErrors();

} // namespace xmlbinding
