/*
 * Decides whether a text reads as a constant expression or an initialiser, without computing its
 * value. Lexer cuts the text into tokens and stops at the end or at the first thing it cannot
 * accept; Parser then walks that list by recursive descent, and the answer is yes when one
 * initialiser uses up the tokens. There is no backtracking: a false from a parsing method ends the
 * whole parse, so m_pos is not restored. Names are not looked up, so an undeclared constant
 * passes.
 */
#include "ConstantExpression.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace generator {

namespace {

// Lexer::run stops at End or Bad, so one of them closes the token list. TRUE, AND or MOD arrive as
// Name; telling such words apart is the parser's work.
enum class Tok { Literal, Name, Op, End, Bad };

struct Token
{
    Tok kind;
    std::string text;
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

std::string upper(std::string s)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Words of the language that cannot stand in an expression as a name.
bool isReserved(const std::string &word)
{
    // OR, XOR, AND, MOD and NOT must stay out of this set: the parser needs them as Name tokens to
    // recognise the operators.
    static const std::set<std::string> words {"ACTION", "END_ACTION", "ARRAY", "AT", "BY", "CASE", "END_CASE",
        "CONFIGURATION", "END_CONFIGURATION", "CONSTANT", "DO", "ELSE", "ELSIF", "END_IF", "EXIT", "FOR", "END_FOR",
        "FUNCTION", "END_FUNCTION", "FUNCTION_BLOCK", "END_FUNCTION_BLOCK", "IF", "INITIAL_STEP", "END_STEP", "OF",
        "ON", "PROGRAM", "END_PROGRAM", "READ_ONLY", "READ_WRITE", "REPEAT", "END_REPEAT", "RESOURCE",
        "END_RESOURCE", "RETAIN", "NON_RETAIN", "RETURN", "STEP", "STRUCT", "END_STRUCT", "TASK", "THEN", "TO",
        "TRANSITION", "END_TRANSITION", "TYPE", "END_TYPE", "UNTIL", "VAR", "END_VAR", "VAR_INPUT", "VAR_OUTPUT",
        "VAR_IN_OUT", "VAR_TEMP", "VAR_EXTERNAL", "VAR_GLOBAL", "VAR_ACCESS", "VAR_CONFIG", "WHILE", "END_WHILE",
        "WITH", "R_EDGE", "F_EDGE", "CONTINUE"};
    return words.count(upper(word)) > 0;
}

// After these prefixes a "-" belongs to the literal, which keeps year, month and day in one token;
// T#5s-T#2s stays a subtraction.
bool isDatePrefix(const std::string &word)
{
    const std::string u = upper(word);
    return u == "D" || u == "DATE" || u == "DT" || u == "DATE_AND_TIME" || u == "LD" || u == "LDATE" || u == "LDT"
        || u == "LDATE_AND_TIME";
}

class Lexer
{
public:
    // Keeps a reference, so the text must outlive the lexer; the tokens hold copies.
    explicit Lexer(const std::string &text) : m_text(text) { }

    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            Token t = next();
            out.push_back(t);
            if (t.kind == Tok::End || t.kind == Tok::Bad)
                return out;
        }
    }

private:
    // Yields '\0' past the end, so lookahead needs no bounds check of its own.
    char at(size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    // Enters on the opening quote and leaves i behind the closing one. "$" skips the character
    // after it, so 'it$'s' is one literal.
    bool string(size_t &i) const
    {
        const char quote = at(i++);
        while (i < m_text.size()) {
            const char c = m_text[i++];
            if (c == '\n' || c == '\r')
                return false;
            if (c == '$') {
                if (i >= m_text.size())
                    return false;
                ++i;
            } else if (c == quote) {
                return true;
            }
        }
        return false;
    }

    // Digits with single underscores between them; false when none.
    bool digits(size_t &i, bool hex) const
    {
        const size_t from = i;
        while (hex ? isHex(at(i)) : isDigit(at(i))) {
            ++i;
            // An underscore is passed when a digit follows: 1_000 is read whole, while 1__0 stops
            // after the 1 and number() refuses it, since "_" counts as a letter.
            if (at(i) == '_' && (hex ? isHex(at(i + 1)) : isDigit(at(i + 1))))
                ++i;
        }
        return i > from;
    }

    bool number(size_t &i) const
    {
        const size_t from = i;
        digits(i, false);
        if (at(i) == '#') {
            const std::string base = m_text.substr(from, i - from);
            if (base != "2" && base != "8" && base != "16")
                return false;
            ++i;
            return digits(i, base == "16");
        }
        // The point needs a digit behind it. In "1." it is left for next(), which has no such
        // operator and returns Bad.
        if (at(i) == '.' && isDigit(at(i + 1))) {
            ++i;
            digits(i, false);
        }
        if ((at(i) == 'e' || at(i) == 'E')
            && (isDigit(at(i + 1)) || ((at(i + 1) == '+' || at(i + 1) == '-') && isDigit(at(i + 2))))) {
            // Steps over the "e" and the sign or first digit after it. In 1.5E-3 that leaves 3 for
            // digits(), in 1e5 nothing, so its result is not tested.
            i += 2;
            digits(i, false);
        }
        // A letter right behind the digits, as in 12abc or 1E, makes the number bad instead of
        // starting a name.
        return !isLetter(at(i));
    }

    // What follows "type#": a literal of the type, or an enumeration value.
    bool typedValue(size_t &i, bool date) const
    {
        if (at(i) == '\'' || at(i) == '"')
            return string(i);
        if (at(i) == '+' || at(i) == '-')
            ++i;
        // from lies behind the sign, so "INT#-" is refused as empty. A "#" is taken after a first
        // character, which keeps INT#16#FF one literal. The characters are not checked against the
        // type.
        const size_t from = i;
        while (isLetter(at(i)) || isDigit(at(i)) || at(i) == '.' || at(i) == ':' || (at(i) == '#' && i > from)
               || (date && at(i) == '-'))
            ++i;
        return i > from;
    }

    Token next()
    {
        while (at(m_pos) == ' ' || at(m_pos) == '\t')
            ++m_pos;
        const size_t start = m_pos;
        const char c = at(m_pos);
        // Tests the position and not c, so an embedded '\0' is not taken for the end; it falls
        // through to Bad.
        if (m_pos >= m_text.size())
            return {Tok::End, {}};
        if (c == '\'' || c == '"')
            return string(m_pos) ? Token {Tok::Literal, m_text.substr(start, m_pos - start)} : Token {Tok::Bad, {}};
        if (isDigit(c))
            return number(m_pos) ? Token {Tok::Literal, m_text.substr(start, m_pos - start)} : Token {Tok::Bad, {}};
        if (isLetter(c)) {
            while (isLetter(at(m_pos)) || isDigit(at(m_pos)))
                ++m_pos;
            const std::string word = m_text.substr(start, m_pos - start);
            if (at(m_pos) == '#') {
                ++m_pos;
                if (!typedValue(m_pos, isDatePrefix(word)))
                    return {Tok::Bad, {}};
                return {Tok::Literal, m_text.substr(start, m_pos - start)};
            }
            if (isReserved(word))
                return {Tok::Bad, {}};
            // Upper case lets isWord and unary() match "and" as well as "AND".
            return {Tok::Name, upper(word)};
        }
        // Tried before the single characters, or "<=" would split into "<" and "=" and the "<"
        // would lack its operand. A lone ":" ends in Bad.
        static const char *const twoChar[] = {":=", "**", "<>", "<=", ">="};
        for (const char *op : twoChar) {
            if (m_text.compare(m_pos, 2, op) == 0) {
                m_pos += 2;
                return {Tok::Op, op};
            }
        }
        // ";" and "{" are not listed and end in Bad. A comment opening "(*" does pass here, but
        // the parser refuses it because "*" cannot start an operand.
        if (std::string("()[],+-*/=<>&").find(c) != std::string::npos) {
            ++m_pos;
            return {Tok::Op, std::string(1, c)};
        }
        return {Tok::Bad, {}};
    }

    const std::string &m_text;
    size_t m_pos = 0;
};

// Recursive descent over the tokens, within a depth no person writes.
class Parser
{
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) { }

    bool whole()
    {
        if (m_tokens.back().kind == Tok::Bad)
            return false;
        return initialiser(0) && peek().kind == Tok::End;
    }

private:
    static constexpr int MaxDepth = 256;

    // Lookahead past the end repeats the closing token, so the index stays in range and no
    // operator matches there.
    const Token &peek(size_t ahead = 0) const { return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)]; }
    bool isOp(const char *op, size_t ahead = 0) const
    {
        return peek(ahead).kind == Tok::Op && peek(ahead).text == op;
    }
    bool isWord(const char *word) const { return peek().kind == Tok::Name && peek().text == word; }
    bool take(const char *op)
    {
        if (!isOp(op))
            return false;
        ++m_pos;
        return true;
    }

    bool initialiser(int depth)
    {
        if (depth > MaxDepth)
            return false;
        if (isOp("["))
            return arrayInit(depth + 1);
        // Three tokens settle the case: (a := 1) is a structure, (a + 1) an expression in
        // parentheses.
        if (isOp("(") && peek(1).kind == Tok::Name && isOp(":=", 2))
            return structInit(depth + 1);
        return expression(depth);
    }

    bool arrayInit(int depth)
    {
        // In [3(0), 1] the 3 is a count, 0 its value and 1 a plain element. "[]" is refused, since
        // "]" cannot start an element.
        take("[");
        do {
            // "n(value)" repeats a value n times; "n()" leaves n elements at their default.
            if (peek().kind == Tok::Literal && isOp("(", 1)) {
                m_pos += 2;
                if (!isOp(")") && !initialiser(depth))
                    return false;
                if (!take(")"))
                    return false;
            } else if (!initialiser(depth)) {
                return false;
            }
        } while (take(","));
        return take("]");
    }

    bool structInit(int depth)
    {
        take("(");
        do {
            if (peek().kind != Tok::Name || !isOp(":=", 1))
                return false;
            m_pos += 2;
            if (!initialiser(depth))
                return false;
        } while (take(","));
        return take(")");
    }

    bool expression(int depth) { return binary(depth, 0); }

    // Levels from the loosest: OR, XOR, AND/&, comparison, + -, * / MOD, **.
    bool binaryOperator(int level)
    {
        switch (level) {
        case 0:
            return isWord("OR");
        case 1:
            return isWord("XOR");
        case 2:
            return isWord("AND") || isOp("&");
        case 3:
            return isOp("=") || isOp("<>") || isOp("<") || isOp(">") || isOp("<=") || isOp(">=");
        case 4:
            return isOp("+") || isOp("-");
        case 5:
            return isOp("*") || isOp("/") || isWord("MOD");
        default:
            return isOp("**");
        }
    }

    // The precedence levels are a fixed number of frames; only nesting counts to the limit.
    bool binary(int depth, int level)
    {
        if (level > 6)
            return unary(depth);
        // In 1 + 2 * 3, level 4 gets 1 from the level above, sees "+", and its right operand from
        // level 5 takes 2 * 3 whole.
        if (!binary(depth, level + 1))
            return false;
        while (binaryOperator(level)) {
            ++m_pos;
            if (!binary(depth, level + 1))
                return false;
        }
        return true;
    }

    bool unary(int depth)
    {
        // Each sign, NOT or parenthesis adds one to depth: 256 nested "(" pass, one more is
        // refused. A long 1+1+1 loops in binary() and adds nothing.
        if (depth > MaxDepth)
            return false;
        if (isOp("-") || isOp("+") || isWord("NOT")) {
            ++m_pos;
            return unary(depth + 1);
        }
        const Token &t = peek();
        if (t.kind == Tok::Literal) {
            ++m_pos;
            return true;
        }
        if (t.kind == Tok::Name) {
            // Operators are not operands; TRUE and FALSE are literals, other names constants or enumeration values.
            if (t.text == "OR" || t.text == "XOR" || t.text == "AND" || t.text == "MOD" || t.text == "NOT")
                return false;
            ++m_pos;
            // A name before "(" would be a call, such as F(1), and is refused.
            return !isOp("(");
        }
        if (take("(")) {
            if (!expression(depth + 1))
                return false;
            return take(")");
        }
        return false;
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace

bool IsConstantExpression(const std::string &text)
{
    // Lexer::string stops at \n and \r alone, so \v and \f inside quotes are caught here.
    if (text.find_first_of("\n\r\v\f") != std::string::npos)
        return false;
    Parser parser(Lexer(text).run());
    return parser.whole();
}

bool IsConstantBound(const std::string &text)
{
    // The search covers the whole text, quoted strings included. N + 1 passes; [1, 2] and (a := 1)
    // do not.
    return text.find('[') == std::string::npos && text.find(":=") == std::string::npos && IsConstantExpression(text);
}

} // namespace generator
