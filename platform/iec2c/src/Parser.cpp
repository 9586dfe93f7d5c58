/*
 * Turns the token stream of the Lexer into the declarations, statements and expressions of a Unit
 * by recursive descent. Tokens are read on demand into m_toks, and m_p marks the next one, so a
 * method can look several tokens ahead before it commits to a form. parseInto picks a parser for
 * each top-level declaration, and that parser descends through variable blocks and statements to
 * parseExpr, whose call chain encodes operator precedence. Errors are reported once through m_diag
 * and then thrown; the loops over declarations, fields of a block and statements catch
 * SyntaxError, skip ahead with syncTo and go on, so one run can report several errors. Nesting is
 * bounded both for the recursion, by Level, and for the finished expression trees, by nest.
 */
#include "Parser.h"

#include <algorithm>
#include <set>

namespace iec2c {

namespace {
// Words that expectIdent refuses as names. Words the parser handles specially but that are absent
// here, such as CONTINUE, STEP, ACTION, R_EDGE and TRUE, still pass as identifiers, so the code
// that looks for them has to check the following tokens or the context. The spelling is upper case
// because the lexer upper-cases identifiers.
const std::set<std::string> &reservedWords()
{
    static const std::set<std::string> words = {"IF", "THEN", "ELSIF", "ELSE", "END_IF", "CASE", "OF", "END_CASE",
        "FOR", "TO", "BY", "DO", "END_FOR", "WHILE", "END_WHILE", "REPEAT", "UNTIL", "END_REPEAT", "EXIT", "RETURN",
        "VAR", "VAR_INPUT", "VAR_OUTPUT", "VAR_IN_OUT", "VAR_EXTERNAL", "VAR_GLOBAL", "VAR_TEMP", "END_VAR", "CONSTANT",
        "RETAIN", "NON_RETAIN", "AT", "PROGRAM", "END_PROGRAM", "FUNCTION", "END_FUNCTION", "FUNCTION_BLOCK",
        "END_FUNCTION_BLOCK", "TYPE", "END_TYPE", "STRUCT", "END_STRUCT", "ARRAY", "CONFIGURATION", "END_CONFIGURATION",
        "RESOURCE", "END_RESOURCE", "ON", "TASK", "WITH", "AND", "OR", "XOR", "NOT", "MOD"};
    return words;
}
} // namespace

Parser::Parser(Lexer &lexer, Diagnostics &diag) : m_lexer(lexer), m_diag(diag) { }

// Reads from the lexer until the token at m_p + ahead is buffered or the source ends. Callers keep
// references to tokens while more are read, as parseAdd does with its operator, so m_toks must
// leave its elements in place when it grows at the back.
const Token &Parser::peekAhead(int ahead) const
{
    size_t i = m_p + size_t(ahead);
    while (i >= m_toks.size() && !m_atEnd) {
        m_toks.emplace_back();
        // The slot is added before the lexer fills it, so at the end of the source it is
        // overwritten with the End token. That makes End the last buffered element, and m_atEnd
        // stops further reading.
        if (!m_lexer.next(m_toks.back())) {
            m_toks.back() = m_lexer.endToken();
            m_atEnd = true;
        }
    }
    // A look past the end yields that End token, so lookahead needs no bounds check: with End at
    // index 4, asking for index 7 returns index 4.
    const Token &t = i < m_toks.size() ? m_toks[i] : m_toks.back();
    // Only the token at m_p is remembered, not one further ahead. Code that moves m_p must reset
    // m_current to null, as advance and dropRead do.
    if (i == m_p && i < m_toks.size())
        m_current = &t;
    return t;
}

// Frees the tokens already consumed so that the buffer does not grow with the whole source.
// Erasing invalidates references to tokens and shifts the positions, so this may run only between
// top-level declarations, where no method holds a token or a saved m_p.
void Parser::dropRead()
{
    m_toks.erase(m_toks.begin(), m_toks.begin() + std::ptrdiff_t(m_p));
    m_p = 0;
    m_current = nullptr;
}

const Token &Parser::advance()
{
    // The peek guarantees that the buffer is not empty, which the size() - 1 below relies on,
    // since that would wrap around for an empty one.
    const Token &t = peek();
    // The End token is never stepped over: once it is the current token, m_p stays and further
    // calls return it again. Loops that skip tokens must therefore test for End themselves.
    if (m_p < m_toks.size() - 1 || !m_atEnd) {
        ++m_p;
        m_current = nullptr;
    }
    // The consumed token stays in the buffer, so the reference remains usable until the next
    // dropRead.
    return t;
}

bool Parser::acceptOp(const char *op)
{
    if (!isOp(op))
        return false;
    advance();
    return true;
}

bool Parser::acceptKw(const char *kw)
{
    if (!isKw(kw))
        return false;
    advance();
    return true;
}

// Names a token for an error message. Names and operators are shown as written in the source, not
// upper-cased; a Time token is put together again from its type name and the literal text, giving
// for instance 'TIME#1s'.
static std::string describe(const Token &t)
{
    switch (t.kind) {
    case Token::End:
        return "end of file";
    case Token::String:
        return "string literal";
    case Token::Ident:
    case Token::Op:
        return "'" + t.raw + "'";
    case Token::Time:
        return "'" + t.text + "#" + t.raw + "'";
    default:
        return "'" + (t.raw.empty() ? t.text : t.raw) + "'";
    }
}

// Reports at the current token and throws, so it does not return. Callers depend on that: several
// use it as the last statement of a function or a switch case that has to return a value.
void Parser::fail(const std::string &message)
{
    const Token &t = peek();
    // Length of the marked source text. A string counts its decoded text plus two quotes, and a
    // Time token adds one for the '#': TIME with 1s gives 4 + 2 + 1 = 7. End has no text and is
    // marked with one column.
    int length = t.kind == Token::End ? 1
        : t.kind == Token::String     ? int(t.text.size()) + 2
        : t.kind == Token::Time       ? int(t.text.size() + t.raw.size()) + 1
        : t.kind == Token::Direct     ? int(t.text.size())
                                      : int(t.raw.size());
    m_diag.errorSpan(t.pos, length, message);
    throw SyntaxError();
}

void Parser::failHere(const char *expected)
{
    fail(std::string("syntax error: expected ") + expected + ", found " + describe(peek()));
}

void Parser::expectOp(const char *op)
{
    if (!acceptOp(op))
        failHere((std::string("'") + op + "'").c_str());
}

void Parser::expectKw(const char *kw)
{
    if (!acceptKw(kw))
        failHere(kw);
}

// Like expectKw, but the message also gives the line of the opening keyword, since a missing end
// keyword is often noticed far from the construct it belongs to.
void Parser::expectClosing(const char *kw, const char *opening, const SrcPos &openedAt)
{
    if (!acceptKw(kw))
        fail(std::string("syntax error: expected ") + kw + " (to close " + opening + " at line "
            + std::to_string(openedAt.line) + "), found " + describe(peek()));
}

// Counts one level of recursion for as long as the object lives, so each recursive method declares
// one as its first local.
Parser::Level::Level(Parser &p) : m_p(p)
{
    if (++m_p.m_depth > kMaxNesting) {
        // The destructor does not run for an object whose constructor throws, so the count is
        // taken back here; otherwise it would stay one too high for the rest of the parse.
        --m_p.m_depth;
        m_p.failNesting();
    }
}

// Throws its own type instead of SyntaxError, which is what the recovery points inside a
// declaration name in their catch clauses. The catch-all in parseInto takes both.
void Parser::failNesting()
{
    m_diag.error(peek().pos, "too many nested levels (limit is " + std::to_string(kMaxNesting) + ")");
    throw NestingError();
}

// Sets the depth of a node to one more than its deepest argument or parameter, and must run after
// the children are attached. Level cannot replace it: a + b + c + d is built in a loop without
// deeper recursion, yet each operator puts the previous tree one level further down. The limit
// protects recursive walks over the tree, including its destruction.
void Parser::nest(Expr &e)
{
    int d = 0;
    // Null children are skipped and count as depth 0.
    for (auto &a : e.args)
        if (a)
            d = std::max(d, a->depth);
    for (auto &p : e.params)
        if (p.value)
            d = std::max(d, p.value->depth);
    e.depth = d + 1;
    if (e.depth > kMaxNesting)
        failNesting();
}

// Accepts an identifier that is not reserved and returns its upper-case text; what goes into the
// message as the thing expected. On failure nothing is consumed, so recovery starts at the
// offending token.
std::string Parser::expectIdent(const char *what)
{
    const Token &t = peek();
    if (t.kind != Token::Ident || reservedWords().count(t.text))
        failHere(what);
    advance();
    return t.text;
}

// Skips to a point where parsing can resume. A ';' is consumed because it ends the broken item,
// while a stop word is left for the caller. If the current token already is a stop word nothing
// moves, so the caller must be able to handle each word it passes or it would loop forever.
void Parser::syncTo(std::initializer_list<const char *> stops)
{
    while (peek().kind != Token::End) {
        if (isOp(";")) {
            advance();
            return;
        }
        for (const char *s : stops)
            if (isKw(s))
                return;
        advance();
    }
}

void Parser::parseInto(Unit &unit, bool library)
{
    // Remembered for parsePou, which marks each POU of this source with it.
    m_library = library;
    while (peek().kind != Token::End) {
        dropRead();
        try {
            if (acceptKw("TYPE"))
                parseTypeBlock(unit);
            else if (acceptKw("FUNCTION_BLOCK"))
                unit.pous.push_back(parsePou(PouKind::FunctionBlock));
            else if (acceptKw("FUNCTION"))
                unit.pous.push_back(parsePou(PouKind::Function));
            else if (acceptKw("PROGRAM"))
                unit.pous.push_back(parsePou(PouKind::Program));
            else if (acceptKw("CONFIGURATION"))
                parseConfiguration(unit);
            else
                fail("syntax error: unexpected " + describe(peek()) + " outside a POU");
        } catch (...) {
            // a syntax error or a nesting too deep: skip to the start of the next declaration
            advance();
            // The words tested here are the ones the branches above accept, so the next pass
            // either starts a declaration or finds the end of the source. A POU that failed was
            // never added to the unit.
            while (peek().kind != Token::End && !isKw("TYPE") && !isKw("FUNCTION") && !isKw("FUNCTION_BLOCK")
                && !isKw("PROGRAM") && !isKw("CONFIGURATION"))
                advance();
        }
    }
}

void Parser::parseTypeBlock(Unit &unit)
{
    // Each type declaration recovers separately: the push_back is the last step, so a broken one
    // leaves nothing behind and the next is still read. The check for End sits outside the try, so
    // a missing END_TYPE goes up to parseInto instead of being retried here.
    while (!isKw("END_TYPE")) {
        if (peek().kind == Token::End)
            failHere("END_TYPE");
        try {
            TypeDecl td;
            td.pos = peek().pos;
            td.name = expectIdent("type name");
            expectOp(":");
            td.type = parseTypeExpr();
            if (acceptOp(":="))
                td.init = parseInit();
            expectOp(";");
            unit.types.push_back(std::move(td));
        } catch (const SyntaxError &) {
            syncTo({"END_TYPE"});
        }
    }
    advance();
    acceptOp(";");
}

TypeExprPtr Parser::parseTypeExpr()
{
    // Array elements and structure fields come back to this method, so ARRAY OF ARRAY OF ... would
    // otherwise recurse without bound.
    Level level(*this);
    auto ts = std::make_shared<TypeExpr>();
    ts->pos = peek().pos;
    if (acceptKw("ARRAY")) {
        ts->kind = TypeExpr::Array;
        expectOp("[");
        // One pair of bounds for each dimension: ARRAY [1..3, 0..7] OF INT gives the dims (1, 3)
        // and (0, 7) and the element type INT. Bounds are kept as expressions and are not
        // evaluated here.
        do {
            ExprPtr lo = parseExpr();
            expectOp("..");
            ExprPtr hi = parseExpr();
            ts->dims.emplace_back(std::move(lo), std::move(hi));
        } while (acceptOp(","));
        expectOp("]");
        expectKw("OF");
        ts->elem = parseTypeExpr();
        return ts;
    }
    if (acceptKw("STRUCT")) {
        ts->kind = TypeExpr::Struct;
        while (!acceptKw("END_STRUCT")) {
            // At End the closing keyword cannot match, so this call throws, with the line of
            // STRUCT in the message.
            if (peek().kind == Token::End)
                expectClosing("END_STRUCT", "STRUCT", ts->pos);
            TypeExpr::Field f;
            f.pos = peek().pos;
            f.name = expectIdent("field name");
            expectOp(":");
            f.type = parseTypeExpr();
            if (acceptOp(":="))
                f.init = parseInit();
            expectOp(";");
            ts->fields.push_back(std::move(f));
        }
        return ts;
    }
    if (acceptOp("(")) {
        ts->kind = TypeExpr::Enum;
        parseEnumValues(*ts);
        return ts;
    }
    if (isKw("STRING") || isKw("WSTRING")) {
        ts->kind = TypeExpr::String;
        ts->name = advance().text;
        // Both STRING[80] and STRING(80) are taken. Without a bracket, length stays unset.
        if (acceptOp("[")) {
            ts->length = parseExpr();
            expectOp("]");
        } else if (acceptOp("(")) {
            ts->length = parseExpr();
            expectOp(")");
        }
        return ts;
    }
    ts->kind = TypeExpr::Named;
    ts->name = expectIdent("type name");
    // INT (Red := 1, Green) is an enumeration on that base; INT (0..9) a subrange
    if (isOp("(") && peek(1).kind == Token::Ident && (isOp(":=", 2) || isOp(",", 2) || isOp(")", 2))) {
        advance();
        ts->kind = TypeExpr::Enum;
        parseEnumValues(*ts);
        return ts;
    }
    // What remains after the enumeration test, including named bounds: in INT (MIN..MAX) the name
    // is followed by '..', not by ':=', ',' or ')'. The name read before stays in ts->name as the
    // base type.
    if (isOp("(")) {
        advance();
        ts->kind = TypeExpr::Subrange;
        ts->lo = parseExpr();
        expectOp("..");
        ts->hi = parseExpr();
        expectOp(")");
    }
    return ts;
}

// after "(": value [:= constant], ... ")"
void Parser::parseEnumValues(TypeExpr &ts)
{
    // Keeps values and valueExprs the same length, with null where no constant is given: (Red :=
    // 1, Green) gives RED and GREEN with the expressions 1 and null.
    do {
        ts.values.push_back(expectIdent("enumeration value"));
        ts.valueExprs.push_back(acceptOp(":=") ? parseExpr() : nullptr);
    } while (acceptOp(","));
    expectOp(")");
}

InitPtr Parser::parseInit()
{
    // Initialisers nest through array items and structure fields, both of which call back here.
    Level level(*this);
    // The form is chosen by lookahead alone and nothing is consumed, so the chosen method reads
    // its own opening bracket. A parenthesis that is not followed by a name and ':=' starts an
    // ordinary expression, as in (A + 1) * 2.
    if (isOp("["))
        return parseArrayInit();
    // structure initialiser: ( name := ... )
    if (isOp("(") && peek(1).kind == Token::Ident && isOp(":=", 2))
        return parseStructInit();
    auto iv = std::make_shared<InitValue>();
    iv->pos = peek().pos;
    iv->expr = parseExpr();
    return iv;
}

InitPtr Parser::parseArrayInit()
{
    auto iv = std::make_shared<InitValue>();
    iv->kind = InitValue::ArrayList;
    iv->pos = peek().pos;
    expectOp("[");
    // An empty list [] is accepted and leaves items empty.
    if (!isOp("]")) {
        do {
            InitValue::Item item;
            item.pos = peek().pos;
            // An integer directly before '(' is a repeat count, as no expression has that form.
            // [3(0), 7] gives an item with repeat 3 and value 0, then a plain item 7; 3() leaves
            // the value null.
            if (peek().kind == Token::Int && isOp("(", 1)) {
                item.repeat = advance().ival;
                advance();
                if (!isOp(")"))
                    item.value = parseInit();
                expectOp(")");
            } else {
                item.value = parseInit();
            }
            iv->items.push_back(std::move(item));
        } while (acceptOp(","));
    }
    expectOp("]");
    return iv;
}

InitPtr Parser::parseStructInit()
{
    auto iv = std::make_shared<InitValue>();
    iv->kind = InitValue::StructList;
    iv->pos = peek().pos;
    expectOp("(");
    // parseInit has already seen a name and ':=' here, so there is at least one field. Fields are
    // kept in source order, and a repeated name is simply stored again.
    do {
        std::string name = expectIdent("field name");
        expectOp(":=");
        iv->fields.emplace_back(name, parseInit());
    } while (acceptOp(","));
    expectOp(")");
    return iv;
}

// Returns false without consuming anything when no variable section starts here, which is how
// callers find the end of the declarations. True means that a section was read or skipped.
bool Parser::parseVarBlock(std::vector<VarBlock> &blocks)
{
    static const std::pair<const char *, VarSection> kinds[] = {{"VAR_INPUT", VarSection::Input},
        {"VAR_OUTPUT", VarSection::Output}, {"VAR_IN_OUT", VarSection::InOut}, {"VAR_EXTERNAL", VarSection::External},
        {"VAR_GLOBAL", VarSection::Global}, {"VAR_TEMP", VarSection::Temp}, {"VAR", VarSection::Var}};
    // Neither section is parsed, only skipped to its END_VAR. A valid VAR_CONFIG does not get
    // here, because parseConfiguration takes it before it calls this method.
    if (isKw("VAR_ACCESS") || isKw("VAR_CONFIG")) {
        if (isKw("VAR_CONFIG"))
            m_diag.error(peek().pos, "VAR_CONFIG is only allowed in a configuration");
        else
            m_diag.warning(peek().pos, peek().text + " is ignored");
        while (peek().kind != Token::End && !isKw("END_VAR"))
            advance();
        expectKw("END_VAR");
        return true;
    }
    for (const auto &k : kinds) {
        if (isKw(k.first)) {
            VarBlock b;
            b.pos = peek().pos;
            advance();
            b.section = k.second;
            // Qualifiers may come in any order, and each one sets its own flag; combinations are
            // recorded as written.
            for (;;) {
                if (acceptKw("CONSTANT"))
                    b.constant = true;
                else if (acceptKw("RETAIN"))
                    b.retain = true;
                else if (acceptKw("NON_RETAIN"))
                    b.nonRetain = true;
                else
                    break;
            }
            parseVarDecls(b);
            blocks.push_back(std::move(b));
            return true;
        }
    }
    return false;
}

// Reads declarations up to and including END_VAR. When recovery reaches the end keyword of a POU
// instead, it returns with that keyword unread, so that parsePou can still close the POU.
void Parser::parseVarDecls(VarBlock &block)
{
    while (!acceptKw("END_VAR")) {
        if (peek().kind == Token::End)
            failHere("END_VAR");
        try {
            std::vector<std::pair<std::string, SrcPos>> names;
            if (isKw("AT"))
                names.emplace_back("", peek().pos); // a located variable without a name
            else
                do {
                    // The position is taken before expectIdent moves on, so that each name of a
                    // list keeps its own.
                    SrcPos pos = peek().pos;
                    names.emplace_back(expectIdent("variable name"), pos);
                } while (acceptOp(","));
            std::string location;
            if (acceptKw("AT")) {
                if (peek().kind != Token::Direct)
                    failHere("a located address such as %IX0.0");
                location = advance().text;
            }
            expectOp(":");
            TypeExprPtr type = parseTypeExpr();
            // Holds 'R' or 'F', the first letter of R_EDGE or F_EDGE, and 0 when neither is given.
            char edge = 0;
            if (isKw("R_EDGE") || isKw("F_EDGE"))
                edge = advance().text[0];
            InitPtr init;
            if (acceptOp(":="))
                init = parseInit();
            expectOp(";");
            // Runs only after the ';', so a broken declaration adds none of its names. A, B : INT
            // := 5; becomes two VarDecls that share one type object and one initialiser object, so
            // changing either through one variable changes it for the other.
            for (auto &n : names) {
                VarDecl d;
                d.name = n.first;
                d.pos = n.second;
                d.type = type;
                d.init = init;
                d.location = location;
                d.edge = edge;
                block.vars.push_back(std::move(d));
            }
        } catch (const SyntaxError &) {
            syncTo({"END_VAR", "END_PROGRAM", "END_FUNCTION", "END_FUNCTION_BLOCK"});
            if (isKw("END_PROGRAM") || isKw("END_FUNCTION") || isKw("END_FUNCTION_BLOCK"))
                return;
        }
    }
}

// Expects the opening keyword to be consumed already, so pos is the position of the name, and a
// missing end keyword is reported with the line of that name.
std::unique_ptr<Pou> Parser::parsePou(PouKind kind)
{
    auto pou = std::make_unique<Pou>();
    pou->kind = kind;
    pou->library = m_library;
    pou->pos = peek().pos;
    pou->name = expectIdent("POU name");
    const char *endKw = kind == PouKind::Function ? "END_FUNCTION"
        : kind == PouKind::FunctionBlock          ? "END_FUNCTION_BLOCK"
                                                  : "END_PROGRAM";
    // An error in the return type is reported but not skipped over: with the ':' missing in
    // FUNCTION F VAR_INPUT ..., the current token is still VAR_INPUT and the block is read
    // normally.
    try {
        if (kind == PouKind::Function) {
            expectOp(":");
            pou->returnType = parseTypeExpr();
        }
    } catch (const SyntaxError &) { }
    for (;;) {
        try {
            if (!parseVarBlock(pou->blocks))
                break;
        } catch (const SyntaxError &) {
            syncTo({"VAR", "VAR_INPUT", "VAR_OUTPUT", "VAR_IN_OUT", "VAR_EXTERNAL", "VAR_TEMP", endKw});
        }
    }
    pou->body = parseStatements({endKw});
    // Taken before the end keyword is consumed, so it points at that keyword.
    pou->endPos = peek().pos;
    expectClosing(endKw,
        kind == PouKind::Function         ? "FUNCTION"
            : kind == PouKind::FunctionBlock ? "FUNCTION_BLOCK"
                                             : "PROGRAM",
        pou->pos);
    acceptOp(";");
    return pou;
}

void Parser::parseConfiguration(Unit &unit)
{
    Configuration cfg;
    cfg.pos = peek().pos;
    cfg.name = expectIdent("configuration name");
    for (;;) {
        try {
            // Must be tested before parseVarBlock, which would report VAR_CONFIG as misplaced and
            // skip it.
            if (acceptKw("VAR_CONFIG")) {
                parseVarConfig(cfg);
                continue;
            }
            if (parseVarBlock(cfg.globals))
                continue;
            if (acceptKw("RESOURCE")) {
                parseResource(cfg);
                continue;
            }
            if (isKw("TASK") || isKw("PROGRAM")) {
                // the single-resource form: tasks and programs directly in the configuration
                if (cfg.resources.empty() || !cfg.resources.back().name.empty()) {
                    // A nameless resource collects these items. Consecutive ones share it, while a
                    // TASK or PROGRAM after a named RESOURCE starts another, because the last
                    // entry then has a name.
                    cfg.resources.emplace_back();
                    cfg.resources.back().pos = peek().pos;
                }
                parseResourceItem(cfg.resources.back());
                continue;
            }
            if (acceptKw("END_CONFIGURATION"))
                break;
            failHere("RESOURCE, TASK, PROGRAM or END_CONFIGURATION");
        } catch (const SyntaxError &) {
            // Each of these words is consumed by one of the branches above, so the loop makes
            // progress after an error. End has to be tested separately, as failHere would
            // otherwise report it again and again.
            syncTo({"RESOURCE", "TASK", "PROGRAM", "END_CONFIGURATION", "VAR_GLOBAL", "VAR_CONFIG"});
            if (peek().kind == Token::End)
                break;
        }
    }
    // Also reached when the source ends early, so the parts read so far are kept.
    unit.configs.push_back(std::move(cfg));
}

void Parser::parseVarConfig(Configuration &cfg)
{
    while (!acceptKw("END_VAR")) {
        if (peek().kind == Token::End)
            failHere("END_VAR");
        try {
            InstanceInit ii;
            ii.pos = peek().pos;
            // The path is split at the dots: RES1.MAIN.LAMP AT %QX0.0 : BOOL; gives three
            // elements, then the location and the type.
            ii.path.push_back(expectIdent("resource or program instance name"));
            while (acceptOp("."))
                ii.path.push_back(expectIdent("instance or variable name"));
            if (acceptKw("AT")) {
                if (peek().kind != Token::Direct)
                    failHere("a located address such as %IX0.0");
                ii.location = advance().text;
            }
            expectOp(":");
            ii.type = parseTypeExpr();
            if (acceptOp(":="))
                ii.init = parseInit();
            expectOp(";");
            cfg.instanceInits.push_back(std::move(ii));
        } catch (const SyntaxError &) {
            syncTo({"END_VAR", "END_CONFIGURATION"});
            // The keyword stays unread and ends the loop in parseConfiguration.
            if (isKw("END_CONFIGURATION"))
                return;
        }
    }
}

void Parser::parseResource(Configuration &cfg)
{
    Resource res;
    res.pos = peek().pos;
    res.name = expectIdent("resource name");
    expectKw("ON");
    // The processor name has to be present but is not stored.
    expectIdent("processor name");
    for (;;) {
        try {
            if (parseVarBlock(res.globals))
                continue;
            if (parseResourceItem(res))
                continue;
            if (acceptKw("END_RESOURCE")) {
                acceptOp(";");
                break;
            }
            failHere("TASK, PROGRAM or END_RESOURCE");
        } catch (const SyntaxError &) {
            syncTo({"TASK", "PROGRAM", "END_RESOURCE", "END_CONFIGURATION"});
            // END_CONFIGURATION here means that END_RESOURCE is missing. The resource is still
            // added with what was read, and the keyword is left for parseConfiguration.
            if (isKw("END_CONFIGURATION") || peek().kind == Token::End)
                break;
        }
    }
    cfg.resources.push_back(std::move(res));
}

// A TASK or PROGRAM declaration of a resource; false when neither comes next.
bool Parser::parseResourceItem(Resource &res)
{
    {
            if (acceptKw("TASK")) {
                TaskDecl t;
                t.pos = peek().pos;
                t.name = expectIdent("task name");
                expectOp("(");
                if (!isOp(")")) {
                    do {
                        std::string key = expectIdent("task property");
                        expectOp(":=");
                        ExprPtr v;
                        if (key == "MULTI" && isOp("[")) {
                            // MULTI := [a, b]: any of the signals starts the task
                            advance();
                            v = parseExpr();
                            // The list is folded into one expression from the left: [a, b, c]
                            // becomes (a OR b) OR c, with the position of the task on the OR
                            // nodes. It ends up in t.single just like SINGLE, so if both are given
                            // the later one wins.
                            while (acceptOp(","))
                                v = makeBinary("OR", std::move(v), parseExpr(), t.pos);
                            expectOp("]");
                        } else {
                            v = parseExpr();
                        }
                        // The value is parsed before the key is judged, so an unknown property
                        // costs one error and the remaining properties are still read.
                        if (key == "SINGLE" || key == "MULTI")
                            t.single = std::move(v);
                        else if (key == "INTERVAL")
                            t.interval = std::move(v);
                        else if (key == "PRIORITY")
                            t.priority = std::move(v);
                        else
                            m_diag.error(t.pos, "unknown task property '" + key + "'");
                    } while (acceptOp(","));
                }
                expectOp(")");
                expectOp(";");
                res.tasks.push_back(std::move(t));
                return true;
            }
            if (acceptKw("PROGRAM")) {
                ProgramInstance pi;
                // NON_RETAIN is accepted but sets nothing, so retain records only an explicit
                // RETAIN.
                if (acceptKw("RETAIN"))
                    pi.retain = true;
                else
                    acceptKw("NON_RETAIN");
                pi.pos = peek().pos;
                pi.name = expectIdent("program instance name");
                if (acceptKw("WITH"))
                    pi.task = expectIdent("task name");
                expectOp(":");
                pi.type = expectIdent("program type name");
                if (acceptOp("(")) {
                    if (!isOp(")"))
                        parseCallParams(pi.params);
                    expectOp(")");
                }
                expectOp(";");
                res.programs.push_back(std::move(pi));
                return true;
            }
    }
    return false;
}

// Leaves the word that ended the list unread. The list may also have ended at the end of the
// source or of the POU, so the caller must check for the keyword it needs.
StmtList Parser::parseStatements(std::initializer_list<const char *> terminators)
{
    StmtList list;
    for (;;) {
        if (peek().kind == Token::End)
            return list;
        for (const char *t : terminators)
            if (isKw(t))
                return list;
        // a POU end always stops a statement list, so a missing END_IF does not swallow the file
        if (isKw("END_PROGRAM") || isKw("END_FUNCTION") || isKw("END_FUNCTION_BLOCK") || isKw("FUNCTION")
            || isKw("FUNCTION_BLOCK") || isKw("PROGRAM") || isKw("CONFIGURATION"))
            return list;
        try {
            StmtPtr s = parseStatement();
            if (s)
                list.push_back(std::move(s));
        } catch (const SyntaxError &) {
            // m_p can be compared before and after, since the buffer is not trimmed inside a
            // declaration.
            size_t before = m_p;
            syncTo({"END_IF", "END_FOR", "END_WHILE", "END_REPEAT", "END_CASE", "ELSE", "ELSIF", "UNTIL", "END_PROGRAM",
                "END_FUNCTION", "END_FUNCTION_BLOCK", "IF", "FOR", "WHILE", "REPEAT", "CASE"});
            bool atTerminator = false;
            for (const char *t : terminators)
                if (isKw(t))
                    atTerminator = true;
            // If syncTo did not move, the statement failed on a closing word that this list does
            // not expect, such as END_IF without an IF. The next pass would fail on the same token
            // forever, so it is reported and consumed here.
            if (!atTerminator && m_p == before
                && (isKw("END_IF") || isKw("END_FOR") || isKw("END_WHILE") || isKw("END_REPEAT") || isKw("END_CASE")
                    || isKw("ELSE") || isKw("ELSIF") || isKw("UNTIL"))) {
                m_diag.error(peek().pos, "syntax error: unexpected " + describe(peek()));
                advance();
                acceptOp(";");
            }
        }
    }
}

// Parses one statement with its ';'. Null means that something was skipped, and callers then add
// nothing. After the end keyword of a compound statement the ';' is optional, while simple
// statements require it.
StmtPtr Parser::parseStatement()
{
    Level level(*this);
    auto st = std::make_unique<Stmt>();
    st->pos = peek().pos;
    if (acceptOp(";")) {
        st->kind = Stmt::Empty;
        return st;
    }
    if (acceptKw("IF")) {
        st->kind = Stmt::If;
        st->value = parseExpr();
        expectKw("THEN");
        // Stops at whichever of the three words comes first and leaves it unread, so the ELSIF
        // loop and the ELSE test below can choose by it.
        st->body = parseStatements({"ELSIF", "ELSE", "END_IF"});
        while (acceptKw("ELSIF")) {
            ExprPtr c = parseExpr();
            expectKw("THEN");
            st->elsifs.emplace_back(std::move(c), parseStatements({"ELSIF", "ELSE", "END_IF"}));
        }
        if (acceptKw("ELSE"))
            st->elseBody = parseStatements({"END_IF"});
        expectClosing("END_IF", "IF", st->pos);
        acceptOp(";");
        return st;
    }
    if (acceptKw("CASE")) {
        st->kind = Stmt::Case;
        st->value = parseExpr();
        expectKw("OF");
        parseCaseArms(*st);
        expectClosing("END_CASE", "CASE", st->pos);
        acceptOp(";");
        return st;
    }
    if (acceptKw("FOR")) {
        st->kind = Stmt::For;
        auto v = std::make_unique<Expr>();
        v->kind = Expr::Name;
        v->pos = peek().pos;
        v->name = expectIdent("control variable");
        st->target = std::move(v);
        expectOp(":=");
        st->value = parseExpr();
        expectKw("TO");
        st->to = parseExpr();
        // Without BY, st->by stays null.
        if (acceptKw("BY"))
            st->by = parseExpr();
        expectKw("DO");
        st->body = parseStatements({"END_FOR"});
        expectClosing("END_FOR", "FOR", st->pos);
        acceptOp(";");
        return st;
    }
    if (acceptKw("WHILE")) {
        st->kind = Stmt::While;
        st->value = parseExpr();
        expectKw("DO");
        st->body = parseStatements({"END_WHILE"});
        expectClosing("END_WHILE", "WHILE", st->pos);
        acceptOp(";");
        return st;
    }
    if (acceptKw("REPEAT")) {
        st->kind = Stmt::Repeat;
        st->body = parseStatements({"UNTIL"});
        // UNTIL ends the body, and the condition stands between it and END_REPEAT, so REPEAT has
        // two closing checks against the same opening line.
        expectClosing("UNTIL", "REPEAT", st->pos);
        st->value = parseExpr();
        expectClosing("END_REPEAT", "REPEAT", st->pos);
        acceptOp(";");
        return st;
    }
    if (acceptKw("EXIT")) {
        st->kind = Stmt::Exit;
        expectOp(";");
        return st;
    }
    if (acceptKw("RETURN")) {
        st->kind = Stmt::Return;
        expectOp(";");
        return st;
    }
    // Rejected only as a complete statement: the word is not reserved, so CONTINUE := 1; remains
    // an assignment to a variable of that name.
    if (isKw("CONTINUE") && isOp(";", 1))
        fail("CONTINUE is not supported: end the loop's body with IF instead");
    if (skipSfcElement())
        return nullptr;
    if (peek().kind == Token::Direct) {
        // %QX0.1 := ...
        auto d = std::make_unique<Expr>();
        d->kind = Expr::Name;
        d->pos = peek().pos;
        d->name = advance().text;
        st->kind = Stmt::Assign;
        st->target = std::move(d);
        expectOp(":=");
        st->value = parseExpr();
        expectOp(";");
        return st;
    }
    // A stray closing word such as END_IF ends up here, and the recovery in parseStatements then
    // deals with it.
    if (peek().kind != Token::Ident || reservedWords().count(peek().text))
        failHere("a statement");
    // The statement is known to be an assignment or a call only after the whole left side is read,
    // so A.B[2] is parsed first and the next token decides.
    ExprPtr lhs = parsePostfix(nullptr);
    if (acceptOp(":=")) {
        st->kind = Stmt::Assign;
        st->target = std::move(lhs);
        st->value = parseExpr();
        if (!isOp(";"))
            failHere("';'");
        advance();
        return st;
    }
    if (lhs->kind == Expr::Call) {
        st->kind = Stmt::CallStmt;
        st->value = std::move(lhs);
        if (!isOp(";"))
            failHere("';'");
        advance();
        return st;
    }
    // Reached by a lone operand such as X; and throws, so the function has no return after it.
    failHere("':=' or a call");
}

// An SFC element written into a Structured Text body: one error at its keyword,
// then the element is skipped to its end keyword.
bool Parser::skipSfcElement()
{
    static const std::pair<const char *, const char *> elements[] = {{"INITIAL_STEP", "END_STEP"},
        {"STEP", "END_STEP"}, {"TRANSITION", "END_TRANSITION"}, {"ACTION", "END_ACTION"}};
    for (const auto &el : elements) {
        // The keyword counts only when a name or '(' follows. STEP := STEP + 1; therefore remains
        // an assignment to a variable called STEP.
        if (!isKw(el.first) || !(peek(1).kind == Token::Ident || isOp("(", 1)))
            continue;
        const Token &t = peek();
        m_diag.errorSpan(t.pos, int(t.raw.size()),
            std::string("SFC element ") + el.first + " is not supported in a Structured Text body");
        // A ';' does not stop the skipping, because the element may contain statements of its own.
        // The POU ends do, so a missing END_STEP loses at most the rest of this body.
        while (peek().kind != Token::End && !isKw(el.second) && !isKw("END_PROGRAM") && !isKw("END_FUNCTION_BLOCK")
            && !isKw("END_FUNCTION"))
            advance();
        if (acceptKw(el.second))
            acceptOp(";");
        return true;
    }
    return false;
}

// Reads the arms and the ELSE part but leaves END_CASE for the caller to check.
void Parser::parseCaseArms(Stmt &st)
{
    while (!isKw("END_CASE") && !isKw("ELSE")) {
        if (peek().kind == Token::End)
            expectClosing("END_CASE", "CASE", st.pos);
        Stmt::CaseArm arm;
        arm.pos = peek().pos;
        do {
            // A single value leaves hi null: 1, 3..5: gives one label with lo 1 and one with lo 3
            // and hi 5.
            Stmt::CaseLabel l;
            l.lo = parseExpr();
            if (acceptOp(".."))
                l.hi = parseExpr();
            arm.labels.push_back(std::move(l));
        } while (acceptOp(","));
        expectOp(":");
        // the body ends where the next label starts: a literal, an enum value or a name followed by ':' or ','
        for (;;) {
            if (isKw("END_CASE") || isKw("ELSE") || peek().kind == Token::End)
                break;
            const Token &t = peek();
            bool label = false;
            // No statement starts with a number or a minus sign, so either one must be the next
            // label.
            if (t.kind == Token::Int || (t.kind == Token::Op && t.text == "-"))
                label = true;
            else if (t.kind == Token::Ident && !reservedWords().count(t.text)
                && (isOp(":", 1) || isOp(",", 1) || isOp("..", 1) || isOp("#", 1)))
                label = true;
            if (label)
                break;
            // Ends the arm only. The outer loop then tries to read a label from this word, and the
            // resulting SyntaxError leaves the CASE.
            if (isKw("END_PROGRAM") || isKw("END_FUNCTION") || isKw("END_FUNCTION_BLOCK"))
                break;
            try {
                StmtPtr s = parseStatement();
                if (s)
                    arm.body.push_back(std::move(s));
            } catch (const SyntaxError &) {
                // The stop words are all tested at the top of the loop, so none of them can hold
                // it in place. Words such as END_IF are not in the list and are skipped.
                syncTo({"END_CASE", "ELSE", "END_PROGRAM", "END_FUNCTION", "END_FUNCTION_BLOCK"});
            }
        }
        st.arms.push_back(std::move(arm));
    }
    if (acceptKw("ELSE"))
        st.elseBody = parseStatements({"END_CASE"});
}

// Takes ownership of both operands; a is the left one. It can throw through nest when the tree
// becomes too deep.
ExprPtr Parser::makeBinary(const std::string &op, ExprPtr a, ExprPtr b, const SrcPos &pos)
{
    auto e = std::make_unique<Expr>();
    e->kind = Expr::Binary;
    e->name = op;
    e->pos = pos;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    nest(*e);
    return e;
}

// Entry to the precedence chain. Each method below reads its operands with the next tighter one,
// from OR through XOR, AND, equality, ordering, addition, multiplication and the unary operators
// to '**'. A bracketed operand comes back here, and each pair of brackets costs two levels, one
// here and one in parseUnary.
ExprPtr Parser::parseExpr()
{
    Level level(*this);
    return parseOr();
}

ExprPtr Parser::parseOr()
{
    ExprPtr e = parseXor();
    while (isKw("OR")) {
        SrcPos pos = advance().pos;
        e = makeBinary("OR", std::move(e), parseXor(), pos);
    }
    return e;
}

ExprPtr Parser::parseXor()
{
    ExprPtr e = parseAnd();
    while (isKw("XOR")) {
        SrcPos pos = advance().pos;
        e = makeBinary("XOR", std::move(e), parseAnd(), pos);
    }
    return e;
}

ExprPtr Parser::parseAnd()
{
    ExprPtr e = parseCompare();
    // Both spellings give a node named AND, so later code has one case to handle.
    while (isKw("AND") || isOp("&")) {
        SrcPos pos = advance().pos;
        e = makeBinary("AND", std::move(e), parseCompare(), pos);
    }
    return e;
}

ExprPtr Parser::parseCompare()
{
    ExprPtr e = parseRelation();
    // Equality binds more loosely than ordering, so A < B = C is read as (A < B) = C.
    while (isOp("=") || isOp("<>")) {
        const Token &t = advance();
        e = makeBinary(t.text, std::move(e), parseRelation(), t.pos);
    }
    return e;
}

ExprPtr Parser::parseRelation()
{
    ExprPtr e = parseAdd();
    while (isOp("<") || isOp(">") || isOp("<=") || isOp(">=")) {
        const Token &t = advance();
        e = makeBinary(t.text, std::move(e), parseAdd(), t.pos);
    }
    return e;
}

ExprPtr Parser::parseAdd()
{
    ExprPtr e = parseMul();
    // Using the tree so far as the left operand makes the operators group from the left: 10 - 4 -
    // 3 becomes (10 - 4) - 3, which is 3 and not 9.
    while (isOp("+") || isOp("-")) {
        const Token &t = advance();
        e = makeBinary(t.text, std::move(e), parseMul(), t.pos);
    }
    return e;
}

ExprPtr Parser::parseMul()
{
    ExprPtr e = parseUnary();
    while (isOp("*") || isOp("/") || isKw("MOD")) {
        const Token &t = advance();
        e = makeBinary(t.text, std::move(e), parseUnary(), t.pos);
    }
    return e;
}

ExprPtr Parser::parseUnary()
{
    Level level(*this);
    // NOT(IN := X) has a named parameter, which an expression in brackets cannot have, so it is
    // passed on to parsePrimary as a call. Telling the two apart takes a look three tokens ahead.
    bool notCall = isKw("NOT") && isOp("(", 1) && peek(2).kind == Token::Ident && (isOp(":=", 3) || isOp("=>", 3));
    if ((isOp("-") || isOp("+") || isKw("NOT")) && !notCall) {
        const Token &t = advance();
        // NOT(x) written as a call stays a unary operator
        ExprPtr operand = parseUnary();
        if (t.text == "+")
            return operand;
        // The sign is folded into the literal as a flag, because ival is unsigned and holds only
        // the magnitude. A literal that is already negative gets a NEG node around it instead, so
        // - -5 does not lose a sign. In -2 ** 2 the operand is the whole power, so the result is
        // NEG(2 ** 2).
        if (t.text == "-" && (operand->kind == Expr::IntLit || operand->kind == Expr::RealLit) && !operand->negative) {
            operand->negative = true;
            operand->pos = t.pos;
            return operand;
        }
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Unary;
        e->name = t.text == "-" ? "NEG" : "NOT";
        e->pos = t.pos;
        e->args.push_back(std::move(operand));
        nest(*e);
        return e;
    }
    return parsePower();
}

ExprPtr Parser::parsePower()
{
    ExprPtr e = parsePrimary();
    // Groups from the left as well: 2 ** 3 ** 2 is (2 ** 3) ** 2 = 64. The exponent is a primary,
    // so a signed one needs brackets, as in 2 ** (-1).
    while (isOp("**")) {
        SrcPos pos = advance().pos;
        e = makeBinary("**", std::move(e), parsePrimary(), pos);
    }
    return e;
}

ExprPtr Parser::parsePrimary()
{
    // The reference is still read after advance, which is fine because consumed tokens stay
    // buffered.
    const Token &t = peek();
    auto e = std::make_unique<Expr>();
    e->pos = t.pos;
    switch (t.kind) {
    case Token::Int:
        advance();
        e->kind = Expr::IntLit;
        e->ival = t.ival;
        return e;
    case Token::Real:
        advance();
        e->kind = Expr::RealLit;
        e->rval = t.rval;
        return e;
    case Token::String:
        advance();
        e->kind = Expr::StrLit;
        e->sval = t.text;
        return e;
    case Token::Time:
        advance();
        e->kind = Expr::TimeLit;
        e->typeName = t.text;
        e->sval = t.raw;
        return e;
    case Token::Op:
        if (t.text == "(") {
            advance();
            ExprPtr inner = parseExpr();
            expectOp(")");
            // Brackets leave no node of their own; the grouping is expressed by the shape of the
            // tree.
            return inner;
        }
        // Throws, so control does not fall into the next case.
        failHere("an expression");
    case Token::Direct:
        advance();
        e->kind = Expr::Name;
        e->name = t.text; // direct address used as a variable
        return e;
    case Token::Ident:
        if (t.text == "TRUE" || t.text == "FALSE") {
            advance();
            e->kind = Expr::BoolLit;
            e->ival = t.text == "TRUE";
            return e;
        }
        if (isOp("#", 1)) {
            // typed literal INT#5, REAL#1.5, BOOL#TRUE, COLOR#RED
            std::string type = advance().text;
            advance();
            const Token &v = peek();
            // A name after '#' is an enumeration value, except TRUE and FALSE, which go on to
            // become the literal inside a TypedLit. COLOR#RED gives an EnumLit; BOOL#TRUE gives a
            // TypedLit holding a BoolLit.
            if (v.kind == Token::Ident && v.text != "TRUE" && v.text != "FALSE") {
                advance();
                e->kind = Expr::EnumLit;
                e->typeName = type;
                e->name = v.text;
                return e;
            }
            bool neg = false;
            // The sign is handled here because parsePrimary does not accept one: INT#-5 becomes a
            // TypedLit around the literal 5 with negative set.
            if (isOp("-") || isOp("+")) {
                neg = advance().text == "-";
            }
            ExprPtr inner = parsePrimary();
            if (neg)
                inner->negative = true;
            e->kind = Expr::TypedLit;
            e->typeName = type;
            e->args.push_back(std::move(inner));
            nest(*e);
            return e;
        }
        if (reservedWords().count(t.text)) {
            // the block forms AND(a, b), OR(...), XOR(...), MOD(...) that diagram bodies produce
            bool callable = t.text == "AND" || t.text == "OR" || t.text == "XOR" || t.text == "MOD" || t.text == "NOT";
            if (!callable || !isOp("(", 1))
                failHere("an expression");
        }
        return parsePostfix(nullptr);
    default:
        failHere("an expression");
    }
}

// With a null base, the current token is consumed as the name without a check, so the caller must
// have made sure that it is suitable. Suffixes are then applied from left to right, each node
// wrapping the previous one: A.B[2] becomes an Index over a Member over the name A.
ExprPtr Parser::parsePostfix(ExprPtr base)
{
    if (!base) {
        const Token &t = advance();
        base = std::make_unique<Expr>();
        base->kind = Expr::Name;
        base->name = t.text;
        base->pos = t.pos;
        if (isOp("(")) {
            advance();
            // A call on a plain name keeps that name in the node and has no args; the parameters
            // go into params.
            base->kind = Expr::Call;
            if (!isOp(")"))
                parseCallParams(base->params);
            expectOp(")");
            nest(*base);
        }
    }
    for (;;) {
        if (isOp(".")) {
            SrcPos pos = advance().pos;
            auto m = std::make_unique<Expr>();
            m->kind = Expr::Member;
            m->pos = pos;
            const Token &f = peek();
            if (f.kind == Token::Int) {
                // bit access x.3
                advance();
                // The bit number becomes the member name, so X.3 is a Member called "3".
                m->name = std::to_string(f.ival);
            } else {
                if (f.kind != Token::Ident)
                    failHere("a member name");
                m->name = advance().text;
            }
            m->args.push_back(std::move(base));
            nest(*m);
            base = std::move(m);
        } else if (isOp("[")) {
            SrcPos pos = advance().pos;
            auto ix = std::make_unique<Expr>();
            ix->kind = Expr::Index;
            ix->pos = pos;
            // The indexed expression is args[0] and the subscripts follow it: M[1, 2] has three
            // args.
            ix->args.push_back(std::move(base));
            do {
                ix->args.push_back(parseExpr());
            } while (acceptOp(","));
            expectOp("]");
            nest(*ix);
            base = std::move(ix);
        } else if (isOp("(") && (base->kind == Expr::Index || base->kind == Expr::Member)) {
            SrcPos pos = advance().pos;
            auto call = std::make_unique<Expr>();
            call->kind = Expr::Call;
            call->pos = pos;
            // Unlike a call on a plain name, the callee is an expression here and sits in args[0];
            // the name of the node is not set.
            call->args.push_back(std::move(base)); // the instance
            if (!isOp(")"))
                parseCallParams(call->params);
            expectOp(")");
            nest(*call);
            return call;
        } else {
            return base;
        }
    }
}

// Expects at least one parameter and leaves the ')' to the caller, which also handles an empty
// list.
void Parser::parseCallParams(std::vector<Expr::Param> &params)
{
    do {
        Expr::Param p;
        p.pos = peek().pos;
        // Looks at the token after the name before consuming anything, since a positional argument
        // may start with a name too. An unnamed parameter leaves p.name empty.
        if (peek().kind == Token::Ident && (isOp(":=", 1) || isOp("=>", 1))) {
            p.name = advance().text;
            p.output = advance().text == "=>";
        } else if (isKw("NOT") && peek(1).kind == Token::Ident && isOp("=>", 2)) {
            advance();
            p.negated = true;
            p.name = advance().text;
            advance();
            p.output = true;
        }
        p.value = parseExpr();
        params.push_back(std::move(p));
    } while (acceptOp(","));
}

} // namespace iec2c
