/*
 * Renders the paths that arrive at an input as Structured Text boolean expressions and applies
 * negation, storage and edge modifiers to them. ComputeExpression collects the paths, factors them
 * when there are several and has the resulting tree written out with AND and OR. The modifiers
 * take such an expression and either wrap it or append statements to the program in the shared
 * PouBodyState, returning the text that completes or reads those statements. Order therefore
 * matters: a caller has to apply the modifier before it appends the statement that uses the
 * result.
 */
#include "Expression.h"

#include <iterator>

namespace generator {

// Both are held by reference, so the state and the host must outlive the generator.
ExpressionGenerator::ExpressionGenerator(PouBodyState &state, DiagramHost &host) : m_state(state), m_host(host) { }

namespace {

void moveAppend(ChunkList &to, ChunkList &from)
{
    // The chunks are moved out, so the source list keeps its size but its contents must not be
    // read afterwards.
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

std::optional<ChunkList> ExpressionGenerator::ComputeExpression(
    const std::vector<Connection> &connections, bool order, bool toInout)
{
    PathList paths = GeneratePaths(connections, order, toInout);
    if (paths.empty())
        return std::nullopt;
    if (paths.size() == 1 && paths.front().kind == PathTerm::Kind::Leaf)
        return std::move(paths.front().chunks); // what ComputePaths gives for a leaf
    if (paths.size() == 1)
        return computePaths(std::move(paths.front()), true);
    // Factoring may merge the paths into a single term; only when several remain is an OR put
    // around them.
    PathList f = FactorizePaths(paths);
    if (f.size() >= 2)
        return computePaths(PathTerm::Parallel(std::move(f)), true);
    return computePaths(std::move(f.front()), true);
}

ChunkList ExpressionGenerator::ComputePaths(const PathTerm &paths, bool first) const
{
    // Works on a copy, because the private overload empties the tree it is given.
    return computePaths(PathTerm(paths), first);
}

// Takes the leaves' chunks over rather than copying them.
ChunkList ExpressionGenerator::computePaths(PathTerm &&paths, bool first) const
{
    switch (paths.kind) {
    case PathTerm::Kind::Rail:
        return {Chunk("TRUE")};
    case PathTerm::Kind::Leaf:
        return std::move(paths.chunks);
    case PathTerm::Kind::Series: {
        std::vector<ChunkList> parts;
        parts.reserve(paths.members.size());
        // Members are rendered with first off, so a parallel group inside a series gets its
        // brackets, as in a AND (b OR c). A series inside a parallel group needs none, since AND
        // binds tighter than OR.
        for (auto &m : paths.members)
            parts.push_back(computePaths(std::move(m), false));
        return JoinList({Chunk(" AND ")}, std::move(parts));
    }
    case PathTerm::Kind::Parallel:
        break;
    }
    // One rail among the branches makes the whole OR true, so the other branches are not rendered.
    for (const auto &m : paths.members) {
        if (m.kind == PathTerm::Kind::Rail)
            return {Chunk("TRUE")};
    }
    std::vector<ChunkList> parts;
    parts.reserve(paths.members.size());
    for (auto &m : paths.members)
        parts.push_back(computePaths(std::move(m), false));
    ChunkList joined = JoinList({Chunk(" OR ")}, std::move(parts));
    if (first)
        return joined;
    ChunkList out;
    out.reserve(joined.size() + 2);
    out.push_back(Chunk("("));
    moveAppend(out, joined);
    out.push_back(Chunk(")"));
    return out;
}

ChunkList ExpressionGenerator::ExtractModifier(
    const Modifiers &variable, const ChunkList &expression, const TagPath &varInfo)
{
    if (Unmodified(variable))
        return expression;
    return ExtractModifier(variable, ChunkList(expression), varInfo);
}

ChunkList ExpressionGenerator::ExtractModifier(
    const Modifiers &variable, ChunkList &&expression, const TagPath &varInfo)
{
    // The first modifier that applies returns, in the order negation, set or reset, edge.
    if (variable.negated) {
        ChunkList out;
        out.reserve(expression.size() + 2);
        out.push_back(Chunk("NOT(", m_state.Extended(varInfo, "negated")));
        moveAppend(out, expression);
        out.push_back(Chunk(")"));
        return out;
    }
    if (variable.storage == "set" || variable.storage == "reset") {
        ChunkList &program = m_state.Program;
        // The statement is left open here. For an expression x the program gets "IF x THEN", the
        // caller has to write the target and ":=", and the returned text supplies the value and
        // the END_IF, still without its closing semicolon.
        program.push_back(Chunk(m_state.CurrentIndent + "IF ", m_state.Extended(varInfo, variable.storage)));
        moveAppend(program, expression);
        program.push_back(Chunk(" THEN\n  "));
        if (variable.storage == "set")
            return {Chunk("TRUE; (*set*)\n" + m_state.CurrentIndent + "END_IF")};
        return {Chunk("FALSE; (*reset*)\n" + m_state.CurrentIndent + "END_IF")};
    }
    if (variable.edge == "rising")
        return AddTrigger("R_TRIG", std::move(expression), m_state.Extended(varInfo, "rising"));
    if (variable.edge == "falling")
        return AddTrigger("F_TRIG", std::move(expression), m_state.Extended(varInfo, "falling"));
    return std::move(expression);
}

ChunkList ExpressionGenerator::AddTrigger(const std::string &edge, const ChunkList &expression, const TagPath &varInfo)
{
    return AddTrigger(edge, ChunkList(expression), varInfo);
}

ChunkList ExpressionGenerator::AddTrigger(const std::string &edge, ChunkList &&expression, const TagPath &varInfo)
{
    auto &sections = m_state.Interface;
    if (sections.empty() || sections.back().keyword != "VAR" || sections.back().qualifier || sections.back().located)
        sections.push_back(InterfaceSection {"VAR", std::nullopt, false, {}});
    // An edge type not used before counts from 0, so R_TRIG1 is tried first. If the interface
    // already holds that name, R_TRIG2 is taken and the next search starts at 3.
    int number = m_lastTrigger[edge] + 1;
    std::string name = edge + std::to_string(number);
    while (IsAlreadyDefined(name))
        name = edge + std::to_string(++number);
    m_lastTrigger[edge] = number;
    sections.back().variables.push_back(InterfaceVariable {edge, name, std::nullopt, std::nullopt, {}});

    ChunkList &program = m_state.Program;
    // The trigger must be called before a statement reads its Q, so the call is appended at once:
    // x becomes "R_TRIG1(CLK := x);" in the program and R_TRIG1.Q in the expression.
    program.push_back(Chunk(m_state.CurrentIndent));
    program.push_back(Chunk(name, varInfo));
    program.push_back(Chunk("(CLK := "));
    moveAppend(program, expression);
    program.push_back(Chunk(");\n"));
    return {Chunk(name + ".Q", varInfo)};
}

bool ExpressionGenerator::IsAlreadyDefined(const std::string &name) const
{
    const auto &sections = m_state.Interface;
    bool shrunk = m_indexedPerSection.size() > sections.size();
    // Fewer sections or variables than were indexed mean that names have gone, so the index is
    // rebuilt. Only the counts are compared: a variable renamed in place would go unnoticed.
    for (size_t i = 0; !shrunk && i < m_indexedPerSection.size(); ++i)
        shrunk = sections[i].variables.size() < m_indexedPerSection[i];
    if (shrunk) {
        m_declared.clear();
        m_indexedPerSection.clear();
    }
    m_indexedPerSection.resize(sections.size(), 0);
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto &variables = sections[i].variables;
        // Reads only the variables added since the last call, so repeated lookups do not scan the
        // whole interface again.
        for (size_t j = m_indexedPerSection[i]; j < variables.size(); ++j)
            m_declared.insert(variables[j].name);
        m_indexedPerSection[i] = variables.size();
    }
    return m_declared.count(name) > 0;
}

void ExpressionGenerator::IndentRight() { m_state.CurrentIndent += "  "; }

void ExpressionGenerator::IndentLeft()
{
    // Without this test the unsigned subtraction would wrap round on an indent shorter than one
    // step.
    if (m_state.CurrentIndent.size() >= 2)
        m_state.CurrentIndent.resize(m_state.CurrentIndent.size() - 2);
}

} // namespace generator
