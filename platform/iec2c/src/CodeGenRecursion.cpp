// Direct and indirect recursion of functions and function blocks is refused:
// every call has its own fixed data on the controller, and a call chain that
// comes back to its start would overflow the controller's stack.
#include "CodeGen.h"
#include "Parser.h"

#include <algorithm>
#include <functional>

namespace iec2c {

namespace {
struct CallSite
{
    const Pou *callee;
    SrcPos pos;
};
} // namespace

void CodeGen::refuseRecursion()
{
    std::map<const Pou *, std::vector<CallSite>> calls;
    for (auto &entry : m_pous) {
        const Pou *pou = entry.second;
        const Scope &scope = m_scopes[pou];
        auto &out = calls[pou];
        // the function block type of an instance called by name or by array element
        auto fbOf = [&](const std::string &name) -> const Pou * {
            const Var *v = scope.find(name);
            if (!v)
                v = m_globals.find(name);
            TypePtr t = v ? v->type : nullptr;
            while (t && t->kind == Type::Array)
                t = t->elem;
            return t && t->kind == Type::FunctionBlock ? t->pou : nullptr;
        };
        std::function<void(const Expr *)> expr = [&](const Expr *e) {
            if (!e)
                return;
            if (e->kind == Expr::Call) {
                const Pou *callee = nullptr;
                if (e->args.empty()) {
                    auto it = m_pous.find(e->name);
                    // inside FUNCTION f the name F is also its result variable
                    bool shadowed = scope.find(e->name) && e->name != pou->name;
                    if (!shadowed && it != m_pous.end() && it->second->kind == PouKind::Function)
                        callee = it->second;
                    else
                        callee = fbOf(e->name);
                } else {
                    const Expr *base = e->args[0].get(); // arr[i](...); members are held, so no cycle
                    while (base->kind == Expr::Index)
                        base = base->args[0].get();
                    if (base->kind == Expr::Name)
                        callee = fbOf(base->name);
                }
                if (callee)
                    out.push_back({callee, e->pos});
            }
            for (auto &a : e->args)
                expr(a.get());
            for (auto &p : e->params)
                expr(p.value.get());
        };
        std::function<void(const StmtList &)> stmts = [&](const StmtList &list) {
            for (auto &s : list) {
                expr(s->target.get());
                expr(s->value.get());
                expr(s->to.get());
                expr(s->by.get());
                stmts(s->body);
                for (auto &e : s->elsifs) {
                    expr(e.first.get());
                    stmts(e.second);
                }
                for (auto &arm : s->arms)
                    stmts(arm.body);
                stmts(s->elseBody);
            }
        };
        stmts(pou->body);
    }
    // depth-first from each POU; a call back onto the path is a cycle
    std::set<const Pou *> done;
    std::vector<const Pou *> path;
    bool tooDeep = false;
    std::function<void(const Pou *)> visit = [&](const Pou *p) {
        path.push_back(p);
        for (auto &c : calls[p]) {
            // a chain that long would overflow the controller's stack as a cycle does
            if (path.size() >= size_t(kMaxNesting)) {
                if (!tooDeep)
                    m_diag.error(c.pos, "call of '" + c.callee->name + "' makes a call chain from '"
                            + path.front()->name + "' deeper than " + std::to_string(kMaxNesting) + " levels");
                tooDeep = true;
                break;
            }
            auto onPath = std::find(path.begin(), path.end(), c.callee);
            if (onPath != path.end()) {
                std::string chain;
                for (auto it = onPath; it != path.end(); ++it)
                    chain += (*it)->name + " -> ";
                m_diag.error(c.pos, "recursive call of '" + c.callee->name + "' is not allowed (" + chain
                        + c.callee->name + ")");
                continue;
            }
            if (!done.count(c.callee))
                visit(c.callee);
        }
        path.pop_back();
        done.insert(p);
    };
    for (auto &entry : m_pous)
        if (!done.count(entry.second))
            visit(entry.second);
}

} // namespace iec2c
