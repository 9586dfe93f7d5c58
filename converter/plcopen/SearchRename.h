// Search and rename framework used by the SFC element operations: the compiled
// search criteria, the text search with row/column positions and the
// located-address model.
#pragma once

#include "Element.h"
#include "Value.h"
#include "XMLClassParser.h"

#include <optional>
#include <string>
#include <vector>

namespace plcopen {

using xmlbinding::Element;
using xmlbinding::Value;

// A compiled PCRE2 expression (UTF, Unicode properties).
class SearchRegex : public xmlbinding::ValueObject
{
public:
    struct Match
    {
        size_t start = 0, end = 0; // byte offsets, end exclusive
        std::vector<std::optional<std::string>> groups; // group 0 and the captures
    };
    // ValueError with the compiler's message on a bad expression.
    SearchRegex(const std::string &pattern, bool caseless, bool literal = false);
    ~SearchRegex() override;
    SearchRegex(const SearchRegex &) = delete;
    SearchRegex &operator=(const SearchRegex &) = delete;

    // First match at or after `from`; anchored: it must begin at `from`.
    std::optional<Match> find(const std::string &text, size_t from = 0, bool anchored = false) const;
    const std::string &pattern() const { return m_pattern; }

private:
    std::string m_pattern;
    void *m_code = nullptr;
};
using SearchRegexPtr = std::shared_ptr<const SearchRegex>;

// Every character with a meaning in an expression gets a backslash.
std::string EscapeRegex(const std::string &text);

struct TextPosition
{
    long row = 0, column = 0;
    bool operator==(const TextPosition &o) const { return row == o.row && column == o.column; }
};

struct TextMatch
{
    TextPosition start, end;
    std::string context;
};

// Criteria are a record: "find_pattern", "case_sensitive", "regular_expression",
// "filter" ("all" or a list of kind words) and, once compiled, "pattern".
void CompilePattern(const Value &criteria);
std::vector<TextMatch> TestTextElement(const Value &text, const Value &criteria);
TextPosition TextLenInRowColumn(const std::string &text);
// Both present, non-empty and equal ignoring case (the model's TextMatched).
bool NamesMatch(const std::optional<std::string> &a, const std::optional<std::string> &b);

// A search result: List{path, List{row, col}, List{row, col}, context}.
Value MakeSearchResult(const xmlbinding::List &path, const TextMatch &match);
// Field test over (field name, value) pairs; absent values are skipped.
xmlbinding::List _Search(const std::vector<std::pair<std::string, Value>> &fields, const Value &criteria,
    const xmlbinding::List &parentInfos);
// True when the criteria's filter is "all" or holds `kind`.
bool FilterAdmits(const Value &criteria, const std::string &kind);

// The located-address model for a leading part. The leading part is taken
// literally and must be a whole first number: leading "1" never matches
// %IX10.2.
SearchRegexPtr AddressModel(const std::string &leading);
Value AddressModelValue(const std::string &leading);
// group 1 + newLeading + group 3 when the model covers the whole address.
std::string update_address(const std::string &address, const Value &addressModel, const std::string &newLeading);
// The model matches at the start of the address.
bool AddressPassesModel(const std::string &address, const Value &addressModel);
// Formatted-text rewrites on plain text.
std::string RenameInText(const std::string &text, const std::string &oldName, const std::string &newName);
std::string ReaddressInText(const std::string &text, const Value &addressModel, const std::string &newLeading);
bool WordInText(const std::string &text, const std::string &word);

// Defaults of graphical element classes that hold nothing to search or rename.
Value _SearchInElement(const xmlbinding::Args &args);
Value _updateElementName(const xmlbinding::Args &args);
Value _updateElementAddress(const xmlbinding::Args &args);

} // namespace plcopen
