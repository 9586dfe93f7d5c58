// libxml2 settings shared by every reader of the binding.
#pragma once

#include <string>

typedef struct _xmlDoc xmlDoc;

namespace xmlbinding {

// Parse options: never the network, no DTD loading, no entity substitution,
// no dictionary (nodes move between trees).
int safeParseOptions(bool keepBlanks);
// Parses bytes; XmlError with libxml2's message and line when not well-formed.
xmlDoc *parseDocument(const std::string &text, bool keepBlanks, const char *url = nullptr);
// Parses a file as it is read, without holding its bytes; the same errors,
// and XmlError when it cannot be read.
xmlDoc *parseFile(const std::string &path, bool keepBlanks);
// Silences libxml2's default printing of errors to stderr once.
void quietXmlErrors();

} // namespace xmlbinding
