// The values each array index of a body takes, worked out before its C is
// written: an index that can only lie inside its array needs no clamping.
#pragma once

#include "CodeGen.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

namespace iec2c {

// Intervals of the body's own integer variables, carried through its
// statements: narrowed by the conditions that guard them, joined where paths
// meet (EXIT, the ends of IF and CASE), stepped to a fixed point at the head
// of each loop, widened to the type's ends where a step may wrap. Only
// variables nothing but the body's own assignments can change are followed:
// locals and inputs passed by value, never handed to a call that may write
// them or keep their address, and the inputs of a block or program whose
// body calls no other.
class IndexRanges
{
public:
    using ConstInt = std::function<bool(const Expr *, long long &)>;
    using ByValueCall = std::function<bool(const Expr &)>; // a call that only reads its arguments
    using Hull = std::pair<long long, long long>;

    IndexRanges(const Scope &scope, ConstInt constInt, ByValueCall byValue);
    ~IndexRanges();
    IndexRanges(const IndexRanges &) = delete;
    IndexRanges &operator=(const IndexRanges &) = delete;

    // for each index expression the body reaches, the smallest and largest
    // value it can take there; one that is missing was never reached
    std::unordered_map<const Expr *, Hull> run(const StmtList &body);

private:
    struct Walk;
    std::unique_ptr<Walk> m_walk;
};

} // namespace iec2c
