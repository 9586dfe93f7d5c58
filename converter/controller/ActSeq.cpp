/*
 * Keeps a list of ids for each POU name and writes the table as text, such as {'A': [1, 2], 'B':
 * []}. Names are found by binary search in m_index, which is sorted and holds positions in
 * m_entries, so the text keeps the order of first use. QuotedName walks a name by code point and
 * escapes what would not print.
 */
#include "ActSeq.h"

#include <algorithm>
#include <cstdio>

namespace plcconv {

// The reference holds only until another new name is added, because push_back may move the
// entries.
std::vector<int64_t> &ActSeq::operator[](const std::string &pou)
{
    auto it = std::lower_bound(
        m_index.begin(), m_index.end(), pou, [](const auto &e, const std::string &n) { return e.first < n; });
    if (it != m_index.end() && it->first == pou)
        return m_entries[it->second].second;
    // The size before the push is the position the new entry will get, so the index is filled
    // first.
    m_index.insert(it, {pou, m_entries.size()});
    m_entries.push_back({pou, {}});
    return m_entries.back().second;
}

std::string ActSeq::text() const
{
    std::string out = "{";
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i)
            out += ", ";
        out += QuotedName(m_entries[i].first) + ": [";
        const auto &ids = m_entries[i].second;
        for (size_t j = 0; j < ids.size(); ++j) {
            if (j)
                out += ", ";
            out += std::to_string(ids[j]);
        }
        out += "]";
    }
    return out + "}";
}

// Decodes one UTF-8 sequence; invalid bytes come back as their byte value.
static uint32_t nextCodePoint(const std::string &s, size_t &i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text yields its first byte alone.
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return c;
    }
    // Keeps the lead byte's payload bits: for C3 A9 that is 3, and (3 << 6) | 0x29 gives U+00E9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is read afresh.
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

static bool isNonPrintable(uint32_t cp)
{
    if (cp == ' ')
        return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD)
        return true;
    if ((cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x206F)
        || cp == 0x3000 || cp == 0xFEFF || cp == 0x1680)
        return true;
    if ((cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xD800 && cp <= 0xDFFF) || cp >= 0xF0000)
        return true;
    return false;
}

std::string QuotedName(const std::string &name)
{
    bool hasSingle = name.find('\'') != std::string::npos;
    bool hasDouble = name.find('"') != std::string::npos;
    // Double quotes are used only when they save escaping: it's becomes "it's", but a name with
    // both kinds gets single quotes and \'.
    char quote = (hasSingle && !hasDouble) ? '"' : '\'';
    std::string out(1, quote);
    size_t i = 0;
    while (i < name.size()) {
        size_t start = i;
        uint32_t cp = nextCodePoint(name, i);
        char buf[16];
        if (cp == '\\')
            out += "\\\\";
        else if (cp == static_cast<uint32_t>(quote))
            out += std::string("\\") + quote;
        else if (cp == '\t')
            out += "\\t";
        else if (cp == '\n')
            out += "\\n";
        else if (cp == '\r')
            out += "\\r";
        else if (isNonPrintable(cp)) {
            if (cp < 0x100)
                std::snprintf(buf, sizeof buf, "\\x%02x", cp);
            else if (cp < 0x10000)
                std::snprintf(buf, sizeof buf, "\\u%04x", cp);
            else
                std::snprintf(buf, sizeof buf, "\\U%08x", cp);
            out += buf;
        } else
            out += name.substr(start, i - start);
    }
    out += quote;
    return out;
}

} // namespace plcconv
