// Statements and function block calls.
#include "CodeGen.h"

#include <algorithm>
#include <set>

namespace iec2c {

// Reports at most one error and returns false when the target must not be written. Callers that go
// on generating after false do so just to find further errors in the statement.
bool CodeGen::checkWritable(const Val &target, const SrcPos &pos)
{
    if (!target.lvalue) {
        m_diag.error(pos, "the left side of an assignment must be a variable");
        return false;
    }
    // Seen from outside, a block's inputs may be set and its outputs may not, with ENO let
    // through. This returns before the rule on inputs below, which is meant for a POU writing to
    // its own.
    if (target.viaInstance && target.member) {
        const Var *m = target.member;
        if (m->section == VarSection::Output && m->name != "ENO") {
            m_diag.error(pos, "cannot assign to output '" + m->name + "' of a function block instance");
            return false;
        }
        return true;
    }
    if (const Var *v = target.var) {
        if (v->constant) {
            m_diag.error(pos, "cannot assign to constant '" + v->name + "'");
            return false;
        }
        // A POU may not write its own inputs. Without a current POU, or for a variable with global
        // storage, the rule does not apply.
        if (v->section == VarSection::Input && !target.viaInstance && m_pou && v->storage != Var::Global) {
            m_diag.error(pos, "cannot assign to input '" + v->name + "'");
            return false;
        }
        if (v->section == VarSection::External && v->constant) {
            m_diag.error(pos, "cannot assign to constant '" + v->name + "'");
            return false;
        }
    }
    return true;
}

void CodeGen::genStmts(const StmtList &list, int indent)
{
    for (auto &s : list)
        genStmt(*s, indent);
}

// The target is generated first because its type steers how the value is generated. When the
// target is refused, the value is still run through genExpr so that errors inside it are reported
// in the same pass, but no C is written.
void CodeGen::genAssign(const Stmt &s, int indent)
{
    std::ostringstream &os = *m_os;
    Val target = genExpr(*s.target);
    if (target.type->kind == Type::Error) {
        genExpr(*s.value);
        return;
    }
    if (!checkWritable(target, s.pos)) {
        genExpr(*s.value, target.type);
        return;
    }
    if (target.type->kind == Type::FunctionBlock) {
        m_diag.error(s.pos, "cannot assign to function block instance");
        return;
    }
    Val value = genExpr(*s.value, target.type);
    if (value.type->kind == Type::Error)
        return;
    std::string code = convertTo(value, target.type, s.pos, "assignment");
    // A single bit has no C lvalue, so the whole base variable is read, changed and stored. For
    // bit 3, the mask clears 8 and the value, reduced to 0 or 1, is shifted back in: 15 with FALSE
    // gives 7, 0 with TRUE gives 8. The work is done in the unsigned type, and the result is cast
    // back to the declared one.
    if (target.bit >= 0) {
        std::string ut = types::unsignedC(target.bitBaseType);
        os << ind(indent) << target.bitBase << " = (" << target.bitBaseType->cname << ")(((" << ut << ")("
           << target.bitBase << ") & ~((" << ut << ")1 << " << target.bit << ")) | ((" << ut << ")((" << code
           << ") != 0) << " << target.bit << "));\n";
        return;
    }
    // If convertTo hands back the same text, no conversion was needed and the string is copied
    // from its source by storeString. A converted string takes the plain assignment below.
    if (types::isString(target.type) && code == value.code) {
        os << ind(indent) << storeString(target.code, value) << capString(target.code, target.type, value) << "\n";
        return;
    }
    os << ind(indent) << target.code << " = " << code << ";" << capString(target.code, target.type, value) << "\n";
}

// Writes one call in three steps that must keep this order: inputs and in-out pointers are stored
// into the instance, the body function runs on it, then outputs are copied to the caller's
// variables. An argument with an error is skipped and the rest are still checked, so one pass
// reports as much as possible.
void CodeGen::genFbCall(const Expr &call, const Val &inst, int indent)
{
    std::ostringstream &os = *m_os;
    const Pou *fb = inst.type->pou;
    const Scope &sc = m_scopes[fb];
    // Unnamed arguments are matched to inputs and in-outs in declaration order. EN is not counted,
    // so the first unnamed argument goes to the first real parameter, and outputs can be connected
    // by name alone.
    std::vector<const Var *> positional;
    for (auto &v : sc.vars)
        if ((v.section == VarSection::Input || v.section == VarSection::InOut) && v.name != "EN")
            positional.push_back(&v);
    // Output copies are held back here while the parameters are read, because the values exist
    // only once the body has run. They come out after the body call, in the order they were
    // written.
    std::vector<std::string> after;
    std::set<std::string> seen;
    size_t posIndex = 0;
    bool formal = false, positionalSeen = false;
    for (auto &p : call.params) {
        const Var *m = nullptr;
        if (p.name.empty()) {
            positionalSeen = true;
            if (posIndex >= positional.size()) {
                m_diag.error(p.pos, "too many arguments in call of " + inst.type->name);
                continue;
            }
            m = positional[posIndex++];
        } else {
            formal = true;
            m = sc.find(p.name);
            if (!m || m->storage != Var::Member
                || (m->section != VarSection::Input && m->section != VarSection::Output
                    && m->section != VarSection::InOut)) {
                m_diag.error(p.pos, "'" + p.name + "' is not a parameter of function block " + inst.type->name);
                if (p.value)
                    genExpr(*p.value);
                continue;
            }
        }
        // The set covers both argument styles, so a parameter filled by position and then again by
        // name is caught too.
        if (!seen.insert(m->name).second) {
            m_diag.error(p.pos, "parameter '" + m->name + "' is given twice");
            continue;
        }
        bool isOut = m->section == VarSection::Output;
        // The arrow must agree with the direction of the parameter. Unnamed arguments have no
        // arrow to compare and cannot reach an output, so they skip this test.
        if (!p.name.empty() && p.output != isOut) {
            m_diag.error(p.pos, isOut ? "output '" + m->name + "' takes '=>'" : "input '" + m->name + "' takes ':='");
            continue;
        }
        std::string member = inst.code + "." + m->name;
        // The record is kept per block type and not per instance: one call that wires EN or ENO
        // marks the block for all its instances.
        if (m->name == "EN" || m->name == "ENO")
            m_enableWired.insert(fb);
        if (isOut) {
            Val t = genExpr(*p.value);
            if (t.type->kind == Type::Error)
                continue;
            if (!checkWritable(t, p.pos))
                continue;
            // The member is dressed up as a value, so that an output copy goes through the same
            // type check as an ordinary assignment. Negation is folded into its code before that
            // check.
            Val src;
            src.type = m->type;
            src.code = m->valueIn(inst.code + ".");
            if (p.negated) {
                if (!types::isBool(m->type))
                    m_diag.error(p.pos, "only a BOOL output can be negated");
                src.code = "(!" + src.code + ")";
            }
            if (!assignable(src, t.type, p.pos, "output " + m->name, true))
                continue;
            // Same read, change and store as for a bit target in genAssign, but kept as text for
            // after the call.
            if (t.bit >= 0) {
                std::string ut = types::unsignedC(t.bitBaseType);
                after.push_back(t.bitBase + " = (" + t.bitBaseType->cname + ")(((" + ut + ")(" + t.bitBase + ") & ~(("
                    + ut + ")1 << " + std::to_string(t.bit) + ")) | ((" + ut + ")((" + src.code + ") != 0) << "
                    + std::to_string(t.bit) + "));");
            } else if (types::isString(t.type) && !p.negated) {
                // An output that is not negated is plain storage in the instance, so it is marked
                // as an lvalue before the string helpers receive it.
                src.lvalue = true;
                after.push_back(storeString(t.code, src) + capString(t.code, t.type, src));
            } else {
                after.push_back(t.code + " = " + src.code + ";");
            }
        } else if (m->section == VarSection::InOut) {
            Val a = genExpr(*p.value, m->type);
            if (a.type->kind == Type::Error)
                continue;
            // The instance receives a pointer to the argument, so the body works directly on the
            // caller's variable. Something without an address, such as a computed value, cannot be
            // passed.
            if (!a.lvalue || !a.addressable) {
                m_diag.error(p.pos, "in-out parameter '" + m->name + "' needs a variable");
                continue;
            }
            assignable(a, m->type, p.pos, "in-out parameter " + m->name, true);
            checkInOutLength(a, m->type, p.pos, "in-out parameter " + m->name + " of " + inst.type->name);
            os << ind(indent) << member << ".value = &(" << a.code << ");\n";
        } else {
            Val a = genExpr(*p.value, m->type);
            if (a.type->kind == Type::Error)
                continue;
            std::string code = convertTo(a, m->type, p.pos, "input " + m->name);
            // A block instance passed as input is held as a pointer in the member itself, so the
            // member is assigned directly. Other types are stored through valueIn, with strings
            // treated as in genAssign.
            if (m->type->kind == Type::FunctionBlock)
                os << ind(indent) << member << " = " << code << ";\n";
            else if (types::isString(m->type) && code == a.code)
                os << ind(indent) << storeString(m->valueIn(inst.code + "."), a)
                   << capString(m->valueIn(inst.code + "."), m->type, a) << "\n";
            else
                os << ind(indent) << m->valueIn(inst.code + ".") << " = " << code << ";"
                   << capString(m->valueIn(inst.code + "."), m->type, a) << "\n";
        }
    }
    // Mixing the two styles is judged once for the whole call, after each argument has been
    // checked by itself.
    if (formal && positionalSeen)
        m_diag.error(call.pos, "call of " + inst.type->name + " mixes positional and formal arguments");
    os << ind(indent) << fb->name << "_body__(&" << inst.code << ");\n";
    for (auto &a : after)
        os << ind(indent) << a << "\n";
}

// A statement whose expressions need string temporaries is wrapped in a
// block that declares them, so that they live as long as the statement.
void CodeGen::genStmt(const Stmt &s, int indent)
{
    // Whether temporaries are needed is known only after the statement has been generated, yet
    // their declaration must stand before it. The text therefore goes to a local buffer first.
    // Each nested statement pushes its own list, so its temporaries end up in its own inner block.
    std::ostringstream *outer = m_os;
    std::ostringstream text;
    m_os = &text;
    m_strTemps.emplace_back();
    genStmtBody(s, indent);
    std::vector<std::string> temps = std::move(m_strTemps.back());
    m_strTemps.pop_back();
    // The outer stream has to be back in place before anything is written, otherwise the text
    // would go into the buffer that is about to disappear.
    m_os = outer;
    if (temps.empty()) {
        *m_os << text.str();
        return;
    }
    *m_os << ind(indent) << "{\n" << ind(indent) << "IEC_STRING";
    for (size_t i = 0; i < temps.size(); ++i)
        *m_os << (i ? ", " : " ") << temps[i];
    *m_os << ";\n" << text.str() << ind(indent) << "}\n";
}

void CodeGen::genStmtBody(const Stmt &s, int indent)
{
    // This refers to the buffer genStmt has just set up. Nested statements switch m_os while they
    // run and restore it, so the reference stays right for the whole statement.
    std::ostringstream &os = *m_os;
    // Gives the C text of a condition. A type other than BOOL is reported, but the text is
    // returned all the same so that the branches behind it are still generated and checked.
    auto cond = [&](const Expr &e) {
        Val c = genExpr(e);
        if (c.type->kind != Type::Error && !types::isBool(c.type))
            m_diag.error(e.pos, "condition must be BOOL, not " + c.type->name);
        return c.code;
    };
    switch (s.kind) {
    case Stmt::Empty:
        return;
    case Stmt::Assign:
        genAssign(s, indent);
        return;
    case Stmt::CallStmt: {
        const Expr &call = *s.value;
        // A callee given as an expression, such as an array element or a member, arrives in
        // args[0]. A callee given by plain name leaves args empty and is looked up further down.
        if (!call.args.empty()) {
            Val inst = genExpr(*call.args[0]);
            if (inst.type->kind == Type::Error)
                return;
            if (inst.type->kind != Type::FunctionBlock) {
                m_diag.error(s.pos, "only function block instances can be called this way");
                return;
            }
            // The instance text is repeated for each parameter and once more for the body call.
            // Without an index check in it, that repetition costs nothing and the text is used as
            // it is.
            if (inst.code.find("[__iec_idx(") == std::string::npos
                && inst.code.find("__iec_index_fault") == std::string::npos) {
                genFbCall(call, inst, indent);
                return;
            }
            // a checked index is found once for the whole call
            const std::string p = tmp();
            os << ind(indent) << "{\n"
               << ind(indent + 1) << inst.type->cname << " *" << p << " = &(" << inst.code << ");\n";
            // From here on the instance is read through the pointer. For a temporary named p, a
            // parameter IN is then reached as (*p).IN, and the checked index expression appears
            // once in the output.
            inst.code = "(*" + p + ")";
            genFbCall(call, inst, indent + 1);
            os << ind(indent) << "}\n";
            return;
        }
        // Inside a POU the globals are not searched, so a global block instance has to be declared
        // in that POU's own scope before it can be called.
        const Var *v = m_scope ? m_scope->find(call.name) : nullptr;
        if (!v && (!m_scope || m_scope == &m_globals))
            v = m_globals.find(call.name);
        if (v && v->type->kind == Type::FunctionBlock) {
            // The plain name is wrapped as a Name expression so that genName works out how the
            // instance is reached, just as in any other expression.
            Expr name;
            name.kind = Expr::Name;
            name.name = call.name;
            name.pos = call.pos;
            Val inst = genName(name);
            genFbCall(call, inst, indent);
            return;
        }
        if (v) {
            m_diag.error(s.pos, "'" + call.name + "' is not a function block instance and cannot be called");
            return;
        }
        // What remains is a function called as a statement. The cast to void drops its result on
        // purpose.
        Val r = genExpr(call);
        if (r.type->kind != Type::Error)
            os << ind(indent) << "(void)" << r.code << ";\n";
        return;
    }
    case Stmt::If: {
        os << ind(indent) << "if (" << cond(*s.value) << ") {\n";
        genStmts(s.body, indent + 1);
        for (auto &ei : s.elsifs) {
            os << ind(indent) << "} else if (" << cond(*ei.first) << ") {\n";
            genStmts(ei.second, indent + 1);
        }
        if (!s.elseBody.empty()) {
            os << ind(indent) << "} else {\n";
            genStmts(s.elseBody, indent + 1);
        }
        os << ind(indent) << "}\n";
        return;
    }
    // CASE becomes an if/else-if chain and not a C switch. Labels can then be ranges, and the
    // "break;" written for an EXIT inside an arm leaves the surrounding loop and not just the
    // CASE.
    case Stmt::Case: {
        Val sel = genExpr(*s.value);
        if (sel.type->kind != Type::Error && !types::isInt(sel.type) && sel.type->kind != Type::Enum
            && !types::isBitString(sel.type))
            m_diag.error(s.value->pos, "CASE selector must be an integer or enumeration, not " + sel.type->name);
        // The selector is stored in a temporary because each label compares against it, and an
        // expression with a function call must run once only. A literal selector, or one in error,
        // has no fitting C type of its own here and uses long long. The extra block keeps the
        // temporary local.
        std::string t = tmp();
        std::string ct = sel.type->kind == Type::Error || sel.literal() ? "long long" : sel.type->cname;
        os << ind(indent) << "{\n" << ind(indent + 1) << ct << " " << t << " = " << sel.code << ";\n";
        // Stays true until a brace has been opened. It decides between "if" and "} else if", and
        // at the end whether there is a brace to close.
        bool first = true;
        // a value may stand in one label only
        struct Taken
        {
            long long lo, hi;
            std::string text;
            int line;
        };
        std::vector<Taken> taken;
        // Finds the number behind a label, plus the text for messages. It returns false for
        // anything that is not a known constant; such a label skips the overlap test and is left
        // to the type check below.
        auto labelValue = [&](const Expr &x, long long &v, std::string &text) {
            if (constInt(&x, v)) {
                text = std::to_string(v);
                return true;
            }
            if (sel.type->kind != Type::Enum || (x.kind != Expr::Name && x.kind != Expr::EnumLit))
                return false;
            const int k = sel.type->enumIndex(x.name);
            if (k < 0)
                return false;
            // An enumeration with explicit numbers uses them, otherwise the position counts: with
            // numbers 10 and 20 the second name gives 20, without numbers it gives 1.
            v = size_t(k) < sel.type->numbers.size() ? sel.type->numbers[size_t(k)] : k;
            text = x.name;
            return true;
        };
        for (auto &arm : s.arms) {
            std::string c;
            for (auto &l : arm.labels) {
                long long a = 0, b = 0;
                std::string at, bt;
                if (labelValue(*l.lo, a, at) && (!l.hi || labelValue(*l.hi, b, bt))) {
                    const std::string text = l.hi ? at + ".." + bt : at;
                    if (!l.hi)
                        b = a;
                    // Two ranges overlap when each begins no later than the other ends: 5..9 meets
                    // an earlier 1..5, since 5 <= 5 and 1 <= 9. A single label is a range with
                    // equal ends. The search stops at the first hit, so a label gets one message,
                    // and it is recorded afterwards either way.
                    for (auto &t : taken)
                        if (std::min(a, b) <= t.hi && t.lo <= std::max(a, b)) {
                            m_diag.error(l.lo->pos,
                                "CASE label " + text
                                    + (text == t.text ? " is used twice: also at line "
                                                      : " overlaps the label " + t.text + " at line ")
                                    + std::to_string(t.line));
                            break;
                        }
                    taken.push_back({std::min(a, b), std::max(a, b), text, l.lo->pos.line});
                }
                Val lo = genExpr(*l.lo, sel.type);
                if (lo.type->kind != Type::Error && sel.type->kind != Type::Error)
                    assignable(lo, sel.type, l.lo->pos, "CASE label", true);
                std::string one;
                if (l.hi) {
                    Val hi = genExpr(*l.hi, sel.type);
                    if (hi.type->kind != Type::Error && sel.type->kind != Type::Error)
                        assignable(hi, sel.type, l.hi->pos, "CASE label", true);
                    one = "(" + t + " >= " + lo.code + " && " + t + " <= " + hi.code + ")";
                } else {
                    one = "(" + t + " == " + lo.code + ")";
                }
                c += (c.empty() ? "" : " || ") + one;
            }
            // Each further arm closes the one before it, so exactly one brace is open after the
            // loop if there was at least one arm.
            os << ind(indent + 1) << (first ? "if (" : "} else if (") << c << ") {\n";
            first = false;
            genStmts(arm.body, indent + 2);
        }
        if (!s.elseBody.empty()) {
            // With no arms there is no "if" to attach to, so the ELSE statements get a plain block
            // and run unconditionally.
            if (first) {
                os << ind(indent + 1) << "{\n";
            } else {
                os << ind(indent + 1) << "} else {\n";
            }
            genStmts(s.elseBody, indent + 2);
            first = false;
        }
        if (!first)
            os << ind(indent + 1) << "}\n";
        os << ind(indent) << "}\n";
        return;
    }
    case Stmt::For: {
        Val var = genExpr(*s.target);
        if (var.type->kind == Type::Error)
            return;
        if (!types::isInt(var.type)) {
            m_diag.error(s.pos, "FOR control variable must be an integer, not " + var.type->name);
            return;
        }
        // The result is not needed: a control variable that may not be written is reported, and
        // the loop is still generated so that its body gets checked.
        checkWritable(var, s.pos);
        Val from = genExpr(*s.value, var.type);
        Val to = genExpr(*s.to, var.type);
        std::string fromC = convertTo(from, var.type, s.value->pos, "FOR start");
        std::string toC = convertTo(to, var.type, s.to->pos, "FOR end");
        std::string byC = "1";
        if (s.by) {
            Val by = genExpr(*s.by, var.type);
            byC = convertTo(by, var.type, s.by->pos, "FOR step");
        }
        // constant bounds within the variable's type, a body that leaves the variable alone:
        // the variable stays between the bounds while the body runs
        const Var *control = s.target->kind == Expr::Name && m_scope ? m_scope->find(s.target->name) : nullptr;
        long long first = 0, last = 0, step = 1;
        long double typeLo = 0, typeHi = 0;
        // Requires a plain local variable: one reached through a pointer or placed at an address
        // could change without the body naming it. The bounds and the step must also fit its type,
        // so an 8-bit signed variable running to 300 takes the general form below.
        bool bounded = control && (control->storage == Var::Member || control->storage == Var::Local)
            && !control->pointerForm && control->location.empty()
            && (control->section == VarSection::Var || control->section == VarSection::Temp)
            && constInt(s.value.get(), first) && constInt(s.to.get(), last) && (!s.by || constInt(s.by.get(), step))
            && types::intRange(var.type->name, typeLo, typeHi) && (long double)std::min(first, last) >= typeLo
            && (long double)std::max(first, last) <= typeHi && (long double)step >= typeLo
            && (long double)step <= typeHi && !writesVar(s.body, s.target->name);
        // Start, end and step each stay below 2^62 in size, so the counter's last step lands below
        // 2^63 and fits a long long.
        const long long far = 1LL << 62; // the C counter steps past the end without overflow
        // A step of 0 would never move the counter. It is left to the general form, which ends
        // after one pass.
        const bool counted = bounded && step != 0 && first > -far && first < far && last > -far && last < far
            && step > -far && step < far;
        if (counted) {
            // a C counter the compiler can see through; the body reads it, and the
            // variable takes each value as the loop reaches it
            std::string k = tmp();
            // If the body can leave early, the variable must already hold the current value at
            // that moment, so it is written on every pass. Otherwise one write after the loop is
            // enough.
            const bool leaves = leavesEarly(s.body);
            // This assignment also covers a loop that never runs, where the variable must still
            // end up with the start value.
            os << ind(indent) << var.code << " = " << fromC << ";\n";
            os << ind(indent) << "for (long long " << k << " = " << first << "LL; " << k << (step > 0 ? " <= " : " >= ")
               << last << "LL; " << k << " += " << step << "LL) {\n";
            if (leaves)
                os << ind(indent + 1) << var.code << " = (" << var.type->cname << ")" << k << ";\n";
            ++m_loopDepth;
            // The entry is valid for the body alone and is removed right after it. The limits are
            // sorted, so a loop from 10 down to 1 is recorded as 1 to 10.
            m_loopBounds.push_back({control, std::min(first, last), std::max(first, last), var.type, k});
            genStmts(s.body, indent + 1);
            m_loopBounds.pop_back();
            --m_loopDepth;
            // The last value is the start plus the whole steps that fit. For 1 TO 9 BY 3 that is 1
            // + (9 - 1) / 3 * 3 = 7, the division dropping the remainder.
            os << ind(indent) << "}\n";
            // where the loop stops: its last value, or the first when it never runs
            if (!leaves && (step > 0 ? first <= last : first >= last))
                os << ind(indent) << var.code << " = (" << var.type->cname << ")" << (first + (last - first) / step * step)
                   << "LL;\n";
            return;
        }
        // End and step are computed once, ahead of the loop and before the control variable gets
        // its start value. Changes the body makes to variables used in them do not move the limit.
        std::string te = tmp(), ts = tmp();
        os << ind(indent) << "{\n";
        os << ind(indent + 1) << "long long " << te << " = (long long)(" << toC << ");\n";
        os << ind(indent + 1) << "long long " << ts << " = (long long)(" << byC << ");\n";
        os << ind(indent + 1) << var.code << " = " << fromC << ";\n";
        // The sign of the step may be known only at run time, so the generated condition picks the
        // direction itself: up to the end for a step of 0 or more, down to it for a negative one.
        os << ind(indent + 1) << "while (" << ts << " >= 0 ? (long long)(" << var.code << ") <= " << te
           << " : (long long)(" << var.code << ") >= " << te << ") {\n";
        ++m_loopDepth;
        genStmts(s.body, indent + 2);
        --m_loopDepth;
        // stop before the control variable would wrap past its end
        os << ind(indent + 2) << "if (" << ts << " == 0 || (" << ts << " > 0 ? (long long)(" << var.code << ") > " << te
           << " - " << ts << " : (long long)(" << var.code << ") < " << te << " - " << ts << ")) break;\n";
        // Reached only if the next value still lies within the end. For an unsigned 8-bit variable
        // in 0 TO 255 BY 10, the test above breaks at 250 because 250 > 255 - 10, so 260 is never
        // stored and cannot wrap to 4.
        os << ind(indent + 2) << var.code << " = (" << var.type->cname << ")((long long)(" << var.code << ") + " << ts
           << ");\n";
        os << ind(indent + 1) << "}\n" << ind(indent) << "}\n";
        return;
    }
    case Stmt::While: {
        os << ind(indent) << "while (" << cond(*s.value) << ") {\n";
        ++m_loopDepth;
        genStmts(s.body, indent + 1);
        // The fresh tick is read as the last thing in a pass, so the condition and the next pass
        // both see it. Loops that cannot depend on time do without the call.
        --m_loopDepth;
        // a loop that may wait for time sees it pass
        if (mayReadTick(s.body) || exprMayReadTick(*s.value))
            os << ind(indent + 1) << "__iec_tick_read();\n";
        os << ind(indent) << "}\n";
        return;
    }
    case Stmt::Repeat: {
        os << ind(indent) << "do {\n";
        ++m_loopDepth;
        genStmts(s.body, indent + 1);
        --m_loopDepth;
        // The tick is read before the condition at the bottom is evaluated, so a condition that
        // waits for time works with the new value. UNTIL names the reason to stop while C asks for
        // the reason to go on, hence the negation.
        if (mayReadTick(s.body) || exprMayReadTick(*s.value))
            os << ind(indent + 1) << "__iec_tick_read();\n";
        os << ind(indent) << "} while (!(" << cond(*s.value) << "));\n";
        return;
    }
    case Stmt::Exit:
        // The depth is raised around each loop body and lowered after it, so zero means that the
        // generated "break;" would have no loop to leave.
        if (m_loopDepth == 0)
            m_diag.error(s.pos, "EXIT outside a loop");
        os << ind(indent) << "break;\n";
        return;
    case Stmt::Return:
        // The function this text ends up in has to carry the __end label, so that whatever follows
        // the label still runs on an early return.
        os << ind(indent) << "goto __end;\n";
        return;
    }
}

// Whether the statements may change the variable: an assignment to it or to a
// part of it, a FOR over it, or the variable itself handed to a call that may
// write it (an output, a block instance or a user POU).
bool CodeGen::writesVar(const StmtList &body, const std::string &name) const
{
    for (auto &st : body)
        if (st && stmtWritesVar(*st, name))
            return true;
    return false;
}

// Looks at one statement and everything nested in it. Its answer allows genStmtBody to use the
// counted FOR form, so a doubtful case has to count as a write: a missed one would let the counter
// and the variable drift apart.
bool CodeGen::stmtWritesVar(const Stmt &statement, const std::string &name) const
{
    const Stmt *st = &statement;
    {
        if (st->kind == Stmt::Assign || st->kind == Stmt::For) {
            const Expr *root = st->target.get();
            // Strips members and indexes down to the variable at the root, so writing a.b[2]
            // counts as writing a.
            while (root && (root->kind == Expr::Member || root->kind == Expr::Index) && !root->args.empty())
                root = root->args[0].get();
            if (root && root->kind == Expr::Name && root->name == name)
                return true;
        }
        // The target is searched as an expression as well, because a call inside its index may
        // write the variable.
        for (const Expr *e : {st->target.get(), st->value.get(), st->to.get(), st->by.get()})
            if (e && exprWritesVar(*e, name))
                return true;
        for (auto &branch : st->elsifs)
            if ((branch.first && exprWritesVar(*branch.first, name)) || writesVar(branch.second, name))
                return true;
        for (auto &arm : st->arms) {
            for (auto &label : arm.labels)
                if ((label.lo && exprWritesVar(*label.lo, name)) || (label.hi && exprWritesVar(*label.hi, name)))
                    return true;
            if (writesVar(arm.body, name))
                return true;
        }
        if (writesVar(st->body, name) || writesVar(st->elseBody, name))
            return true;
    }
    return false;
}

// Whether the statements may read the tick: a call of a block or of a user
// POU (which may run timers), or __GET_TICK itself.
bool CodeGen::mayReadTick(const StmtList &body) const
{
    for (auto &st : body) {
        if (!st)
            continue;
        // A call statement counts without looking at what is called. The price of a wrong yes is
        // one extra tick read per pass, while a wrong no could leave a waiting loop with a frozen
        // time.
        if (st->kind == Stmt::CallStmt)
            return true;
        for (const Expr *e : {st->target.get(), st->value.get(), st->to.get(), st->by.get()})
            if (e && exprMayReadTick(*e))
                return true;
        for (auto &branch : st->elsifs)
            if ((branch.first && exprMayReadTick(*branch.first)) || mayReadTick(branch.second))
                return true;
        for (auto &arm : st->arms)
            if (mayReadTick(arm.body))
                return true;
        if (mayReadTick(st->body) || mayReadTick(st->elseBody))
            return true;
    }
    return false;
}

// Which POUs may read the tick when they run: those whose body reads it, and
// those that call a function or hold a block that may. Worked out once over
// all POUs, without recursion along the calls: chains of calls can be long.
void CodeGen::findTickReaders()
{
    m_tickReadersKnown = true;
    // The edges run backwards, from a POU to those that use it, because the property spreads from
    // a reader to its users.
    std::map<const Pou *, std::vector<const Pou *>> users;
    std::vector<const Pou *> work;
    for (auto &named : m_pous) {
        const Pou *p = named.second;
        bool direct = false;
        std::set<const Pou *> uses;
        tickUses(p->body, direct, uses);
        // A held block counts as used even if the body never calls it by name. Arrays are
        // unwrapped to reach the block type of their elements.
        for (auto &v : m_scopes[p].vars) {
            TypePtr t = v.type;
            while (t && t->kind == Type::Array)
                t = t->elem;
            if (t && t->kind == Type::FunctionBlock && t->pou)
                uses.insert(t->pou);
        }
        for (const Pou *u : uses)
            users[u].push_back(p);
        if (direct && m_tickReaders.insert(p).second)
            work.push_back(p);
    }
    // If A reads the tick, B calls A and C holds B, the list passes from A to B to C. A POU is
    // queued only when it is newly added to the set, so each is handled once and a cycle of calls
    // still ends.
    while (!work.empty()) {
        const Pou *p = work.back();
        work.pop_back();
        for (const Pou *u : users[p])
            if (m_tickReaders.insert(u).second)
                work.push_back(u);
    }
}

// The set is built on the first question and reused afterwards, so all POUs and their scopes must
// be in place before anyone asks.
bool CodeGen::pouReadsTick(const Pou &pou)
{
    if (!m_tickReadersKnown)
        findTickReaders();
    return m_tickReaders.count(&pou) > 0;
}

// Collects what the statements use without following any call. Results are added to what direct
// and uses already hold, so the caller has to start them at false and empty.
void CodeGen::tickUses(const StmtList &body, bool &direct, std::set<const Pou *> &uses) const
{
    for (auto &st : body) {
        if (!st)
            continue;
        for (const Expr *e : {st->target.get(), st->value.get(), st->to.get(), st->by.get()})
            if (e)
                exprTickUses(*e, direct, uses);
        for (auto &branch : st->elsifs) {
            if (branch.first)
                exprTickUses(*branch.first, direct, uses);
            tickUses(branch.second, direct, uses);
        }
        for (auto &arm : st->arms)
            tickUses(arm.body, direct, uses);
        tickUses(st->body, direct, uses);
        tickUses(st->elseBody, direct, uses);
    }
}

void CodeGen::exprTickUses(const Expr &e, bool &direct, std::set<const Pou *> &uses) const
{
    if (e.kind == Expr::Call) {
        if (e.name == "__GET_TICK")
            direct = true;
        // Only functions are picked up by name here. Blocks are called through instances, which
        // findTickReaders takes from the variables of the scope.
        auto fn = m_pous.find(e.name);
        if (fn != m_pous.end() && fn->second->kind == PouKind::Function)
            uses.insert(fn->second);
    }
    for (auto &a : e.args)
        if (a)
            exprTickUses(*a, direct, uses);
    for (auto &p : e.params)
        if (p.value)
            exprTickUses(*p.value, direct, uses);
}

// The precise answer for an expression: a called function counts if the worked-out set says it may
// read the tick, including through further calls.
bool CodeGen::exprReadsTick(const Expr &e)
{
    bool direct = false;
    std::set<const Pou *> uses;
    exprTickUses(e, direct, uses);
    for (const Pou *u : uses)
        direct = direct || pouReadsTick(*u);
    return direct;
}

// The rough and cheap form of exprReadsTick: a call of any user POU counts, whether or not it
// reads the tick. It needs no prepared set and can stay const.
bool CodeGen::exprMayReadTick(const Expr &e) const
{
    if (e.kind == Expr::Call && (e.name == "__GET_TICK" || m_pous.count(e.name)))
        return true;
    for (auto &a : e.args)
        if (a && exprMayReadTick(*a))
            return true;
    for (auto &p : e.params)
        if (p.value && exprMayReadTick(*p.value))
            return true;
    return false;
}

// Whether the statements may leave a loop around them before its end: an
// EXIT (of this loop or a nested one) or a RETURN anywhere inside.
bool CodeGen::leavesEarly(const StmtList &body) const
{
    // An EXIT from a nested loop does not leave the outer one but is counted all the same. That
    // costs the FOR loop one assignment per pass and cannot give a wrong value.
    for (auto &st : body) {
        if (!st)
            continue;
        if (st->kind == Stmt::Exit || st->kind == Stmt::Return)
            return true;
        for (auto &branch : st->elsifs)
            if (leavesEarly(branch.second))
                return true;
        for (auto &arm : st->arms)
            if (leavesEarly(arm.body))
                return true;
        if (leavesEarly(st->body) || leavesEarly(st->elseBody))
            return true;
    }
    return false;
}

// standard functions and conversions take their arguments by value
bool CodeGen::callTakesByValue(const Expr &call) const
{
    // The name must not belong to a user POU or a variable, since those take priority over a
    // standard function of the same name. Conversions are recognised by "_TO_" in the name, as in
    // INT_TO_REAL.
    return call.args.empty() && !m_pous.count(call.name) && !(m_scope && m_scope->find(call.name))
        && !findGlobal(call.name) && (!m_std.find(call.name).empty() || call.name.find("_TO_") != std::string::npos);
}

// A variable can be changed by a call only if it is handed over bare. For a control variable i, an
// argument i + 1 is harmless, INT_TO_REAL(i) reads a copy, and i given to a user POU or connected
// to an output counts as a write. Nested calls within the arguments are searched too.
bool CodeGen::exprWritesVar(const Expr &e, const std::string &name) const
{
    if (e.kind == Expr::Call) {
        const bool byValue = callTakesByValue(e);
        for (auto &p : e.params)
            if (p.value && p.value->kind == Expr::Name && p.value->name == name && (p.output || !byValue))
                return true;
    }
    for (auto &a : e.args)
        if (a && exprWritesVar(*a, name))
            return true;
    for (auto &p : e.params)
        if (p.value && exprWritesVar(*p.value, name))
            return true;
    return false;
}

} // namespace iec2c
