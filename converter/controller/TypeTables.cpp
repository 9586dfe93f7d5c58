/*
 * Holds the fixed type vocabulary and answers questions about it. Type tests climb from a type
 * through its parents, and subtype lists come from running that test over the whole hierarchy
 * table. Conversion filters name generic types and rely on the same test to cover their
 * descendants. The tables are function-local statics, built on first use, so they can be used
 * during the start-up of other code.
 */
#include "TypeTables.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace plcconv {

// Each parent named here must have an entry of its own, because the climb in isOfTypeWalk looks it
// up. Only the root may lack a parent, which is what ends the climb, and a cycle would never end.
// The row order decides the order of GetSubTypes, and with it that of the expanded function
// variants.
const std::vector<TypeParent> &TypeHierarchy_list()
{
    static const std::vector<TypeParent> list = {
        {"ANY", std::nullopt},
        {"ANY_DERIVED", "ANY"},
        {"ANY_ELEMENTARY", "ANY"},
        {"ANY_MAGNITUDE", "ANY_ELEMENTARY"},
        {"ANY_BIT", "ANY_ELEMENTARY"},
        {"ANY_NBIT", "ANY_BIT"},
        {"ANY_STRING", "ANY_ELEMENTARY"},
        {"ANY_DATE", "ANY_ELEMENTARY"},
        {"ANY_NUM", "ANY_MAGNITUDE"},
        {"ANY_REAL", "ANY_NUM"},
        {"ANY_INT", "ANY_NUM"},
        {"ANY_SINT", "ANY_INT"},
        {"ANY_UINT", "ANY_INT"},
        {"BOOL", "ANY_BIT"},
        {"SINT", "ANY_SINT"},
        {"INT", "ANY_SINT"},
        {"DINT", "ANY_SINT"},
        {"LINT", "ANY_SINT"},
        {"USINT", "ANY_UINT"},
        {"UINT", "ANY_UINT"},
        {"UDINT", "ANY_UINT"},
        {"ULINT", "ANY_UINT"},
        {"REAL", "ANY_REAL"},
        {"LREAL", "ANY_REAL"},
        {"TIME", "ANY_MAGNITUDE"},
        {"DATE", "ANY_DATE"},
        {"TOD", "ANY_DATE"},
        {"DT", "ANY_DATE"},
        {"STRING", "ANY_STRING"},
        {"BYTE", "ANY_NBIT"},
        {"WORD", "ANY_NBIT"},
        {"DWORD", "ANY_NBIT"},
        {"LWORD", "ANY_NBIT"},
    };
    return list;
}

const std::map<std::string, std::optional<std::string>> &TypeHierarchy()
{
    // The lambda fills the map once, and the language makes this initialisation thread-safe. The
    // map sorts by name, so the table order is lost here.
    static const std::map<std::string, std::optional<std::string>> map = [] {
        std::map<std::string, std::optional<std::string>> m;
        for (const auto &entry : TypeHierarchy_list())
            m.emplace(entry.type, entry.parent);
        return m;
    }();
    return map;
}

// The bounds are 128 bits wide because no 64-bit type holds both the LINT minimum and the ULINT
// maximum.
const std::vector<IntegerRange> &DataTypeRange_list()
{
    static const std::vector<IntegerRange> list = {
        {"SINT", -128, 127},
        {"INT", -32768, 32767},
        {"DINT", -2147483648LL, 2147483647LL},
        {"LINT", static_cast<__int128>(INT64_MIN), INT64_MAX},
        {"USINT", 0, 255},
        {"UINT", 0, 65535},
        {"UDINT", 0, 4294967295ULL},
        {"ULINT", 0, static_cast<__int128>(UINT64_MAX)},
    };
    return list;
}

const std::map<std::string, std::pair<__int128, __int128>> &DataTypeRange()
{
    static const std::map<std::string, std::pair<__int128, __int128>> map = [] {
        std::map<std::string, std::pair<__int128, __int128>> m;
        for (const auto &r : DataTypeRange_list())
            m.emplace(r.type, std::make_pair(r.minimum, r.maximum));
        return m;
    }();
    return map;
}

const std::vector<std::pair<std::string, std::vector<std::string>>> &LOCATIONDATATYPES()
{
    static const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"X", {"BOOL"}},
        {"B", {"SINT", "USINT", "BYTE", "STRING"}},
        {"W", {"INT", "UINT", "WORD", "WSTRING"}},
        {"D", {"DINT", "UDINT", "REAL", "DWORD"}},
        {"L", {"LINT", "ULINT", "LREAL", "LWORD"}},
    };
    return table;
}

const std::vector<std::string> &LANGUAGES()
{
    static const std::vector<std::string> list = {"IL", "ST", "FBD", "LD", "SFC"};
    return list;
}

const char *const DefaultType = "DINT";

// Within a rule the first list is for the input and the second for the output; one match in each
// is enough. INT to REAL passes the first ANY_TO_ANY rule, as INT is an ANY_INT and REAL an
// ANY_NUM. The BCD filters pair each unsigned integer with the bit string of the same width.
const std::map<std::string, std::vector<FilterRule>> &ANY_TO_ANY_FILTERS()
{
    static const std::map<std::string, std::vector<FilterRule>> filters = {
        {"ANY_TO_ANY",
            {
                {{"ANY_INT", "ANY_BIT"}, {"ANY_NUM", "ANY_BIT"}},
                {{"ANY_REAL"}, {"ANY_REAL"}},
                {{"ANY_REAL"}, {"ANY_SINT"}},
                {{"ANY_REAL"}, {"ANY_UINT"}},
                {{"ANY_REAL"}, {"ANY_BIT"}},
                {{"ANY_INT", "ANY_BIT"}, {"ANY_DATE", "TIME"}},
                {{"ANY_REAL"}, {"ANY_DATE", "TIME"}},
                {{"ANY_STRING"}, {"ANY_DATE", "TIME"}},
                {{"ANY_DATE", "TIME"}, {"ANY_REAL"}},
                {{"ANY_DATE", "TIME"}, {"ANY_INT", "ANY_BIT"}},
                {{"TIME"}, {"ANY_STRING"}},
                {{"DATE"}, {"ANY_STRING"}},
                {{"TOD"}, {"ANY_STRING"}},
                {{"DT"}, {"ANY_STRING"}},
                {{"BOOL"}, {"ANY_STRING"}},
                {{"ANY_BIT"}, {"ANY_STRING"}},
                {{"ANY_REAL"}, {"ANY_STRING"}},
                {{"ANY_SINT"}, {"ANY_STRING"}},
                {{"ANY_UINT"}, {"ANY_STRING"}},
                {{"ANY_STRING"}, {"BOOL"}},
                {{"ANY_STRING"}, {"ANY_BIT"}},
                {{"ANY_STRING"}, {"ANY_SINT"}},
                {{"ANY_STRING"}, {"ANY_UINT"}},
                {{"ANY_STRING"}, {"ANY_REAL"}},
            }},
        {"ANY_TO_BCD", {{{"USINT"}, {"BYTE"}}, {{"UINT"}, {"WORD"}}, {{"UDINT"}, {"DWORD"}}, {{"ULINT"}, {"LWORD"}}}},
        {"BCD_TO_ANY", {{{"BYTE"}, {"USINT"}}, {{"WORD"}, {"UINT"}}, {{"DWORD"}, {"UDINT"}}, {{"LWORD"}, {"ULINT"}}}},
    };
    return filters;
}

namespace {
// Climbs until the reference or the root is met. INT reaches ANY_NUM through ANY_SINT and ANY_INT,
// while TIME goes through ANY_MAGNITUDE and ANY_ELEMENTARY to ANY and gives false. The comparison
// comes before the lookup, so a name outside the hierarchy still matches itself.
bool isOfTypeWalk(const std::string &type, const std::string &reference)
{
    std::string current = type;
    const auto &hierarchy = TypeHierarchy();
    for (;;) {
        if (current == reference)
            return true;
        auto it = hierarchy.find(current);
        if (it == hierarchy.end())
            throw UnknownTypeError(current);
        if (!it->second)
            return false;
        current = *it->second;
    }
}
} // namespace

// The standard library is expanded with the same few thousand questions at
// every start; the hierarchy is fixed, so each answer is worked out once per
// thread (a type outside it throws every time it is asked).
bool IsOfType(const std::string &type, const std::optional<std::string> &reference)
{
    // Without a reference every type is accepted, even one outside the hierarchy.
    if (!reference)
        return true;
    // by the type, then by the reference: found without making a key
    thread_local std::unordered_map<std::string, std::unordered_map<std::string, bool>> answers;
    // Each thread has its own cache, so no lock is needed.
    auto &byReference = answers[type];
    auto it = byReference.find(*reference);
    // If the walk throws, nothing is stored for this pair, and the next call walks again.
    if (it == byReference.end())
        it = byReference.emplace(*reference, isOfTypeWalk(type, *reference)).first;
    return it->second;
}

// Tests the name's prefix, not the table, so any text starting with "ANY" counts as generic.
bool IsGenericType(const std::string &type) { return type.rfind("ANY", 0) == 0; }

// Returns concrete types only: ANY_REAL gives REAL and LREAL, and BOOL gives just itself. No type
// gives all concrete ones, while an unknown name or ANY_DERIVED gives an empty list.
std::vector<std::string> GetSubTypes(const std::optional<std::string> &type)
{
    std::vector<std::string> result;
    for (const auto &entry : TypeHierarchy_list()) {
        if (!IsGenericType(entry.type) && IsOfType(entry.type, type))
            result.push_back(entry.type);
    }
    return result;
}

// Plain ranges keep the answer independent of the locale and defined for negative char values,
// unlike std::isalpha.
static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

static bool isAsciiLetterOrDigit(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9'); }

std::string AsciiUpper(std::string text)
{
    for (auto &c : text)
        c = AsciiUpper(c);
    return text;
}

// Letter, or "_" and letter/digit, then letters/digits each optionally after
// one "_"; a single final line feed is accepted as the regex end anchor does.
bool TestIdentifier(const std::string &identifier)
{
    std::string_view text = identifier;
    // Removes one line feed at most, so a name followed by two is refused further down.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (text.empty())
        return false;
    size_t i = 0;
    // After a leading underscore a digit is allowed too: "_1" passes, but "_" and "__a" do not.
    if (text[0] == '_') {
        if (text.size() < 2 || !isAsciiLetterOrDigit(text[1]))
            return false;
        i = 2;
    } else if (isAsciiLetter(text[0])) {
        i = 1;
    } else {
        return false;
    }
    // Each pass takes at most one underscore and then needs a letter or digit. "a_b" passes; "a_"
    // runs out of text and "a__b" meets a second underscore, so both fail.
    while (i < text.size()) {
        if (text[i] == '_')
            ++i;
        if (i >= text.size() || !isAsciiLetterOrDigit(text[i]))
            return false;
        ++i;
    }
    return true;
}

} // namespace plcconv
