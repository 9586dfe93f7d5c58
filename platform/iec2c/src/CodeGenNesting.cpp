// How deep declarations nest: a structure holds its fields, an array its
// elements, a function block its members. Every later walk over a type (its
// size, its initialisation, its C declaration, its lines in VARIABLES.csv)
// follows that nesting, so a chain deeper than the limit is refused here, at
// the declaration where it passes the limit, before any of them runs.
#include "CodeGen.h"
#include "Parser.h"

#include <algorithm>

namespace iec2c {

namespace {
bool nests(const Type &t) { return t.kind == Type::Array || t.kind == Type::Struct || t.kind == Type::FunctionBlock; }
} // namespace

bool CodeGen::nestingWithinLimits()
{
    // the types a type holds directly
    auto parts = [&](const Type &t) {
        std::vector<const Type *> out;
        if (t.kind == Type::Array && t.elem)
            out.push_back(t.elem.get());
        else if (t.kind == Type::Struct)
            for (auto &f : t.fields)
                out.push_back(f.type.get());
        else if (t.kind == Type::FunctionBlock) {
            auto it = m_scopes.find(t.pou);
            if (it != m_scopes.end())
                for (auto &v : it->second.vars)
                    // an instance passed in or external is a pointer: it holds nothing
                    if (v.type && !(v.type->kind == Type::FunctionBlock && v.pointerForm))
                        out.push_back(v.type.get());
        }
        return out;
    };
    std::map<std::string, SrcPos> declaredAt;
    for (auto &td : m_unit.types)
        declaredAt.emplace(td.name, td.pos);
    auto named = [&](const Type &t) {
        return (t.kind == Type::FunctionBlock && t.pou) || (t.kind == Type::Struct && declaredAt.count(t.name));
    };

    struct Info
    {
        int depth = 0;
        bool deepPartNamed = false; // a named part (or one inside an anonymous array) already passes the limit
        bool done = false;
    };
    std::map<const Type *, Info> info;
    std::set<const Type *> reportedCycle;
    bool ok = true;
    // depth-first, without recursion: the chains are what is being measured
    struct Frame
    {
        const Type *type;
        std::vector<const Type *> parts;
        size_t next = 0;
    };
    auto measure = [&](const Type *root) {
        if (!root || info[root].done)
            return;
        std::vector<Frame> stack;
        std::set<const Type *> onPath;
        stack.push_back({root, parts(*root)});
        onPath.insert(root);
        while (!stack.empty()) {
            Frame &f = stack.back();
            if (f.next < f.parts.size()) {
                const Type *p = f.parts[f.next++];
                if (!p || info[p].done)
                    continue;
                if (onPath.count(p)) {
                    // every later walk would go round the cycle for ever
                    if (reportedCycle.insert(p).second) {
                        if (p->kind == Type::FunctionBlock) {
                            m_diag.error(p->pou->pos, "function block '" + p->name + "' contains an instance of itself");
                        } else {
                            auto at = declaredAt.find(p->name);
                            m_diag.error(at != declaredAt.end() ? at->second : SrcPos {},
                                "structure '" + p->name + "' contains itself");
                        }
                    }
                    ok = false;
                    continue;
                }
                if (!nests(*p)) {
                    info[p].done = true;
                    continue;
                }
                onPath.insert(p);
                stack.push_back({p, parts(*p)});
                continue;
            }
            const Type *t = f.type;
            Info &in = info[t];
            int deepest = 0;
            for (const Type *p : f.parts) {
                if (!p)
                    continue;
                const Info &pi = info[p];
                deepest = std::max(deepest, pi.depth);
                in.deepPartNamed = in.deepPartNamed || (pi.depth > kMaxNesting && (named(*p) || pi.deepPartNamed));
            }
            in.depth = deepest + (nests(*t) ? 1 : 0);
            in.done = true;
            if (in.depth > kMaxNesting && !in.deepPartNamed && named(*t)) {
                const std::string limit = " levels deep (limit is " + std::to_string(kMaxNesting) + ")";
                if (t->kind == Type::FunctionBlock)
                    m_diag.error(t->pou->pos,
                        "function block '" + t->name + "' holds instances nested " + std::to_string(in.depth) + limit);
                else
                    m_diag.error(declaredAt[t->name],
                        "structure '" + t->name + "' is nested " + std::to_string(in.depth) + limit);
                ok = false;
            }
            onPath.erase(t);
            stack.pop_back();
        }
    };
    for (auto &td : m_unit.types) {
        auto it = m_types.find(td.name);
        if (it != m_types.end() && it->second)
            measure(it->second.get());
    }
    for (auto &p : m_unit.pous)
        if (registered(*p) && p->kind == PouKind::FunctionBlock) {
            auto it = m_types.find(p->name);
            if (it != m_types.end() && it->second)
                measure(it->second.get());
        }
    // a program's own members, and the globals, nest one level more
    auto measureScope = [&](const Scope &scope, const SrcPos &pos, const std::string &what) {
        int deepest = 0;
        for (auto &v : scope.vars)
            if (v.type && !(v.type->kind == Type::FunctionBlock && v.pointerForm)) {
                measure(v.type.get());
                const Info &vi = info[v.type.get()];
                if (vi.depth > kMaxNesting && (named(*v.type) || vi.deepPartNamed))
                    return; // reported at the type
                deepest = std::max(deepest, vi.depth);
            }
        if (deepest + 1 > kMaxNesting) {
            m_diag.error(pos, what + " holds declarations nested " + std::to_string(deepest + 1)
                    + " levels deep (limit is " + std::to_string(kMaxNesting) + ")");
            ok = false;
        }
    };
    for (auto &p : m_unit.pous)
        if (registered(*p) && p->kind != PouKind::FunctionBlock)
            measureScope(m_scopes[p.get()], p->pos, "'" + p->name + "'");
    return ok;
}

// A structure that holds itself (refused) holds a pointer to itself: the
// links go before the types.
CodeGen::~CodeGen()
{
    auto unlink = [](const TypePtr &t) {
        if (t && t->kind != Type::Elem) {
            t->fields.clear();
            t->elem.reset();
        }
    };
    for (auto &t : m_typeOrder)
        unlink(t);
    for (auto &entry : m_types)
        unlink(entry.second);
}

} // namespace iec2c
