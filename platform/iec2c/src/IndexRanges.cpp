/*
 * Finds ranges that hold the values the array indexes of one body can take, by running the body on
 * ranges instead of numbers. run lets chooseSlots pick the variables to follow, then sends a State
 * through exec. split narrows it for each outcome of a condition, and loop repeats a body until
 * the state at its head stops growing. eval records indexes in seen, which run returns clipped to
 * long long. Slots, work and records pile up in the Walk, so one object serves one body.
 */
#include "IndexRanges.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <set>
#include <unordered_set>

namespace iec2c {

namespace {

using Wide = __int128;
// __int128 leaves space above this, so adding a step or negating an end cannot overflow.
const Wide kInf = Wide(1) << 100; // beyond every integer type; sums of two stay exact

// Both ends are inclusive, and the default means nothing is known. Narrowing may leave lo above
// hi, and narrowSlot then marks the state unreachable.
struct Range
{
    Wide lo = -kInf, hi = kInf;
};

// The smallest single range over both, gap included: 0..2 and 8..9 give 0..9. Results may
// therefore be too wide but not too narrow.
Range hull(const Range &a, const Range &b) { return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)}; }
bool inside(const Range &a, const Range &b) { return a.lo >= b.lo && a.hi <= b.hi; }

// the values a C object of the integer type can hold, exact in long double
static_assert(std::numeric_limits<long double>::digits >= 64, "ULINT's ends are exact");
bool rangeOfType(const TypePtr &t, Range &r)
{
    // INT gives -32768..32767. For a type that is not an elementary integer, r is left as it was.
    long double lo = 0, hi = 0;
    if (!t || t->kind != Type::Elem || !types::isInt(t) || !types::intRange(t->name, lo, hi))
        return false;
    r = {Wide(lo), Wide(hi)};
    return true;
}

// The order matters: relational tests for Lt to Ne as one block, and the tables in negated and
// mirrored are indexed by the distance from Lt.
enum class Op { Other, Lt, Le, Gt, Ge, Eq, Ne, And, Or, Xor, Not, Neg, Add, Sub, Mul, Div, Mod };

// the operator of a unary or binary node
Op opOf(const Expr &e)
{
    static const std::pair<const char *, Op> ops[] = {{"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge},
        {"=", Op::Eq}, {"<>", Op::Ne}, {"AND", Op::And}, {"OR", Op::Or}, {"XOR", Op::Xor}, {"NOT", Op::Not},
        {"NEG", Op::Neg}, {"+", Op::Add}, {"-", Op::Sub}, {"*", Op::Mul}, {"/", Op::Div}, {"MOD", Op::Mod}};
    if (e.kind == Expr::Binary || e.kind == Expr::Unary)
        for (auto &op : ops)
            if (e.name == op.first)
                return op.second;
    return Op::Other;
}

bool relational(Op op) { return op >= Op::Lt && op <= Op::Ne; }

// x op y is false: x negated(op) y
Op negated(Op op)
{
    // Entries stand in the order Lt, Le, Gt, Ge, Eq, Ne; an operator outside that block comes back
    // unchanged.
    static const Op flip[] = {Op::Ge, Op::Gt, Op::Le, Op::Lt, Op::Ne, Op::Eq};
    return relational(op) ? flip[int(op) - int(Op::Lt)] : op;
}

// x op y is y mirrored(op) x
Op mirrored(Op op)
{
    static const Op turn[] = {Op::Gt, Op::Ge, Op::Lt, Op::Le, Op::Eq, Op::Ne};
    return relational(op) ? turn[int(op) - int(Op::Lt)] : op;
}

// a value of an integer expression
struct Value
{
    bool known = false; // r holds every value it can take
    Range r;
    TypePtr type; // its integer type; null for a literal or when not known
};

// slots runs parallel to Walk::typeOfSlot. The state from bottom has no slots at all, so reachable
// has to be tested before they are indexed.
struct State
{
    bool reachable = true;
    std::vector<Range> slots; // one per variable followed
};

void forEachExpr(const Expr &e, const std::function<void(const Expr &)> &f)
{
    // The node itself comes before its children, and absent arguments or parameter values are
    // skipped.
    f(e);
    for (auto &a : e.args)
        if (a)
            forEachExpr(*a, f);
    for (auto &p : e.params)
        if (p.value)
            forEachExpr(*p.value, f);
}

// every statement below the list, and every expression of each
void forEach(
    const StmtList &list, const std::function<void(const Stmt &)> &fs, const std::function<void(const Expr &)> &fe)
{
    for (auto &st : list) {
        if (!st)
            continue;
        fs(*st);
        for (const Expr *e : {st->target.get(), st->value.get(), st->to.get(), st->by.get()})
            if (e)
                forEachExpr(*e, fe);
        for (auto &branch : st->elsifs) {
            if (branch.first)
                forEachExpr(*branch.first, fe);
            forEach(branch.second, fs, fe);
        }
        for (auto &arm : st->arms) {
            for (auto &label : arm.labels)
                for (const Expr *e : {label.lo.get(), label.hi.get()})
                    if (e)
                        forEachExpr(*e, fe);
            forEach(arm.body, fs, fe);
        }
        forEach(st->body, fs, fe);
        forEach(st->elseBody, fs, fe);
    }
}

const Expr *rootName(const Expr *e)
{
    // Follows the first argument down, so a member of an element of x leads to x. A base that is
    // no plain name gives null.
    while (e && (e->kind == Expr::Member || e->kind == Expr::Index) && !e->args.empty())
        e = e->args[0].get();
    return e && e->kind == Expr::Name ? e : nullptr;
}

} // namespace

// The state of one analysis. Several tables are keyed by the address of a tree node, so the tree
// must not change or move while this lives.
struct IndexRanges::Walk
{
    const Scope &scope;
    ConstInt constInt;
    ByValueCall byValue;

    std::unordered_map<const Var *, int> slotOf;
    std::vector<Range> typeOfSlot;
    // For each index expression, the hull of the ranges it had wherever it was evaluated while
    // record was on.
    std::unordered_map<const Expr *, Range> seen;
    bool record = true; // off while a loop runs to its fixed point
    std::vector<State *> exits; // where EXIT goes, innermost loop last
    struct LoopInfo
    {
        std::vector<Wide> thresholds; // sorted: the constants its comparisons name, and one either side
        std::vector<int> assigned; // the slots it writes
    };
    std::unordered_map<const Stmt *, LoopInfo> loops;
    int depth = 0;
    // exec adds to work and gives up once it passes budget; run sets the budget beforehand.
    long long work = 0, budget = 0;

    // loops deeper than this take one turn with what they write set to its
    // type's ends
    static constexpr int kFullDepth = 4;
    static constexpr int kThresholdTurns = 4; // then widening goes straight to the type's ends

    Walk(const Scope &s, ConstInt c, ByValueCall b) : scope(s), constInt(std::move(c)), byValue(std::move(b)) { }

    struct RecordOff
    {
        Walk &w;
        bool was;
        // The old value is restored, not simply true: an inner loop that finishes while an outer
        // one is still searching must not start to record.
        explicit RecordOff(Walk &walk) : w(walk), was(walk.record) { w.record = false; }
        ~RecordOff() { w.record = was; }
    };

    // rangeOfType, worked out once a type (which the entry keeps alive)
    struct TypeRange
    {
        TypePtr type;
        bool integer;
        Range r;
    };
    std::unordered_map<const Type *, TypeRange> ranges;
    bool typeRange(const TypePtr &t, Range &r)
    {
        auto it = ranges.find(t.get());
        if (it == ranges.end()) {
            TypeRange found {t, false, {}};
            found.integer = rangeOfType(t, found.r);
            it = ranges.emplace(t.get(), found).first;
        }
        // r is overwritten even when the answer is false, and is then the default range without
        // bounds.
        r = it->second.r;
        return it->second.integer;
    }

    // the variable a name node names, looked up once
    std::unordered_map<const Expr *, const Var *> named;
    const Var *var(const Expr &e)
    {
        auto it = named.find(&e);
        // A miss is stored as null too, so other kinds of node and unknown names are not searched
        // for again.
        if (it == named.end())
            it = named.emplace(&e, e.kind == Expr::Name ? scope.find(e.name) : nullptr).first;
        return it->second;
    }

    int slot(const Expr *e)
    {
        // -1 stands for an expression that is no plain name or a variable not followed; callers
        // test for it before indexing slots.
        const Var *v = e && e->kind == Expr::Name ? var(*e) : nullptr;
        auto it = v ? slotOf.find(v) : slotOf.end();
        return it == slotOf.end() ? -1 : it->second;
    }

    State bottom() const
    {
        // The neutral start for merge: it adds nothing to a join.
        State s;
        s.reachable = false;
        return s;
    }

    // into becomes the join of both
    void merge(State &into, const State &from) const
    {
        if (!from.reachable)
            return;
        // Copied whole, because an unreachable state may have no slots to take a hull with.
        if (!into.reachable) {
            into = from;
            return;
        }
        for (size_t i = 0; i < into.slots.size(); ++i)
            into.slots[i] = hull(into.slots[i], from.slots[i]);
    }

    State join(State a, const State &b) const
    {
        merge(a, b);
        return a;
    }

    bool leq(const State &a, const State &b) const
    {
        // An unreachable state lies below each other state; otherwise each slot must lie inside
        // its counterpart. loop uses this to see that a turn brought nothing new.
        if (!a.reachable)
            return true;
        if (!b.reachable)
            return false;
        for (size_t i = 0; i < a.slots.size(); ++i)
            if (!inside(a.slots[i], b.slots[i]))
                return false;
        return true;
    }

    // -------- expressions

    void seenAt(const Expr *index, const Value &v, const State &s)
    {
        if (!record || !s.reachable)
            return;
        // An unknown value counts as the range without bounds, so one such visit outweighs the
        // precise ones. An index that no recorded state reaches gets no entry.
        const Range r = v.known ? v.r : Range {};
        auto it = seen.find(index);
        if (it == seen.end())
            seen.emplace(index, r);
        else
            it->second = hull(it->second, r);
    }

    Value typed(const TypePtr &t)
    {
        // The fallback when a result cannot be worked out but its type is known. A type that is no
        // integer, or null, gives an unknown value.
        Value v;
        if (typeRange(t, v.r)) {
            v.known = true;
            v.type = t;
        }
        return v;
    }

    // C computes in the type and wraps: outside it, anything of the type
    Value inType(Range r, const TypePtr &t)
    {
        Value v;
        v.known = true;
        v.type = t;
        Range tr;
        // For INT, 0..32767 plus 1 gives 1..32768, which does not fit, so the result becomes the
        // whole -32768..32767. Without a type, as between two literals, the range stays exact.
        if (t && typeRange(t, tr) && !inside(r, tr))
            r = tr;
        v.r = r;
        return v;
    }

    // a BOOL operator of conditions: AND and OR then run their right side only
    // when the left one lets them
    std::unordered_map<const Expr *, bool> boolishAt;
    bool boolish(const Expr &e)
    {
        auto it = boolishAt.find(&e);
        if (it != boolishAt.end())
            return it->second;
        // One side known as a condition is enough for AND, OR and XOR: flag AND i < 5 qualifies
        // through its comparison. Two plain names joined by AND do not, and both are then simply
        // evaluated.
        bool b = e.kind == Expr::BoolLit;
        const Op op = opOf(e);
        if (op == Op::Not && !e.args.empty())
            b = boolish(*e.args[0]);
        else if (e.kind == Expr::Binary && e.args.size() == 2)
            b = relational(op)
                || ((op == Op::And || op == Op::Or || op == Op::Xor) && (boolish(*e.args[0]) || boolish(*e.args[1])));
        boolishAt.emplace(&e, b);
        return b;
    }

    Value eval(const Expr &e, const State &s)
    {
        // Gives the range of an expression and, on the way, records the indexes inside it. That is
        // why operands are evaluated even where the result is already certain to be unknown.
        long long c = 0;
        switch (e.kind) {
        case Expr::IntLit:
            if (constInt(&e, c))
                return {true, {c, c}, nullptr};
            return {};
        case Expr::TypedLit: {
            TypePtr t = types::elementary(e.typeName);
            Range tr;
            // A literal outside its own type is treated as unknown instead of being wrapped.
            if (typeRange(t, tr) && constInt(&e, c) && c >= tr.lo && c <= tr.hi)
                return {true, {c, c}, t};
            return {};
        }
        case Expr::Name: {
            const Var *v = var(e);
            Range tr;
            if (!v || !typeRange(v->type, tr))
                return {};
            // A followed variable takes its range from the state; other integers fall back to
            // their constant value or their type's range.
            const int k = slot(&e);
            if (k >= 0)
                return {true, s.slots[size_t(k)], v->type};
            if (v->constant && constInt(&e, c) && c >= tr.lo && c <= tr.hi)
                return {true, {c, c}, v->type};
            return {true, tr, v->type};
        }
        case Expr::Index: {
            // Argument 0 is the array and the others are its indexes. The array expression is
            // evaluated as well, since it may contain indexes of its own.
            for (size_t i = 1; i < e.args.size(); ++i)
                seenAt(e.args[i].get(), eval(*e.args[i], s), s);
            if (e.args.empty())
                return {};
            eval(*e.args[0], s);
            // an element of an array variable
            const Var *v = var(*e.args[0]);
            if (v && v->type && v->type->kind == Type::Array)
                return typed(v->type->elem);
            return {};
        }
        case Expr::Unary: {
            if (e.args.empty())
                return {};
            Value a = eval(*e.args[0], s);
            if (opOf(e) != Op::Neg || !a.known)
                return {};
            // The ends change places: 2..5 becomes -5..-2.
            return inType({-a.r.hi, -a.r.lo}, a.type);
        }
        case Expr::Binary:
            return evalBinary(e, s);
        default:
            for (auto &a : e.args)
                if (a)
                    eval(*a, s);
            for (auto &p : e.params)
                if (p.value)
                    eval(*p.value, s);
            return {};
        }
    }

    Value evalBinary(const Expr &e, const State &s)
    {
        if (e.args.size() != 2)
            return {};
        const Op op = opOf(e);
        if ((op == Op::And || op == Op::Or) && boolish(e)) {
            // The two states are thrown away; the call is made so that indexes on the right side
            // are recorded under what the left side allows.
            State whenTrue, whenFalse;
            split(e, s, whenTrue, whenFalse);
            return {};
        }
        Value a = eval(*e.args[0], s), b = eval(*e.args[1], s);
        if (op != Op::Add && op != Op::Sub && op != Op::Mul && op != Op::Div && op != Op::Mod)
            return {};
        if (a.type && b.type && !types::same(a.type, b.type))
            return {}; // refused by the compiler
        // A literal has no type and takes that of the other operand.
        const TypePtr t = a.type ? a.type : b.type;
        if (!a.known || !b.known)
            return typed(t);
        Range r;
        const Range &x = a.r, &y = b.r;
        // Factors up to 2^62 give products up to 2^124, which fit into 128 bits. Larger operands,
        // such as the whole range of LINT, fall back to the type.
        const Wide big = Wide(1) << 62;
        if (op == Op::Add) {
            r = {x.lo + y.lo, x.hi + y.hi};
        } else if (op == Op::Sub) {
            // The extremes pair opposite ends: 1..3 minus 0..2 gives -1..3.
            r = {x.lo - y.hi, x.hi - y.lo};
        } else if (op == Op::Mul) {
            if (x.lo < -big || x.hi > big || y.lo < -big || y.hi > big)
                return typed(t);
            // With signs mixed, any pair of ends can be the extreme: -2..3 times 4..5 gives -8,
            // -10, 12 and 15, hence -10..15.
            const Wide p[] = {x.lo * y.lo, x.lo * y.hi, x.hi * y.lo, x.hi * y.hi};
            r = {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
        } else if (y.lo != y.hi) {
            // Division and MOD are worked out only for a divisor with a single value; a range of
            // divisors could include 0.
            return typed(t);
        } else if (y.lo == 0 || (y.lo == -1 && op == Op::Mod)) {
            r = {0, 0}; // a zero divisor gives 0, as MOD by -1 does
        } else if (op == Op::Div) {
            // truncates towards zero: keeps the order for a positive divisor
            r = y.lo > 0 ? Range {x.lo / y.lo, x.hi / y.lo} : Range {x.hi / y.lo, x.lo / y.lo};
        } else {
            // the sign of the dividend, smaller than the divisor
            const Wide m = (y.lo < 0 ? -y.lo : y.lo) - 1;
            // For MOD 8, m is 7: 0..100 gives 0..7, 0..5 stays 0..5, and -20..20 gives -7..7.
            if (x.lo >= 0)
                r = {0, std::min(x.hi, m)};
            else if (x.hi <= 0)
                r = {std::max(x.lo, -m), 0};
            else
                r = {-m, m};
        }
        return inType(r, t);
    }

    // -------- conditions

    void narrowSlot(State &s, int k, Op op, const Range &by) const
    {
        // Keeps the values of slot k for which x op y can hold for some y in by. So x < y takes
        // the largest y: with y in 5..10, x is at most 9.
        Range &x = s.slots[size_t(k)];
        if (op == Op::Lt)
            x.hi = std::min(x.hi, by.hi - 1);
        else if (op == Op::Le)
            x.hi = std::min(x.hi, by.hi);
        else if (op == Op::Gt)
            x.lo = std::max(x.lo, by.lo + 1);
        else if (op == Op::Ge)
            x.lo = std::max(x.lo, by.lo);
        else if (op == Op::Eq)
            x = {std::max(x.lo, by.lo), std::min(x.hi, by.hi)};
        else if (op == Op::Ne && by.lo == by.hi) {
            // A range cannot have a hole, so <> helps only at an end: 0..9 without 0 is 1..9,
            // while without 5 it stays 0..9. A range of just that value ends up empty.
            if (x.lo == by.lo)
                ++x.lo;
            if (x.hi == by.lo)
                --x.hi;
        }
        // No value is left, so this path cannot be taken.
        if (x.lo > x.hi)
            s.reachable = false;
    }

    // The states in which the condition is true and false, each read of an
    // index recorded where it happens: the right side of AND and OR only
    // where the left one lets it run.
    void split(const Expr &c, const State &s, State &whenTrue, State &whenFalse)
    {
        // Both outcomes start as the full state, which is also the right answer for a condition
        // that cannot be understood.
        whenTrue = s;
        whenFalse = s;
        if (!s.reachable)
            return;
        const Op op = opOf(c);
        // A constant condition leaves one outcome unreachable, so the code behind it records no
        // index.
        if (c.kind == Expr::BoolLit) {
            (c.ival != 0 ? whenFalse : whenTrue).reachable = false;
            return;
        }
        if (op == Op::Not && !c.args.empty() && boolish(*c.args[0])) {
            // The outputs are swapped instead of negating the condition.
            split(*c.args[0], s, whenFalse, whenTrue);
            return;
        }
        if ((op == Op::And || op == Op::Or) && c.args.size() == 2 && boolish(c)) {
            State leftTrue, leftFalse, rightTrue, rightFalse;
            // In i < 10 AND a[i] = 0, the right side is split from the state with i at most 9, and
            // that is what a[i] records. The whole is false if either side is, hence the join.
            split(*c.args[0], s, leftTrue, leftFalse);
            if (op == Op::And) {
                split(*c.args[1], leftTrue, rightTrue, rightFalse);
                whenTrue = rightTrue;
                whenFalse = join(leftFalse, rightFalse);
            } else {
                split(*c.args[1], leftFalse, rightTrue, rightFalse);
                whenTrue = join(leftTrue, rightTrue);
                whenFalse = rightFalse;
            }
            return;
        }
        if (!relational(op) || c.args.size() != 2) {
            // Nothing to narrow by, but the indexes inside still have to be recorded.
            eval(c, s);
            return;
        }
        const Expr &a = *c.args[0], &b = *c.args[1];
        // Both ranges are taken before either side is narrowed, so the second narrowing does not
        // depend on the first.
        const Value va = eval(a, s), vb = eval(b, s);
        if (!va.known || !vb.known)
            return;
        const int ka = slot(&a), kb = slot(&b);
        // For i < j with i in 0..9 and j in 0..5, the true side gets i in 0..4 and j in 1..5, and
        // the false side learns nothing new.
        for (State *side : {&whenTrue, &whenFalse}) {
            const Op rel = side == &whenTrue ? op : negated(op);
            if (ka >= 0)
                narrowSlot(*side, ka, rel, vb.r);
            if (kb >= 0 && side->reachable)
                narrowSlot(*side, kb, mirrored(rel), va.r);
        }
    }

    // -------- statements

    Range assigned(const Value &v, const Var *target)
    {
        Range tr;
        typeRange(target->type, tr);
        // A value that might not fit the target can arrive changed, so the target then gets its
        // type's whole range.
        return v.known && inside(v.r, tr) ? v.r : tr;
    }

    void exec(const StmtList &list, State &s)
    {
        for (auto &st : list) {
            // Statements after an EXIT or RETURN, or on a path ruled out, are skipped and record
            // nothing.
            if (!s.reachable)
                return;
            if (st)
                exec(*st, s);
        }
    }

    void exec(const Stmt &st, State &s)
    {
        // States are copied and joined slot by slot, so with 10 slots a statement costs 11.
        work += 1 + (long long)s.slots.size();
        if (work > budget) {
            s.reachable = false; // given up: nothing is proved
            return;
        }
        switch (st.kind) {
        case Stmt::Assign: {
            if (!st.target || !st.value)
                return;
            // The target is evaluated for the indexes it contains, not for its value.
            eval(*st.target, s);
            const Value v = eval(*st.value, s);
            const int k = slot(rootName(st.target.get()));
            if (k < 0)
                return;
            // a bit of it, or the whole
            s.slots[size_t(k)] = st.target->kind == Expr::Name ? assigned(v, var(*st.target)) : typeOfSlot[size_t(k)];
            return;
        }
        case Stmt::CallStmt:
            if (st.value)
                eval(*st.value, s);
            return;
        case Stmt::If: {
            // rest is the state in which the conditions so far were false, and ends gathers the
            // states after the branches. Without a condition, both the branch and rest keep the
            // full state.
            State rest = s, ends = bottom();
            auto branch = [&](const Expr *cond, const StmtList &body) {
                State taken = rest;
                if (cond) {
                    // A copy, because split reads its input by reference while it writes the false
                    // outcome into rest.
                    const State before = rest;
                    split(*cond, before, taken, rest);
                }
                exec(body, taken);
                merge(ends, taken);
            };
            branch(st.value.get(), st.body);
            for (auto &ei : st.elsifs)
                branch(ei.first.get(), ei.second);
            exec(st.elseBody, rest);
            s = join(ends, rest);
            return;
        }
        case Stmt::Case: {
            if (st.value)
                eval(*st.value, s);
            const int k = slot(st.value.get());
            State ends = bottom();
            for (auto &arm : st.arms) {
                State taken = s;
                Range labels;
                bool all = k >= 0 && !arm.labels.empty();
                // The arm narrows the selector only if each label is constant. Labels 1 and 5..7
                // become 1..7, wider than the truth but still covering it.
                for (size_t i = 0; all && i < arm.labels.size(); ++i) {
                    long long lo = 0, hi = 0;
                    all = constInt(arm.labels[i].lo.get(), lo)
                        && (!arm.labels[i].hi || constInt(arm.labels[i].hi.get(), hi));
                    if (!arm.labels[i].hi)
                        hi = lo;
                    // Ends given the wrong way round are put in order first.
                    const Range one {std::min(lo, hi), std::max(lo, hi)};
                    labels = i == 0 ? one : hull(labels, one);
                }
                if (all)
                    narrowSlot(taken, k, Op::Eq, labels);
                exec(arm.body, taken);
                merge(ends, taken);
            }
            // The ELSE part starts from the full state: the labels are not subtracted from the
            // selector.
            State rest = s;
            exec(st.elseBody, rest);
            s = join(ends, rest);
            return;
        }
        case Stmt::While:
            if (st.value)
                loop(st, s, [&](const State &head, State &out) {
                    // The condition comes first, so a false one leaves without a turn. What is
                    // returned goes back to the head.
                    State leave, body;
                    split(*st.value, head, body, leave);
                    merge(out, leave);
                    turn(st.body, body, out);
                    return body;
                });
            return;
        case Stmt::Repeat:
            if (st.value)
                loop(st, s, [&](const State &head, State &out) {
                    // The body runs before the condition, and a true condition leaves the loop.
                    State body = head, leave, back;
                    turn(st.body, body, out);
                    split(*st.value, body, leave, back);
                    merge(out, leave);
                    return back;
                });
            return;
        case Stmt::For:
            execFor(st, s);
            return;
        case Stmt::Exit:
            // The state joins those that leave the innermost loop, and nothing goes on to the next
            // statement.
            if (!exits.empty())
                merge(*exits.back(), s);
            s.reachable = false;
            return;
        case Stmt::Return:
            s.reachable = false;
            return;
        case Stmt::Empty:
            return;
        }
    }

    // one turn of a loop's body; its EXITs leave into out
    void turn(const StmtList &body, State &s, State &out)
    {
        // EXIT inside the body finds out here, so the push and pop must enclose exec and nested
        // loops see their own entry last.
        exits.push_back(&out);
        exec(body, s);
        exits.pop_back();
    }

    void execFor(const Stmt &st, State &s)
    {
        if (!st.target || !st.value || !st.to)
            return;
        // the end and the step are worked out once, before the start is stored
        const Value to = eval(*st.to, s);
        if (st.by)
            eval(*st.by, s);
        const Value from = eval(*st.value, s);
        const int k = slot(st.target.get());
        long long step = 1;
        const bool stepKnown = !st.by || constInt(st.by.get(), step);
        Range end;
        if (k >= 0) {
            const Range &tr = typeOfSlot[size_t(k)];
            // The end is clipped to the counter's type. An end of 40000 for an INT counter leaves
            // 40000..32767, which is empty; counts is then false and the counter is not narrowed
            // at the head.
            end = to.known ? Range {std::max(to.r.lo, tr.lo), std::min(to.r.hi, tr.hi)} : tr;
            s.slots[size_t(k)] = assigned(from, var(*st.target));
        }
        const bool counts = k >= 0 && stepKnown && end.lo <= end.hi;
        loop(st, s, [&](const State &head, State &out) {
            State leave = head, body = head;
            if (counts) {
                // For an upward count to 10, the loop is left at the head with a counter above 10
                // and entered with one of at most 10. A negative step turns both comparisons
                // round.
                narrowSlot(leave, k, step >= 0 ? Op::Gt : Op::Lt, end);
                narrowSlot(body, k, step >= 0 ? Op::Le : Op::Ge, end);
            }
            merge(out, leave);
            turn(st.body, body, out);
            merge(out, body); // stopped before the step would pass the end
            if (k < 0 || !body.reachable)
                return body;
            if (!stepKnown) {
                // The direction is unknown, so the next turn may find any value of the type.
                body.slots[size_t(k)] = typeOfSlot[size_t(k)];
            } else if (step == 0) {
                // A step of 0 is taken to end after one turn: nothing goes back to the head.
                body.reachable = false;
            } else {
                // it steps only while the step stays within the end
                narrowSlot(body, k, step > 0 ? Op::Le : Op::Ge, {end.lo - step, end.hi - step});
                Range &x = body.slots[size_t(k)];
                // With an end of 10 and a step of 1, a counter of 1..10 was just narrowed to 1..9
                // and becomes 2..10, so it does not pass the end.
                x = {x.lo + step, x.hi + step};
            }
            return body;
        });
    }

    // Runs turns of the loop from its entry until the state at its head holds
    // all that later turns bring, then one turn more that records what its
    // indexes take; s becomes the state after the loop.
    template<class Turn> void loop(const Stmt &st, State &s, Turn turnOnce)
    {
        if (!s.reachable)
            return;
        const LoopInfo &info = loopInfo(st);
        const State entry = s;
        State head = entry;
        ++depth;
        if (depth > kFullDepth) {
            havoc(head, info);
        } else {
            // Ranges seen before the head is stable would be incomplete. The guard ends with this
            // block, so the turn after it records again unless an outer loop is still searching.
            RecordOff off(*this);
            for (int n = 0;; ++n) {
                State out = bottom();
                // The entry is joined in on each turn, since the head is reached from before the
                // loop as well as from its end.
                State next = join(entry, turnOnce(head, out));
                if (leq(next, head)) {
                    head = next; // a head that holds, no larger than the last
                    break;
                }
                // For FOR i := 1 TO 10 the first turn makes the head 1..2. The second brings 1..3,
                // and widening raises the upper end to the threshold 9. The third brings 10, and
                // the fourth adds nothing, so the search ends at 1..10. The thresholds here are 0,
                // 1, 2, 9, 10 and 11. Plain joining would need about as many turns as the loop
                // itself.
                head = n == 0 ? join(head, next) : widened(head, next, info, n > kThresholdTurns);
            }
        }
        State out = bottom();
        // out starts empty again: the states that left during the search came from heads that were
        // not yet stable.
        turnOnce(head, out);
        --depth;
        s = out;
    }

    // what the loop writes may then be anything of its type: a head that holds
    void havoc(State &head, const LoopInfo &info) const
    {
        // Slots the loop does not write keep their range from the entry, which still holds in each
        // turn.
        for (int k : info.assigned)
            head.slots[size_t(k)] = typeOfSlot[size_t(k)];
    }

    State widened(const State &old, const State &next, const LoopInfo &info, bool toEnds) const
    {
        // Only ends that moved since the last head are pushed outwards; the others keep the plain
        // join.
        State w = join(old, next);
        if (!old.reachable || !next.reachable)
            return w;
        const std::vector<Wide> &t = info.thresholds;
        for (size_t i = 0; i < w.slots.size(); ++i) {
            const Range &tr = typeOfSlot[i];
            Range &x = w.slots[i];
            if (next.slots[i].lo < old.slots[i].lo) {
                // The largest threshold not above the new low end, or the type's end if there is
                // none. The high end below mirrors this with the smallest one not below it.
                auto it = std::upper_bound(t.begin(), t.end(), next.slots[i].lo);
                x.lo = toEnds || it == t.begin() ? tr.lo : std::max(*(it - 1), tr.lo);
            }
            if (next.slots[i].hi > old.slots[i].hi) {
                auto it = std::lower_bound(t.begin(), t.end(), next.slots[i].hi);
                x.hi = toEnds || it == t.end() ? tr.hi : std::min(*it, tr.hi);
            }
        }
        return w;
    }

    const LoopInfo &loopInfo(const Stmt &st)
    {
        // Gathered once for each loop statement, since an inner loop is run again in each turn of
        // the outer one.
        auto found = loops.find(&st);
        if (found != loops.end())
            return found->second;
        LoopInfo info;
        std::set<Wide> constants;
        std::set<int> written;
        auto constant = [&](const Expr *e) {
            long long c = 0;
            // The neighbours matter because i < 10 holds up to 9 and fails from 10: either may be
            // the end at which the range settles.
            if (e && constInt(e, c))
                for (Wide d : {Wide(c) - 1, Wide(c), Wide(c) + 1})
                    constants.insert(d);
        };
        auto onExpr = [&](const Expr &e) {
            if (e.kind == Expr::Binary && relational(opOf(e)) && e.args.size() == 2) {
                constant(e.args[0].get());
                constant(e.args[1].get());
            }
        };
        auto onStmt = [&](const Stmt &x) {
            if ((x.kind == Stmt::Assign || x.kind == Stmt::For) && x.target) {
                // Writing a part counts as writing the variable. Nested loops are included through
                // forEach, so their counters are among the assigned slots.
                const int k = slot(rootName(x.target.get()));
                if (k >= 0)
                    written.insert(k);
            }
            if (x.kind == Stmt::For) {
                constant(x.value.get());
                constant(x.to.get());
            }
        };
        // the loop itself as a list of one
        onStmt(st);
        for (const Expr *e : {st.value.get(), st.to.get(), st.by.get()})
            if (e)
                forEachExpr(*e, onExpr);
        forEach(st.body, onStmt, onExpr);
        info.thresholds.assign(constants.begin(), constants.end());
        info.assigned.assign(written.begin(), written.end());
        return loops.emplace(&st, std::move(info)).first->second;
    }

    // -------- the variables to follow

    bool followable(const Var &v)
    {
        // Followed variables must be changed only by statements the walk sees. A variable with a
        // location or in pointer form is therefore not taken as a local one.
        Range tr;
        if (!typeRange(v.type, tr) || !v.location.empty())
            return false;
        const bool local = (v.storage == Var::Member || v.storage == Var::Local) && !v.pointerForm
            && (v.section == VarSection::Var || v.section == VarSection::Temp);
        const bool byValueInput = v.storage == Var::Param && v.section == VarSection::Input;
        return local || byValueInput || ownInput(v);
    }

    // an input of the block or program in its own value: a call from the body
    // could reach the instance and set it, nothing else can
    static bool ownInput(const Var &v) { return v.ownsValue() && v.section == VarSection::Input && !v.edge; }

    // Follows the variables an index names, and those their values and
    // comparisons come from; false when no index needs it.
    bool chooseSlots(const StmtList &body, long long &nodes)
    {
        // Held by name: such variables are dropped below, since the walk does not model what a
        // call does to them.
        std::unordered_set<std::string> handed; // to a call that may write it or keep its address
        bool callsOthers = false; // a block or a user function
        std::unordered_map<const Var *, std::vector<const Var *>> from;
        std::vector<const Var *> wanted;
        bool anyIndex = false;
        auto followed = [&](const Expr &e, std::vector<const Var *> &out) {
            forEachExpr(e, [&](const Expr &n) {
                if (n.kind != Expr::Name)
                    return;
                const Var *v = var(n);
                if (v && followable(*v))
                    out.push_back(v);
            });
        };
        auto link = [&](const std::vector<const Var *> &a, const std::vector<const Var *> &b) {
            for (const Var *x : a)
                for (const Var *y : b)
                    from[x].push_back(y);
        };
        auto onExpr = [&](const Expr &e) {
            ++nodes;
            if (e.kind == Expr::Call) {
                const bool readsOnly = byValue(e);
                callsOthers = callsOthers || !readsOnly;
                for (auto &p : e.params)
                    if (p.value && p.value->kind == Expr::Name && (p.output || !readsOnly))
                        handed.insert(p.value->name);
            } else if (e.kind == Expr::Index) {
                long long c = 0;
                for (size_t i = 1; i < e.args.size(); ++i)
                    if (!constInt(e.args[i].get(), c)) {
                        // One index that is not constant is enough to make the walk worthwhile,
                        // even if no variable in it can be followed: its type may still bound it.
                        anyIndex = true;
                        followed(*e.args[i], wanted);
                    }
            } else if (e.kind == Expr::Binary && relational(opOf(e)) && e.args.size() == 2) {
                std::vector<const Var *> a, b;
                followed(*e.args[0], a);
                followed(*e.args[1], b);
                // Linked both ways, because split narrows each side by the range of the other.
                link(a, b);
                link(b, a);
            }
        };
        auto onStmt = [&](const Stmt &st) {
            ++nodes;
            callsOthers = callsOthers || st.kind == Stmt::CallStmt;
            if ((st.kind == Stmt::Assign || st.kind == Stmt::For) && st.target && st.target->kind == Expr::Name) {
                const Var *v = var(*st.target);
                std::vector<const Var *> target, sources;
                if (v && followable(*v))
                    target.push_back(v);
                for (const Expr *e : {st.value.get(), st.to.get(), st.by.get()})
                    if (e)
                        followed(*e, sources);
                // A target depends on what is assigned to it, and a counter on its start, end and
                // step.
                link(target, sources);
            }
        };
        forEach(body, onStmt, onExpr);
        if (!anyIndex)
            return false;
        std::unordered_set<const Var *> chosen;
        while (!wanted.empty()) {
            const Var *v = wanted.back();
            wanted.pop_back();
            // Closes the set over the links: for j := i + 1 and a[j], j is wanted first and brings
            // in i. The insert fails for a variable already chosen, so cycles such as i := i + 1
            // end.
            if (handed.count(v->name) || (callsOthers && ownInput(*v)) || !chosen.insert(v).second)
                continue;
            for (const Var *u : from[v])
                wanted.push_back(u);
        }
        // in declaration order, so that the result never hangs on addresses
        for (const Var &v : scope.vars)
            if (chosen.count(&v)) {
                // The slot number is the position in typeOfSlot, so both must grow together.
                slotOf.emplace(&v, int(typeOfSlot.size()));
                Range tr;
                typeRange(v.type, tr);
                typeOfSlot.push_back(tr);
            }
        return true;
    }
};

// The scope is kept by reference and its variables by address, so it must outlive this object
// unchanged.
IndexRanges::IndexRanges(const Scope &scope, ConstInt constInt, ByValueCall byValue)
    : m_walk(std::make_unique<Walk>(scope, std::move(constInt), std::move(byValue)))
{ }

// Defined here, where Walk is complete, because the unique_ptr has to delete it.
IndexRanges::~IndexRanges() = default;

std::unordered_map<const Expr *, IndexRanges::Hull> IndexRanges::run(const StmtList &body)
{
    // An empty result means that nothing was proved, not that there are no indexes.
    Walk &w = *m_walk;
    std::unordered_map<const Expr *, Hull> result;
    long long nodes = 0;
    if (!w.chooseSlots(body, nodes))
        return result;
    // the work grows with the variables followed and the turns of nested
    // loops; past a bound of some steps for each node of the body, nothing is
    // proved and every index keeps its clamp
    w.budget = 64 * (nodes + 1) + (1 << 21);
    State s;
    s.slots = w.typeOfSlot; // a body starts from whatever the last cycle left
    w.exec(body, s);
    // A walk that gave up has cut paths short, so the ranges recorded so far may be too narrow and
    // none is used.
    if (w.work > w.budget)
        return result;
    for (auto &seen : w.seen) {
        const Range &r = seen.second;
        // Hull holds long long, so wider ends are clipped: the top of ULINT, 18446744073709551615,
        // becomes LLONG_MAX.
        result.emplace(
            seen.first, Hull {(long long)std::max(r.lo, Wide(LLONG_MIN)), (long long)std::min(r.hi, Wide(LLONG_MAX))});
    }
    return result;
}

} // namespace iec2c
