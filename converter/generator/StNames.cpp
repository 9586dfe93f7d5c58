/*
 * Decides whether identifiers, type texts, addresses and task intervals have the form expected in
 * Structured Text, and turns plain text into string literals. The yes/no tests hold the grammar;
 * the throwing checks wrap a test and turn its refusal into a PLCGenException that names the place
 * and quotes the rejected text. Nothing here keeps state between calls, so the functions can be
 * called in any order.
 */
#include "StNames.h"

#include "ConstantExpression.h"
#include "ExpressionCheck.h"
#include "PLCGenException.h"
#include "TypeTables.h"

#include <cctype>

namespace plcgen {

// An empty string counts as not numeric, which is what makes the address check refuse a missing
// number, as in "%IX1..2" or "%IX1.".
static bool allDigits(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        // The cast matters: std::isdigit is undefined for a negative value other than EOF, and a
        // plain char above 127 may be negative.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// %I, %Q or %M, an optional size letter, then numbers joined by ".".
bool IsIncompleteAddress(const std::string &address)
{
    return address == "%I*" || address == "%Q*" || address == "%M*";
}

bool IsDirectAddress(const std::string &address)
{
    // The minimum length also guarantees that address[2] exists when the size letter is looked up
    // below.
    if (address.size() < 3 || address[0] != '%')
        return false;
    if (address[1] != 'I' && address[1] != 'Q' && address[1] != 'M')
        return false;
    size_t i = 2;
    // The size letter is optional, so "%QX1.0" leaves "1.0" and "%Q1" leaves "1". With "%QX"
    // nothing is left and the address is refused.
    if (std::string("XBWDL").find(address[i]) != std::string::npos)
        ++i;
    std::string rest = address.substr(i);
    if (rest.empty())
        return false;
    size_t start = 0;
    for (;;) {
        size_t dot = rest.find('.', start);
        // Each piece is tested before the loop may end, so the last number is checked too: "1.0"
        // gives "1", then "0", then returns true. An incomplete address such as "%I*" fails here,
        // because "*" is not a digit.
        if (!allDigits(rest.substr(start, dot == std::string::npos ? std::string::npos : dot - start)))
            return false;
        if (dot == std::string::npos)
            return true;
        start = dot + 1;
    }
}

bool IsTypeText(const std::string &type)
{
    // An identifier has a line feed only as its last character.
    if (plcconv::TestIdentifier(type) && type.back() != '\n')
        return true;
    const std::string arrayHead = "ARRAY [";
    if (type.rfind(arrayHead, 0) == 0) {
        // The first "] OF " ends the outer dimensions, so in "ARRAY [0..3] OF ARRAY [1..2] OF INT"
        // the inner array stays whole in the element type.
        size_t close = type.find("] OF ");
        if (close == std::string::npos)
            return false;
        std::string dims = type.substr(arrayHead.size(), close - arrayHead.size());
        size_t start = 0;
        for (;;) {
            size_t comma = dims.find(',', start);
            std::string dim = dims.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // Each dimension needs both bounds: "0..9" splits into "0" and "9". Empty dimensions,
            // as in "ARRAY [] OF INT", have no ".." and are refused.
            size_t range = dim.find("..");
            if (range == std::string::npos || !generator::IsConstantBound(dim.substr(0, range))
                || !generator::IsConstantBound(dim.substr(range + 2)))
                return false;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // Skips the five characters of "] OF " and applies the same rules to the element type,
        // however deeply arrays are nested.
        return IsTypeText(type.substr(close + 5));
    }
    // A string with its length as a constant: STRING[20], WSTRING[cLen], or in
    // parentheses.
    size_t bracket = type.find('[');
    if (bracket != std::string::npos && type.back() == ']') {
        std::string base = type.substr(0, bracket);
        // For "STRING[20]" the bracket is at 6 and the size is 10, so 10 - 6 - 2 = 2 characters,
        // "20", are tested as the bound. The base name must be in upper case.
        return (base == "STRING" || base == "WSTRING")
            && generator::IsConstantBound(type.substr(bracket + 1, type.size() - bracket - 2));
    }
    size_t open = type.find('(');
    if (open != std::string::npos && type.back() == ')') {
        std::string base = type.substr(0, open);
        return (base == "STRING" || base == "WSTRING")
            && generator::IsConstantBound(type.substr(open + 1, type.size() - open - 2));
    }
    return false;
}

// A TIME literal such as T#100ms or t#1s500ms: letters, digits, "_" and ".".
bool IsTaskInterval(const std::string &interval)
{
    size_t hash = interval.find('#');
    if (hash == std::string::npos)
        return false;
    // Only the prefix is compared without regard to case, so "t#1s" and "Time#1s" both pass this
    // step.
    const std::string prefix = plcconv::AsciiUpper(interval.substr(0, hash));
    if (prefix != "T" && prefix != "TIME")
        return false;
    std::string rest = interval.substr(hash + 1);
    if (rest.empty())
        return false;
    // Spaces, signs and separators such as ";" end the check with false, so "T#-5s" is refused.
    for (char c : rest) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
            return false;
    }
    return true;
}

std::string LineOf(int line) { return line > 0 ? "line " + std::to_string(line) + ": " : std::string(); }

static std::string located(const std::string &where, const std::string &what, const std::string &text)
{
    return where + " " + what + " [" + text + "]";
}

// The form is tested before the keyword, and name.back() is read only once TestIdentifier has
// accepted the name. The line number goes only into the keyword message.
void CheckIdentifier(const std::string &where, const std::string &what, const std::string &name, int line)
{
    // An identifier has a line feed only as its last character.
    if (!plcconv::TestIdentifier(name) || name.back() == '\n')
        throw PLCGenException(located(where, "Invalid " + what + " name", name));
    // The compiler reads a keyword as the keyword, never as a name.
    if (generator::IsStKeyword(name))
        throw PLCGenException(
            LineOf(line) + where + " The " + what + " name [" + name + "] is a keyword of Structured Text");
}

// Incomplete addresses such as "%I*" throw here as well; a caller that accepts them has to ask
// IsIncompleteAddress first.
void CheckAddress(const std::string &where, const std::string &what, const std::string &address)
{
    if (!IsDirectAddress(address))
        throw PLCGenException(located(where, "Invalid address of " + what, address));
}

void CheckTypeText(const std::string &where, const std::string &what, const std::string &type)
{
    if (!IsTypeText(type))
        throw PLCGenException(located(where, "Invalid type of " + what, type));
}

std::string QuoteStringValue(const std::string &value, char quote)
{
    if (!value.empty() && (value.front() == quote || value.back() == quote))
        return value;
    // Escapes the user wrote ("$N", "$'") keep their meaning; a bare quote
    // or a "$" at the very end could close the literal and is escaped.
    std::string out(1, quote);
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '$') {
            // Copies "$" and the character after it as a pair and steps over both, so the quote in
            // "a$'b" is not escaped a second time.
            if (i + 1 < value.size()) {
                out += c;
                out += value[++i];
            } else {
                // A lone "$" at the end would otherwise escape the closing quote: with a single
                // quote, 5$ becomes '5$$'.
                out += "$$";
            }
        } else if (c == quote) {
            out += '$';
            out += c;
        } else {
            out += c;
        }
    }
    out += quote;
    return out;
}

} // namespace plcgen
