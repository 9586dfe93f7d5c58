// Splits Structured Text into tokens; identifiers and keywords are upper-cased.
#pragma once

#include "Diagnostics.h"

#include <string>
#include <vector>

namespace iec2c {

struct Token
{
    enum Kind { Ident, Int, Real, String, Time, Op, Direct, End } kind = End;
    std::string text; // Ident: upper case; Op: the operator; String: decoded; Time: type name; Direct: %IX0.0
    std::string raw; // literal text after '#' for Time, the source text otherwise
    unsigned long long ival = 0;
    long double rval = 0;
    SrcPos pos;
};

class Lexer
{
public:
    Lexer(const std::string &source, int file, Diagnostics &diag);
    bool next(Token &tok); // false at the end of the source
    Token endToken() const; // the End token at the end of the source

private:
    bool nextToken(Token &tok);
    void skipSpaceAndComments();
    void number(Token &tok);
    void stringLit(Token &tok, char quote);
    const char *opAt(size_t i) const; // the operator that starts there, or null
    static bool startsNoToken(unsigned char c); // besides operators
    static std::string unexpectedText(const std::string &run);

    const std::string &m_src;
    size_t m_i = 0;
    int m_line = 1;
    size_t m_lineStart = 0;
    int m_file;
    Diagnostics &m_diag;
};

bool parseIntegerText(const std::string &text, unsigned long long &value); // "16#FF", "1_000"

} // namespace iec2c
