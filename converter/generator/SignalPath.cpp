/*
 * Walks a ladder or function block diagram backwards from a set of wires, builds terms for the
 * value on them, and merges alternatives that share their rail-side end. GeneratePaths dispatches
 * on the element behind a wire and recurs through contacts and coils, while connectors and in-out
 * variables go through ComputeExpression. Elements are read through m_host; m_state holds the
 * growing statement list and the memo of finished connectors and in-out variables, so a walk can
 * also append statements. Malformed input ends it with a PLCGenException.
 */
#include "SignalPath.h"

#include "Expression.h"
#include "ExpressionCheck.h"

#include <algorithm>
#include <unordered_map>

namespace generator {

namespace {

int kindRank(PathTerm::Kind k)
{
    switch (k) {
    case PathTerm::Kind::Rail:
        return 0;
    case PathTerm::Kind::Leaf:
        return 1;
    case PathTerm::Kind::Series:
        return 2;
    case PathTerm::Kind::Parallel:
        return 3;
    }
    return 4;
}

// Structural key: equal keys exactly for terms that compare equal.
std::string termKey(const PathTerm &t)
{
    // A series of leaves a and b gives S{La|Lb|}, with a and b standing for their LeafForm text;
    // the leading letter keeps it apart from a parallel of the same members.
    switch (t.kind) {
    case PathTerm::Kind::Rail:
        return "R";
    case PathTerm::Kind::Leaf:
        return "L" + LeafForm(t.chunks);
    default: {
        std::string out = t.kind == PathTerm::Kind::Series ? "S{" : "P{";
        for (const auto &m : t.members)
            out += termKey(m) + "|";
        return out + "}";
    }
    }
}

} // namespace

std::string LeafForm(const ChunkList &chunks) { return plcgen::ChunkListText(chunks); }

int ComparePaths(const PathTerm &a, const PathTerm &b)
{
    if (a.kind != b.kind)
        return kindRank(a.kind) < kindRank(b.kind) ? -1 : 1;
    switch (a.kind) {
    case PathTerm::Kind::Rail:
        return 0;
    case PathTerm::Kind::Leaf: {
        // string::compare promises no more than a sign, so it is brought to the -1, 0 or 1 of the
        // other branches.
        const int c = LeafForm(a.chunks).compare(LeafForm(b.chunks));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
        break;
    }
    // The first differing member decides. Without one in the common length the shorter term comes
    // first, so (A) precedes (A, B).
    const size_t n = std::min(a.members.size(), b.members.size());
    for (size_t i = 0; i < n; ++i) {
        const int c = ComparePaths(a.members[i], b.members[i]);
        if (c != 0)
            return c;
    }
    if (a.members.size() == b.members.size())
        return 0;
    return a.members.size() < b.members.size() ? -1 : 1;
}

// Groups the series by their last member and calls itself on what stands before it. (X, B, A) and
// (Y, B, A) leave the heads (X, B) and (Y, B), which the inner call folds into ((X OR Y), B),
// giving (((X OR Y), B), A). Heads are one member shorter than their paths, so the recursion ends.
// Equal paths are not removed.
PathList FactorizePaths(const PathList &paths)
{
    struct Group
    {
        PathTerm last;
        std::vector<std::pair<PathTerm, size_t>> heads;
    };
    // Groups stay in the order first seen; the map just finds their index, so its hash order does
    // not reach the result.
    std::vector<Group> groups;
    std::unordered_map<std::string, size_t> groupByKey;
    // True while a path has no place in the result yet. A series with fewer than two members, or
    // whose last member no other path shares, stays true and is copied unchanged by the last loop.
    std::vector<bool> pending(paths.size(), true);
    PathList factorized;

    for (size_t i = 0; i < paths.size(); ++i) {
        const PathTerm &p = paths[i];
        if (p.kind == PathTerm::Kind::Series) {
            if (p.members.size() >= 2) {
                const std::string key = termKey(p.members.back());
                auto it = groupByKey.find(key);
                if (it == groupByKey.end()) {
                    it = groupByKey.emplace(key, groups.size()).first;
                    groups.push_back(Group {p.members.back(), {}});
                }
                PathTerm head = PathTerm::Series({p.members.begin(), p.members.end() - 1});
                groups[it->second].heads.emplace_back(std::move(head), i);
            }
        } else {
            factorized.push_back(p);
            pending[i] = false;
        }
    }
    for (const Group &g : groups) {
        if (g.heads.size() < 2)
            continue;
        PathList heads;
        for (const auto &h : g.heads)
            heads.push_back(h.first);
        PathList f = FactorizePaths(heads);
        // Two or more heads went in, so f is not empty. A single entry means they folded
        // completely, and a Parallel around it would be an OR of one alternative.
        if (f.size() > 1)
            factorized.push_back(PathTerm::Series({PathTerm::Parallel(std::move(f)), g.last}));
        else
            factorized.push_back(PathTerm::Series({std::move(f.front()), g.last}));
        for (const auto &h : g.heads)
            pending[h.second] = false;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        if (pending[i])
            factorized.push_back(paths[i]);
    }
    // Sorting makes the order depend on the terms and not on the order in which the wires were
    // drawn.
    std::stable_sort(factorized.begin(), factorized.end(),
        [](const PathTerm &a, const PathTerm &b) { return ComparePaths(a, b) < 0; });
    return factorized;
}

// --- the walk back along the wires -------------------------------------------

std::string ExpressionGenerator::checkedExpression(int64_t localId, const std::string &text) const
{
    // A value without text would leave a hole in the statement that reads it.
    if (text.find_first_not_of(" \t") == std::string::npos)
        throw PLCGenException("pou[" + m_state.Name + "] Id[" + std::to_string(localId) + "] The expression is empty");
    if (!IsPlainExpression(text))
        throw PLCGenException(
            "pou[" + m_state.Name + "] Id[" + std::to_string(localId) + "] Invalid expression[" + text + "]");
    return text;
}

// A blank target is caught here so that it is reported as invalid; checkedExpression alone would
// report it as an empty value.
std::string ExpressionGenerator::CheckedTarget(int64_t localId, const std::string &text) const
{
    if (text.find_first_not_of(" \t") == std::string::npos)
        throw PLCGenException(
            "pou[" + m_state.Name + "] Id[" + std::to_string(localId) + "] Invalid expression[" + text + "]");
    return checkedExpression(localId, text);
}

// Gives terms in wire order. Wires to a missing or unhandled element, and blocks or continuations
// without a value, add nothing, so the result can be shorter than connections or empty. order is
// passed on through contacts and coils; toInout goes just to blocks directly on these wires.
PathList ExpressionGenerator::GeneratePaths(const std::vector<Connection> &connections, bool order, bool toInout)
{
    PathList paths;
    for (const Connection &link : connections) {
        const int64_t id = link.refLocalId;
        switch (m_host.KindOf(id)) {
        case ElementKind::LeftPowerRail:
            paths.push_back(PathTerm::Rail());
            break;
        case ElementKind::InVariable:
        case ElementKind::InOutVariable: {
            // Without order, the variable's own assignment is written first, so the statement that
            // reads it comes later in the program.
            if (m_host.KindOf(id) == ElementKind::InOutVariable && !order)
                generateInOutStatement(id);
            const std::string expr = checkedExpression(id, m_host.ExpressionOf(id));
            paths.push_back(PathTerm::Leaf({Chunk(expr, m_state.ChunkTag("io_variable", id, "expression"))}));
            break;
        }
        case ElementKind::Block:
            if (auto term = blockTerm(id, link, order, toInout))
                paths.push_back(std::move(*term));
            break;
        case ElementKind::Continuation:
            if (auto term = continuationTerm(id, order))
                paths.push_back(std::move(*term));
            break;
        case ElementKind::Contact: {
            // The guard lasts for this case alone: two branches may pass through the same contact,
            // but meeting it while its own inputs are being walked is an error.
            const WalkGuard guard(*this, id);
            paths.push_back(contactTerm(id, order));
            break;
        }
        case ElementKind::Coil: {
            const WalkGuard guard(*this, id);
            PathList inputs = GeneratePaths(m_host.InputConnections(id), order);
            // A coil passes on its input, which reads its wires as alternatives,
            // just as the coil's own statement does.
            if (inputs.size() >= 2) {
                // Inputs X and Y become one Parallel, since as two members of the Series below
                // they would read as AND. (X, A) and (Y, A) fold to one term and need no Parallel.
                PathList f = FactorizePaths(inputs);
                inputs = f.size() >= 2 ? PathList {PathTerm::Parallel(std::move(f))} : std::move(f);
            }
            paths.push_back(PathTerm::Series(std::move(inputs)));
            break;
        }
        default:
            break;
        }
    }
    return paths;
}

// A rung wired back into itself through contacts and coils has no value.
ExpressionGenerator::WalkGuard::WalkGuard(ExpressionGenerator &walk, int64_t localId) : m_walk(walk), m_id(localId)
{
    // A failed insert means the id is already on the current walk. As the constructor throws, this
    // guard's destructor does not run, and the entry stays with the outer guard that made it.
    if (!m_walk.m_walking.insert(localId).second)
        throw PLCGenException("pou[" + m_walk.m_state.Name + "] Id[" + std::to_string(localId)
            + "] Signal loop through contacts and coils");
}

ExpressionGenerator::WalkGuard::~WalkGuard() { m_walk.m_walking.erase(m_id); }

void ExpressionGenerator::generateInOutStatement(int64_t localId)
{
    if (m_state.ComputedInOutVariables.count(localId))
        return;
    // Marked before its input is computed, so a wire leading back to this variable finds it done
    // and does not recur without end. The mark stays even if the input yields no value.
    m_state.ComputedInOutVariables.insert(localId);
    const auto connections = m_host.InputConnections(localId);
    auto value = ComputeExpression(connections);
    if (!value)
        return;
    AssignVariable(localId, m_host.ExpressionOf(localId), std::move(*value), m_host.GetUsedEno(connections));
}

void ExpressionGenerator::AssignVariable(
    int64_t localId, const std::string &target, ChunkList value, const std::optional<std::string> &eno)
{
    // Checked before the first chunk is written, so a bad target leaves no partial statement
    // behind.
    const std::string checked = CheckedTarget(localId, target);
    // With eno E and value a, the text is IF E THEN x := a; END_IF. A value that starts with E
    // itself is not guarded: x := E has to run when E is false too, or x would keep its old value.
    const bool guarded = eno && (value.empty() || value.front().text != *eno);
    ChunkList &program = m_state.Program;
    if (guarded) {
        program.push_back(Chunk(m_state.CurrentIndent + "IF " + *eno));
        program.push_back(Chunk(" THEN\n  "));
        IndentRight();
    }
    program.push_back(Chunk(m_state.CurrentIndent));
    program.push_back(Chunk(checked, m_state.ChunkTag("io_variable", localId, "expression")));
    program.push_back(Chunk(" := "));
    program.insert(program.end(), std::make_move_iterator(value.begin()), std::make_move_iterator(value.end()));
    program.push_back(Chunk(";"));
    program.push_back(Chunk("(*FBD id[" + std::to_string(localId) + "]*)\n"));
    if (guarded) {
        IndentLeft();
        program.push_back(Chunk(m_state.CurrentIndent + "END_IF;\n"));
    }
    m_state.PouActSeq.push_back(localId);
}

std::optional<PathTerm> ExpressionGenerator::blockTerm(
    int64_t localId, const Connection &link, bool order, bool toInout)
{
    const std::string type = m_host.BlockTypeName(localId);
    m_host.GeneratePouProgram(type);
    // Requested before the lookup, in keeping with the rule that a POU comes after the POUs it
    // uses.
    const std::vector<std::string> inputTypes = m_host.BlockInputTypes(localId);
    BlockDescription description = m_host.GetBlockType(type, &inputTypes);
    // The wired input types get the first try, so an overload can be matched; the name alone is
    // the fallback.
    if (!description)
        description = m_host.GetBlockType(type, nullptr);
    if (!description)
        throw PLCGenException(
            "pou[" + m_state.Name + "] Id[" + std::to_string(localId) + "] block[" + type + "] Undefined block type");
    std::optional<ChunkList> output;
    try {
        output = m_host.GenerateBlock(localId, description, link, order, toInout);
    } catch (const BlockValueError &e) {
        throw PLCGenException(e.what());
    }
    if (!output)
        return std::nullopt;
    return PathTerm::Leaf(std::move(*output));
}

// Finds the connector of the same name and turns its whole input into one leaf, stored under that
// name for later continuations. Being a leaf, it can no longer be split by FactorizePaths.
std::optional<PathTerm> ExpressionGenerator::continuationTerm(int64_t localId, bool order)
{
    const std::string name = m_host.ConnectorName(localId);
    const auto stored = m_state.ComputedConnectors.find(name);
    if (stored != m_state.ComputedConnectors.end())
        return PathTerm::Leaf(stored->second);

    const std::string where = "pou[" + m_state.Name + "] Id[" + std::to_string(localId) + "] block[" + name + "] ";
    // If connector C is fed by continuation C, the inner call finds C in this set and stops here.
    if (m_connectorsInProgress.count(name))
        throw PLCGenException(where + "Connector loop through continuation");
    const std::vector<int64_t> connectors = m_host.ConnectorsNamed(name);
    if (connectors.size() > 1)
        throw PLCGenException(where + "More than one connector found corresponding to continuation");
    if (connectors.empty())
        throw PLCGenException(where + "No connector found corresponding to continuation");
    const std::optional<int64_t> connector = connectors.front();

    m_connectorsInProgress.insert(name);
    auto value = ComputeExpression(m_host.InputConnections(*connector), order);
    m_connectorsInProgress.erase(name);
    if (!value)
        return std::nullopt;
    // The copy is stored before the move below; the other way round, an emptied list would be
    // stored.
    m_state.ComputedConnectors[name] = *value;
    return PathTerm::Leaf(std::move(*value));
}

// Puts the contact before what feeds it, so members run towards the rail and the last one, which
// FactorizePaths compares, lies nearest to it. Contact a fed by b, with b on the rail, gives (a,
// b).
PathTerm ExpressionGenerator::contactTerm(int64_t localId, bool order)
{
    const TagPath info = m_state.ChunkTag("contact", localId);
    const std::string variable = checkedExpression(localId, m_host.ContactVariable(localId));
    PathTerm v = PathTerm::Leaf(ExtractModifier(
        m_host.ModifiersOf(localId), {Chunk(variable, m_state.ChunkTag("contact", localId, "reference"))}, info));
    PathList r = GeneratePaths(m_host.InputConnections(localId), order);
    if (r.empty())
        throw PLCGenException("Contact \"" + variable + "\" in POU \"" + m_state.Name + "\" must be connected.");
    // Wires from b and c give (a, (b OR c)). If they fold into one term, that term stays nested as
    // the second member.
    if (r.size() >= 2) {
        PathList f = FactorizePaths(r);
        if (f.size() >= 2)
            return PathTerm::Series({std::move(v), PathTerm::Parallel(std::move(f))});
        return PathTerm::Series({std::move(v), std::move(f.front())});
    }
    PathTerm &only = r.front();
    switch (only.kind) {
    // Contact a before (b, c) becomes the flat (a, b, c), so c stays the last member and can be
    // shared with a parallel path such as (e, c).
    case PathTerm::Kind::Series: {
        std::vector<PathTerm> members {std::move(v)};
        members.insert(
            members.end(), std::make_move_iterator(only.members.begin()), std::make_move_iterator(only.members.end()));
        return PathTerm::Series(std::move(members));
    }
    // Power straight from the rail adds no condition, so the contact stands alone.
    case PathTerm::Kind::Rail:
        return v;
    default:
        return PathTerm::Series({std::move(v), std::move(only)});
    }
}

} // namespace generator
