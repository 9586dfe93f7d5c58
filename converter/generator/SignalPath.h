#pragma once

// Terms of a graphical signal path: the left power rail, a ready value (leaf),
// members in series (AND) and alternatives in parallel (OR).

#include "ExpressionTypes.h"

#include <string>
#include <vector>

namespace generator {

struct PathTerm
{
    enum class Kind { Rail, Leaf, Series, Parallel };

    Kind kind = Kind::Rail;
    ChunkList chunks; // leaf
    std::vector<PathTerm> members; // series and parallel

    static PathTerm Rail() { return PathTerm {}; }
    static PathTerm Leaf(ChunkList chunks)
    {
        PathTerm t;
        t.kind = Kind::Leaf;
        t.chunks = std::move(chunks);
        return t;
    }
    static PathTerm Series(std::vector<PathTerm> members)
    {
        PathTerm t;
        t.kind = Kind::Series;
        t.members = std::move(members);
        return t;
    }
    static PathTerm Parallel(std::vector<PathTerm> members)
    {
        PathTerm t;
        t.kind = Kind::Parallel;
        t.members = std::move(members);
        return t;
    }
};

using PathList = std::vector<PathTerm>;

// Text form of a leaf's chunks: [('text', ('P::main', 'contact', 3, 'reference'))].
std::string LeafForm(const ChunkList &chunks);

// Three-way order of two terms: leaves by their text form, series and groups
// member by member, shorter prefix first; terms of different kinds by kind
// (rail, leaf, series, parallel). A total order, so sorting is deterministic.
int ComparePaths(const PathTerm &a, const PathTerm &b);

// Alternatives that end on the rail side in the same term share that term:
// (X, A) and (Y, A) become ((X OR Y), A). The result is sorted with
// ComparePaths (stable); the input is not changed.
PathList FactorizePaths(const PathList &paths);

} // namespace generator
