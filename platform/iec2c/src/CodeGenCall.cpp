// Calls of functions in expressions: user functions, the standard functions
// of the shared table and the compiler's own built-ins.
#include "CodeGen.h"

#include <set>

namespace iec2c {

namespace {
// Base names that stdImpl can turn into C code. stdImpl checks this set before its chain of
// branches, so a new function needs both an entry here and a branch there. The set is built on the
// first call and shared afterwards.
const std::set<std::string> &implementedBases()
{
    static const std::set<std::string> s = {"TO", "TRUNC", "BCD_TO", "TO_BCD", "ABS", "SQRT", "LN", "LOG", "EXP", "SIN",
        "COS", "TAN", "ASIN", "ACOS", "ATAN", "ADD", "MUL", "SUB", "DIV", "MOD", "EXPT", "MOVE", "ADD_TIME",
        "ADD_TOD_TIME", "ADD_DT_TIME", "SUB_TIME", "SUB_DATE_DATE", "SUB_TOD_TIME", "SUB_TOD_TOD", "SUB_DT_TIME",
        "SUB_DT_DT", "MUL_TIME", "DIV_TIME", "CONCAT_DATE_TOD", "SHL", "SHR", "ROR", "ROL", "AND", "OR", "XOR", "NOT",
        "SEL", "MAX", "MIN", "LIMIT", "MUX", "GT", "GE", "EQ", "LT", "LE", "NE", "LEN", "LEFT", "RIGHT", "MID",
        "CONCAT", "INSERT", "DELETE", "REPLACE", "FIND", "DT_TO_TOD", "DT_TO_DATE"};
    return s;
}
} // namespace

// Tests the base name and not the name used in the call, so overloads and typed variants that
// share a base get the same answer.
bool isStdFunctionImplemented(const StdFunction &f) { return implementedBases().count(f.baseName) > 0; }

// The standard's time arithmetic through the overloaded names: ADD(TOD, TIME)
// is ADD_TOD_TIME and so on; "" for other operands.
std::string CodeGen::timeOperation(const std::string &name, const TypePtr &a, const TypePtr &b)
{
    auto is = [](const TypePtr &t, const char *n) { return types::isElem(t, n); };
    // The second operand decides first: with TIME there, the first may be TIME, TOD or DT.
    // ADD(TIME, TOD) gives "" because the order of the operands counts.
    const bool time = is(b, "TIME");
    if (name == "ADD" && time)
        return is(a, "TIME") ? "ADD_TIME" : is(a, "TOD") ? "ADD_TOD_TIME" : is(a, "DT") ? "ADD_DT_TIME" : "";
    if (name == "SUB") {
        if (time)
            return is(a, "TIME") ? "SUB_TIME" : is(a, "TOD") ? "SUB_TOD_TIME" : is(a, "DT") ? "SUB_DT_TIME" : "";
        // Two operands of the same date kind give their difference, so SUB(DT, DT) becomes
        // SUB_DT_DT. A mixed pair such as DATE and TOD matches no round of the loop and gives "".
        for (const char *n : {"DATE", "TOD", "DT"})
            if (is(a, n) && is(b, n))
                return std::string("SUB_") + n + "_" + n;
        return "";
    }
    // The TIME must come first and the factor or divisor second. Whether that number is an integer
    // or a real is left to stdImpl, which generates different code for the two.
    if ((name == "MUL" || name == "DIV") && is(a, "TIME") && types::isNum(b))
        return name + "_TIME";
    return "";
}

// Resolves a call by name in a fixed order: built-ins, then user functions, then the standard
// table. A user function therefore hides a standard function of the same name. The expected type
// is handed on to genStdCall, which uses it for calls whose arguments are all literals.
Val CodeGen::genCall(const Expr &e, const TypePtr &expected)
{
    if (!e.args.empty()) {
        m_diag.error(e.pos, "a function block instance can only be called as a statement");
        return errorVal();
    }
    bool handled = false;
    // The flag is needed because the returned value alone can't tell a built-in that failed from a
    // name that is no built-in.
    Val b = genBuiltin(e, handled);
    if (handled)
        return b;
    auto pit = m_pous.find(e.name);
    // A POU of another kind does not end the search here, so it leaves a standard function of the
    // same name callable. It matters again below, for the choice of the error message.
    if (pit != m_pous.end() && pit->second->kind == PouKind::Function)
        return genUserFunctionCall(e, *pit->second);
    auto cands = m_std.find(e.name);
    if (!cands.empty())
        return genStdCall(e, cands, expected);
    // From here on the call has failed, and the lookups serve to pick the most helpful message.
    // There may be no current scope, hence the test of m_scope.
    const Var *v = m_scope ? m_scope->find(e.name) : nullptr;
    if (v && v->type->kind == Type::FunctionBlock)
        m_diag.error(e.pos, "function block instance '" + e.name + "' can only be called as a statement");
    else if (pit != m_pous.end())
        m_diag.error(e.pos, "'" + e.name + "' is not a function");
    else
        m_diag.error(e.pos, "unknown function '" + e.name + "'");
    for (auto &p : e.params)
        if (p.value)
            genExpr(*p.value); // report errors inside the arguments too
    return errorVal();
}

// Generates the compiler's own functions. handled becomes true as soon as the name matches, even
// if the arguments are wrong, so that genCall returns the error value and doesn't go on to report
// an unknown function as well.
Val CodeGen::genBuiltin(const Expr &e, bool &handled)
{
    handled = false;
    if (e.name == "__GET_TICK") {
        handled = true;
        if (!e.params.empty())
            m_diag.error(e.pos, "__GET_TICK takes no arguments");
        Val v;
        v.type = types::elementary("TIME");
        v.code = "__iec_now()";
        return v;
    }
    // __GET_RTC(i): DINT field i of the controller clock; __RANDOM(n): UDINT below n
    if (e.name == "__GET_RTC" || e.name == "__RANDOM") {
        handled = true;
        const bool rtc = e.name == "__GET_RTC";
        TypePtr argType = types::elementary(rtc ? "DINT" : "UDINT");
        Val v;
        v.type = argType;
        // One positional argument is required: an empty name, a value present and nothing else.
        // The arguments of a rejected call are still generated so that errors inside them are
        // reported.
        if (e.params.size() != 1 || !e.params[0].name.empty() || !e.params[0].value) {
            m_diag.error(e.pos, e.name + " takes one argument");
            for (auto &p : e.params)
                if (p.value)
                    genExpr(*p.value);
            return errorVal();
        }
        // An error type means the argument has failed already, so the call gives up without a
        // second message.
        Val a = genExpr(*e.params[0].value);
        if (a.type->kind == Type::Error)
            return errorVal();
        // any integer: a field number or a bound is no place for type ceremony
        std::string arg = types::isInt(a.type) && !a.literal()
            ? "((" + argType->cname + ")(" + a.code + "))"
            : convertTo(a, argType, e.params[0].pos, "the argument of " + e.name);
        // The result has the same type as the argument: DINT for __GET_RTC, UDINT for __RANDOM.
        v.code = std::string(rtc ? "__iec_rtc(" : "__iec_random(") + arg + ")";
        return v;
    }
    return {};
}

// Builds a C call of the form name(EN, ENO pointer, parameters). Arguments are first collected by
// parameter name and then written in the order of the function's scope, so formal arguments may
// come in any order. Inputs go by value, outputs and in-outs by address.
Val CodeGen::genUserFunctionCall(const Expr &e, const Pou &fn)
{
    const Scope &sc = m_scopes[&fn];
    std::vector<const Var *> params; // C parameters after EN and ENO
    // Outputs are left out of this list, so positional arguments fill inputs and in-outs alone. An
    // output has to be connected by name with '=>'.
    std::vector<const Var *> positional;
    for (auto &v : sc.vars) {
        if (v.name == "EN" || v.name == "ENO")
            continue;
        // The scope also holds variables that are not part of the C signature. The storage kind
        // separates the parameters from them.
        if (v.storage == Var::Param || v.storage == Var::PtrParam) {
            params.push_back(&v);
            if (v.section != VarSection::Output)
                positional.push_back(&v);
        }
    }
    // Keyed by the declared name of the parameter. A name missing here after the loop means the
    // parameter was left open.
    std::map<std::string, std::string> argCode;
    // Statements that must run after the call, because they shorten strings the function has just
    // written.
    std::string caps;
    // Without EN the function is called with a true condition. Without ENO it gets a null pointer
    // in that place.
    std::string en = "1", eno = "0";
    bool formal = false, positionalSeen = false;
    size_t posIndex = 0;
    for (auto &p : e.params) {
        if (p.name.empty()) {
            positionalSeen = true;
            if (posIndex >= positional.size()) {
                m_diag.error(p.pos,
                    "too many arguments in call of " + fn.name + ": it takes " + std::to_string(positional.size()));
                genExpr(*p.value);
                continue;
            }
            // The index moves on even if this argument turns out to be wrong, so the following
            // arguments are still checked against their own parameters.
            const Var *pv = positional[posIndex++];
            Val a = genExpr(*p.value, pv->type);
            if (pv->section == VarSection::InOut) {
                // The generated code takes the address of the argument, so a literal or a computed
                // value can't stand here.
                if (!a.lvalue || !a.addressable) {
                    m_diag.error(p.pos, "in-out argument " + pv->name + " of " + fn.name + " must be a variable");
                    continue;
                }
                assignable(a, pv->type, p.pos, "argument " + pv->name + " of " + fn.name, true);
                checkInOutLength(a, pv->type, p.pos, "in-out parameter " + pv->name + " of " + fn.name);
                argCode[pv->name] = "&(" + a.code + ")";
            } else {
                // The conversion comes first and cutString is applied to its result, with the
                // parameter's type and the original value both at hand.
                argCode[pv->name]
                    = cutString(convertTo(a, pv->type, p.pos, "argument " + pv->name + " of " + fn.name), pv->type, a);
            }
            continue;
        }
        // EN and ENO count as formal arguments here, so F(EN := x, 5) is reported as a mixed call.
        // genStdCall handles the two before it sets its flags and accepts that form.
        formal = true;
        if (p.name == "EN" && !p.output) {
            Val a = genExpr(*p.value);
            en = convertTo(a, types::elementary("BOOL"), p.pos, "EN of " + fn.name);
            continue;
        }
        if (p.name == "ENO" && p.output) {
            Val t = genExpr(*p.value);
            // The function writes ENO through a pointer, so the target must have an address.
            // genStdCall assigns ENO in its own code and asks just for an lvalue.
            if (!t.lvalue || !t.addressable) {
                m_diag.error(p.pos, "ENO of " + fn.name + " must go to a variable");
                continue;
            }
            assignable(t, types::elementary("BOOL"), p.pos, "ENO of " + fn.name, true);
            eno = "&(" + t.code + ")";
            continue;
        }
        const Var *pv = sc.find(p.name);
        // The scope lookup also finds variables that aren't parameters. Without the storage test
        // their names would be accepted and then dropped when the call is written.
        if (!pv || (pv->storage != Var::Param && pv->storage != Var::PtrParam)) {
            m_diag.error(p.pos, "'" + p.name + "' is not a parameter of " + fn.name);
            genExpr(*p.value);
            continue;
        }
        if (argCode.count(pv->name)) {
            m_diag.error(p.pos, "parameter '" + p.name + "' of " + fn.name + " is given twice");
            continue;
        }
        // Only outputs take '=>'. An in-out is read and written but is connected with ':=', like
        // an input.
        bool wantOut = pv->section == VarSection::Output;
        if (p.output != wantOut) {
            m_diag.error(p.pos,
                wantOut ? "output '" + p.name + "' of " + fn.name + " takes '=>'"
                        : "input '" + p.name + "' of " + fn.name + " takes ':='");
            continue;
        }
        Val a = genExpr(*p.value, pv->type);
        if (pv->section == VarSection::Input) {
            argCode[pv->name]
                = cutString(convertTo(a, pv->type, p.pos, "argument " + pv->name + " of " + fn.name), pv->type, a);
        } else {
            // Outputs and in-outs share this path: both pass the address of the caller's variable,
            // which must also be writable.
            if (!a.lvalue || !a.addressable) {
                m_diag.error(p.pos, "argument " + pv->name + " of " + fn.name + " must be a variable");
                continue;
            }
            if (!checkWritable(a, p.pos))
                continue;
            assignable(a, pv->type, p.pos, "argument " + pv->name + " of " + fn.name, true);
            if (pv->section == VarSection::InOut)
                checkInOutLength(a, pv->type, p.pos, "in-out parameter " + pv->name + " of " + fn.name);
            argCode[pv->name] = "&(" + a.code + ")";
            // an output into a shorter STRING[n] is cut once the function has written it
            Val written;
            // Describes the string as the function leaves it, with the declared type of the
            // output. capString can then compare it with the type of the caller's variable.
            written.type = pv->type;
            if (pv->section == VarSection::Output)
                caps += capString(a.code, a.type, written);
        }
    }
    // Reported once for the whole call and after the loop, so the individual arguments have had
    // their own checks by then.
    if (formal && positionalSeen)
        m_diag.error(e.pos, "call of " + fn.name + " mixes positional and formal arguments");
    std::string code = fn.name + "(" + en + ", " + eno;
    // The order of params is the order of the C signature. With inputs A and B, a call F(B := 2, A
    // := 1) is written as F(1, 0, 1, 2), where the first two values are EN and ENO.
    for (auto *pv : params) {
        code += ", ";
        auto it = argCode.find(pv->name);
        if (it != argCode.end()) {
            code += it->second;
        } else if (pv->section == VarSection::InOut) {
            // An in-out has no default, as the function works on the caller's variable. The 0
            // merely keeps the text complete after the error.
            m_diag.error(e.pos, "in-out parameter '" + pv->name + "' of " + fn.name + " must be connected");
            code += "0";
        } else if (pv->section == VarSection::Output) {
            // A compound literal gives the function zeroed storage to write an unconnected output
            // to. The value is dropped with the expression.
            code += "&(" + pv->type->cname + "){0}";
        } else {
            // An input left open takes the initial value from its declaration in the function.
            code += initValueCode(pv->type, pv->init, pv->pos);
        }
    }
    code += ")";
    Val v;
    // The result type is that of the variable named after the function in its own scope. The
    // lookup is dereferenced directly, so the scope must hold that variable before a call is
    // generated.
    v.type = m_scopes[&fn].find(fn.name)->type;
    // The strings can be cut only after the call, yet the call must remain an expression. A GNU
    // statement expression keeps the result in a temporary, runs the cuts and yields the
    // temporary: ({ T r = F(...); cuts r; }).
    if (!caps.empty()) {
        const std::string r = tmp();
        code = "({ " + v.type->cname + " " + r + " = " + code + ";" + caps + " " + r + "; })";
    }
    v.code = code;
    return v;
}

// Works in passes: collect the arguments, choose the overload, put them in input order, settle the
// generic types, then have stdImpl write the code and add EN and ENO around it. Literals get their
// final type late, because it may depend on an argument further right or on the expected type.
Val CodeGen::genStdCall(const Expr &e, const std::vector<const StdFunction *> &cands, const TypePtr &expected)
{
    // An argument as written in the call. The name is empty for a positional one, and the position
    // is kept for messages.
    struct Arg
    {
        std::string name;
        Val val;
        SrcPos pos;
    };
    std::vector<Arg> given;
    Val en, eno;
    bool hasEn = false, hasEno = false, formal = false, positional = false;
    for (auto &p : e.params) {
        if (p.name == "EN" && !p.output) {
            hasEn = true;
            en = genExpr(*p.value);
            en.code = convertTo(en, types::elementary("BOOL"), p.pos, "EN of " + e.name);
            continue;
        }
        if (p.name == "ENO" && p.output) {
            eno = genExpr(*p.value);
            if (!eno.lvalue) {
                m_diag.error(p.pos, "ENO of " + e.name + " must go to a variable");
                continue;
            }
            assignable(eno, types::elementary("BOOL"), p.pos, "ENO of " + e.name, true);
            hasEno = true;
            continue;
        }
        if (p.output) {
            m_diag.error(p.pos, "'" + p.name + "' is not an output of " + e.name);
            continue;
        }
        (p.name.empty() ? positional : formal) = true;
        // No expected type is passed, since the overload and its input types are not known yet.
        given.push_back({p.name, genExpr(*p.value), p.pos});
    }
    if (formal && positional)
        m_diag.error(e.pos, "call of " + e.name + " mixes positional and formal arguments");
    // Stops at arguments that have failed already, so that no type mismatch is reported on top of
    // the first error.
    for (auto &g : given)
        if (g.val.type->kind == Type::Error)
            return errorVal();

    // ADD, SUB, MUL and DIV of times and dates are the typed time functions
    std::vector<const StdFunction *> timeCands;
    if (given.size() == 2) {
        const std::string op = timeOperation(e.name, given[0].val.type, given[1].val.type);
        if (!op.empty())
            timeCands = m_std.find(op);
    }
    const std::vector<const StdFunction *> &choice = timeCands.empty() ? cands : timeCands;
    // choose the overload whose inputs take the argument types
    const StdFunction *f = choice[0];
    if (choice.size() > 1) {
        for (auto *c : choice) {
            bool fits = true;
            // Compares just the positions that both sides have. The number of arguments plays no
            // part in the choice and is checked afterwards.
            for (size_t i = 0; i < given.size() && i < c->inputs.size(); ++i)
                if (!types::isOfClass(given[i].val.type, c->inputs[i].type))
                    fits = false;
            if (fits) {
                // The first fit wins, so the order of the candidates matters when several would
                // accept the arguments.
                f = c;
                break;
            }
        }
    }
    // arguments in input order
    std::vector<Val> args;
    // args, declared and poss run in parallel: the same index gives the value, the type name of
    // its input and its place in the source.
    std::vector<std::string> declared;
    std::vector<SrcPos> poss;
    bool ok = true;
    if (formal) {
        std::map<std::string, size_t> slot;
        for (size_t i = 0; i < f->inputs.size(); ++i)
            slot[f->inputs[i].name] = i;
        std::vector<const Arg *> bySlot(f->inputs.size(), nullptr);
        // Additional inputs of an extensible function, keyed by their number. The map is sorted,
        // so they come out in ascending order however the call lists them.
        std::map<int, const Arg *> extra;
        for (auto &g : given) {
            auto it = slot.find(g.name);
            if (it != slot.end()) {
                if (bySlot[it->second]) {
                    m_diag.error(g.pos, "input '" + g.name + "' of " + e.name + " is given twice");
                    ok = false;
                }
                bySlot[it->second] = &g;
                continue;
            }
            if (f->extensible && g.name.size() > 2 && g.name.compare(0, 2, "IN") == 0
                && std::isdigit((unsigned char)g.name[2])) {
                int n = std::atoi(g.name.c_str() + 2);
                // The first free number follows the declared inputs. With baseInput 1 and two
                // declared inputs it is 1 + 2 = 3, so IN3 and above are accepted here.
                if (n >= f->baseInput + int(f->inputs.size())) {
                    extra[n] = &g;
                    continue;
                }
            }
            m_diag.error(g.pos, "'" + g.name + "' is not an input of " + e.name);
            ok = false;
        }
        // Goes on after a missing input so that one run reports all the gaps.
        for (size_t i = 0; i < bySlot.size(); ++i) {
            if (!bySlot[i]) {
                m_diag.error(e.pos, "input '" + f->inputs[i].name + "' of " + e.name + " is missing");
                ok = false;
                continue;
            }
            args.push_back(bySlot[i]->val);
            declared.push_back(f->inputs[i].type);
            poss.push_back(bySlot[i]->pos);
        }
        int expect = f->baseInput + int(f->inputs.size());
        for (auto &x : extra) {
            // The numbers must follow on from the declared inputs. If expect starts at 3, IN3 and
            // IN4 pass, while IN3 and IN5 fail at IN5 because 4 was due.
            if (x.first != expect++) {
                m_diag.error(x.second->pos, "inputs of " + e.name + " must be numbered without gaps");
                ok = false;
            }
            args.push_back(x.second->val);
            // An additional input is held to the same class as the last declared one.
            declared.push_back(f->inputs.back().type);
            poss.push_back(x.second->pos);
        }
    } else {
        // An extensible function needs at least its declared inputs, any other exactly that many.
        // The loop below relies on this, as does stdImpl, which indexes the arguments by position.
        if (given.size() < f->inputs.size() || (!f->extensible && given.size() > f->inputs.size())) {
            m_diag.error(e.pos,
                "wrong number of arguments in call of " + e.name + ": expected "
                    + std::string(f->extensible ? "at least " : "") + std::to_string(f->inputs.size()) + ", got "
                    + std::to_string(given.size()));
            return errorVal();
        }
        for (size_t i = 0; i < given.size(); ++i) {
            args.push_back(given[i].val);
            declared.push_back(i < f->inputs.size() ? f->inputs[i].type : f->inputs.back().type);
            poss.push_back(given[i].pos);
        }
    }
    if (!ok)
        return errorVal();
    // each argument must be of its input's class; generic inputs of one class share one type
    std::map<std::string, TypePtr> groupType;
    // Index of the first argument in each group, needed to have a value to unify the later ones
    // with.
    std::map<std::string, size_t> groupFirst;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!types::isOfClass(args[i].type, declared[i])) {
            m_diag.error(poss[i],
                "type mismatch in argument " + std::to_string(i + 1) + " of " + e.name + ": " + args[i].type->name
                    + " is not " + declared[i]);
            return errorVal();
        }
        // An input with a concrete type belongs to no group. A literal gets its type and code at
        // once, and any other value has passed the class test and remains as it is.
        if (!types::isGenericName(declared[i])) {
            TypePtr want = types::elementary(declared[i]);
            if (args[i].literal() && want) {
                if (!assignable(args[i], want, poss[i], "argument of " + e.name, true))
                    return errorVal();
                args[i].code = litCode(args[i], want);
                args[i].type = want;
            }
            continue;
        }
        auto g = groupType.find(declared[i]);
        if (g == groupType.end()) {
            groupType[declared[i]] = args[i].type;
            groupFirst[declared[i]] = i;
            continue;
        }
        Val first = args[groupFirst[declared[i]]];
        // A copy of the first argument carries the type agreed so far. A third argument is thus
        // unified with the outcome of the first two and not with the first one alone.
        first.type = g->second;
        TypePtr t = unify(first, args[i], poss[i], e.name.c_str());
        if (t->kind == Type::Error)
            return errorVal();
        g->second = t;
    }
    // literal-only groups take the expected type, or the widest type of their class
    for (auto &g : groupType) {
        // One typed argument is enough to settle a group, and its type then applies to the
        // literals too.
        if (!types::isLiteral(g.second))
            continue;
        TypePtr pick;
        // The expected type is used if it belongs to the class and can take the literals: integer
        // literals suit any numeric or bit string type, real literals need a real type. Integer
        // literals in a class that admits INT become INT if INT is expected, and LINT if nothing
        // is expected. Real literals with INT expected become LREAL.
        if (expected && types::isOfClass(expected, g.first)
            && ((types::isNum(expected) && (g.second->kind == Type::LitInt || types::isReal(expected)))
                || (types::isBitString(expected) && g.second->kind == Type::LitInt)))
            pick = expected;
        else if (g.second->kind == Type::LitReal || g.first == "ANY_REAL")
            pick = types::elementary("LREAL");
        else if (types::isOfClass(types::elementary("LINT"), g.first))
            pick = types::elementary("LINT");
        else if (types::isOfClass(types::elementary("LWORD"), g.first))
            pick = types::elementary("LWORD");
        else
            pick = types::elementary("LREAL");
        g.second = pick;
    }
    // Second pass, now that the group types are final. In ADD(1, x) with x of type LREAL, the 1 is
    // seen before x and can be written as an LREAL constant only here.
    for (size_t i = 0; i < args.size(); ++i) {
        auto g = groupType.find(declared[i]);
        if (g != groupType.end() && args[i].literal()) {
            if (!assignable(args[i], g->second, poss[i], "argument of " + e.name, true))
                return errorVal();
            args[i].code = litCode(args[i], g->second);
            args[i].type = g->second;
            // The value now has an ordinary type, so this flag is what still marks it as a
            // constant. The shift branch of stdImpl relies on it to recognise a constant count.
            args[i].typedLiteral = true;
        } else if (args[i].literal() && types::isGenericName(declared[i])) {
            args[i].code = litCode(args[i], types::elementary("LINT"));
            args[i].type = types::elementary("LINT");
            args[i].typedLiteral = true;
        }
    }
    TypePtr result;
    if (!types::isGenericName(f->outType)) {
        result = types::elementary(f->outType);
    } else {
        // A generic output has the type of the input group of the same class, so the result
        // follows the arguments.
        auto g = groupType.find(f->outType);
        result = g != groupType.end() ? g->second : types::elementary("DINT");
    }
    // The code below dereferences the result type, so a null from the lookup is replaced by the
    // error type.
    if (!result)
        result = types::error();
    bool implOk = true;
    std::string code = stdImpl(*f, e.name, args, result, e.pos, implOk);
    if (!implOk)
        return errorVal();
    if (hasEn || hasEno) {
        // With EN the call sits inside the if, so neither it nor its arguments are evaluated when
        // EN is false, and the result is then zero. The full form is ({ T r = {0}; if (en) { r =
        // call; eno = 1; } else { eno = 0; } r; }).
        std::string r = tmp();
        std::string c = "({ " + result->cname + " " + r + " = {0}; ";
        if (hasEn) {
            c += "if (" + en.code + ") { " + r + " = " + code + ";";
            if (hasEno)
                c += " " + eno.code + " = 1;";
            c += " }";
            if (hasEno)
                c += " else { " + eno.code + " = 0; }";
        } else {
            // Without EN there is no condition, so ENO is set to 1 after the call.
            c += r + " = " + code + "; " + eno.code + " = 1;";
        }
        c += " " + r + "; })";
        code = c;
    }
    Val v;
    v.type = result;
    v.code = code;
    if (types::isString(result))
        adoptStrCall(v);
    return v;
}

// Writes the C code that converts v to another type. The BCD forms are recognised by the function
// name, everything else by the two types. The order of the tests matters: strings come first, then
// the targets BOOL and real, then real sources, and what is left is a plain C cast.
std::string CodeGen::conversion(const Val &v, const TypePtr &to, const std::string &fn, const SrcPos &pos, bool &ok)
{
    const TypePtr &from = v.type;
    const std::string c = v.code;
    const std::string ct = to->cname;
    // stdImpl passes the plain name TRUNC for that base, so the search finds it whatever name the
    // call used.
    bool truncate = fn.find("TRUNC") != std::string::npos;
    // The types can't show this case: WORD_BCD_TO_UINT and WORD_TO_UINT have the same ones. The
    // name must therefore be tested before the general rules apply.
    if (fn.find("_BCD_TO_") != std::string::npos)
        return "((" + ct + ")__iec_bcd_to_uint((unsigned long long)(" + c + ")))";
    if (fn.find("_TO_BCD_") != std::string::npos)
        return "((" + ct + ")__iec_uint_to_bcd((unsigned long long)(" + c + ")))";
    if (types::same(from, to))
        return c;
    // strCall receives each runtime call in two pieces, split at the place where the address of
    // the result string belongs.
    if (types::isString(to)) {
        if (types::isBool(from))
            return strCall("__iec_bool_to_string(", ", " + c + ")");
        if (types::isBitString(from))
            return strCall("__iec_bits_to_string(", ", (unsigned long long)(" + c + "))");
        if (types::isInt(from))
            return types::isSigned(from) ? strCall("__iec_int_to_string(", ", (long long)(" + c + "))")
                                         : strCall("__iec_uint_to_string(", ", (unsigned long long)(" + c + "))");
        if (types::isReal(from))
            return strCall("__iec_real_to_string(",
                ", (double)(" + c + "), " + (types::isElem(from, "REAL") ? "7" : "15") + ")");
        if (types::isTime(from))
            return strCall("__iec_time_to_string(", ", " + c + ")");
        if (types::isElem(from, "DATE"))
            return strCall("__iec_date_to_string(", ", " + c + ")");
        if (types::isElem(from, "TOD"))
            return strCall("__iec_tod_to_string(", ", " + c + ")");
        if (types::isElem(from, "DT"))
            return strCall("__iec_dt_to_string(", ", " + c + ")");
    }
    if (types::isString(from)) {
        if (types::isBool(to))
            return "((IEC_BOOL)__iec_string_to_bool(" + strView(v) + "))";
        if (types::isReal(to))
            return "((" + ct + ")__iec_string_to_real(" + strView(v) + "))";
        if (types::isTime(to))
            return "__iec_string_to_time(" + strView(v) + ")";
        return "((" + ct + ")__iec_string_to_int(" + strView(v) + "))";
    }
    // A comparison and not a cast, so that every nonzero value gives TRUE: 256 cast to an 8-bit
    // type would be 0. It stands before the real case, so 0.5 also gives TRUE and is not rounded
    // first.
    if (types::isBool(to))
        return "((IEC_BOOL)((" + c + ") != 0))";
    if (types::isReal(to))
        return "((" + ct + ")(" + c + "))";
    // C leaves a cast undefined when the real value is outside the integer type. The runtime
    // function gets the bounds of the target along with the value.
    if (types::isReal(from)) {
        long double lo, hi;
        if (types::isTime(to)) {
            // TIME is held as a signed 32-bit number, dates and times of day as unsigned 32-bit
            // numbers. intRange supplies the bounds of the other types.
            lo = -2147483648.0L;
            hi = 2147483647.0L;
        } else if (types::isDateLike(to)) {
            lo = 0;
            hi = 4294967295.0L;
        } else if (!types::intRange(to->name, lo, hi)) {
            ok = false;
            m_diag.error(pos, "no conversion from " + from->name + " to " + to->name);
            return "0";
        }
        // the argument may be any long expression: no fixed-size buffer
        char bounds[96];
        std::string call;
        // A negative lower bound selects the signed function with both bounds, otherwise the
        // unsigned one needs just the upper. INT gives ", -32768.0, 32767.0, 0)" and UINT gives ",
        // 65535.0, 0)". The decimal makes the bounds floating constants in C.
        if (lo < 0) {
            std::snprintf(bounds, sizeof bounds, ", %.1Lf, %.1Lf, %d)", lo, hi, truncate ? 1 : 0);
            call = "__iec_real_to_int((double)(" + c + ")" + bounds;
        } else {
            std::snprintf(bounds, sizeof bounds, ", %.1Lf, %d)", hi, truncate ? 1 : 0);
            call = "__iec_real_to_uint((double)(" + c + ")" + bounds;
        }
        return "((" + ct + ")" + call + ")";
    }
    return "((" + ct + ")(" + c + "))";
}

// Chains two or more arguments from left to right and casts to the result type after each step, so
// ADD(a, b, c) is ((a + b) + c). Integers are calculated in an unsigned type because signed
// overflow is undefined in C. For DINT, 2147483647 + 1 becomes 2147483648 and, cast back by GCC or
// Clang, -2147483648.
static std::string foldArith(const char *op, const TypePtr &t, const std::vector<Val> &args)
{
    std::string acc = args[0].code;
    for (size_t i = 1; i < args.size(); ++i) {
        if (types::isReal(t))
            acc = "((" + t->cname + ")((" + acc + ") " + op + " (" + args[i].code + ")))";
        else
            acc = "((" + t->cname + ")((" + types::unsignedC(t) + ")(" + acc + ") " + op + " (" + types::unsignedC(t)
                + ")(" + args[i].code + ")))";
    }
    return acc;
}

// Returns the C expression for one standard function. The arguments arrive checked, typed and in
// input order from genStdCall. On failure it reports the error, clears ok and returns "0", which
// the caller discards. The base name selects the branch, while the called name serves for messages
// and for conversion.
std::string CodeGen::stdImpl(const StdFunction &f, const std::string &name, std::vector<Val> &args,
    const TypePtr &result, const SrcPos &pos, bool &ok)
{
    const std::string &b = f.baseName;
    // A gives the plain code of an argument, V the view of it that the string functions of the
    // runtime take.
    auto A = [&](size_t i) { return args[i].code; };
    auto V = [&](size_t i) { return strView(args[i]); };
    const TypePtr &t0 = args.empty() ? result : args[0].type;
    std::string tn = t0->kind == Type::Elem ? t0->name : "DINT";
    if (!isStdFunctionImplemented(f)) {
        ok = false;
        m_diag.error(pos, "standard function " + name + " is not implemented");
        return "0";
    }
    // Conversions are told apart by name, so the called name is passed on. For TRUNC the base name
    // is used, since conversion looks for exactly that word.
    if (b == "TO" || b == "TRUNC" || b == "BCD_TO" || b == "TO_BCD")
        return conversion(args[0], result, b == "TRUNC" ? "TRUNC" : name, pos, ok);
    if (b == "ADD" || b == "ADD_TIME")
        return foldArith("+", result, args);
    if (b == "MUL")
        return foldArith("*", result, args);
    if (b == "SUB" || b == "SUB_TIME")
        return foldArith("-", result, args);
    if (b == "DIV") {
        // Reals use the C operator. Integers go through a runtime function named after the result
        // type, such as __iec_div_INT.
        if (types::isReal(result))
            return "((" + result->cname + ")((" + A(0) + ") / (" + A(1) + ")))";
        return "__iec_div_" + result->name + "(" + A(0) + ", " + A(1) + ")";
    }
    if (b == "MOD")
        return "__iec_mod_" + result->name + "(" + A(0) + ", " + A(1) + ")";
    if (b == "EXPT")
        return "((" + result->cname + ")pow((double)(" + A(0) + "), (double)(" + A(1) + ")))";
    if (b == "MOVE")
        return A(0);
    // The time of day wraps at midnight. 23:00 plus 2 hours is 82800000 + 7200000 = 90000000,
    // which leaves 3600000, or 01:00. The remainder in C can be negative, so a day is added and
    // the remainder taken again.
    if (b == "ADD_TOD_TIME")
        return "((IEC_TOD)((((int64_t)(" + A(0) + ") + (" + A(1) + ")) % 86400000 + 86400000) % 86400000))";
    // 01:00 minus 2 hours is -3600000. Adding 86400000 gives 82800000, or 23:00.
    if (b == "SUB_TOD_TIME")
        return "((IEC_TOD)((((int64_t)(" + A(0) + ") - (" + A(1) + ")) % 86400000 + 86400000) % 86400000))";
    // TIME counts milliseconds and DT seconds, so the fraction of a second is lost: T#1500ms moves
    // the DT by 1 second.
    if (b == "ADD_DT_TIME")
        return "((IEC_DT)((int64_t)(" + A(0) + ") + (int64_t)(" + A(1) + ") / 1000))";
    if (b == "SUB_DT_TIME")
        return "((IEC_DT)((int64_t)(" + A(0) + ") - (int64_t)(" + A(1) + ") / 1000))";
    // The values are widened to signed 64 bits first, so an earlier time minus a later one gives a
    // negative TIME and not a huge unsigned number.
    if (b == "SUB_TOD_TOD")
        return "((IEC_TIME)((int64_t)(" + A(0) + ") - (int64_t)(" + A(1) + ")))";
    // Both operands count seconds, so the difference is scaled to milliseconds: 90 seconds become
    // 90000.
    if (b == "SUB_DATE_DATE" || b == "SUB_DT_DT")
        return "((IEC_TIME)(((int64_t)(" + A(0) + ") - (int64_t)(" + A(1) + ")) * 1000))";
    if (b == "MUL_TIME" || b == "DIV_TIME") {
        const char *op = b == "MUL_TIME" ? "*" : "/";
        // A real factor is applied in double and the result brought back with the bounds of TIME.
        // T#1s * 1.5 gives 1500. The final 0 is the argument that conversion sets to 1 for
        // truncation.
        if (types::isReal(args[1].type))
            return "((IEC_TIME)__iec_real_to_int((double)(" + A(0) + ") " + op + " (double)(" + A(1)
                + "), -2147483648.0, 2147483647.0, 0))";
        // Multiplied as unsigned 64-bit numbers, since an overflow there is defined in C.
        if (b == "MUL_TIME")
            return "((IEC_TIME)((uint64_t)(int64_t)(" + A(0) + ") * (uint64_t)(int64_t)(" + A(1) + ")))";
        return "((IEC_TIME)__iec_div_LINT((IEC_LINT)(" + A(0) + "), (IEC_LINT)(" + A(1) + ")))";
    }
    // DT and DATE count seconds, TOD milliseconds
    if (b == "DT_TO_TOD")
        return "((IEC_TOD)(((uint32_t)(" + A(0) + ") % 86400u) * 1000u))";
    // Takes off the seconds since midnight: 90000 - 3600 = 86400. The argument is needed twice, so
    // a temporary makes sure it is evaluated once.
    if (b == "DT_TO_DATE") {
        const std::string t = tmp();
        return "({ uint32_t " + t + " = (uint32_t)(" + A(0) + "); (IEC_DATE)(" + t + " - " + t + " % 86400u); })";
    }
    if (b == "CONCAT_DATE_TOD")
        return "((IEC_DT)((" + A(0) + ") + (" + A(1) + ") / 1000u))";
    if (b == "SHL" || b == "SHR" || b == "ROL" || b == "ROR") {
        // a constant count within the width: the plain C shift, which is what the function gives for it
        const int w = types::bits(t0);
        const Val &n = args[1];
        // C leaves a shift by the full width or more undefined, as it does a negative one. Only a
        // constant from 0 up to one less than the width is written as a plain shift; any other
        // count goes to the runtime function.
        if (types::isBitString(t0) && (n.literal() || n.typedLiteral) && n.lit < (long double)w
            && (!n.litNeg || n.lit == 0)) {
            const int k = int(n.lit);
            // The unsigned type makes the right shift bring in zeros.
            const std::string u = "(" + types::unsignedC(t0) + ")(" + A(0) + ")";
            // Must come before the rotation, where a count of 0 would produce a shift by the full
            // width.
            if (k == 0)
                return A(0);
            if (b == "SHL")
                return "((" + t0->cname + ")(" + u + " << " + std::to_string(k) + "))";
            if (b == "SHR")
                return "((" + t0->cname + ")(" + u + " >> " + std::to_string(k) + "))";
            // Rotating right by k is rotating left by w - k. For a WORD and ROR 4, l is 12 and r
            // is 4.
            const int l = b == "ROL" ? k : w - k, r = w - l;
            return "((" + t0->cname + ")((" + u + " << " + std::to_string(l) + ") | (" + u + " >> " + std::to_string(r)
                + ")))";
        }
        std::string fn = b == "SHL" ? "shl" : b == "SHR" ? "shr" : b == "ROL" ? "rol" : "ror";
        return "__iec_" + fn + "_" + tn + "(" + A(0) + ", (long long)(" + A(1) + "))";
    }
    if (b == "AND" || b == "OR" || b == "XOR") {
        std::string acc = A(0);
        bool isBool = types::isBool(result);
        for (size_t i = 1; i < args.size(); ++i) {
            // BOOL uses the logical operators, so a later argument is not evaluated once an AND or
            // OR is decided. XOR negates both sides first, which reduces any nonzero value to the
            // same truth value before the comparison.
            if (isBool)
                acc = b == "AND" ? "((" + acc + ") && (" + A(i) + "))"
                    : b == "OR"  ? "((" + acc + ") || (" + A(i) + "))"
                                 : "((!(" + acc + ")) != (!(" + A(i) + ")))";
            else
                acc = "((" + result->cname + ")((" + acc + ") "
                    + (b == "AND"       ? "&"
                            : b == "OR" ? "|"
                                        : "^")
                    + " (" + A(i) + ")))";
        }
        return acc;
    }
    // BOOL needs the logical operator: ~1 is nonzero and would still count as true.
    if (b == "NOT")
        return types::isBool(result) ? "(!(" + A(0) + "))" : "((" + result->cname + ")~(" + A(0) + "))";
    // The selector comes first, so a false one picks argument 1 and a true one argument 2.
    if (b == "SEL")
        return "((" + A(0) + ") ? (" + A(2) + ") : (" + A(1) + "))";
    if (b == "MAX" || b == "MIN") {
        // The names of the runtime functions are formed from the type name, and they exist for
        // elementary types alone.
        if (result->kind != Type::Elem) {
            ok = false;
            m_diag.error(pos, name + " needs elementary arguments");
            return "0";
        }
        std::string acc = A(0);
        if (types::isString(result)) {
            std::string view = V(0);
            for (size_t i = 1; i < args.size(); ++i) {
                // Each step feeds the view of the previous result into the next call. This needs
                // an intermediate result whose address can be taken, which the form built by
                // strCall provides.
                acc = strCall(std::string("__iec_") + (b == "MAX" ? "max" : "min") + "_STRING(",
                    ", " + view + ", " + V(i) + ")");
                view = "__iec_sv(&(" + acc + "))";
            }
            return acc;
        }
        // Nests the calls, so MAX(a, b, c) of INT is __iec_max_INT(__iec_max_INT(a, b), c). Each
        // argument appears once in the code.
        for (size_t i = 1; i < args.size(); ++i)
            acc = "__iec_" + std::string(b == "MAX" ? "max_" : "min_") + result->name + "(" + acc + ", " + A(i) + ")";
        return acc;
    }
    if (b == "LIMIT") {
        if (result->kind != Type::Elem) {
            ok = false;
            m_diag.error(pos, "LIMIT needs elementary arguments");
            return "0";
        }
        if (types::isString(result))
            return strCall("__iec_limit_STRING(", ", " + V(0) + ", " + V(1) + ", " + V(2) + ")");
        return "__iec_limit_" + result->name + "(" + A(0) + ", " + A(1) + ", " + A(2) + ")";
    }
    if (b == "MUX") {
        // The selector is tested several times below, so it is evaluated once into a temporary.
        std::string k = tmp();
        std::string c = "({ long long " + k + " = (long long)(" + A(0) + "); ";
        std::string sel;
        // The last input has no test of its own and serves for every other selector value. MUX(K,
        // a, b, c) becomes k == 0 ? (a) : k == 1 ? (b) : (c), so K = 7 and K = -1 both give c.
        // Just the chosen input is evaluated.
        for (size_t i = 1; i + 1 < args.size(); ++i)
            sel += k + " == " + std::to_string(i - 1) + " ? (" + A(i) + ") : ";
        sel += "(" + args.back().code + ")";
        return c + sel + "; })";
    }
    if (b == "GT" || b == "GE" || b == "EQ" || b == "LT" || b == "LE" || b == "NE") {
        std::string cop = b == "GT" ? ">"
            : b == "GE"             ? ">="
            : b == "EQ"             ? "=="
            : b == "LT"             ? "<"
            : b == "LE"             ? "<="
                                    : "!=";
        bool str = types::isString(args[0].type);
        if (!str && !types::isElementaryLike(args[0].type)) {
            ok = false;
            m_diag.error(pos, name + " cannot compare values of type " + args[0].type->name);
            return "0";
        }
        std::string acc;
        // More than two arguments are compared in neighbouring pairs joined by &&: GT(a, b, c) is
        // true if a > b and b > c. Strings compare the result of __iec_strcmp with 0 by the same
        // operator.
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            std::string one = str ? "(__iec_strcmp(" + V(i) + ", " + V(i + 1) + ") " + cop + " 0)"
                                  : "((" + A(i) + ") " + cop + " (" + A(i + 1) + "))";
            acc = acc.empty() ? one : "(" + acc + " && " + one + ")";
        }
        return acc;
    }
    if (b == "ABS") {
        if (types::isReal(result))
            return std::string(types::isElem(result, "REAL") ? "fabsf(" : "fabs(") + A(0) + ")";
        return "__iec_abs_" + result->name + "(" + A(0) + ")";
    }
    if (b == "SQRT" || b == "LN" || b == "LOG" || b == "EXP" || b == "SIN" || b == "COS" || b == "TAN" || b == "ASIN"
        || b == "ACOS" || b == "ATAN") {
        // LN and LOG have other names in the C library; the rest match once in lower case. REAL
        // takes the float version, so LN of a REAL becomes logf and LOG of an LREAL becomes log10.
        std::string fn = b == "LN" ? "log" : b == "LOG" ? "log10" : b;
        for (auto &ch : fn)
            ch = char(std::tolower((unsigned char)ch));
        if (types::isElem(result, "REAL"))
            fn += "f";
        return fn + "(" + A(0) + ")";
    }
    if (b == "LEN")
        return "__iec_len(" + V(0) + ")";
    // Lengths and positions are widened to long long here and in the branches below, so the
    // runtime needs one version for all integer types.
    if (b == "LEFT" || b == "RIGHT")
        return strCall("__iec_" + std::string(b == "LEFT" ? "left" : "right") + "(",
            ", " + V(0) + ", (long long)(" + A(1) + "))");
    if (b == "MID")
        return strCall("__iec_mid(", ", " + V(0) + ", (long long)(" + A(1) + "), (long long)(" + A(2) + "))");
    if (b == "CONCAT") {
        // a value followed by literals: the value is written where the whole
        // goes (a function's result straight there) and the literals appended
        bool literalTail = args.size() > 1;
        // Every argument after the first must be a string literal. A single argument has no tail
        // and takes the general path.
        for (size_t i = 1; i < args.size(); ++i)
            literalTail = literalTail && !args[i].strLit.empty();
        if (literalTail) {
            std::string head, tail;
            for (size_t i = 1; i < args.size(); ++i) {
                // Each literal adds an outer call at the front and its own text at the back, so
                // the first literal ends up innermost and the order is kept: append(append(value,
                // 'x'), 'y').
                head = "__iec_appendl(" + head;
                tail += ", " + args[i].strLit + ")";
            }
            // The first argument is itself a call that writes into a temporary. Its two halves are
            // placed inside the new ones and its temporary is used again, which saves a copy of
            // the string.
            if (!args[0].strHead.empty()) {
                head += args[0].strHead;
                tail = args[0].strTail + tail;
                std::string temp = args[0].strTemp;
                // The returned text can't carry the separate pieces, so they are recorded here
                // next to the code. The fields are the same ones this branch reads from its first
                // argument.
                m_lastStr = Val();
                m_lastStr.code = "(*" + head + "&" + temp + tail + ")";
                m_lastStr.strHead = head;
                m_lastStr.strTail = tail;
                m_lastStr.strTemp = temp;
                return m_lastStr.code;
            }
            // A first argument without such pieces is copied into a new temporary by __iec_sset,
            // and the literals are appended there.
            return strCall(head + "__iec_sset(", ", " + V(0) + ")" + tail);
        }
        std::string acc = V(0), code;
        for (size_t i = 1; i < args.size(); ++i) {
            // The general case joins two strings at a time, with the view of the last result as
            // the left side of the next call.
            code = strCall("__iec_concat(", ", " + acc + ", " + V(i) + ")");
            acc = "__iec_sv(&(" + code + "))";
        }
        // No call is generated for a single argument, so it is returned unchanged.
        return code.empty() ? A(0) : code;
    }
    if (b == "INSERT")
        return strCall("__iec_insert(", ", " + V(0) + ", " + V(1) + ", (long long)(" + A(2) + "))");
    if (b == "DELETE")
        return strCall("__iec_delete(", ", " + V(0) + ", (long long)(" + A(1) + "), (long long)(" + A(2) + "))");
    if (b == "REPLACE")
        return strCall("__iec_replace(",
            ", " + V(0) + ", " + V(1) + ", (long long)(" + A(2) + "), (long long)(" + A(3) + "))");
    if (b == "FIND")
        return "__iec_find(" + V(0) + ", " + V(1) + ")";
    // Reached if a name is in implementedBases but has no branch above. The call then fails with a
    // message and no wrong code is generated.
    ok = false;
    m_diag.error(pos, "standard function " + name + " is not implemented");
    return "0";
}

} // namespace iec2c
