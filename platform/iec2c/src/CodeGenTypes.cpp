// Types, POU scopes and the C structures of POUS.h.
#include "CodeGen.h"
#include "Parser.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <unordered_map>

namespace iec2c {

// Turns the parsed type and POU declarations into the generator's tables and prints C typedefs
// from them. declareTypes must run before collectPous: it enters the structures, enumerations,
// aliases and function block types that scopes refer to by name. collectPous then builds one Scope
// per registered POU, orders the POUs so that a block precedes its holders, and refuses what nests
// too deep or outgrows the memory. Bounds, lengths and enumeration numbers come from constInt,
// whose view of names depends on m_scope. Errors go to m_diag and leave an error type behind, so
// work continues and later steps stay quiet about it.
CodeGen::CodeGen(Unit &unit, Diagnostics &diag) : m_unit(unit), m_diag(diag), m_std(StdFunctions::builtin()) { }

// Searches the declarations as parsed, not the scopes, so it also finds a constant that buildScope
// has yet to add. The current POU comes first, then the globals of the first configuration, then
// those of its resources, and the first match wins. External blocks are passed over because they
// carry no value of their own.
const Expr *CodeGen::declaredConstant(const std::string &name) const
{
    auto find = [&](const std::vector<VarBlock> &blocks) -> const Expr * {
        for (auto &b : blocks)
            if (b.section != VarSection::External && b.constant)
                for (auto &d : b.vars)
                    if (d.name == name && d.init && d.init->kind == InitValue::Single)
                        return d.init->expr.get();
        return nullptr;
    };
    if (m_scope && m_scope->pou)
        if (const Expr *e = find(m_scope->pou->blocks))
            return e;
    if (m_unit.configs.empty())
        return nullptr;
    const Configuration &cfg = m_unit.configs[0];
    if (const Expr *e = find(cfg.globals))
        return e;
    for (auto &res : cfg.resources)
        if (const Expr *e = find(res.globals))
            return e;
    return nullptr;
}

// Folds an expression recursively and returns false for anything that is not a constant integer or
// does not fit a long long. On false, value may still have been written, because the overflow
// builtins store the wrapped result; callers must not use it then.
bool CodeGen::constInt(const Expr *e, long long &value)
{
    if (!e)
        return false;
    switch (e->kind) {
    case Expr::IntLit:
        // The literal holds an unsigned magnitude and a separate sign, so the limit is one higher
        // for negatives: 9223372036854775808 is refused as it stands but accepted with the sign,
        // as LLONG_MIN.
        if (e->ival > (unsigned long long)LLONG_MAX + (e->negative ? 1 : 0))
            return false;
        // Negating in unsigned arithmetic is defined for each magnitude, including that of
        // LLONG_MIN, where negating a signed value would overflow.
        value = e->negative ? (long long)(0 - e->ival) : (long long)e->ival;
        return true;
    case Expr::TypedLit:
        return constInt(e->args[0].get(), value);
    case Expr::Unary: {
        long long v;
        // LLONG_MIN has no positive counterpart in a long long, so its negation counts as not
        // constant.
        if (e->name == "NEG" && constInt(e->args[0].get(), v) && v != LLONG_MIN) {
            value = -v;
            return true;
        }
        return false;
    }
    case Expr::Binary: {
        long long a, b;
        if (!constInt(e->args[0].get(), a) || !constInt(e->args[1].get(), b))
            return false;
        if (e->name == "+")
            return !__builtin_add_overflow(a, b, &value);
        if (e->name == "-")
            return !__builtin_sub_overflow(a, b, &value);
        if (e->name == "*")
            return !__builtin_mul_overflow(a, b, &value);
        // Both excluded cases are undefined in C++: a zero divisor, and LLONG_MIN divided by -1,
        // whose quotient does not fit. Otherwise division truncates toward zero, so -7 / 2 gives
        // -3 and -7 MOD 2 gives -1.
        if ((e->name == "/" || e->name == "MOD") && b != 0 && !(a == LLONG_MIN && b == -1)) {
            value = e->name == "/" ? a / b : a % b;
            return true;
        }
        return false;
    }
    case Expr::Name: {
        // constants of the configuration or the POU
        const Var *v = m_scope ? m_scope->find(e->name) : nullptr;
        if (!v)
            v = m_globals.find(e->name);
        if (v && v->section == VarSection::External)
            v = m_globals.find(e->name); // the global holds the value
        // A variable that is found but is not a constant leaves init null and the evaluation
        // fails. The search of the declarations runs only when no variable was found, so a plain
        // variable already in the scope hides a global constant of the same name.
        const Expr *init = nullptr;
        if (v && v->constant && v->init && v->init->kind == InitValue::Single)
            init = v->init->expr.get();
        else if (!v)
            init = declaredConstant(e->name); // declared further down, or a global before the globals are taken
        // a constant defined through itself has no value; a chain of constants is as deep as nesting may be
        if (!init || m_evaluating.size() >= size_t(kMaxNesting) || !m_evaluating.insert(e->name).second)
            return false;
        bool ok = constInt(init, value);
        // The name is released again so that one expression may use a constant twice, as in N + N;
        // only a name met during its own evaluation is a cycle.
        m_evaluating.erase(e->name);
        return ok;
    }
    default:
        return false;
    }
}

// Shares one Type, and so one C typedef, between arrays with the same element cname, string length
// and bounds. The name ARRAY__n comes from the number of arrays known so far.
TypePtr CodeGen::arrayType(std::vector<std::pair<long long, long long>> dims, TypePtr elem)
{
    std::string sig = elem->cname;
    // A bounded string is a copy of STRING and keeps its cname, so the length has to enter the
    // signature. Without it, arrays of STRING[10] and of STRING[20] with equal bounds would become
    // one type.
    if (elem->strMax)
        sig += "_S" + std::to_string(elem->strMax);
    for (auto &d : dims)
        sig += "_" + std::to_string(d.first) + "_" + std::to_string(d.second);
    auto it = m_anonArrays.find(sig);
    if (it != m_anonArrays.end())
        return it->second;
    auto t = std::make_shared<Type>();
    t->kind = Type::Array;
    t->dims = std::move(dims);
    t->elem = elem;
    t->cname = "ARRAY__" + std::to_string(m_anonArrays.size() + 1);
    std::string n = "ARRAY[";
    for (size_t i = 0; i < t->dims.size(); ++i)
        n += (i ? "," : "") + std::to_string(t->dims[i].first) + ".." + std::to_string(t->dims[i].second);
    t->name = n + "] OF " + elem->name;
    m_anonArrays[sig] = t;
    m_typeOrder.push_back(t);
    return t;
}

// Does not return null for a bad type: it reports the error and returns the error type, which
// callers recognise by its kind. allowFb guards a type named directly; array elements are resolved
// with it set, so callers that must keep instances out also test holdsFunctionBlock.
TypePtr CodeGen::resolveType(const TypeExprPtr &texpr, bool allowFb)
{
    if (!texpr)
        return types::error();
    switch (texpr->kind) {
    case TypeExpr::String:
        if (texpr->name == "WSTRING") {
            m_diag.error(texpr->pos, "WSTRING is not supported");
            return types::error();
        }
        if (texpr->length) {
            // the stored form has room for this many characters, no more
            const long long room = 126;
            long long n = 0;
            if (!constInt(texpr->length.get(), n)) {
                m_diag.error(texpr->pos, "the length of a STRING must be a constant integer");
                return types::error();
            }
            if (n < 1 || n > room) {
                m_diag.error(texpr->pos, "the length of a STRING must be 1 to " + std::to_string(room) + ", not "
                        + std::to_string(n));
                return types::error();
            }
            // The full length of 126 falls through to plain STRING. Shorter lengths are cached, so
            // two uses of STRING[20] get the same Type object; operator[] creates an empty pointer
            // at the first use, which the next lines fill.
            if (n < room) {
                TypePtr &t = m_boundedStrings[int(n)];
                if (!t) {
                    t = std::make_shared<Type>(*types::elementary("STRING"));
                    t->strMax = int(n);
                }
                return t;
            }
        }
        return types::elementary("STRING");
    case TypeExpr::Named:
    case TypeExpr::Subrange: {
        TypePtr t = types::elementary(texpr->name);
        if (!t) {
            auto it = m_types.find(texpr->name);
            if (it != m_types.end())
                t = it->second;
        }
        if (!t) {
            const std::string &n = texpr->name;
            if (n == "LTIME" || n == "LDATE" || n == "LTOD" || n == "LDT" || n == "LTIME_OF_DAY"
                || n == "LDATE_AND_TIME")
                m_diag.error(texpr->pos, "the long time type " + n + " is not supported");
            else
                m_diag.error(texpr->pos, "unknown type '" + n + "'");
            return types::error();
        }
        if (t->kind == Type::FunctionBlock && !allowFb) {
            m_diag.error(texpr->pos, "function block type '" + texpr->name + "' is not allowed here");
            return types::error();
        }
        if (texpr->kind == TypeExpr::Subrange && !types::isInt(t)) {
            m_diag.error(texpr->pos, "subrange of a non-integer type '" + texpr->name + "'");
        } else if (texpr->kind == TypeExpr::Subrange) {
            long long lo = 0, hi = 0;
            long double min = 0, max = 0;
            // The limits are compared as long double because the upper limit of an unsigned 64-bit
            // type is beyond long long. For the same reason the message prints the minimum as
            // signed and the maximum as unsigned.
            types::intRange(t->name, min, max);
            if (!constInt(texpr->lo.get(), lo) || !constInt(texpr->hi.get(), hi)) {
                m_diag.error(texpr->pos, "subrange bounds must be constant integers");
                return types::error();
            }
            for (long long bound : {lo, hi})
                if ((long double)bound < min || (long double)bound > max) {
                    m_diag.error(texpr->pos, "the subrange bound " + std::to_string(bound)
                            + " is outside the range of " + t->name + " (" + std::to_string((long long)min) + ".."
                            + std::to_string((unsigned long long)max) + ")");
                    return types::error();
                }
            if (hi < lo) {
                m_diag.error(texpr->pos, "subrange upper bound is below the lower bound");
                return types::error();
            }
            // its values are checked against the range where they are known
            auto ranged = std::make_shared<Type>(*t);
            ranged->ranged = true;
            ranged->lo = lo;
            ranged->hi = hi;
            // Points straight to the root type, not to the alias in between, so following aliasOf
            // once is enough. resolveAlias keeps the same rule.
            ranged->aliasOf = t->aliasOf ? t->aliasOf : t;
            return ranged;
        }
        return t;
    }
    case TypeExpr::Array: {
        std::vector<std::pair<long long, long long>> dims;
        if (texpr->dims.size() > 3)
            m_diag.error(texpr->pos, "arrays have at most three dimensions");
        for (auto &d : texpr->dims) {
            long long lo = 0, hi = 0;
            if (!constInt(d.first.get(), lo) || !constInt(d.second.get(), hi)) {
                m_diag.error(texpr->pos, "array bounds must be constant integers");
                return types::error();
            }
            if (hi < lo) {
                m_diag.error(texpr->pos,
                    "array upper bound " + std::to_string(hi) + " is below the lower bound " + std::to_string(lo));
                return types::error();
            }
            dims.emplace_back(lo, hi);
        }
        TypePtr elem = resolveType(texpr->elem, true);
        if (elem->kind == Type::Error)
            return elem;
        unsigned long long count = 1;
        bool tooLarge = false;
        for (auto &d : dims) {
            // Subtracting as unsigned avoids signed overflow with far apart bounds. -5..5 gives
            // 11, and LLONG_MIN..LLONG_MAX wraps to 0, which the next line takes as too large.
            unsigned long long span = (unsigned long long)d.second - (unsigned long long)d.first + 1;
            // Once tooLarge is set the multiplication is skipped, so a wrapped count is not used
            // further and a later small dimension cannot clear the flag.
            tooLarge = tooLarge || span == 0 || __builtin_mul_overflow(count, span, &count);
        }
        unsigned long long bytes = 0;
        tooLarge = tooLarge || __builtin_mul_overflow(count, byteSize(elem), &bytes) || bytes > kMemoryLimit;
        if (tooLarge) {
            m_diag.error(texpr->pos, "the array is larger than the controller's memory ("
                    + std::to_string(kMemoryLimit) + " bytes)");
            return types::error();
        }
        return arrayType(std::move(dims), elem);
    }
    case TypeExpr::Struct:
    case TypeExpr::Enum:
        m_diag.error(texpr->pos, "structures and enumerations must be declared in a TYPE block");
        return types::error();
    }
    return types::error();
}

// Numbers of an enumeration's values: as given, else one more than the value
// before (the first 0). They must fit the base type (DINT, the storage, when
// none is given) and differ from each other.
void CodeGen::numberEnumValues(const TypeDecl &td, Type &t)
{
    const TypeExpr &spec = *td.type;
    long long lo = INT32_MIN, hi = INT32_MAX;
    std::string baseName = "DINT";
    if (!spec.name.empty()) {
        TypePtr base = types::elementary(spec.name);
        if (!base || !(types::isInt(base) || types::isBitString(base)) || types::bits(base) > 32) {
            m_diag.error(spec.pos,
                "the base type of enumeration '" + td.name + "' must be an integer type of at most 32 bits, not "
                    + spec.name);
            return;
        }
        baseName = base->name;
        const int bits = types::bits(base);
        const bool isSigned = types::isSigned(base);
        // The limits follow from the width: 16 bits signed give -32768..32767, 8 bits unsigned
        // give 0..255. An unsigned 32-bit base would reach 4294967295 and is cut to 2147483647
        // below.
        lo = isSigned ? -(1LL << (bits - 1)) : 0;
        hi = isSigned ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
        if (hi > INT32_MAX)
            hi = INT32_MAX; // the storage is a DINT
    }
    bool given = !spec.name.empty();
    for (auto &e : spec.valueExprs)
        given = given || e;
    // With neither a base type nor a value given, t.numbers stays empty and the position of a
    // value in the list serves as its number.
    if (!given)
        return; // positions, as before
    std::map<long long, std::string> taken;
    long long next = 0;
    // For (A, B := 5, C) the numbers become 0, 5 and 6: next supplies a number where no expression
    // is given and follows whatever number was used last.
    for (size_t i = 0; i < spec.values.size(); ++i) {
        long long n = next;
        const Expr *e = i < spec.valueExprs.size() ? spec.valueExprs[i].get() : nullptr;
        if (e && !constInt(e, n)) {
            m_diag.error(e->pos, "the value of '" + spec.values[i] + "' must be a constant integer");
            // A failed evaluation can leave a wrapped result in n, so the default number is put
            // back before the checks.
            n = next;
        }
        const SrcPos &pos = e ? e->pos : spec.pos;
        if (n < lo || n > hi)
            m_diag.error(pos,
                "the value " + std::to_string(n) + " of '" + spec.values[i] + "' is outside the range of " + baseName
                    + " (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
        // emplace keeps the first owner of a number, so the message for a repeated number names
        // the value that had it first.
        auto [at, fresh] = taken.emplace(n, spec.values[i]);
        if (!fresh)
            m_diag.error(pos, "'" + spec.values[i] + "' has the value " + std::to_string(n) + " of '" + at->second
                    + "'");
        // The number is stored even after an error, which keeps numbers parallel to values; both
        // are indexed by position.
        t.numbers.push_back(n);
        // Stops at LLONG_MAX instead of overflowing. The value after it then repeats that number
        // and is reported as well.
        next = n < LLONG_MAX ? n + 1 : n;
    }
}

// Works in passes that depend on each other: placeholders for the declared names, then function
// block types, then aliases and arrays in dependency order, and last the fields of structures and
// the numbers of enumerations. A structure field may therefore name an alias that is declared
// after it.
void CodeGen::declareTypes()
{
    // names first, so that types may refer to each other in any order
    for (auto &td : m_unit.types) {
        if (types::elementary(td.name) || m_types.count(td.name)) {
            m_diag.error(td.pos, "duplicate declaration of type '" + td.name + "'");
            continue;
        }
        auto t = std::make_shared<Type>();
        t->name = td.name;
        t->cname = td.name;
        t->named = true;
        t->init = td.init;
        switch (td.type->kind) {
        case TypeExpr::Struct:
            t->kind = Type::Struct;
            break;
        case TypeExpr::Enum:
            t->kind = Type::Enum;
            break;
        default:
            // An alias that cannot be resolved, or that is part of a cycle, keeps this
            // placeholder. Types that name it then resolve to an error kind without a second
            // message.
            t->kind = Type::Error;
            break; // alias, resolved below
        }
        m_types[td.name] = t;
    }
    for (auto &p : m_unit.pous) {
        if (p->kind == PouKind::FunctionBlock) {
            if (m_types.count(p->name) || types::elementary(p->name)) {
                m_diag.error(p->pos, "duplicate declaration of '" + p->name + "'");
                continue;
            }
            auto t = std::make_shared<Type>();
            t->kind = Type::FunctionBlock;
            t->name = p->name;
            t->cname = p->name;
            // A plain pointer into the unit, which owns the block, so the unit must outlive the
            // types. sizeOf uses it to find the scope of the block.
            t->pou = p.get();
            t->named = true;
            m_types[p->name] = t;
        }
    }
    // Aliases and arrays name at most one other type each: each declaration is
    // resolved after the one it names, following the names once, and those
    // that lead back to themselves are refused.
    std::unordered_map<std::string, const TypeDecl *> pending;
    for (auto &td : m_unit.types)
        if (m_types.count(td.name) // a refused declaration has no type to resolve
            && (td.type->kind == TypeExpr::Named || td.type->kind == TypeExpr::Subrange || td.type->kind == TypeExpr::String
            || td.type->kind == TypeExpr::Array))
            pending.emplace(td.name, &td); // the first of duplicates is the one declared
    // Gives the one name a declaration depends on by looking through the array layers: ARRAY OF
    // ARRAY OF T yields T. A STRING depends on no other type and yields null.
    auto refName = [](const TypeExpr *sp) -> const std::string * {
        while (sp && sp->kind == TypeExpr::Array)
            sp = sp->elem.get();
        return sp && sp->kind != TypeExpr::String ? &sp->name : nullptr;
    };
    // Without an initial value or a range, the new name maps to the very Type object of its base.
    // Otherwise it gets a copy, so that the initial value does not reach other users of the base.
    auto resolveAlias = [&](const TypeDecl &td) {
        TypePtr base = resolveType(td.type, false);
        if (base->kind == Type::Error)
            return;
        // an alias is its base type; its own initial value is kept apart
        auto alias = base;
        long long lo = 0, hi = 0;
        // the bounds were checked when the base was resolved
        bool ranged = td.type->kind == TypeExpr::Subrange && constInt(td.type->lo.get(), lo)
            && constInt(td.type->hi.get(), hi);
        if (td.init || ranged) {
            alias = std::make_shared<Type>(*base);
            if (td.init)
                alias->init = td.init;
            if (ranged) {
                alias->ranged = true;
                alias->lo = lo;
                alias->hi = hi;
            }
            alias->aliasOf = base->aliasOf ? base->aliasOf : base;
        }
        m_types[td.name] = alias;
    };
    // Waiting comes first and has the value zero, so the entry that walk[cur] creates for a
    // declaration not met before reads as not visited. Each declaration enters a path at most
    // once, which keeps the work linear however long the chains are.
    enum class Walk : char { Waiting, OnPath, Done };
    std::unordered_map<const TypeDecl *, Walk> walk;
    std::set<const TypeDecl *> cyclic;
    std::vector<const TypeDecl *> path;
    for (auto &td : m_unit.types) {
        path.clear();
        auto start = pending.find(td.name);
        const TypeDecl *cur = start != pending.end() && start->second == &td ? &td : nullptr;
        while (cur && walk[cur] == Walk::Waiting) {
            walk[cur] = Walk::OnPath;
            path.push_back(cur);
            const std::string *target = refName(cur->type.get());
            auto next = target ? pending.find(*target) : pending.end();
            cur = next == pending.end() ? nullptr : next->second;
        }
        // With A naming B, B naming C and C naming B, the path is A, B, C when the walk returns to
        // B. C and B are taken off as cyclic; A stays on the path and resolves to the error
        // placeholder of B, so A itself is not reported. If cur is Done instead, its type is
        // already settled and nothing is removed.
        if (cur && walk[cur] == Walk::OnPath) {
            // the path came back to cur: it and everything after it on the path name each other
            while (true) {
                const TypeDecl *member = path.back();
                path.pop_back();
                walk[member] = Walk::Done;
                cyclic.insert(member);
                if (member == cur)
                    break;
            }
        }
        // deepest first: each names one resolved before it
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            resolveAlias(**it);
            walk[*it] = Walk::Done;
        }
    }
    // Reporting by going through the declarations gives the messages source order. The set is
    // ordered by pointer, which says nothing about the source.
    for (auto &td : m_unit.types)
        if (cyclic.count(&td))
            m_diag.error(td.pos, "type '" + td.name + "' is defined in terms of itself");
    for (auto &td : m_unit.types) {
        auto found = m_types.find(td.name);
        if (found == m_types.end() || !found->second || found->second->name != td.name)
            continue;
        TypePtr t = found->second;
        if (td.type->kind == TypeExpr::Struct) {
            std::set<std::string> seen;
            for (auto &f : td.type->fields) {
                if (!seen.insert(f.name).second)
                    m_diag.error(f.pos, "duplicate field '" + f.name + "' in structure '" + td.name + "'");
                // a structure is a value, copied and passed whole; an instance's state and bindings are not
                TypePtr ft = resolveType(f.type, true);
                if (types::holdsFunctionBlock(ft)) {
                    m_diag.error(f.pos,
                        "structure '" + td.name + "' cannot hold function block instances: field '" + f.name
                            + "' is of type " + ft->name);
                    // The field stays in the structure with the error type, so a later use of its
                    // name still finds it.
                    ft = types::error();
                }
                t->fields.push_back({f.name, ft, f.init});
            }
            // From here the field list is complete, so sizeOf may keep the size of this structure
            // even before the remaining types are declared.
            m_structsDone.insert(t.get());
            m_typeOrder.push_back(t);
        } else if (td.type->kind == TypeExpr::Enum) {
            t->values = td.type->values;
            for (size_t i = 0; i < t->values.size(); ++i)
                if (std::find(t->values.begin(), t->values.begin() + long(i), t->values[i])
                    != t->values.begin() + long(i))
                    m_diag.error(
                        td.type->pos, "enumeration '" + td.name + "' has the value '" + t->values[i] + "' twice");
            numberEnumValues(td, *t);
            // A value name leads to a list because several enumerations may use the same name.
            // Each entry stores the position of the value, not its number.
            for (size_t i = 0; i < t->values.size(); ++i)
                m_enumValues[t->values[i]].push_back({t, int(i)});
            t->cname = td.name;
            m_typeOrder.push_back(t);
        }
    }
    m_typesDeclared = true;
}

// Registers the POUs, builds their scopes and fills m_pouOrder. Returns false when the nesting or
// the memory limit is exceeded; other errors are reported to m_diag and do not change the result.
bool CodeGen::collectPous()
{
    for (auto &p : m_unit.pous) {
        if (m_pous.count(p->name)) {
            // The first POU of a name wins. A library POU whose name is already taken is dropped
            // without a message.
            if (!p->library)
                m_diag.error(p->pos, "duplicate declaration of POU '" + p->name + "'");
            continue;
        }
        // declareTypes has already entered the function blocks in m_types under their own names,
        // so finding a block there is not a clash.
        if (types::elementary(p->name) || (m_types.count(p->name) && p->kind != PouKind::FunctionBlock)) {
            m_diag.error(p->pos, "POU name '" + p->name + "' is already a type name");
            continue;
        }
        if (p->kind == PouKind::Function && !m_std.find(p->name).empty()) {
            m_diag.error(p->pos, "'" + p->name + "' is a standard function");
            continue;
        }
        m_pous[p->name] = p.get();
    }
    for (auto &p : m_unit.pous)
        if (registered(*p))
            buildScope(*p, m_scopes[p.get()]);
    // From here the members of the blocks are known, which lets sizeOf keep block sizes. While
    // scopes are being built, m_scopes can hold one that is only partly filled.
    m_scopesBuilt = true;
    // Has to come before the visit below, which recurses once per level of nested instances.
    if (!nestingWithinLimits())
        return false;
    // structs in dependency order: an FB before the POUs that hold its instances
    std::set<const Pou *> done, active;
    // Depth first, with a POU appended after the blocks it holds: if A holds an instance of B,
    // visiting A puts B into m_pouOrder first. The search looks through arrays but not structures,
    // because declareTypes refuses instances in those.
    std::function<void(const Pou *)> visit = [&](const Pou *p) {
        if (done.count(p))
            return;
        if (active.count(p))
            return; // refused with the nesting

        active.insert(p);
        std::function<void(const TypePtr &)> dep = [&](const TypePtr &t) {
            if (!t)
                return;
            if (t->kind == Type::FunctionBlock && t->pou)
                visit(t->pou);
            if (t->kind == Type::Array)
                dep(t->elem);
        };
        for (auto &v : m_scopes[p].vars)
            if (!v.pointerForm)
                dep(v.type);
        active.erase(p);
        done.insert(p);
        m_pouOrder.push_back(p);
    };
    // Functions are not started from, as their variables are parameters and locals and they need
    // no instance structure.
    for (auto &p : m_unit.pous)
        if (registered(*p) && p->kind != PouKind::Function)
            visit(p.get());
    // the walks that follow visit every member of every instance: only as many as fit the memory
    bool fits = true;
    // Goes through the whole list before returning, so that each oversized POU gets its own
    // message.
    for (auto *p : m_pouOrder)
        if (scopeSize(m_scopes[p]) > kMemoryLimit) {
            m_diag.error(p->pos,
                "'" + p->name + "' is larger than the controller's memory (" + std::to_string(kMemoryLimit) + " bytes)");
            fits = false;
        }
    return fits;
}

unsigned long long CodeGen::byteSize(const TypePtr &t)
{
    bool final = true;
    SizeWalk walk(*this);
    return sizeOf(t, final);
}

// The size in the controller's memory, saturated at one byte above the limit.
// A type is sized once: its size is kept as soon as it can no longer change,
// so types shared by many fields cost one walk each. While declarations are
// read, a structure may not have its fields yet and a block not its members:
// sizes that reach those are not kept ("final" turns false), but one walk
// still sizes each type it meets once, and a type met again on its own path
// (a structure or block holding itself, refused with the nesting) counts 1.
unsigned long long CodeGen::sizeOf(const TypePtr &t, bool &final)
{
    // Sizes are cut to this value after each step, so the sums cannot overflow and still show that
    // the limit is exceeded.
    const unsigned long long over = kMemoryLimit + 1;
    if (!t)
        return 1;
    auto known = m_sizes.find(t.get());
    if (known != m_sizes.end())
        return known->second;
    auto [at, fresh] = m_walk->emplace(t.get(), WalkEntry {});
    // The reference is used again after the recursion has added entries, so m_walk must be a
    // container whose references survive insertion.
    WalkEntry &entry = at->second;
    if (!fresh) {
        final = final && entry.final && !entry.active;
        return entry.active ? 1 : entry.size;
    }
    entry.active = true;
    // types are sized while they are declared, before their nesting is measured;
    // a chain too deep is refused there, so its size matters no more
    struct Level
    {
        int &depth;
        explicit Level(int &d) : depth(++d) { }
        ~Level() { --depth; }
    } level(m_sizeDepth);
    bool mine = true; // this type's size is final
    unsigned long long size = 1;
    if (m_sizeDepth > 2 * kMaxNesting) {
        mine = false;
    } else {
        switch (t->kind) {
        case Type::Elem:
            // A string counts 127 bytes whatever its declared length, since a bounded string has
            // the same stored form. Types narrower than 8 bits would divide to 0 and count one
            // byte.
            size = types::isString(t) ? 1 + 126 : (unsigned long long)std::max(1, types::bits(t) / 8);
            break;
        case Type::Enum:
            size = 4;
            break;
        case Type::Array: {
            unsigned long long n = (unsigned long long)t->elementCount(), b = 0;
            const unsigned long long elem = sizeOf(t->elem, mine);
            // Ten strings of 127 bytes give 1270. A product that overflows and one that is merely
            // above the limit both end up as the same saturated value.
            size = n == 0 ? 0 : __builtin_mul_overflow(n, elem, &b) ? over : std::min(b, over);
            break;
        }
        case Type::Struct: {
            // Set before the fields are visited, because the recursion can only turn it false.
            // Ending the loop early loses nothing, as the sum does not shrink and is already at
            // its cap.
            mine = m_typesDeclared || m_structsDone.count(t.get());
            unsigned long long sum = 0;
            for (auto &f : t->fields) {
                sum = std::min(sum + sizeOf(f.type, mine), over);
                if (sum >= over)
                    break;
            }
            size = std::max(sum, 1ull);
            break;
        }
        case Type::FunctionBlock: {
            auto it = m_scopes.find(t->pou);
            if (it == m_scopes.end()) {
                // The size stays at the provisional 1 and is not kept, so a later walk sizes the
                // block properly once its scope exists.
                mine = false; // not read yet
                break;
            }
            mine = m_scopesBuilt;
            size = scopeSize(it->second, mine);
            break;
        }
        default:
            break;
        }
    }
    entry.active = false;
    entry.size = size;
    entry.final = mine;
    if (mine)
        m_sizes.emplace(t.get(), size);
    final = final && mine;
    return size;
}

unsigned long long CodeGen::scopeSize(const Scope &scope)
{
    bool final = true;
    SizeWalk walk(*this);
    return scopeSize(scope, final);
}

unsigned long long CodeGen::scopeSize(const Scope &scope, bool &final)
{
    const unsigned long long over = kMemoryLimit + 1;
    unsigned long long sum = 0;
    for (auto &v : scope.vars) {
        // Only members take room in the instance; parameters and locals do not. A member in
        // pointer form counts 8 bytes for the pointer, whatever it refers to, so an external block
        // instance does not add its own size here.
        if (v.storage == Var::Member)
            sum = std::min(sum + (v.pointerForm ? 8 : sizeOf(v.type, final)), over);
        if (sum >= over)
            break;
    }
    return std::max(sum, 1ull);
}

// Copies what the block and the declaration state. Storage, pointer form, C name and edge depend
// on the kind of POU and are left to the caller. Function block types are accepted here, so the
// caller must refuse them where they do not belong.
Var CodeGen::declaredVar(const VarBlock &block, const VarDecl &decl)
{
    Var v;
    v.name = decl.name;
    v.pos = decl.pos;
    v.section = block.section;
    v.constant = block.constant;
    v.retain = block.retain;
    v.nonRetain = block.nonRetain;
    v.init = decl.init;
    v.location = decl.location;
    v.type = resolveType(decl.type, true);
    return v;
}

// AT %IW2 : INT; gives the address its type and initial value wherever the program names it
void CodeGen::declareDirectAddress(const VarDecl &d)
{
    TypePtr t = resolveType(d.type, false);
    if (t->kind == Type::Error)
        return;
    unsigned rec;
    char size;
    if (isIncompleteLocation(d.location)) {
        m_diag.error(d.pos, "an incomplete located variable (AT " + d.location + ") needs a name");
        return;
    }
    if (!parseLocation(d.location, rec, size)) {
        m_diag.error(d.pos, "invalid located address " + d.location);
        return;
    }
    if (!locatable(t, size)) {
        m_diag.error(d.pos, "a " + t->name + " cannot be located at " + d.location);
        return;
    }
    // Repeats are found by the record number that parseLocation returned, not by the text of the
    // address. The text stored under that record leads back to the first declaration for the
    // message.
    auto known = m_directByRecord.find(rec);
    if (known != m_directByRecord.end()) {
        m_diag.error(d.pos,
            d.location + " is already declared at line "
                + std::to_string(m_directAddrs[known->second].declaredAt.line));
        return;
    }
    DirectAddress a;
    a.type = t;
    a.record = rec;
    a.init = d.init;
    a.declaredAt = d.pos;
    a.cname = "__IEC_DIRECT_" + std::to_string(m_directAddrs.size() + 1);
    m_directAddrs.emplace(d.location, a);
    m_directByRecord[rec] = d.location;
}

// Programs and functions give false even if they declare an input named EN.
bool CodeGen::declaresOwnEnable(const Pou &pou)
{
    if (pou.kind != PouKind::FunctionBlock)
        return false;
    for (auto &b : pou.blocks)
        if (b.section == VarSection::Input)
            for (auto &d : b.vars)
                if (d.name == "EN")
                    return true;
    return false;
}

void CodeGen::buildScope(const Pou &pou, Scope &scope)
{
    // Must be set before any type is resolved: declaredConstant reads the blocks through scope.pou
    // to find constants that are not in the scope yet.
    scope.pou = &pou;
    // The order of adding is the order of scope.vars and so of the members that emitPouStruct
    // prints. A repeated name is reported and dropped, so the index keeps pointing to the first
    // variable.
    auto add = [&](Var v) {
        if (scope.index.count(v.name)) {
            m_diag.error(v.pos, "duplicate declaration of '" + v.name + "'");
            return;
        }
        scope.index[v.name] = scope.vars.size();
        scope.vars.push_back(std::move(v));
    };
    const Scope *saved = m_scope;
    m_scope = &scope; // constants of the POU may size its arrays
    bool isFn = pou.kind == PouKind::Function;
    if (isFn) {
        Var en;
        en.name = "EN";
        en.type = types::elementary("BOOL");
        en.section = VarSection::Input;
        en.storage = Var::Param;
        en.cname = "EN";
        en.pos = pou.pos;
        add(en);
        Var eno = en;
        eno.name = "ENO";
        eno.section = VarSection::Output;
        eno.storage = Var::Local;
        eno.cname = "ENO";
        add(eno);
        Var res;
        // The result is a local under the name of the function itself, so an assignment to that
        // name in the body finds it, while the C code calls it __RESULT.
        res.name = pou.name;
        res.type = resolveType(pou.returnType, true);
        if (types::holdsFunctionBlock(res.type)) {
            m_diag.error(
                pou.returnType ? pou.returnType->pos : pou.pos, "a function cannot hold function block instances");
            res.type = types::error();
        }
        res.section = VarSection::Var;
        res.storage = Var::Local;
        res.cname = "__RESULT";
        res.pos = pou.pos;
        add(res);
    } else if (pou.kind == PouKind::FunctionBlock) {
        Var en;
        en.name = "EN";
        en.type = types::elementary("BOOL");
        en.section = VarSection::Input;
        en.pointerForm = true;
        en.pos = pou.pos;
        // a block that declares its own EN input reads it in its body instead
        if (!declaresOwnEnable(pou)) {
            auto one = std::make_shared<InitValue>();
            one->expr = std::make_unique<Expr>();
            one->expr->kind = Expr::BoolLit;
            one->expr->ival = 1;
            en.init = one;
            add(en);
        }
        // Copied from en whether or not EN was added, which is why en is filled in before that
        // test. The copy may carry the initial value TRUE, so it is cleared.
        Var eno = en;
        eno.name = "ENO";
        eno.section = VarSection::Output;
        eno.init = nullptr;
        add(eno);
    }
    for (auto &b : pou.blocks) {
        if (b.section == VarSection::Global) {
            m_diag.error(b.pos, "VAR_GLOBAL is only allowed in a configuration or resource");
            continue;
        }
        if (b.section == VarSection::External && pou.kind == PouKind::Function)
            m_diag.error(b.pos, "a function cannot have external variables");
        for (auto &d : b.vars) {
            if (d.name.empty()) {
                if (isFn)
                    m_diag.error(d.pos, "a function cannot have located variables");
                else if (b.section != VarSection::Var)
                    m_diag.error(d.pos, "a located variable without a name is only allowed in VAR or VAR_GLOBAL");
                else
                    declareDirectAddress(d);
                continue;
            }
            Var v = declaredVar(b, d);
            if (d.edge) {
                const char *edge = d.edge == 'R' ? "R_EDGE" : "F_EDGE";
                if (b.section != VarSection::Input || isFn)
                    m_diag.error(
                        d.pos, std::string(edge) + " is only allowed on inputs of a function block or program");
                else if (!types::isBool(v.type)) {
                    // An error type was already reported when it was resolved, so nothing is added
                    // here.
                    if (v.type->kind != Type::Error)
                        m_diag.error(d.pos, std::string(edge) + " needs a BOOL input, not " + v.type->name);
                } else if (d.init)
                    m_diag.error(d.pos, std::string(edge) + " input '" + d.name + "' takes no initial value");
                else if (!d.location.empty())
                    m_diag.error(d.pos, std::string(edge) + " input '" + d.name + "' cannot be located");
                else
                    v.edge = d.edge;
            }
            if (isFn && types::holdsFunctionBlock(v.type))
                m_diag.error(d.pos, "a function cannot hold function block instances");
            if (v.type->kind == Type::FunctionBlock
                && (b.section == VarSection::Input || b.section == VarSection::Output
                    || b.section == VarSection::InOut))
                m_diag.error(d.pos, "function block instance '" + d.name + "' cannot be an input, output or in-out");
            if (!d.location.empty() && pou.kind == PouKind::Function)
                m_diag.error(d.pos, "a function cannot have located variables");
            else if (isIncompleteLocation(d.location)) {
                // The address leaves the size open, so it is enough that the type can be located
                // with at least one of the five sizes.
                bool fits = false;
                for (char size : {'X', 'B', 'W', 'D', 'L'})
                    fits = fits || locatable(v.type, size);
                if (b.section != VarSection::Var)
                    m_diag.error(d.pos,
                        "an incomplete located variable (AT " + d.location
                            + ") is only allowed in VAR of a program or function block");
                else if (!fits && v.type->kind != Type::Error)
                    m_diag.error(d.pos, "a " + v.type->name + " cannot be located at " + d.location);
            }
            // Inputs of a function are passed by value, outputs and in-outs through a pointer, and
            // everything else lives for one call.
            if (isFn) {
                v.cname = d.name;
                if (b.section == VarSection::Input)
                    v.storage = Var::Param;
                else if (b.section == VarSection::Output || b.section == VarSection::InOut)
                    v.storage = Var::PtrParam;
                else
                    v.storage = Var::Local;
            } else if (b.section == VarSection::Temp) {
                v.storage = Var::Local;
                v.cname = d.name;
            } else {
                v.storage = Var::Member;
                v.pointerForm = b.section == VarSection::Input || b.section == VarSection::Output
                    || b.section == VarSection::InOut || b.section == VarSection::External || !d.location.empty();
                // An instance is embedded, not pointed to, unless it is external: a TON declared
                // in VAR becomes a TON member, one in VAR_EXTERNAL a TON pointer.
                if (v.type->kind == Type::FunctionBlock && b.section != VarSection::External)
                    v.pointerForm = false;
            }
            // An external constant takes its value from the global declaration, so having none
            // here is normal.
            if (v.constant && !v.init && b.section != VarSection::External)
                m_diag.warning(d.pos, "constant '" + d.name + "' has no initial value");
            add(std::move(v));
        }
    }
    m_scope = saved;
}

// An INT kept in VAR becomes __IEC_INT_t, and an INT input __IEC_INT_p. Elementary types use the
// IEC name here, others their C name, and the latter must match the wrappers that emitWrapperForms
// prints.
std::string CodeGen::storageCType(const Var &v) const
{
    const TypePtr &t = v.type;
    if (t->kind == Type::FunctionBlock)
        return v.pointerForm ? t->cname + " *" : t->cname;
    std::string base = t->kind == Type::Elem ? t->name : t->cname;
    return "__IEC_" + base + (v.pointerForm ? "_p" : "_t");
}

// Prints the two forms in which a member of this type can be stored: _t holds the value itself, _p
// points to a value kept elsewhere and has a further value of its own.
void CodeGen::emitWrapperForms(const std::string &cname, std::ostringstream &os)
{
    os << "typedef struct {\n    " << cname << " value;\n    IEC_BOOL flags;\n} __IEC_" << cname << "_t;\n";
    os << "typedef struct {\n    " << cname << " *value;\n    IEC_BOOL flags;\n    " << cname << " fvalue;\n} __IEC_"
       << cname << "_p;\n\n";
}

void CodeGen::emitTypeDecl(const TypePtr &t, std::ostringstream &os)
{
    // An alias with its own range or initial value is a copy with its own emitted flag, so the
    // root is printed instead. Otherwise the same typedef could appear more than once.
    if (t && t->aliasOf) {
        emitTypeDecl(t->aliasOf, os);
        return;
    }
    if (!t || t->emitted || t->kind == Type::Elem || t->kind == Type::FunctionBlock)
        return;
    // The flag is on the shared Type, so however many structures and arrays use a type, it is
    // printed once. Element and field types are printed first because C needs them complete before
    // they are embedded.
    t->emitted = true;
    if (t->kind == Type::Array) {
        emitTypeDecl(t->elem, os);
        os << "typedef struct {\n    " << t->elem->cname << " table";
        // C arrays start at 0, so just the number of elements is printed: 5..9 becomes [5]. The
        // subtraction cannot overflow, because resolveType refused spans beyond the memory limit.
        for (auto &d : t->dims)
            os << "[" << (d.second - d.first + 1) << "]";
        os << ";\n} " << t->cname << "; /* " << t->name << " */\n";
    } else if (t->kind == Type::Struct) {
        for (auto &f : t->fields)
            emitTypeDecl(f.type, os);
        os << "typedef struct {\n";
        for (auto &f : t->fields)
            os << "    " << f.type->cname << " " << f.name << ";\n";
        os << "} " << t->cname << ";\n";
    } else if (t->kind == Type::Enum) {
        os << "typedef IEC_DINT " << t->cname << ";\n";
    } else {
        return;
    }
    // Comes after the typedef, since both wrappers use the name it introduces.
    emitWrapperForms(t->cname, os);
}

// Embedded instances need the structures of their blocks printed earlier, which is the order of
// m_pouOrder.
void CodeGen::emitPouStruct(const Pou &pou, std::ostringstream &os)
{
    const Scope &sc = m_scopes[&pou];
    os << "typedef struct {\n";
    int members = 0;
    for (auto &v : sc.vars) {
        if (v.storage != Var::Member)
            continue;
        os << "    " << storageCType(v) << " " << v.name << ";\n";
        // An edge input needs its former value to detect a change, so it gets a second member.
        // buildScope sets edge only on a BOOL input that passed its checks.
        if (v.edge)
            os << "    IEC_BOOL " << v.name << "__prev; /* the value passed in the last call */\n";
        ++members;
    }
    // Standard C does not allow a structure without members, so a POU that has none gets a
    // placeholder.
    if (!members)
        os << "    IEC_BOOL __unused;\n";
    os << "} " << pou.name << ";\n\n";
}

} // namespace iec2c
