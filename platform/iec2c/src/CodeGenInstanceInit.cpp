// VAR_CONFIG: incomplete located variables (AT %I*, %Q*, %M*) of each instance
// bound to the address that completes them, and instance-specific initial values.
#include "CodeGen.h"

namespace iec2c {

namespace {
// Joins the parts with dots, so RES, P1, x become "RES.P1.x". An empty list gives an empty string.
std::string joined(const std::vector<std::string> &path)
{
    std::string s;
    for (auto &p : path)
        s += (s.empty() ? "" : ".") + p;
    return s;
}
} // namespace

void CodeGen::emitInstanceInits(
    std::ostringstream &os, const Configuration &cfg, const std::vector<ProgramRef> &programs)
{
    // The key is the path rebuilt from declared names, in the form the check at the end of this
    // method builds, so the two can be matched as plain strings.
    std::map<std::string, SrcPos> completed; // IEC path of a completed variable -> its VAR_CONFIG line
    for (auto &ii : cfg.instanceInits) {
        const std::string written = joined(ii.path);
        // [resource.] program instance: a named resource first, then the single-resource form
        const ProgramRef *prog = nullptr;
        // k counts the leading path parts that name the program: 2 for "RES.P1.x", 1 for "P1.x".
        // The walk below starts at part k.
        size_t k = 0;
        for (auto &p : programs)
            if (ii.path.size() > 1 && !p.resource.empty() && p.resource == ii.path[0] && p.name == ii.path[1]) {
                prog = &p;
                k = 2;
            }
        // The short form matches a program that has no resource name, so a program under a named
        // resource has to be written with that resource in front.
        if (!prog)
            for (auto &p : programs)
                if (p.resource.empty() && p.name == ii.path[0]) {
                    prog = &p;
                    k = 1;
                }
        if (!prog) {
            m_diag.error(ii.pos, "'" + written + "' does not start with a program instance of the configuration");
            continue;
        }
        // With no part left after the prefix, the walk below would not run at all and v would stay
        // null without a message.
        if (k >= ii.path.size()) {
            m_diag.error(ii.pos, "'" + written + "' names a program instance, not one of its variables");
            continue;
        }
        const Scope *sc = &m_scopes[prog->pou];
        // Both paths grow by the same member at each step. iecPath serves the messages and the
        // completion key, cPath is the C expression the generated code writes through.
        std::string iecPath = prog->iecPath, cPath = prog->cname;
        const Var *v = nullptr;
        for (; k < ii.path.size(); ++k) {
            v = sc->find(ii.path[k]);
            // EN and ENO are left out along with anything that is not stored as a member, since
            // the C path can go through members of the instance structure alone.
            if (!v || v->storage != Var::Member || v->name == "EN" || v->name == "ENO") {
                m_diag.error(ii.pos, "'" + ii.path[k] + "' is not a variable of " + iecPath);
                v = nullptr;
                break;
            }
            iecPath += "." + v->name;
            cPath += "." + v->name;
            // Each part but the last must be a block instance held right here. An external one
            // lives elsewhere, so a path cannot pass through it.
            if (k + 1 < ii.path.size()) {
                if (v->type->kind != Type::FunctionBlock || v->section == VarSection::External || !v->type->pou) {
                    m_diag.error(ii.pos, "'" + iecPath + "' is not a function block instance");
                    v = nullptr;
                    break;
                }
                sc = &m_scopes[v->type->pou];
            }
        }
        if (!v)
            continue;
        // The globals become the current scope before the type and the initial value are worked
        // out, so neither is handled with some POU's own scope still set.
        m_scope = &m_globals;
        TypePtr t = resolveType(ii.type, true);
        if (t->kind == Type::Error)
            continue;
        // The entry repeats the type of the declaration and cannot change it. The generated C
        // below relies on v->type throughout.
        if (!types::same(t, v->type)) {
            m_diag.error(ii.pos, "'" + iecPath + "' is declared " + v->type->name + ", not " + t->name);
            continue;
        }
        if (v->section == VarSection::External) {
            m_diag.error(ii.pos, "'" + iecPath + "' is external: its global is set in VAR_GLOBAL");
            continue;
        }
        if (v->constant) {
            m_diag.error(ii.pos, "'" + iecPath + "' is a constant");
            continue;
        }
        if (!ii.location.empty()) {
            if (!isIncompleteLocation(v->location)) {
                m_diag.error(ii.pos, "'" + iecPath + "' is not an incomplete located variable (AT %I*, %Q* or %M*)");
                continue;
            }
            // The path is recorded before the address is examined. An entry with a bad address
            // therefore gets its own error here and is not reported again below as never
            // completed. A second entry for the same path leaves the first one in the map, which
            // supplies the line for the message.
            auto first = completed.emplace(iecPath, ii.pos);
            if (!first.second) {
                m_diag.error(ii.pos,
                    "'" + iecPath + "' is already completed at line " + std::to_string(first.first->second.line));
                continue;
            }
            unsigned rec;
            char size;
            if (isIncompleteLocation(ii.location) || !parseLocation(ii.location, rec, size)) {
                m_diag.error(ii.pos, "'" + iecPath + "' needs a complete address such as %IX0.0, not " + ii.location);
                continue;
            }
            // Character 1 is the area letter: %I* may become %IX0.0 but not %QX0.0.
            if (ii.location[1] != v->location[1]) {
                m_diag.error(ii.pos,
                    ii.location + " cannot complete " + v->location + " of '" + iecPath + "': the area must stay %"
                        + v->location[1]);
                continue;
            }
            if (!locatable(v->type, size)) {
                m_diag.error(ii.pos, "a " + v->type->name + " cannot be located at " + ii.location);
                continue;
            }
            // The address has to be bound before any value is written, because the copy below and
            // the initial value further down go through the .value pointer. An initial value given
            // in this entry replaces the copy of the declared one.
            emitResolved(os, cPath, v->type->cname, resolveCall(rec, v->type), ii.location + " of " + iecPath);
            // the declared initial value now lives at the address
            if (!ii.init && v->init)
                os << "    (*" << cPath << ".value) = " << cPath << ".fvalue;\n";
        }
        if (!ii.init)
            continue;
        // A block instance has no single value, so its initialiser is spread over its members. For
        // other types, pointerForm decides whether .value is the storage itself or a pointer that
        // must be followed.
        if (v->type->kind == Type::FunctionBlock)
            genFbMemberInits(os, cPath, v->type, ii.init, ii.pos, 1);
        else
            genInit(os, v->pointerForm ? "(*" + cPath + ".value)" : cPath + ".value", v->type, ii.init, ii.pos, 1);
    }

    // every incomplete variable of every instance needs its address
    std::set<const Pou *> active; // an instance of itself is reported elsewhere
    // Walks the instance tree below one POU. The active set holds the POUs on the current path and
    // stops endless descent. Each is erased on the way out, so a second instance of the same block
    // elsewhere is still examined under its own path.
    std::function<void(const Pou &, const std::string &)> check = [&](const Pou &pou, const std::string &path) {
        if (!active.insert(&pou).second)
            return;
        for (auto &v : m_scopes[&pou].vars) {
            if (v.storage != Var::Member || v.section == VarSection::External)
                continue;
            std::string p = path + "." + v.name;
            if (isIncompleteLocation(v.location) && !completed.count(p))
                m_diag.error(v.pos,
                    "incomplete located variable '" + v.name + "' (AT " + v.location + ") of " + path
                        + " is not completed in VAR_CONFIG");
            TypePtr t = v.type;
            // One element stands for the whole array, since all elements share a type. The path
            // gets the first number of each dimension, for instance "[1,0]", and an array of
            // arrays adds one bracket per level.
            for (; t && t->kind == Type::Array; t = t->elem) {
                std::string first;
                for (auto &d : t->dims)
                    first += (first.empty() ? "" : ",") + std::to_string(d.first);
                p += "[" + first + "]"; // VAR_CONFIG cannot reach array elements
            }
            if (t && t->kind == Type::FunctionBlock && t->pou)
                check(*t->pou, p);
        }
        active.erase(&pou);
    };
    for (auto &p : programs)
        check(*p.pou, p.iecPath);
    for (auto &g : m_globals.vars) {
        TypePtr t = g.type;
        while (t && t->kind == Type::Array)
            t = t->elem;
        if (t && t->kind == Type::FunctionBlock && t->pou) {
            // The part of the C name before "__" tells the owner. With a configuration CONF,
            // RES__G is reported as CONF.RES.G, while CONF__G becomes CONF.G without repeating the
            // name.
            size_t cut = g.cname.find("__");
            std::string owner = g.cname.substr(0, cut);
            check(*t->pou, cfg.name + (owner == cfg.name ? "" : "." + owner) + "." + g.name);
        }
    }
}

} // namespace iec2c
