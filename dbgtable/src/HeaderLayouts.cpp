/*
 * Reads C structure declarations out of a header's text and tests C paths against them.
 * readHeaderLayouts strips the comments, enters the runtime's value forms, then adds each plain
 * "typedef struct" it can read in full. pathFault walks a path through that map and gives a
 * message only for a contradiction the map can prove. Whatever the reader skipped is absent from
 * the map, so a path that reaches it passes unchecked. No state is kept between calls.
 */
#include "HeaderLayouts.h"

#include <cctype>
#include <cstdlib>

namespace tabwright {

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text without its comments, each replaced by a space.
std::string withoutComments(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            // The loop's ++i steps past the closing '/'. An unclosed comment swallows the rest of
            // the text.
            i = end == std::string::npos ? text.size() : end + 1;
            out.push_back(' ');
        } else if (text.compare(i, 2, "//") == 0) {
            const size_t end = text.find('\n', i);
            // Stops one short of the newline, so that ++i lands on it and the newline itself is
            // copied.
            i = end == std::string::npos ? text.size() : end - 1;
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// "TYPE NAME", "TYPE *NAME", "TYPE NAME[2][3]": false for anything else
bool readMember(const std::string &decl, std::string &name, HeaderMember &m)
{
    // Collects words until the end or the first index. The last word is the name and the one
    // before it the type, so "IEC_INT table[2][3]" gives name "table", type "IEC_INT" and dims {2,
    // 3}. A '*' only sets the pointer flag.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < decl.size()) {
        const char c = decl[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '*') {
            m.pointer = true;
            ++i;
        } else if (isWordChar(c)) {
            const size_t start = i;
            while (i < decl.size() && isWordChar(decl[i]))
                ++i;
            words.push_back(decl.substr(start, i - start));
        } else if (c == '[') {
            const size_t close = decl.find(']', i);
            // An index must follow both a type and a name; "[3]" after a single word is not a
            // member declaration.
            if (close == std::string::npos || words.size() < 2)
                return false;
            m.dims.push_back(std::atoll(decl.substr(i + 1, close - i - 1).c_str()));
            i = close + 1;
        } else {
            return false;
        }
    }
    if (words.size() < 2)
        return false;
    name = words.back();
    words.pop_back();
    m.type = words.back(); // "const IEC_INT": the last word names the type
    return true;
}

} // namespace

HeaderLayouts readHeaderLayouts(const std::string &header)
{
    HeaderLayouts layouts;
    // These forms come from the runtime and not from the header that is read. In a _p form "value"
    // is a pointer and "fvalue" a plain value, which is why pathFault stops at one and can go on
    // through the other.
    for (const char *t : {"BOOL", "SINT", "INT", "DINT", "LINT", "USINT", "UINT", "UDINT", "ULINT", "BYTE", "WORD",
             "DWORD", "LWORD", "REAL", "LREAL", "TIME", "TOD", "DATE", "DT", "STRING"}) {
        const std::string value = std::string("IEC_") + t;
        layouts["__IEC_" + std::string(t) + "_t"] = {{"value", {value, false, {}}}, {"flags", {"IEC_BOOL", false, {}}}};
        layouts["__IEC_" + std::string(t) + "_p"] = {{"value", {value, true, {}}}, {"flags", {"IEC_BOOL", false, {}}},
            {"fvalue", {value, false, {}}}};
    }
    const std::string text = withoutComments(header);
    size_t at = 0;
    while ((at = text.find("typedef", at)) != std::string::npos) {
        size_t i = at + 7;
        // Moves the search on before any "continue" below, so that each of them resumes after this
        // typedef and the loop cannot stand still.
        at = i;
        // A "typedef" that is only the tail of a longer word does not count.
        if (i > 7 && isWordChar(text[i - 8]))
            continue;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (text.compare(i, 6, "struct") != 0)
            continue;
        const size_t open = text.find('{', i);
        // A missing '{' or '}' is passed on as npos, so the one test of "end" covers all three
        // searches. An unfinished structure ends the whole reading.
        const size_t close = open == std::string::npos ? open : text.find('}', open);
        const size_t end = close == std::string::npos ? close : text.find(';', close);
        if (end == std::string::npos)
            break;
        // "struct Tag {": the tag may stand between them, nothing else
        bool plain = true;
        for (size_t k = i + 6; k < open; ++k)
            plain = plain && (isWordChar(text[k]) || std::isspace(static_cast<unsigned char>(text[k])));
        const std::string body = text.substr(open + 1, close - open - 1);
        std::string name;
        for (size_t k = close + 1; k < end; ++k)
            if (isWordChar(text[k]))
                name.push_back(text[k]);
            else if (!std::isspace(static_cast<unsigned char>(text[k])))
                plain = false;
        at = end;
        // With a nested '{', the first '}' found belongs to the inner block, so body and name
        // would both be cut wrongly.
        if (!plain || name.empty() || body.find('{') != std::string::npos)
            continue; // a form this reading does not know: its members are not checked
        std::map<std::string, HeaderMember> members;
        size_t from = 0;
        bool known = true;
        while (from < body.size()) {
            size_t semi = body.find(';', from);
            if (semi == std::string::npos)
                semi = body.size();
            const std::string decl = body.substr(from, semi - from);
            from = semi + 1;
            if (decl.find_first_not_of(" \t\r\n") == std::string::npos)
                continue;
            std::string member;
            HeaderMember m;
            // One declaration that cannot be read drops the whole structure. Keeping the rest
            // would make pathFault report the unread member as missing.
            if (!readMember(decl, member, m) || decl.find(',') != std::string::npos) {
                known = false;
                break;
            }
            members[member] = m;
        }
        if (known)
            layouts[name] = std::move(members);
    }
    return layouts;
}

std::string pathFault(const HeaderLayouts &layouts, const std::string &rootType, const std::string &path)
{
    // The first name is the variable itself; its type comes from rootType, so the walk starts
    // behind it. For "X.value.table[2]", "value" is looked up in rootType, "table" in the type of
    // "value", and 2 is then held against the first size of "table".
    size_t i = 0;
    while (i < path.size() && isWordChar(path[i]))
        ++i;
    std::string type = rootType;
    const HeaderMember *member = nullptr; // the member reached last, for its indexes
    size_t index = 0; // indexes of that member taken so far
    while (i < path.size()) {
        if (path[i] == '.') {
            const size_t start = ++i;
            while (i < path.size() && isWordChar(path[i]))
                ++i;
            const std::string name = path.substr(start, i - start);
            // A '.' needs a single structure on its left. With dims {2, 3}, one index still leaves
            // an array, so the walk ends without a verdict.
            if (member && (member->pointer || index < member->dims.size()))
                return std::string(); // through a pointer or a whole array: not followed
            const auto layout = layouts.find(type);
            if (layout == layouts.end())
                return std::string();
            const auto m = layout->second.find(name);
            if (m == layout->second.end())
                return "structure " + type + " has no member " + name;
            member = &m->second;
            type = member->type;
            index = 0;
        } else if (path[i] == '[') {
            const size_t close = path.find(']', i);
            const long long n = std::atoll(path.substr(i + 1, close - i - 1).c_str());
            i = close == std::string::npos ? path.size() : close + 1;
            // An index straight on the root has no member whose sizes could be compared, and a
            // pointer's element count is unknown.
            if (!member || member->pointer)
                return std::string();
            if (index >= member->dims.size()) {
                // a type of its own may be an array the layouts do not show
                const bool known = layouts.count(type) || type.compare(0, 4, "IEC_") == 0;
                return known ? "a member of type " + type + " takes no index" : std::string();
            }
            // Indexes count from 0: with a size of 3, 2 fits and 3 is reported.
            if (n >= member->dims[index])
                return "index " + std::to_string(n) + " is beyond the " + std::to_string(member->dims[index])
                    + " elements of its array";
            ++index;
        } else {
            return std::string();
        }
    }
    return std::string();
}

} // namespace tabwright
