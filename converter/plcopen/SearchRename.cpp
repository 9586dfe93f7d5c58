// Runs PCRE2 expressions over UTF-8 text, both to report matches with their row, column and
// surrounding lines and to rewrite names and located addresses. CompilePattern must come first in
// a search: it stores the expression in the criteria record, and TestTextElement throws without
// it. _Search feeds field values through TestTextElement and wraps the matches with
// MakeSearchResult. On the address side, AddressModel builds an expression whose groups
// update_address and ReaddressInText use to swap the leading number. The rewriting functions
// return a new string and leave their input unchanged.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "SearchRename.h"

#include "ModelSupport.h"

#include "ElementClass.h"
#include "Errors.h"
#include "Regex.h"

#include <pcre2.h>

#include <cctype>

namespace plcopen {

using xmlbinding::Args;
using xmlbinding::List;
using xmlbinding::ValueError;

// ---------------------------------------------------------------- expressions

SearchRegex::SearchRegex(const std::string &pattern, bool caseless, bool literal)
    : m_pattern(literal ? EscapeRegex(pattern) : pattern)
{
    // m_pattern is already escaped when a literal was asked for, so both cases compile alike from
    // here on, and pattern() returns the escaped form.
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (caseless)
        options |= PCRE2_CASELESS;
    pcre2_code *code = pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(), options, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error, buffer, sizeof buffer);
        throw ValueError(std::string(reinterpret_cast<char *>(buffer)) + " at position " + std::to_string(offset));
    }
    m_code = code;
}

SearchRegex::~SearchRegex() { pcre2_code_free(static_cast<pcre2_code *>(m_code)); }

std::optional<SearchRegex::Match> SearchRegex::find(const std::string &text, size_t from, bool anchored) const
{
    auto *code = static_cast<pcre2_code *>(m_code);
    pcre2_match_data *md = pcre2_match_data_create_from_pattern(code, nullptr);
    int rc = pcre2_match(
        code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, anchored ? PCRE2_ANCHORED : 0, md, nullptr);
    std::optional<Match> out;
    if (rc >= 0) {
        Match m;
        PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md);
        m.start = ov[0];
        m.end = ov[1];
        uint32_t capture = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &capture);
        // Group i lies at ovector entries 2i and 2i + 1. A group that took no part in the match is
        // kept as nullopt, so later groups keep their index and groups[3] is still the third
        // capture.
        for (uint32_t i = 0; i <= capture && i < pcre2_get_ovector_count(md); ++i) {
            if (ov[2 * i] == PCRE2_UNSET)
                m.groups.push_back(std::nullopt);
            else
                m.groups.push_back(text.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
        }
        out = std::move(m);
    } else if (rc != PCRE2_ERROR_NOMATCH) {
        // Only "no match" is returned as an empty result; other errors throw. The match data is
        // freed first because the throw skips the release below.
        pcre2_match_data_free(md);
        throw ValueError("regular expression failed on the text (" + std::to_string(rc) + ")");
    }
    pcre2_match_data_free(md);
    return out;
}

std::string EscapeRegex(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        // Non-ASCII bytes are literal; escaping an ASCII letter or digit could
        // make it a class, so only punctuation and blanks get a backslash.
        if (c < 0x80 && !std::isalnum(c))
            out += '\\';
        out += char(c);
    }
    return out;
}

namespace {

// ---------------------------------------------------------------- helpers

// Scalars only: a list or element where a text belongs is a caller's fault.
std::optional<std::string> scalarText(const Value &v)
{
    if (v.isNone() || v.isText() || v.isInt() || v.isBool() || v.isFloat())
        return plcopen::textOf(v);
    throw ValueError("expected a text, got " + v.repr());
}

const Value &criteriaField(const Value &criteria, const std::string &key)
{
    if (!criteria.isRecord() || !criteria.toRecord()->has(key))
        throw xmlbinding::LookupError("search criteria without \"" + key + "\"");
    return criteria.toRecord()->get(key);
}

SearchRegexPtr regexOf(const Value &v)
{
    if (auto r = v.as<SearchRegex>())
        return r;
    // A model compiled by the binding's own expression class works as well.
    if (auto r = v.as<xmlbinding::Regex>())
        return std::make_shared<const SearchRegex>(r->pattern(), false);
    throw ValueError("the address model is not a compiled expression");
}

} // namespace

// ---------------------------------------------------------------- framework

bool NamesMatch(const std::optional<std::string> &a, const std::optional<std::string> &b)
{
    if (!a || !b || a->empty() || b->empty())
        return false;
    // Anchoring fixes the start of the match and the size test fixes its end, so the whole name
    // must agree. "Var" matches the first three bytes of "Var1", but 3 is not its size 4, so the
    // result is false.
    SearchRegex literal(*a, true, true);
    auto m = literal.find(*b, 0, true);
    return m && m->end == b->size();
}

void CompilePattern(const Value &criteria)
{
    // All three settings must be present, or criteriaField throws LookupError. A find_pattern
    // without a text counts as an empty one.
    std::string find = scalarText(criteriaField(criteria, "find_pattern")).value_or("");
    bool caseSensitive = criteriaField(criteria, "case_sensitive").truthy();
    bool regular = criteriaField(criteria, "regular_expression").truthy();
    auto compiled = std::make_shared<const SearchRegex>(find, !caseSensitive, !regular);
    criteria.toRecord()->set("pattern", Value(xmlbinding::ObjectPtr(compiled)));
}

TextPosition TextLenInRowColumn(const std::string &text)
{
    // Given the text before an offset, this is the position of the character at that offset:
    // "ab\ncd" gives row 1, column 2.
    TextPosition p;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (c == '\n') {
            ++p.row;
            p.column = 0;
        } else if ((c & 0xC0) != 0x80) {
            ++p.column; // one per character, not per UTF-8 byte
        }
    }
    return p;
}

namespace {

// Lines split at every line break; "\r\n" is one break.
std::vector<std::string> splitLines(const std::string &text)
{
    // The line after the last break is added even when empty, so "a\r\n" gives "a" and "", and an
    // empty text gives one empty line.
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        size_t breakLength = 0;
        if (c == '\r')
            breakLength = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E)
            breakLength = 1;
        else if (c == 0xC2 && i + 1 < text.size() && (unsigned char)text[i + 1] == 0x85)
            breakLength = 2;
        else if (c == 0xE2 && i + 2 < text.size() && (unsigned char)text[i + 1] == 0x80
            && ((unsigned char)text[i + 2] == 0xA8 || (unsigned char)text[i + 2] == 0xA9))
            breakLength = 3;
        if (breakLength) {
            lines.push_back(current);
            current.clear();
            i += breakLength;
        } else {
            current += text[i++];
        }
    }
    lines.push_back(current);
    return lines;
}

// Offset of the character before byte offset `e` (UTF-8).
size_t previousCharacter(const std::string &text, size_t e)
{
    // Needs e above zero, which the caller checks. For "aé" and e = 3, p starts at 2 on a
    // continuation byte and steps back to 1, where "é" begins.
    size_t p = e - 1;
    while (p > 0 && ((unsigned char)text[p] & 0xC0) == 0x80)
        --p;
    return p;
}

} // namespace

std::vector<TextMatch> TestTextElement(const Value &textValue, const Value &criteria)
{
    if (!textValue.isText())
        throw ValueError("search in a value that is not a text: " + textValue.repr());
    const std::string &text = textValue.toText();
    auto pattern = criteriaField(criteria, "pattern").as<SearchRegex>();
    if (!pattern)
        throw ValueError("search criteria whose \"pattern\" is not compiled");
    std::vector<std::string> lines = splitLines(text);
    std::vector<TextMatch> out;
    auto match = pattern->find(text, 0);
    while (match) {
        size_t s = match->start, e = match->end;
        TextMatch m;
        m.start = TextLenInRowColumn(text.substr(0, s));
        // An empty match at the very start has no last character: its end is its start.
        m.end = e == 0 ? m.start : TextLenInRowColumn(text.substr(0, previousCharacter(text, e)));
        for (long row = m.start.row; row <= m.end.row && row < long(lines.size()); ++row)
            m.context += (row > m.start.row ? "\n" : "") + lines[size_t(row)];
        out.push_back(std::move(m));
        if (e > text.size())
            break;
        auto next = pattern->find(text, e);
        // The next search starts at the end of the last match, so a result ending there again is
        // empty and would repeat forever. An empty expression thus gives one match, at the start.
        if (!next || next->end == e)
            break;
        match = std::move(next);
    }
    return out;
}

Value MakeSearchResult(const List &path, const TextMatch &m)
{
    return Value(List {Value(path), Value(List {Value(m.start.row), Value(m.start.column)}),
        Value(List {Value(m.end.row), Value(m.end.column)}), Value(m.context)});
}

List _Search(const std::vector<std::pair<std::string, Value>> &fields, const Value &criteria, const List &parentInfos)
{
    List out;
    for (const auto &[name, value] : fields) {
        auto text = scalarText(value);
        if (!text)
            continue;
        for (const TextMatch &m : TestTextElement(Value(*text), criteria))
            out.push_back(MakeSearchResult(extended(parentInfos, {Value(name)}), m));
    }
    return out;
}

bool FilterAdmits(const Value &criteria, const std::string &kind)
{
    // A text filter may be "all" or the kind itself. Inside a list only the kind is compared, so
    // "all" has no special effect there.
    const Value &filter = criteriaField(criteria, "filter");
    if (filter.isText())
        return filter.toText() == "all" || filter.toText() == kind;
    if (filter.isList())
        for (const Value &v : *filter.toList())
            if (v.isText() && v.toText() == kind)
                return true;
    return false;
}

SearchRegexPtr AddressModel(const std::string &leading)
{
    // The leading part is spliced in escaped; the lookahead keeps it a whole number.
    return std::make_shared<const SearchRegex>(
        "(%[IQM](?:[XBWDL])?)(" + EscapeRegex(leading) + ")(?![0-9])((?:\\.[0-9]+)*)", false);
}

Value AddressModelValue(const std::string &leading) { return Value(xmlbinding::ObjectPtr(AddressModel(leading))); }

std::string update_address(const std::string &address, const Value &addressModel, const std::string &newLeading)
{
    // An address the model does not cover to its end comes back unchanged. With a model for "1"
    // and newLeading "5", "%IX1.2" becomes "%IX5.2", while "%IX1.2x" stays as it is. The model
    // must have three groups.
    auto m = regexOf(addressModel)->find(address, 0, true);
    if (!m || m->end != address.size())
        return address;
    return m->groups[1].value_or("") + newLeading + m->groups[3].value_or("");
}

bool AddressPassesModel(const std::string &address, const Value &addressModel)
{
    // Text after the match does not matter here, so "%IX1.2x" passes although update_address would
    // leave it alone.
    return bool(regexOf(addressModel)->find(address, 0, true));
}

std::string RenameInText(const std::string &text, const std::string &oldName, const std::string &newName)
{
    if (oldName.empty())
        return text;
    // The word boundaries keep longer names intact: renaming "var" to "X" in "Var + var1" gives "X
    // + var1". Matches are sought in the original text, so a newName containing oldName is not
    // renamed again.
    SearchRegex word("\\b" + EscapeRegex(oldName) + "\\b", true);
    std::string out;
    size_t pos = 0;
    while (pos <= text.size()) {
        auto m = word.find(text, pos);
        if (!m)
            break;
        out += text.substr(pos, m->start - pos) + newName;
        pos = m->end > m->start ? m->end : m->end + 1;
    }
    if (pos < text.size())
        out += text.substr(pos);
    return out;
}

std::string ReaddressInText(const std::string &text, const Value &addressModel, const std::string &newLeading)
{
    SearchRegexPtr model = regexOf(addressModel);
    std::string out = text;
    size_t pos = 0;
    while (pos <= out.size()) {
        auto m = model->find(out, pos);
        if (!m)
            break;
        std::string replacement = m->groups[1].value_or("") + newLeading + m->groups[3].value_or("");
        out = out.substr(0, m->start) + replacement + out.substr(m->end);
        // The search runs on the changed text, so it must resume behind the replacement. Going
        // from "1" to "1.1" turns "%IX1.0" into "%IX1.1.0", which the model matches again;
        // starting there would never end.
        pos = m->start + replacement.size();
    }
    return out;
}

bool WordInText(const std::string &text, const std::string &word)
{
    // An empty word would leave only the two boundaries in the expression, which match at the edge
    // of any word.
    if (word.empty())
        return false;
    return bool(SearchRegex("\\b" + EscapeRegex(word) + "\\b", true).find(text));
}

Value _SearchInElement(const Args &) { return Value(List {}); }
Value _updateElementName(const Args &) { return {}; }
Value _updateElementAddress(const Args &) { return {}; }

} // namespace plcopen
