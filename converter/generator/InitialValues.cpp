/*
 * Rewrites the text of an initial value so that strings in it are quoted and escaped for their
 * type, while the text around them, blanks included, stays as it is. ComputeValue starts a
 * recursion: an array or structure value is cut at its top-level commas, each item is rendered
 * with the type of its element or member, and the new texts are put back over the old ranges.
 * Whatever is no such value ends in SimpleValue, which chooses the quote. Types are given as text
 * and resolved through the DataTypeSource, which is held by reference and must outlive the object.
 */
#include "InitialValues.h"

#include "ExpressionCheck.h"
#include "TypeTables.h"

#include <cctype>
#include <vector>

namespace generator {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// [begin, end) of the text without its blanks at both ends.
std::pair<size_t, size_t> trimmed(const std::string &s, size_t begin, size_t end)
{
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return {begin, end};
}

// Positions of the separator outside brackets and string literals in
// [begin, end); none when the text is not balanced.
std::optional<std::vector<size_t>> topLevel(const std::string &s, size_t begin, size_t end, const char *separator)
{
    const size_t length = std::char_traits<char>::length(separator);
    std::vector<size_t> at;
    int depth = 0;
    char quote = 0;
    for (size_t i = begin; i < end; ++i) {
        const char c = s[i];
        if (quote) {
            // Inside a string a $ escapes the next character, so in 'a$'b' the middle quote does
            // not end the string.
            if (c == '$' && i + 1 < end)
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            // A bracket closed before it is opened ends the scan at once; otherwise a text such as
            // )( would come back to depth 0 and pass as balanced.
            if (--depth < 0)
                return std::nullopt;
        } else if (depth == 0 && i + length <= end && s.compare(i, length, separator) == 0) {
            at.push_back(i);
        }
    }
    if (depth != 0 || quote)
        return std::nullopt;
    return at;
}

// The items between the commas of a bracketed list whose brackets stand at
// begin and end - 1, untrimmed; none when the list is not balanced.
std::optional<std::vector<std::pair<size_t, size_t>>> listItems(const std::string &s, size_t begin, size_t end)
{
    // The outer brackets stay out of the range, so the commas between the items are at depth 0
    // while those of nested lists are not.
    const auto commas = topLevel(s, begin + 1, end - 1, ",");
    if (!commas)
        return std::nullopt;
    std::vector<std::pair<size_t, size_t>> items;
    size_t start = begin + 1;
    for (const size_t comma : *commas) {
        items.emplace_back(start, comma);
        start = comma + 1;
    }
    // The text behind the last comma is an item too, so [] gives one empty item; both callers
    // leave empty items alone.
    items.emplace_back(start, end - 1);
    return items;
}

// Replaces each [begin, end) of the pieces by its new text, in order.
std::string replaced(const std::string &s, const std::vector<std::pair<std::pair<size_t, size_t>, std::string>> &pieces)
{
    // The ranges must be ascending and must not overlap, since the text between two of them is
    // copied from the end of the one before. Both callers add their pieces in item order, which
    // keeps this true.
    std::string out;
    size_t at = 0;
    for (const auto &[range, text] : pieces) {
        out.append(s, at, range.first - at);
        out += text;
        at = range.second;
    }
    out.append(s, at, std::string::npos);
    return out;
}

// Without their blanks, the texts of a structured type: ARRAY [..] OF X gives X.
std::optional<std::string> arrayElementType(const std::string &type)
{
    if (type.compare(0, 5, "ARRAY") != 0)
        return std::nullopt;
    const size_t open = type.find('[');
    if (open == std::string::npos)
        return std::nullopt;
    int depth = 0;
    for (size_t i = open; i < type.size(); ++i) {
        if (type[i] == '[')
            ++depth;
        else if (type[i] == ']' && --depth == 0) {
            const auto [b, e] = trimmed(type, i + 1, type.size());
            // OF needs a blank and a type behind it. ARRAY [0..1] OF ARRAY [0..2] OF INT gives
            // ARRAY [0..2] OF INT, which the next level of the value takes apart in turn.
            if (type.compare(b, 2, "OF") != 0 || b + 2 >= e || !isBlank(type[b + 2]))
                return std::nullopt;
            const auto [tb, te] = trimmed(type, b + 2, e);
            return type.substr(tb, te - tb);
        }
    }
    return std::nullopt;
}

// Limits both the steps along a chain of derived types and the nesting of values, so a type
// derived from itself ends the search instead of looping forever.
constexpr int kValueDepthLimit = 64;

bool startsWith(const std::string &s, char c) { return !s.empty() && s.front() == c; }

bool endsWith(const std::string &s, char c) { return !s.empty() && s.back() == c; }

} // namespace

// Recurses through the array's base: dimensions 0..1 and 0..2 over a string of length 16 give
// ARRAY [0..1,0..2] OF STRING[16]. arrayElementType and SimpleValue parse this form again, so a
// change here has to be matched there.
std::string InitialValues::TypeTextOf(const DataTypeContent &content)
{
    if (content.kind == "derived")
        return content.name;
    if (content.kind == "array") {
        std::string text = "ARRAY [";
        for (size_t i = 0; i < content.dimensions.size(); ++i)
            text += (i > 0 ? "," : "") + content.dimensions[i].first + ".." + content.dimensions[i].second;
        return text + "] OF " + (content.base ? TypeTextOf(*content.base) : std::string());
    }
    const std::string name = plcconv::AsciiUpper(content.kind);
    if (content.length && (content.kind == "string" || content.kind == "wstring"))
        return name + "[" + *content.length + "]";
    return name;
}

InitialValues::InitialValues(const DataTypeSource &source) : m_source(source) { }

std::string InitialValues::ComputeValue(const std::string &value, const std::string &type) const
{
    return renderValue(value, type, 0);
}

// Follows derived types by name to the first one that is not derived. The result is null when a
// name has no match or several, or when the chain is longer than the limit. It points into the
// source's record and is no copy.
const DataTypeContent *InitialValues::baseOf(const std::string &type) const
{
    std::string name = type;
    for (int depth = 0; depth < kValueDepthLimit; ++depth) {
        const auto found = m_source.FindDataTypes(name);
        if (found.size() != 1)
            return nullptr;
        if (found.front()->base.kind != "derived")
            return &found.front()->base;
        name = found.front()->base.name;
    }
    return nullptr;
}

std::optional<std::string> InitialValues::ElementType(const std::string &type) const
{
    // A type written out as ARRAY text is taken apart directly; only a name needs the lookup in
    // the source.
    if (auto element = arrayElementType(type))
        return element;
    const DataTypeContent *base = baseOf(type);
    if (base && base->kind == "array")
        return base->base ? TypeTextOf(*base->base) : std::string();
    return std::nullopt;
}

std::optional<std::string> InitialValues::MemberType(const std::string &type, const std::string &member) const
{
    const DataTypeContent *base = baseOf(type);
    if (!base || base->kind != "struct")
        return std::nullopt;
    // Member names are compared without regard to ASCII case, and a member without a type is
    // passed over as if it were not there.
    for (const auto &m : base->members)
        if (plcconv::AsciiUpper(m.name) == plcconv::AsciiUpper(member) && m.type)
            return TypeTextOf(*m.type);
    return std::nullopt;
}

// Structure and array values are rendered member by member and element by
// element with the member's or element's type, so a string inside is quoted too.
std::string InitialValues::renderValue(const std::string &value, const std::string &type, int depth) const
{
    // Brackets alone do not make a list: the type has to be an array or a structure as well. A
    // string value such as [a] therefore falls through to SimpleValue as a whole, and so does a
    // value nested beyond the limit.
    if (depth < kValueDepthLimit) {
        const auto [vb, ve] = trimmed(value, 0, value.size());
        if (ve - vb >= 2 && value[vb] == '[' && value[ve - 1] == ']') {
            if (auto element = ElementType(type))
                return renderArrayValue(value, vb, ve, *element, depth);
        } else if (ve - vb >= 2 && value[vb] == '(' && value[ve - 1] == ')') {
            const DataTypeContent *base = baseOf(type);
            if (base && base->kind == "struct")
                return renderStructValue(value, vb, ve, type, depth);
        }
    }
    return SimpleValue(value, type);
}

std::string InitialValues::renderArrayValue(
    const std::string &value, size_t begin, size_t end, const std::string &elementType, int depth) const
{
    const auto items = listItems(value, begin, end);
    // An unbalanced list cannot be cut reliably, so its text is returned unchanged.
    if (!items)
        return value;
    std::vector<std::pair<std::pair<size_t, size_t>, std::string>> pieces;
    for (const auto &[itemBegin, itemEnd] : *items) {
        auto [b, e] = trimmed(value, itemBegin, itemEnd);
        // A repeated element, 3(x): the element is inside the parentheses.
        size_t digits = b;
        while (digits < e && std::isdigit(static_cast<unsigned char>(value[digits])))
            ++digits;
        // For [2(abc), x] with STRING elements the first item shrinks to abc, and the count and
        // its parentheses stay outside the replaced range. The result is [2('abc'), 'x'].
        if (digits > b && digits < e && value[digits] == '(' && value[e - 1] == ')') {
            b = digits + 1;
            --e;
        }
        // An empty item adds no piece; rendering it would put an empty string where the text has
        // nothing.
        if (b < e) {
            const std::string item = value.substr(b, e - b);
            pieces.push_back({{b, e}, renderValue(item, elementType, depth + 1)});
        }
    }
    return replaced(value, pieces);
}

std::string InitialValues::renderStructValue(
    const std::string &value, size_t begin, size_t end, const std::string &type, int depth) const
{
    const auto items = listItems(value, begin, end);
    if (!items)
        return value;
    std::vector<std::pair<std::pair<size_t, size_t>, std::string>> pieces;
    for (const auto &[itemBegin, stop] : *items) {
        // The first := outside nested brackets and strings ends the member's name, so in a := (b
        // := 1) the split is at the outer one. An item without any := keeps its text.
        const auto assign = topLevel(value, itemBegin, stop, ":=");
        if (!assign || assign->empty())
            continue;
        const auto [mb, me] = trimmed(value, itemBegin, assign->front());
        const auto memberType = MemberType(type, value.substr(mb, me - mb));
        const auto [b, e] = trimmed(value, assign->front() + 2, stop);
        // A member the structure does not have keeps its text, as its type is needed to decide on
        // quotes.
        if (memberType && b < e)
            pieces.push_back({{b, e}, renderValue(value.substr(b, e - b), *memberType, depth + 1)});
    }
    return replaced(value, pieces);
}

std::string InitialValues::SimpleValue(const std::string &value, const std::string &type) const
{
    // A string type with its length ("STRING[20]", or "STRING(20)") quotes as the string.
    const size_t open = type.find_first_of("([");
    // Only upper-case STRING or WSTRING with the matching closing bracket at the very end counts,
    // so STRING[20] is looked up as STRING. Other type texts go to the lookup whole.
    const bool withLength = open != std::string::npos && type.back() == (type[open] == '(' ? ')' : ']')
        && (type.compare(0, open, "STRING") == 0 || type.compare(0, open, "WSTRING") == 0);
    const std::string varType = withLength ? type.substr(0, open) : type;
    const auto base = m_source.GetBaseType(varType);
    char quote = 0;
    if (base && *base == "STRING")
        quote = '\'';
    else if (base && *base == "WSTRING")
        quote = '"';
    else if (plcconv::AsciiUpper(varType) == "WSTRING")
        quote = '"';
    // The type is no string type, so numbers, enumerated names and the like pass through
    // unchanged.
    if (!quote)
        return value;
    // The length check matters for a lone quote character, which is both first and last: it is
    // content still to be quoted, not a quoted text. A text that already has its quotes is only
    // escaped, so it does not get a second pair.
    if (value.size() >= 2 && startsWith(value, quote) && endsWith(value, quote))
        return EscapeQuotedValue(value, quote);
    return QuoteStringValue(value, quote);
}

} // namespace generator
