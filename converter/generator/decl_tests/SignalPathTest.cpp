/*
 * Checks how FactorizePaths merges series that end alike, and how ComparePaths orders terms. Terms
 * are built by hand and turned into text through ExpressionGenerator, so one string shows grouping
 * and order together. The sorting makes results independent of input order, and tags count in
 * comparisons even though the rendered text does not show them.
 */
#include "SignalPath.h"
#include "Expression.h"

#include <gtest/gtest.h>

using namespace generator;

namespace {

PathTerm L(const std::string &t) { return PathTerm::Leaf({Chunk(t)}); }

PathTerm S(std::vector<PathTerm> m) { return PathTerm::Series(std::move(m)); }

std::string render(const PathList &paths)
{
    PouBodyState state;
    // The terms are complete before rendering, so no diagram is walked; the empty answers only
    // satisfy the abstract interface.
    struct NoHost : DiagramHost
    {
        ElementKind KindOf(int64_t) const override { return ElementKind::None; }
        std::string ExpressionOf(int64_t) const override { return {}; }
        std::string ContactVariable(int64_t) const override { return {}; }
        Modifiers ModifiersOf(int64_t) const override { return {}; }
        std::vector<Connection> InputConnections(int64_t) const override { return {}; }
        std::string ConnectorName(int64_t) const override { return {}; }
        std::vector<int64_t> ElementsInOrder() const override { return {}; }
        std::string BlockTypeName(int64_t) const override { return {}; }
        std::vector<std::string> BlockInputTypes(int64_t) const override { return {}; }
        void GeneratePouProgram(const std::string &) override { }
        BlockDescription GetBlockType(const std::string &, const std::vector<std::string> *) override { return {}; }
        std::optional<ChunkList> GenerateBlock(
            int64_t, const BlockDescription &, const Connection &, bool, bool) override
        {
            return std::nullopt;
        }
        std::optional<std::string> GetUsedEno(const std::vector<Connection> &) const override { return {}; }
    } host;
    ExpressionGenerator gen(state, host);
    std::string out;
    for (size_t i = 0; i < paths.size(); ++i)
        out += (i ? " | " : "") + ChunkText(gen.ComputePaths(paths[i], true));
    return out;
}

TEST(FactorizePaths, WorkedExamples)
{
    const PathTerm A = L("A"), B = L("B"), X = L("X"), Y = L("Y"), Z = L("Z");
    // Both series end in A, so A is written once and the differing heads become alternatives in
    // front of it.
    EXPECT_EQ(render(FactorizePaths({S({X, A}), S({Y, A})})), "(X OR Y) AND A");
    // The longest common ending is taken as a whole: B and A move out together, not A alone.
    EXPECT_EQ(render(FactorizePaths({S({X, B, A}), S({Y, B, A})})), "(X OR Y) AND B AND A");
    // Nothing is shared, so both series survive, but sorted: X comes before Y although it was
    // passed second.
    EXPECT_EQ(render(FactorizePaths({S({Y, B}), S({X, A})})), "X AND A | Y AND B");
    EXPECT_EQ(render(FactorizePaths({S({Z, A}), S({X, A}), S({Y, A})})), "(X OR Y OR Z) AND A");
    // Equal heads are kept as two alternatives; merging does not remove duplicates.
    EXPECT_EQ(render(FactorizePaths({S({X, A}), S({X, A})})), "(X OR X) AND A");
    // The series that starts with leaf Z sorts before the merged one, which starts with
    // alternatives.
    EXPECT_EQ(render(FactorizePaths({S({X, A}), S({Y, A}), S({Z, B})})), "Z AND B | (X OR Y) AND A");
}

TEST(FactorizePaths, EdgeCases)
{
    const PathTerm A = L("A"), X = L("X"), Y = L("Y");
    EXPECT_TRUE(FactorizePaths({}).empty());
    EXPECT_EQ(render(FactorizePaths({S({X, A})})), "X AND A");
    // One-member series, leaves and the rail are never merged.
    EXPECT_EQ(render(FactorizePaths({S({A}), S({X, A})})), "A | X AND A");
    // The rail stays an entry of its own and sorts first. It does not absorb the others here, as
    // it would as a direct member of a Parallel term.
    EXPECT_EQ(render(FactorizePaths({A, S({X, A}), PathTerm::Rail()})), "TRUE | A | X AND A");
    // The order does not depend on the input order.
    const PathList one = FactorizePaths({S({Y, L("B")}), S({X, L("C")})});
    const PathList two = FactorizePaths({S({X, L("C")}), S({Y, L("B")})});
    EXPECT_EQ(render(one), render(two));
    const PathList in {S({X, A}), S({Y, A})};
    FactorizePaths(in);
    // The result above is dropped on purpose: only the effect on the argument is of interest, and
    // each series must still have its two members.
    EXPECT_EQ(in[0].members.size(), 2u); // input unchanged
}

TEST(FactorizePaths, LeavesDifferingOnlyInTagAreDifferent)
{
    const PathTerm a3 = PathTerm::Leaf({Chunk("A", {"P::m", "contact", int64_t(3), "reference"})});
    const PathTerm a4 = PathTerm::Leaf({Chunk("A", {"P::m", "contact", int64_t(4), "reference"})});
    EXPECT_NE(ComparePaths(a3, a4), 0);
    // Both leaves print as A, but their tags carry the ids 3 and 4. Merging them would lose one
    // contact's position, so the series stay apart.
    EXPECT_EQ(render(FactorizePaths({S({L("X"), a3}), S({L("Y"), a4})})), "X AND A | Y AND A");
    EXPECT_EQ(LeafForm(a3.chunks), "[('A', ('P::m', 'contact', 3, 'reference'))]");
    // Tags are written like Python tuples: one part keeps a trailing comma and no tag gives empty
    // parentheses.
    EXPECT_EQ(LeafForm({Chunk("B", {"P::m"}), Chunk(" OR ")}), "[('B', ('P::m',)), (' OR ', ())]");
}

TEST(ComparePaths, IsATotalOrderAcrossKinds)
{
    // Listed in ascending order, which the loops rely on: rail, leaves by text, series, then
    // alternatives. The series with A alone precedes the one with A and B, since a prefix sorts
    // first.
    const PathList terms {
        PathTerm::Rail(), L("A"), L("B"), S({L("A")}), S({L("A"), L("B")}), PathTerm::Parallel({L("A"), L("B")})};
    for (size_t i = 0; i < terms.size(); ++i) {
        EXPECT_EQ(ComparePaths(terms[i], terms[i]), 0);
        for (size_t j = i + 1; j < terms.size(); ++j) {
            // Each pair is compared both ways and must give exactly -1 and 1, so the result is
            // antisymmetric and no two different terms count as equal.
            EXPECT_EQ(ComparePaths(terms[i], terms[j]), -1) << i << " " << j;
            EXPECT_EQ(ComparePaths(terms[j], terms[i]), 1) << i << " " << j;
        }
    }
}

} // namespace
