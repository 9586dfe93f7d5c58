// The POUs a build needs: those the configuration's programs reach through
// instances and calls. The libraries' other blocks stay out of the C; the
// user's other POUs are compiled for their messages alone.
#include "CodeGen.h"

#include <functional>

namespace iec2c {

// Fills m_used from a worklist: the roots go in first, then each POU taken out has its variables
// and statements walked, which may queue more. The walkers are std::function objects so that they
// can call themselves and each other.
void CodeGen::collectUsedPous()
{
    std::vector<const Pou *> todo;
    auto use = [&](const Pou *p) {
        if (p && m_used.insert(p).second)
            todo.push_back(p);
    };
    // Marked by address, a type shared by many variables is walked once, and a chain of types that
    // leads back to itself ends.
    std::set<const Type *> seen;
    std::function<void(const InitPtr &)> useInit;
    std::function<void(const TypePtr &)> useType = [&](const TypePtr &t) {
        if (!t || !seen.insert(t.get()).second)
            return;
        if (t->kind == Type::FunctionBlock)
            use(t->pou);
        useType(t->aliasOf);
        useType(t->elem);
        for (auto &f : t->fields) {
            useType(f.type);
            useInit(f.init);
        }
        useInit(t->init);
    };
    // every function a call names, shadowed or not: one too many costs only its C
    std::function<void(const Expr *)> useExpr = [&](const Expr *e) {
        if (!e)
            return;
        if (e->kind == Expr::Call) {
            // A name that is no function in m_pous adds nothing; function blocks come in through
            // the types of their instances instead.
            auto it = m_pous.find(e->name);
            if (it != m_pous.end() && it->second->kind == PouKind::Function)
                use(it->second);
        }
        for (auto &a : e->args)
            useExpr(a.get());
        for (auto &p : e->params)
            useExpr(p.value.get());
    };
    useInit = [&](const InitPtr &in) {
        if (!in)
            return;
        useExpr(in->expr.get());
        for (auto &item : in->items)
            useInit(item.value);
        for (auto &f : in->fields)
            useInit(f.second);
    };
    std::function<void(const StmtList &)> useStmts = [&](const StmtList &list) {
        for (auto &s : list) {
            useExpr(s->target.get());
            useExpr(s->value.get());
            useExpr(s->to.get());
            useExpr(s->by.get());
            useStmts(s->body);
            for (auto &e : s->elsifs) {
                useExpr(e.first.get());
                useStmts(e.second);
            }
            for (auto &arm : s->arms) {
                for (auto &l : arm.labels) {
                    useExpr(l.lo.get());
                    useExpr(l.hi.get());
                }
                useStmts(arm.body);
            }
            useStmts(s->elseBody);
        }
    };

    if (m_hasConfig) {
        const Configuration &cfg = m_unit.configs[0];
        // Initial values and task inputs can call functions too, so they are roots beside the
        // program instances.
        for (auto &g : m_globals.vars) {
            useType(g.type);
            useInit(g.init);
        }
        for (auto &res : cfg.resources) {
            for (auto &t : res.tasks) {
                useExpr(t.single.get());
                useExpr(t.interval.get());
                useExpr(t.priority.get());
            }
            for (auto &pi : res.programs) {
                auto it = m_pous.find(pi.type);
                if (it != m_pous.end() && it->second->kind == PouKind::Program)
                    use(it->second);
                for (auto &p : pi.params)
                    useExpr(p.value.get());
            }
        }
        for (auto &ii : cfg.instanceInits)
            useInit(ii.init);
    } else {
        // nothing runs: the program's own POUs are its whole output
        for (auto &p : m_unit.pous)
            if (registered(*p) && !p->library)
                use(p.get());
    }
    while (!todo.empty()) {
        const Pou *p = todo.back();
        todo.pop_back();
        // m_scopes must already hold the variables of p, or the instances they declare would not
        // be reached.
        for (auto &v : m_scopes[p].vars) {
            useType(v.type);
            useInit(v.init);
        }
        useStmts(p->body);
    }
}

bool CodeGen::typeWritten(const TypePtr &t) const
{
    // Reads m_used, so it is meaningful only after collectUsedPous. An alias and an array are as
    // good as what they stand on: an array of arrays of a block not in m_used gives false. Other
    // kinds, and null, give true.
    if (!t)
        return true;
    if (t->aliasOf)
        return typeWritten(t->aliasOf);
    if (t->kind == Type::FunctionBlock)
        return m_used.count(t->pou) > 0;
    return t->kind != Type::Array || typeWritten(t->elem);
}

void CodeGen::checkOnly(const std::function<void()> &emit)
{
    // emit runs against empty streams, and its text is dropped with these locals when the real
    // ones are swapped back. The address and spare tables are copied instead, since emit may need
    // to read what they already hold. Whatever else it changes stays, its messages among them.
    std::ostringstream protos, bodies;
    protos.swap(m_protos);
    bodies.swap(m_bodies);
    // the addresses only such a POU reads are not resolved at start-up
    auto addresses = m_directAddrs;
    auto byRecord = m_directByRecord;
    auto spares = m_spareTypes;
    auto spareInstances = m_spareInstances;
    emit();
    m_spareTypes = std::move(spares);
    m_spareInstances = std::move(spareInstances);
    m_protos.swap(protos);
    m_bodies.swap(bodies);
    m_directAddrs = std::move(addresses);
    m_directByRecord = std::move(byRecord);
}

} // namespace iec2c
