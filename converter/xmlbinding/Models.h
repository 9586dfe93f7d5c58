// Shared tables of the binding: record kinds, lexical models, helpers.
#pragma once

#include "Regex.h"
#include "Value.h"

#include <string>
#include <utility>

namespace xmlbinding {

// Record kinds (field `type`).
enum TypeKind {
    SYNTAXELEMENT = 0,
    SYNTAXATTRIBUTE = 1,
    SIMPLETYPE = 2,
    COMPLEXTYPE = 3,
    COMPILEDCOMPLEXTYPE = 4,
    ATTRIBUTESGROUP = 5,
    ELEMENTSGROUP = 6,
    ATTRIBUTE = 7,
    ELEMENT = 8,
    CHOICE = 9,
    ANY = 10,
    TAG = 11,
    CONSTRAINT = 12,
};

// Lexical models, compiled once on first use.
const Regex &Name_model();
const Regex &Names_model();
const Regex &NMToken_model();
const Regex &NMTokens_model();
const Regex &QName_model();
const Regex &QNames_model();
const Regex &NCName_model();
// QName_model().match(text), without the regex for ASCII text: the schema
// binding splits thousands of qualified names at every start.
bool MatchesQName(const std::string &text);
// NCName_model().match(text), likewise (names and ids of the schema).
bool MatchesNCName(const std::string &text);
const Regex &URI_model();
const Regex &LANGUAGE_model();
const Regex &ONLY_ANNOTATION();
const Regex &time_model();
const Regex &date_model();
const Regex &datetime_model();
const Regex &NAMESPACE_PATTERN();
// The same models as shared values, for records that hold a model.
RegexPtr modelPtr(const Regex &model);

// (2*indent blanks, 2*indent + len(balise) + 1 blanks).
std::pair<std::string, std::string> getIndent(int indent, const std::string &balise);

// Codec that always fails with "\"%s\" type isn't supported by \"xmlclass\" yet!".
Value NotSupportedYet(const std::string &type);

} // namespace xmlbinding
