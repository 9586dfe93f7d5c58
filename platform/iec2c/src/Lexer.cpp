/*
 * Turns source text into tokens, one per call, by moving a single byte cursor forward over the
 * text. The cursor, the line number and the offset where the current line starts are shared state:
 * code that steps over a newline has to update the last two, since token positions are computed
 * from them. A call first skips blanks and comments, then picks the token kind from the first
 * character. Bad input is reported to the diagnostics and reading goes on, so false from next()
 * means only that the text has ended. Columns are 1-based and count bytes, not characters.
 */
#include "Lexer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace iec2c {

Lexer::Lexer(const std::string &source, int file, Diagnostics &diag) : m_src(source), m_file(file), m_diag(diag)
{
    // The line start moves along with the cursor, so the first character after the mark is still
    // reported in column 1.
    if (m_src.compare(0, 3, "\xEF\xBB\xBF") == 0)
        m_i = m_lineStart = 3; // a UTF-8 byte order mark is no token
}

// Takes its position from wherever the cursor stands, so it marks the end of the text only once
// next() has returned false.
Token Lexer::endToken() const
{
    Token t;
    t.kind = Token::End;
    t.pos = {m_file, m_line, int(m_i - m_lineStart) + 1};
    return t;
}

// Loops until neither a blank nor a comment is found, because either may follow the other. It has
// to run before a token is read: otherwise "(*" would be taken as the operator "(" and "//" as two
// divisions.
void Lexer::skipSpaceAndComments()
{
    for (;;) {
        while (m_i < m_src.size() && std::isspace((unsigned char)m_src[m_i])) {
            if (m_src[m_i] == '\n') {
                ++m_line;
                m_lineStart = m_i + 1;
            }
            ++m_i;
        }
        if (m_i + 1 < m_src.size() && m_src[m_i] == '(' && m_src[m_i + 1] == '*') {
            // Kept from before the scan, so an unterminated comment is reported where it opens and
            // not at the end of the text.
            SrcPos start {m_file, m_line, int(m_i - m_lineStart) + 1};
            m_i += 2;
            // The depth starts at 1 for the opening just passed. In "(* a (* b *) c *)" it goes 1,
            // 2, 1, 0, so the comment ends at the last "*)".
            int depth = 1; // nested comments are tolerated
            while (m_i < m_src.size() && depth > 0) {
                if (m_src[m_i] == '\n') {
                    ++m_line;
                    m_lineStart = m_i + 1;
                }
                if (m_i + 1 < m_src.size() && m_src[m_i] == '*' && m_src[m_i + 1] == ')') {
                    --depth;
                    m_i += 2;
                    continue;
                }
                if (m_i + 1 < m_src.size() && m_src[m_i] == '(' && m_src[m_i + 1] == '*') {
                    ++depth;
                    m_i += 2;
                    continue;
                }
                ++m_i;
            }
            if (depth > 0)
                m_diag.error(start, "unterminated comment");
            continue;
        }
        if (m_i < m_src.size() && m_src[m_i] == '{') {
            while (m_i < m_src.size() && m_src[m_i] != '}') {
                if (m_src[m_i] == '\n') {
                    ++m_line;
                    m_lineStart = m_i + 1;
                }
                ++m_i;
            }
            if (m_i < m_src.size())
                ++m_i;
            continue;
        }
        if (m_i + 1 < m_src.size() && m_src[m_i] == '/' && m_src[m_i + 1] == '/') {
            while (m_i < m_src.size() && m_src[m_i] != '\n')
                ++m_i;
            continue;
        }
        if (m_i + 1 < m_src.size() && m_src[m_i] == '/' && m_src[m_i + 1] == '*') {
            SrcPos start {m_file, m_line, int(m_i - m_lineStart) + 1};
            m_i += 2;
            while (m_i + 1 < m_src.size() && !(m_src[m_i] == '*' && m_src[m_i + 1] == '/')) {
                if (m_src[m_i] == '\n') {
                    ++m_line;
                    m_lineStart = m_i + 1;
                }
                ++m_i;
            }
            if (m_i + 1 >= m_src.size())
                m_diag.error(start, "unterminated comment");
            m_i = std::min(m_i + 2, m_src.size());
            continue;
        }
        return;
    }
}

// Reads plain digits or a based form such as 16#FF, skipping underscores. It returns false for a
// base other than 2, 8 or 16, a digit outside the base, overflow, or no digits at all. In that
// last case, as with "16#", value is set to 0; in the others it is left untouched.
bool parseIntegerText(const std::string &text, unsigned long long &value)
{
    unsigned base = 10;
    std::string digits = text;
    size_t hash = text.find('#');
    if (hash != std::string::npos) {
        base = unsigned(std::strtoul(text.substr(0, hash).c_str(), nullptr, 10));
        digits = text.substr(hash + 1);
        if (base != 2 && base != 8 && base != 16)
            return false;
    }
    unsigned long long v = 0;
    bool any = false;
    for (char c : digits) {
        if (c == '_')
            continue;
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            return false;
        if (d >= base)
            return false;
        // Unsigned arithmetic wraps, and dividing back reveals it: in base 16 with v = 2^60, the
        // product wraps to 0 and nv / 16 is no longer v.
        unsigned long long nv = v * base + d;
        if (nv / base != v)
            return false; // overflow
        v = nv;
        any = true;
    }
    value = v;
    return any;
}

void Lexer::number(Token &tok)
{
    size_t start = m_i;
    while (m_i < m_src.size() && (std::isdigit((unsigned char)m_src[m_i]) || m_src[m_i] == '_'))
        ++m_i;
    if (m_i < m_src.size() && m_src[m_i] == '#') {
        // based integer 16#FF
        ++m_i;
        // Takes letters and digits beyond the base as well, so 2#12 is reported as one bad literal
        // and does not fall apart into two tokens.
        while (m_i < m_src.size() && (std::isalnum((unsigned char)m_src[m_i]) || m_src[m_i] == '_'))
            ++m_i;
        tok.kind = Token::Int;
        tok.raw = m_src.substr(start, m_i - start);
        if (!parseIntegerText(tok.raw, tok.ival))
            m_diag.error(tok.pos, "invalid integer literal '" + tok.raw + "'");
        return;
    }
    bool real = false;
    // A digit must follow the dot, which keeps the range 1..5 as 1, "..", 5.
    if (m_i + 1 < m_src.size() && m_src[m_i] == '.' && std::isdigit((unsigned char)m_src[m_i + 1])) {
        real = true;
        ++m_i;
        while (m_i < m_src.size() && (std::isdigit((unsigned char)m_src[m_i]) || m_src[m_i] == '_'))
            ++m_i;
    }
    if (m_i < m_src.size() && (m_src[m_i] == 'e' || m_src[m_i] == 'E')) {
        // Looks ahead with j and moves the cursor only once an exponent digit is found; otherwise
        // the "e" is left for the next token. An exponent alone makes the literal real, so 1E3 is
        // a Real.
        size_t j = m_i + 1;
        if (j < m_src.size() && (m_src[j] == '+' || m_src[j] == '-'))
            ++j;
        if (j < m_src.size() && std::isdigit((unsigned char)m_src[j])) {
            real = true;
            m_i = j;
            while (m_i < m_src.size() && std::isdigit((unsigned char)m_src[m_i]))
                ++m_i;
        }
    }
    tok.raw = m_src.substr(start, m_i - start);
    // strtold would stop at an underscore, so the digits are converted from a copy without them,
    // while raw keeps the spelling for messages.
    std::string clean;
    for (char c : tok.raw)
        if (c != '_')
            clean += c;
    if (real) {
        tok.kind = Token::Real;
        tok.rval = std::strtold(clean.c_str(), nullptr);
    } else {
        tok.kind = Token::Int;
        if (!parseIntegerText(clean, tok.ival))
            m_diag.error(tok.pos, "integer literal '" + tok.raw + "' is too large");
    }
}

// The decoded characters go to text, without the quotes. A token is delivered after an error too,
// holding what was read up to then.
void Lexer::stringLit(Token &tok, char quote)
{
    tok.kind = Token::String;
    ++m_i;
    std::string out;
    for (;;) {
        // The newline is not consumed, so skipSpaceAndComments() still counts the line.
        if (m_i >= m_src.size() || m_src[m_i] == '\n') {
            m_diag.error(tok.pos, "unterminated string literal");
            break;
        }
        char c = m_src[m_i++];
        if (c == quote)
            break;
        if (c == '$' && m_i < m_src.size()) {
            char e = m_src[m_i++];
            // Upper-casing lets $n and $N mean the same. An escaped quote is added here and never
            // reaches the test that ends the string.
            switch (std::toupper((unsigned char)e)) {
            case '$':
                out += '$';
                break;
            case '\'':
                out += '\'';
                break;
            case '"':
                out += '"';
                break;
            case 'L':
                out += '\n';
                break;
            case 'N':
                out += '\n';
                break;
            case 'P':
                out += '\f';
                break;
            case 'R':
                out += '\r';
                break;
            case 'T':
                out += '\t';
                break;
            default:
                // Two hex digits give one byte: $41 becomes 0x41, the letter A. None of the
                // letters handled above is a hex digit, so the cases cannot clash.
                if (std::isxdigit((unsigned char)e) && m_i < m_src.size() && std::isxdigit((unsigned char)m_src[m_i])) {
                    char hex[3] = {e, m_src[m_i++], 0};
                    out += char(std::strtoul(hex, nullptr, 16));
                } else {
                    m_diag.error(tok.pos, std::string("invalid escape '$") + e + "' in string literal");
                }
            }
            continue;
        }
        out += c;
    }
    tok.text = out;
}

// the long forms of the 3rd edition: read as their short forms after an error
static bool isLongTimeTypePrefix(const std::string &up)
{
    return up == "LT" || up == "LTIME" || up == "LTOD" || up == "LTIME_OF_DAY" || up == "LD" || up == "LDATE"
        || up == "LDT" || up == "LDATE_AND_TIME";
}

static bool isTimeTypePrefix(const std::string &up, std::string &type)
{
    // Dropping the leading L gives the short form, as LTOD becomes TOD. No short form starts with
    // L, so this recurses once at most.
    if (isLongTimeTypePrefix(up))
        return isTimeTypePrefix(up.substr(1), type);
    if (up == "T" || up == "TIME")
        type = "TIME";
    else if (up == "TOD" || up == "TIME_OF_DAY")
        type = "TOD";
    else if (up == "D" || up == "DATE")
        type = "DATE";
    else if (up == "DT" || up == "DATE_AND_TIME")
        type = "DT";
    else
        return false;
    return true;
}

// A false from nextToken() means that bad characters were reported and passed over, so the loop
// tries again behind them.
bool Lexer::next(Token &tok)
{
    for (;;) {
        skipSpaceAndComments();
        if (m_i >= m_src.size())
            return false;
        if (nextToken(tok))
            return true;
    }
}

// One token, or false after reporting a character that starts none.
bool Lexer::nextToken(Token &tok)
{
    // Starts from a fresh token so that nothing from the previous one remains. The caller must
    // have made sure that a character is left to read.
    tok = Token();
    tok.pos = {m_file, m_line, int(m_i - m_lineStart) + 1};
    char c = m_src[m_i];
    if (std::isalpha((unsigned char)c) || c == '_') {
        size_t start = m_i;
        while (m_i < m_src.size() && (std::isalnum((unsigned char)m_src[m_i]) || m_src[m_i] == '_'))
            ++m_i;
        tok.raw = m_src.substr(start, m_i - start);
        tok.text = tok.raw;
        // The upper-cased text lets names and keywords be compared without regard to case; raw
        // keeps the spelling of the source.
        for (auto &ch : tok.text)
            ch = char(std::toupper((unsigned char)ch));
        tok.kind = Token::Ident;
        std::string ttype;
        // Other prefixes stay separate tokens: INT#5 gives the name INT, the operator "#" and the
        // integer 5.
        if (m_i < m_src.size() && m_src[m_i] == '#' && isTimeTypePrefix(tok.text, ttype)) {
            ++m_i;
            size_t ls = m_i;
            // The signs, dots and colons belong to the literal, so D#2024-01-31 is one token with
            // text DATE and raw 2024-01-31.
            while (m_i < m_src.size()
                && (std::isalnum((unsigned char)m_src[m_i]) || m_src[m_i] == '_' || m_src[m_i] == '.'
                    || m_src[m_i] == ':' || m_src[m_i] == '-' || m_src[m_i] == '+'))
                ++m_i;
            if (isLongTimeTypePrefix(tok.text))
                m_diag.errorSpan(tok.pos, int(m_i - start),
                    "long time literal " + m_src.substr(start, m_i - start) + " is not supported");
            tok.kind = Token::Time;
            tok.text = ttype;
            tok.raw = m_src.substr(ls, m_i - ls);
        }
        return true;
    }
    if (std::isdigit((unsigned char)c)) {
        number(tok);
        return true;
    }
    if (c == '\'' || c == '"') {
        stringLit(tok, c);
        return true;
    }
    if (c == '%') {
        size_t start = m_i++;
        while (m_i < m_src.size() && (std::isalnum((unsigned char)m_src[m_i]) || m_src[m_i] == '.'))
            ++m_i;
        if (m_i < m_src.size() && m_src[m_i] == '*')
            ++m_i; // %I*, %QX*: completed in VAR_CONFIG
        tok.kind = Token::Direct;
        tok.text = m_src.substr(start, m_i - start);
        for (auto &ch : tok.text)
            ch = char(std::toupper((unsigned char)ch));
        return true;
    }
    if (const char *op = opAt(m_i)) {
        tok.kind = Token::Op;
        tok.text = op;
        tok.raw = op;
        m_i += std::char_traits<char>::length(op);
        return true;
    }
    // one message for a run of characters that start no token
    const size_t start = m_i;
    // Stops at blanks too, so newlines are still counted by skipSpaceAndComments(), and at
    // operators, which are then read as usual.
    while (m_i < m_src.size() && startsNoToken((unsigned char)m_src[m_i]) && !opAt(m_i))
        ++m_i;
    // The cursor must move before false is returned, or next() would come back to the same
    // character forever.
    if (m_i == start)
        ++m_i;
    m_diag.error(tok.pos, unexpectedText(m_src.substr(start, m_i - start)));
    return false;
}

const char *Lexer::opAt(size_t i) const
{
    // The first match wins, so an operator has to stand before any other that is its prefix: ":="
    // before ":", "**" before "*", ".." before ".".
    static const char *ops[] = {":=", "=>", "<=", ">=", "<>", "**", "..", "(", ")", "[", "]", ",", ";", ":", "+", "-",
        "*", "/", "<", ">", "=", "&", ".", "#"};
    for (const char *op : ops)
        if (m_src.compare(i, std::char_traits<char>::length(op), op) == 0)
            return op;
    return nullptr;
}

// Operators are not excluded here, so a caller has to ask opAt() as well. The argument is unsigned
// because the character tests of the C library are undefined for negative values.
bool Lexer::startsNoToken(unsigned char c)
{
    return !std::isspace(c) && !std::isalnum(c) && c != '_' && c != '\'' && c != '"' && c != '%';
}

static bool validUtf8(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        // The leading bits give the length of the sequence: 0xE2 >> 4 is 14, so three bytes. A
        // continuation byte in first place gets 0 and is refused. 0xC0 and 0xC1 are refused below,
        // as they could only encode ASCII in two bytes.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2))
            return false;
        for (size_t k = 1; k < n; ++k)
            if (((unsigned char)s[i + k] >> 6) != 2)
                return false;
        i += n;
    }
    return true;
}

// Quotes the run when it is short readable text, else says what it is:
// a byte of a character is never quoted alone.
std::string Lexer::unexpectedText(const std::string &run)
{
    bool control = false;
    for (unsigned char c : run)
        control = control || c < 0x20 || c == 0x7f;
    const bool utf8 = validUtf8(run);
    size_t chars = 0;
    // Counts the bytes that are not continuation bytes, which is the number of characters when the
    // text is valid UTF-8. The bytes C3 A9 count as one, so the message uses the singular.
    for (unsigned char c : run)
        chars += (c >> 6) != 2;
    // The limit of 40 is in bytes. Control characters rule out quoting, as they would garble the
    // message.
    if (!control && utf8 && run.size() <= 40)
        return std::string(chars == 1 ? "unexpected character '" : "unexpected characters '") + run + "'";
    return "unexpected characters: " + std::to_string(run.size()) + (run.size() == 1 ? " byte" : " bytes")
        + (utf8 ? " of text that is no name, number or operator" : " that are not valid UTF-8");
}

} // namespace iec2c
