// Recursive-descent parser for the Structured Text that the converter, the
// ladder generator and users write. Reports syntax errors and recovers at the
// next statement or declaration.
#pragma once

#include "Ast.h"
#include "Lexer.h"

#include <deque>

namespace iec2c {

class Parser
{
public:
    // takes the tokens from the lexer as it reads them: only those of the
    // declaration being read are held
    Parser(Lexer &lexer, Diagnostics &diag);
    void parseInto(Unit &unit, bool library);

private:
    struct SyntaxError
    {
    };
    // ends the declaration being read: its nesting goes past the limit
    struct NestingError
    {
    };
    // counts one nesting level of the parser's own recursion for as long as it lives
    class Level
    {
    public:
        explicit Level(Parser &p);
        ~Level() { --m_p.m_depth; }

    private:
        Parser &m_p;
    };

    // The parser asks about the current token many times over: that one is held at hand.
    const Token &peek(int ahead = 0) const
    {
        if (ahead == 0 && m_current)
            return *m_current;
        return peekAhead(ahead);
    }
    const Token &peekAhead(int ahead) const;
    const Token &advance();
    // Inline, so that the length of the literal asked for is known where it is asked.
    bool isOp(const char *op, int ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Op && t.text == op;
    }
    bool isKw(const char *kw, int ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Ident && t.text == kw;
    }
    bool acceptOp(const char *op);
    bool acceptKw(const char *kw);
    void expectOp(const char *op);
    void expectKw(const char *kw);
    // the keyword that ends a block, or an error that names the block's opening
    void expectClosing(const char *kw, const char *opening, const SrcPos &openedAt);
    [[noreturn]] void failNesting();
    void nest(Expr &e); // the node's depth from its children; refuses a tree deeper than the limit
    std::string expectIdent(const char *what);
    [[noreturn]] void fail(const std::string &message);
    [[noreturn]] void failHere(const char *expected);
    void syncTo(std::initializer_list<const char *> stops);

    void parseTypeBlock(Unit &unit);
    std::unique_ptr<Pou> parsePou(PouKind kind);
    void parseConfiguration(Unit &unit);
    void parseResource(Configuration &cfg);
    bool parseResourceItem(Resource &res);
    bool parseVarBlock(std::vector<VarBlock> &blocks);
    void parseVarConfig(Configuration &cfg);
    void parseVarDecls(VarBlock &block);
    TypeExprPtr parseTypeExpr();
    void parseEnumValues(TypeExpr &ts);
    InitPtr parseInit();
    InitPtr parseArrayInit();
    InitPtr parseStructInit();

    StmtList parseStatements(std::initializer_list<const char *> terminators);
    StmtPtr parseStatement();
    void parseCaseArms(Stmt &st);
    bool skipSfcElement();

    ExprPtr parseExpr();
    ExprPtr parseOr();
    ExprPtr parseXor();
    ExprPtr parseAnd();
    ExprPtr parseCompare();
    ExprPtr parseRelation();
    ExprPtr parseAdd();
    ExprPtr parseMul();
    ExprPtr parsePower();
    ExprPtr parseUnary();
    ExprPtr parsePrimary();
    ExprPtr parsePostfix(ExprPtr base);
    void parseCallParams(std::vector<Expr::Param> &params);
    ExprPtr makeBinary(const std::string &op, ExprPtr a, ExprPtr b, const SrcPos &pos);

    void dropRead(); // between declarations: forgets the tokens already read

    Lexer &m_lexer;
    // the read and looked-ahead tokens of the current declaration; a deque, so
    // that a token taken by reference stays where it is while more are read
    mutable std::deque<Token> m_toks;
    mutable bool m_atEnd = false; // the lexer has given its end token
    size_t m_p = 0;
    mutable const Token *m_current = nullptr; // m_toks[m_p] once read, else null
    Diagnostics &m_diag;
    bool m_library = false;
    int m_depth = 0;
};

// nested statements, parentheses or operators: far above what a person writes,
// far below what overflows the stack of the parser or the code generator
constexpr int kMaxNesting = 512;

} // namespace iec2c
