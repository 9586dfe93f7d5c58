/*
 * Tests whether project text can stand in Structured Text as a name or a single expression, and
 * writes string values as quoted literals. The tests scan the characters and answer yes or no
 * without changing the text. The quoting functions rewrite it: EscapeQuotedValue takes off the
 * outer quotes, if there are any, and hands the rest to QuoteStringValue, which adds quotes and
 * "$" escapes. The only lasting data is the keyword table, built on first use and only read after
 * that.
 */
#include "ExpressionCheck.h"

#include "TypeTables.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace generator {

namespace {

// Bytes outside ASCII are no letters here, whatever the locale, so a name with an accented letter
// fails IsIdentifier.
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string escapeChar(char c, char quote)
{
    // Only the delimiter in use is escaped: in a STRING ' becomes $' while " stays as it is.
    if (c == quote)
        return std::string("$") + quote;
    switch (c) {
    case '$':
        return "$$";
    case '\n':
        return "$N";
    case '\r':
        return "$R";
    case '\t':
        return "$T";
    case '\f':
        return "$P";
    default:
        return std::string(1, c);
    }
}

} // namespace

bool IsIdentifier(const std::string &text)
{
    if (text.empty() || isDigit(text[0]))
        return false;
    for (char c : text) {
        if (!isAsciiLetter(c) && !isDigit(c) && c != '_')
            return false;
    }
    return true;
}

bool IsStKeyword(const std::string &text)
{
    static const char *const words[] = {"IF", "THEN", "ELSIF", "ELSE", "END_IF", "CASE", "OF", "END_CASE", "FOR", "TO",
        "BY", "DO", "END_FOR", "WHILE", "END_WHILE", "REPEAT", "UNTIL", "END_REPEAT", "EXIT", "RETURN", "VAR",
        "VAR_INPUT", "VAR_OUTPUT", "VAR_IN_OUT", "VAR_EXTERNAL", "VAR_GLOBAL", "VAR_TEMP", "END_VAR", "CONSTANT",
        "RETAIN", "NON_RETAIN", "AT", "PROGRAM", "END_PROGRAM", "FUNCTION", "END_FUNCTION", "FUNCTION_BLOCK",
        "END_FUNCTION_BLOCK", "TYPE", "END_TYPE", "STRUCT", "END_STRUCT", "ARRAY", "CONFIGURATION", "END_CONFIGURATION",
        "RESOURCE", "END_RESOURCE", "ON", "TASK", "WITH", "AND", "OR", "XOR", "NOT", "MOD", "TRUE", "FALSE"};
    // Every name of a program is asked about: most differ from all words in
    // length or first letter, so the words are grouped by length.
    constexpr size_t longest = 18;
    // The array size rests on the longest word, END_FUNCTION_BLOCK with 18 characters. A longer
    // word added without raising the limit would index past the end.
    static const auto byLength = [] {
        std::array<std::vector<std::string_view>, longest + 1> groups;
        for (const char *word : words)
            groups[std::strlen(word)].push_back(word);
        return groups;
    }();
    const size_t n = text.size();
    // No word has length 0, so empty text returns here before its first character is read.
    if (n > longest || byLength[n].empty())
        return false;
    const char first = plcconv::AsciiUpper(text[0]);
    for (std::string_view word : byLength[n]) {
        if (word[0] != first)
            continue;
        size_t i = 1;
        while (i < n && plcconv::AsciiUpper(text[i]) == word[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

bool IsPlainExpression(const std::string &text)
{
    char inString = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Tested before the string state, so a line break is refused inside a literal too.
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
            return false;
        if (inString) {
            if (c == '$')
                ++i; // the escaped character cannot close the literal
            else if (c == inString)
                inString = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            inString = c;
            continue;
        }
        if (c == ';')
            return false;
        const char next = i + 1 < text.size() ? text[i + 1] : 0;
        // Only the pairs count: a*b passes as a product, while a(*b is refused.
        if ((c == '(' && next == '*') || (c == '*' && next == ')') || (c == '/' && next == '/')
            || (c == '/' && next == '*') || (c == '*' && next == '/'))
            return false;
    }
    // An unclosed literal would swallow the program text written after it. Empty text passes.
    return inString == 0;
}

std::string QuoteStringValue(const std::string &raw, char quote)
{
    // "$" sequences the user wrote stay as they are; a "$" at the very end
    // would escape the closing quote, so it is doubled.
    std::string out(1, quote);
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A "$" before a line break is not kept as a pair: it is doubled and the break becomes $N
        // or $R, so no raw break enters the literal.
        if (c == '$' && i + 1 < raw.size() && raw[i + 1] != '\n' && raw[i + 1] != '\r') {
            out += c;
            out += raw[++i];
        } else {
            out += escapeChar(c, quote);
        }
    }
    out += quote;
    return out;
}

std::string EscapeQuotedValue(const std::string &quoted, char quote)
{
    // The size test catches a lone quote, which is its own first and last character.
    if (quoted.size() < 2 || quoted.front() != quote || quoted.back() != quote)
        return QuoteStringValue(quoted, quote);
    // For example 'a$' is reduced to a$ and comes back as 'a$$'.
    return QuoteStringValue(quoted.substr(1, quoted.size() - 2), quote);
}

} // namespace generator
