// Expressions: typing, the checks of IEC 61131-3 and their C form.
#include "CodeGen.h"
#include "IndexRanges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace iec2c {

namespace {

// Turns a whole number into a C integer constant. A negative value is wrapped in parentheses, so
// that it can follow another minus sign: -5 gives (-5LL). Values above the signed 64-bit range get
// the ULL suffix, since LL could not hold them.
std::string num(long double v)
{
    char buf[64];
    if (v < 0) {
        // C has no negative constants, just a minus applied to a positive one, and
        // 9223372036854775808 does not fit long long. The smallest value is therefore written as a
        // subtraction.
        if (v == -9223372036854775808.0L)
            return "(-9223372036854775807LL - 1)";
        std::snprintf(buf, sizeof buf, "(-%lluLL)", (unsigned long long)(-v));
    } else if (v > 9223372036854775807.0L) {
        std::snprintf(buf, sizeof buf, "%lluULL", (unsigned long long)v);
    } else {
        std::snprintf(buf, sizeof buf, "%lluLL", (unsigned long long)v);
    }
    return buf;
}

std::string realNum(long double v)
{
    char buf[64];
    // Seventeen significant digits are enough for a double to survive the way through text
    // unchanged.
    std::snprintf(buf, sizeof buf, "%.17Lg", v);
    std::string s = buf;
    // Without a point or exponent C would read the text as an integer, so 3 becomes 3.0. The n in
    // the set keeps inf from getting a .0 appended.
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    if (s == "inf")
        return "(1.0 / 0.0)";
    return v < 0 ? "(" + s + ")" : s;
}

std::string cType(const TypePtr &t) { return t->cname; }

// Gives the days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from
// March, which puts the leap day at the end of a year and lets one formula give the day within it.
// For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // C++ division rounds towards zero. Taking 399 off a negative year first makes it round down,
    // so that yoe stays within 0..399.
    long long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    // The -3 is converted to unsigned and wraps, which is well defined: March gives 0, December 9,
    // and January with +9 gives 10.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

} // namespace

std::string CodeGen::tmp() { return "__t" + std::to_string(++m_tmp); }

// Builds the two C arguments that stand for a literal, the quoted text and its length: ab gives
// "ab", 2. fitsString reads the length back from the end, so it has to remain the last argument,
// after a comma and a space.
std::string CodeGen::cStringArgs(const std::string &bytes)
{
    std::string s = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += char(c);
        } else if (c < 32 || c >= 127 || c == '?') {
            char b[8];
            std::snprintf(b, sizeof b, "\\%03o", c);
            s += b;
        } else {
            s += char(c);
        }
    }
    // The text goes out whole and just the length is capped: 200 characters are passed with the
    // length 126.
    s += "\", " + std::to_string(bytes.size() > 126 ? 126 : bytes.size());
    return s;
}

std::string CodeGen::stringLiteral(const std::string &bytes) { return "__iec_str(" + cStringArgs(bytes) + ")"; }

// Names a string temporary and records it in the innermost scope of m_strTemps. With no scope open
// it returns an empty name, and strView and strCall then fall back on a compound literal.
std::string CodeGen::strTemp()
{
    if (m_strTemps.empty())
        return {};
    std::string t = tmp();
    m_strTemps.back().push_back(t);
    return t;
}

// Gives the C expression through which a string operand is read. The order of the tests matters: a
// literal passes its text and length, something that has an address passes that address, and just
// the remaining values need a temporary.
std::string CodeGen::strView(const Val &v)
{
    if (!v.strLit.empty())
        return "__iec_svl(" + v.strLit + ")";
    // The code of a string call is a dereferenced pointer, see strCall, so its address can be
    // taken like that of a variable.
    if (!v.strHead.empty() || (v.lvalue && v.addressable))
        return "__iec_sv(&(" + v.code + "))";
    std::string t = strTemp();
    return "__iec_svt(" + (t.empty() ? std::string("&(IEC_STRING){0}") : "&" + t) + ", " + v.code + ")";
}

// Builds a call that writes its string through a pointer and returns that pointer. The destination
// goes between head and tail: f( and , x) give (*f(&__t1, x)). The parts stay in m_lastStr, so
// that storeString can later put another destination in the same place.
std::string CodeGen::strCall(const std::string &head, const std::string &tail)
{
    std::string t = strTemp();
    m_lastStr = Val();
    m_lastStr.code = "(*" + head + (t.empty() ? std::string("&(IEC_STRING){0}") : "&" + t) + tail + ")";
    // The parts are recorded just for a named temporary. Without them storeString treats the
    // result as an ordinary value and assigns it.
    if (!t.empty()) {
        m_lastStr.strHead = head;
        m_lastStr.strTail = tail;
        m_lastStr.strTemp = t;
    }
    return m_lastStr.code;
}

// Passes the parts of the latest strCall on to the value built from it. The code is compared
// because a cast or wrapper around the call makes the parts unfit to rebuild the expression; such
// a value stays without them.
void CodeGen::adoptStrCall(Val &v)
{
    if (!m_lastStr.strHead.empty() && v.code == m_lastStr.code) {
        v.strHead = m_lastStr.strHead;
        v.strTail = m_lastStr.strTail;
        v.strTemp = m_lastStr.strTemp;
    }
}

// Writes the statement that stores a string, choosing the form with the least copying. A call with
// head f( and tail , x) stored in a becomes f(&(a), x); with no temporary in between.
std::string CodeGen::storeString(const std::string &target, const Val &value)
{
    if (!value.strHead.empty()) {
        // the call writes into the target; its temporary is not needed
        for (auto &scope : m_strTemps) {
            // The temporary may belong to an outer scope, so the scopes are searched in turn. Its
            // name comes from the running counter in tmp and was recorded once, so the first hit
            // ends the search.
            auto it = std::find(scope.begin(), scope.end(), value.strTemp);
            if (it != scope.end()) {
                scope.erase(it);
                break;
            }
        }
        return value.strHead + "&(" + target + ")" + value.strTail + ";";
    }
    if (!value.strLit.empty())
        return "(void)__iec_ssetl(&(" + target + "), " + value.strLit + ");";
    if (value.lvalue && value.addressable)
        return "(void)__iec_sset(&(" + target + "), " + strView(value) + ");";
    return target + " = " + value.code + ";";
}

// Tells whether a value is known to fit the declared length of the target, in which case capString
// and cutString add nothing. The declared length of the source decides first; a longer source type
// can still pass as a literal whose actual length is small enough.
static bool fitsString(const TypePtr &to, const Val &value)
{
    const int n = types::stringMax(to);
    if (n >= 126 || types::stringMax(value.type) <= n)
        return true;
    // a literal: its length closes its C arguments
    const size_t comma = value.strLit.rfind(", ");
    // The search runs from the end, so a comma and space inside the literal do no harm: "a, b", 4
    // yields 4. A value that is not a literal has an empty strLit and counts as not fitting.
    return comma != std::string::npos && std::stoul(value.strLit.substr(comma + 2)) <= unsigned(n);
}

// Returns the statement that limits a target after a store, or nothing if no limit is needed. It
// works on the target in place, while cutString wraps a value inside an expression.
std::string CodeGen::capString(const std::string &target, const TypePtr &to, const Val &value) const
{
    if (!types::isString(to) || fitsString(to, value))
        return {};
    return " __iec_scap(&(" + target + "), " + std::to_string(types::stringMax(to)) + ");";
}

std::string CodeGen::cutString(const std::string &code, const TypePtr &to, const Val &value) const
{
    if (!types::isString(to) || fitsString(to, value))
        return code;
    return "__iec_scut(" + code + ", " + std::to_string(types::stringMax(to)) + ")";
}

// An in-out parameter works on the caller's own variable, and the callee may fill it up to the
// parameter's declared length. A STRING[10] given for a STRING[20] is therefore an error, while a
// longer variable is accepted.
void CodeGen::checkInOutLength(const Val &arg, const TypePtr &param, const SrcPos &pos, const std::string &what)
{
    if (types::isString(arg.type) && types::isString(param)
        && types::stringMax(arg.type) < types::stringMax(param))
        m_diag.error(pos, what + " is a " + types::spelled(param) + ", longer than the " + types::spelled(arg.type)
                + " given");
}

// Gives a literal the C type of its target with a cast. The range must have been checked by
// assignable before, as the cast itself would cut a value silently.
std::string CodeGen::litCode(const Val &v, const TypePtr &to)
{
    if (types::isReal(to)) {
        // An integer literal meant for a real is written anew from its value, so 3 becomes 3.0
        // under the cast. lit holds the magnitude and litNeg the sign, so the two are put together
        // first.
        if (v.type->kind == Type::LitInt)
            return "((" + cType(to) + ")" + realNum(v.litNeg ? -v.lit : v.lit) + ")";
        return "((" + cType(to) + ")" + v.code + ")";
    }
    return "((" + cType(to) + ")" + v.code + ")";
}

// Decides whether a value may go to a type without conversion. Literals adapt to the target if it
// can hold them; typed values need the same type. With report false the answer comes without a
// message, so a caller can merely try.
bool CodeGen::assignable(const Val &v, const TypePtr &to, const SrcPos &pos, const std::string &what, bool report)
{
    if (!to || !v.type || to->kind == Type::Error || v.type->kind == Type::Error)
        return true; // already reported
    if (v.type->kind == Type::LitInt) {
        if (types::isReal(to))
            return true;
        long double lo, hi;
        if (types::intRange(to->name, lo, hi)) {
            // A subrange is narrower than its base type: for an INT limited to 1..10 the literal
            // 11 is refused although INT could hold it.
            if (to->ranged) {
                lo = (long double)to->lo;
                hi = (long double)to->hi;
            }
            // The sign is applied before the test, which lets -32768 pass for INT while 32768 does
            // not.
            long double val = v.litNeg ? -v.lit : v.lit;
            if (val < lo || val > hi) {
                if (report)
                    m_diag.error(pos,
                        "value " + std::string(v.litNeg ? "-" : "") + std::to_string((unsigned long long)v.lit)
                            + " is out of range for "
                            + (to->ranged
                                    ? to->name + " (" + std::to_string(to->lo) + ".." + std::to_string(to->hi) + ")"
                                    : to->name)
                            + " in " + what);
                return false;
            }
            return true;
        }
        if (report)
            m_diag.error(pos, "type mismatch in " + what + ": an integer literal is not a " + to->name);
        return false;
    }
    if (v.type->kind == Type::LitReal) {
        if (types::isReal(to))
            return true;
        if (report)
            m_diag.error(pos, "type mismatch in " + what + ": a real literal is not a " + to->name);
        return false;
    }
    if (types::same(v.type, to))
        return true;
    if (report)
        m_diag.error(pos, "type mismatch in " + what + ": " + types::spelled(v.type) + " is not " + types::spelled(to));
    return false;
}

// After a mismatch the code comes back unconverted. The error is already reported by then, and the
// caller still gets something to build on.
std::string CodeGen::convertTo(const Val &v, const TypePtr &to, const SrcPos &pos, const std::string &what)
{
    if (!assignable(v, to, pos, what, true))
        return v.code;
    if (v.literal())
        return litCode(v, to);
    return v.code;
}

// Finds the common type of two operands and may change them: a literal beside a typed operand is
// rewritten in place to that type. Callers must therefore build their C code from a and b after
// this call, not before.
TypePtr CodeGen::unify(Val &a, Val &b, const SrcPos &pos, const char *op)
{
    if (a.type->kind == Type::Error || b.type->kind == Type::Error)
        return types::error();
    // Two literals stay a literal, so the result can still be folded and can still adapt to its
    // target. One real among them makes the result real.
    if (a.literal() && b.literal())
        return (a.type->kind == Type::LitReal || b.type->kind == Type::LitReal) ? types::litReal() : types::litInt();
    if (a.literal() || b.literal()) {
        Val &lit = a.literal() ? a : b;
        Val &typed = a.literal() ? b : a;
        if (!assignable(lit, typed.type, pos, std::string("operator ") + op, true))
            return types::error();
        lit.code = litCode(lit, typed.type);
        lit.type = typed.type;
        return typed.type;
    }
    // Two typed operands get no implicit widening: INT with DINT is an error.
    if (!types::same(a.type, b.type)) {
        m_diag.error(
            pos, std::string("type mismatch in operator ") + op + ": " + a.type->name + " and " + b.type->name);
        return types::error();
    }
    return a.type;
}

// Sends an expression to the generator for its kind. The expected type is a hint from the context;
// names, members and index expressions take their type from their declarations and do without it.
Val CodeGen::genExpr(const Expr &e, const TypePtr &expected)
{
    switch (e.kind) {
    case Expr::IntLit:
    case Expr::RealLit:
    case Expr::BoolLit:
    case Expr::StrLit:
    case Expr::TypedLit:
    case Expr::EnumLit:
        return genLiteral(e, expected);
    case Expr::TimeLit:
        return genTimeLiteral(e);
    case Expr::Name:
        return genName(e);
    case Expr::Member:
        return genMember(e);
    case Expr::Index:
        return genIndex(e);
    case Expr::Call:
        return genCall(e, expected);
    case Expr::Unary:
        return genUnary(e, expected);
    case Expr::Binary:
        return genBinary(e, expected);
    }
    return errorVal();
}

Val CodeGen::genLiteral(const Expr &e, const TypePtr &expected)
{
    Val v;
    switch (e.kind) {
    case Expr::IntLit:
        v.type = types::litInt();
        // The magnitude and the sign are kept apart, so that a later unary minus can flip litNeg
        // without touching the number.
        v.lit = (long double)e.ival;
        v.litNeg = e.negative;
        v.code = num(e.negative ? -(long double)e.ival : (long double)e.ival);
        return v;
    case Expr::RealLit:
        v.type = types::litReal();
        v.lit = e.rval;
        v.litNeg = e.negative;
        v.code = realNum(e.negative ? -e.rval : e.rval);
        return v;
    case Expr::BoolLit:
        v.type = types::elementary("BOOL");
        v.code = e.ival ? "1" : "0";
        return v;
    case Expr::StrLit:
        v.type = types::elementary("STRING");
        if (e.sval.size() > 126)
            m_diag.warning(e.pos, "string literal is longer than 126 characters and is cut");
        v.code = stringLiteral(e.sval);
        // Besides its complete code the literal keeps its bare C arguments, which strView,
        // storeString and fitsString use to pass or measure it without a copy.
        v.strLit = cStringArgs(e.sval);
        return v;
    case Expr::EnumLit: {
        auto it = m_types.find(e.typeName);
        if (it == m_types.end() || it->second->kind != Type::Enum) {
            m_diag.error(e.pos, "unknown enumeration type '" + e.typeName + "'");
            return errorVal();
        }
        int idx = it->second->enumIndex(e.name);
        if (idx < 0) {
            m_diag.error(e.pos, "'" + e.name + "' is not a value of " + e.typeName);
            return errorVal();
        }
        v.type = it->second;
        v.code = it->second->enumCode(idx);
        return v;
    }
    case Expr::TypedLit: {
        // Elementary names are looked up first, so a user type of the same name would not be
        // reached here.
        TypePtr t = types::elementary(e.typeName);
        if (!t) {
            auto it = m_types.find(e.typeName);
            if (it != m_types.end())
                t = it->second;
        }
        if (!t || !types::isElementaryLike(t)) {
            m_diag.error(e.pos, "unknown type '" + e.typeName + "' of a typed literal");
            return errorVal();
        }
        const Expr &inner = *e.args[0];
        if (inner.kind == Expr::StrLit && types::isString(t))
            return genLiteral(inner, t);
        Val in = genLiteral(inner, t);
        if (inner.kind == Expr::BoolLit && types::isBool(t))
            return in;
        // BOOL#0 and BOOL#1 are written with integers, which assignable would refuse for a BOOL,
        // so they are accepted ahead of that check.
        if (types::isBool(t) && in.type->kind == Type::LitInt && !in.litNeg && in.lit <= 1) {
            in.type = t;
            in.code = in.lit ? "1" : "0";
            return in;
        }
        if (!assignable(in, t, e.pos, "typed literal", true))
            return errorVal();
        // From here the literal has a fixed type and no longer adapts: INT#5 behaves like an INT
        // value. The range was checked just before, so INT#40000 does not get this far.
        in.code = litCode(in, t);
        in.type = t;
        return in;
    }
    default:
        break;
    }
    (void)expected;
    return errorVal();
}

// Turns a time or date literal into a number in the unit of its type: milliseconds for TIME,
// milliseconds since midnight for TOD, seconds since 1970-01-01 for DATE and DT. Errors clear ok,
// and the function still runs to its end.
Val CodeGen::genTimeLiteral(const Expr &e)
{
    Val v;
    v.type = types::elementary(e.typeName);
    std::string s = e.sval;
    bool ok = true;
    long double value = 0;
    auto bad = [&]() {
        m_diag.error(e.pos, "invalid " + e.typeName + " literal '" + s + "'");
        ok = false;
    };
    auto parseDate = [&](const std::string &txt, long long &days) {
        unsigned y = 0, m = 0, d = 0;
        char extra;
        // The extra character catches trailing text: anything after the day makes sscanf return 4
        // instead of 3, and the date is refused.
        if (std::sscanf(txt.c_str(), "%u-%u-%u%c", &y, &m, &d, &extra) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
            return false;
        days = daysFromCivil(y, m, d);
        // The 32-bit date types count upwards from 1970, so an earlier date is refused.
        return days >= 0;
    };
    auto parseTod = [&](const std::string &txt, long double &ms) {
        unsigned h = 0, m = 0;
        double sec = 0;
        // Two fields are enough, which makes the seconds optional: 12:30 reads as 12:30:00.
        if (std::sscanf(txt.c_str(), "%u:%u:%lf", &h, &m, &sec) < 2 || h > 23 || m > 59 || sec < 0 || sec >= 61)
            return false;
        // Fractions of a second are rounded to milliseconds: 12:30:15.5 gives 43200000 + 1800000 +
        // 15500 = 45015500.
        ms = (long double)h * 3600000.0L + m * 60000.0L + std::llround(sec * 1000.0);
        return true;
    };
    if (e.typeName == "TIME") {
        // Underscores are dropped and letters lowered, so 1H_30M reads like 1h30m.
        std::string t;
        for (char c : s)
            if (c != '_')
                t += char(std::tolower((unsigned char)c));
        bool neg = false;
        size_t i = 0;
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            neg = t[i++] == '-';
        if (i >= t.size())
            bad();
        // Takes one number and unit per round and adds them up: 1h30m gives 3600000 + 1800000 =
        // 5400000. A missing number or an unknown unit ends the loop with an error.
        while (ok && i < t.size()) {
            size_t j = i;
            while (j < t.size() && (std::isdigit((unsigned char)t[j]) || t[j] == '.'))
                ++j;
            if (j == i) {
                bad();
                break;
            }
            long double n = std::strtold(t.substr(i, j - i).c_str(), nullptr);
            size_t k = j;
            // The unit is read as a whole run of letters before it is compared, otherwise ms would
            // be taken for m followed by a stray s. A number without a unit gives an empty text
            // and is refused below.
            while (k < t.size() && std::isalpha((unsigned char)t[k]))
                ++k;
            std::string unit = t.substr(j, k - j);
            long double f;
            if (unit == "d")
                f = 86400000.0L;
            else if (unit == "h")
                f = 3600000.0L;
            else if (unit == "m")
                f = 60000.0L;
            else if (unit == "s")
                f = 1000.0L;
            else if (unit == "ms")
                f = 1.0L;
            else if (unit == "us")
                f = 0.001L;
            else if (unit == "ns")
                f = 0.000001L;
            else {
                bad();
                break;
            }
            value += n * f;
            i = k;
        }
        if (neg)
            value = -value;
        // Rounding waits until the parts are summed, so small ones count together: 400us300us is
        // 0.7 and becomes 1 ms.
        value = std::llround((double)value);
        // Signed 32-bit milliseconds reach a little under 25 days: 25d is 2160000000 and is
        // refused.
        if (ok && (value > 2147483647.0L || value < -2147483648.0L)) {
            m_diag.error(e.pos, "TIME literal '" + s + "' does not fit into 32-bit milliseconds");
            ok = false;
        }
    } else if (e.typeName == "DATE") {
        long long days;
        if (!parseDate(s, days))
            bad();
        else
            value = (long double)days * 86400.0L;
    } else if (e.typeName == "TOD") {
        if (!parseTod(s, value))
            bad();
    } else { // DT: date-hh:mm:ss
        long long days = 0;
        long double ms = 0;
        size_t cut = std::string::npos;
        int dashes = 0;
        // The date itself has two dashes, so the third one separates it from the time of day:
        // 2024-01-02-03:04:05 is cut after 2024-01-02.
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == '-' && ++dashes == 3)
                cut = i;
        if (cut == std::string::npos || !parseDate(s.substr(0, cut), days) || !parseTod(s.substr(cut + 1), ms))
            bad();
        else
            value = (long double)days * 86400.0L + std::floor(ms / 1000.0L);
    }
    if (ok && e.typeName != "TIME" && value > 4294967295.0L) {
        m_diag.error(e.pos, e.typeName + " literal '" + s + "' does not fit into 32 bits");
        ok = false;
    }
    // After an error the value still carries its type, which keeps the surrounding expression from
    // being reported as well.
    v.code = "((" + v.type->cname + ")" + num(value) + ")";
    return v;
}

// Resolves a bare name in a fixed order: variable in scope, global variable at configuration
// level, enumeration value, direct address. A variable therefore hides an enumeration value of the
// same name.
Val CodeGen::genName(const Expr &e)
{
    Val v;
    const Var *var = m_scope ? m_scope->find(e.name) : nullptr;
    bool configLevel = !m_scope || m_scope == &m_globals;
    if (!var && configLevel)
        var = m_globals.find(e.name);
    if (var) {
        v.type = var->type;
        v.var = var;
        v.lvalue = true;
        // Notes that the function block itself uses its EN or ENO; genMember notes the same for
        // access through an instance.
        if ((var->name == "EN" || var->name == "ENO") && var->storage == Var::Member && m_pou
            && m_pou->kind == PouKind::FunctionBlock)
            m_enableWired.insert(m_pou);
        // Searched from the innermost loop outwards. While a loop runs on its own C counter, reads
        // of the control variable are replaced by that counter, cast to the variable's type.
        for (auto it = m_loopBounds.rbegin(); it != m_loopBounds.rend(); ++it)
            if (it->var == var && !it->counter.empty()) {
                v.code = "((" + var->type->cname + ")" + it->counter + ")";
                v.lvalue = false; // the body never writes it
                return v;
            }
        switch (var->storage) {
        case Var::Member:
            // Inside the block's own body an edge input reads a separate name with the suffix
            // __edge; elsewhere it is read like other members.
            if (var->edge && m_inBody && m_scope && m_scope->pou == m_pou)
                v.code = var->name + "__edge";
            else if (var->type->kind == Type::FunctionBlock)
                v.code = var->pointerForm ? "(*data__->" + var->name + ")" : "data__->" + var->name;
            else
                v.code = var->valueIn("data__->");
            break;
        case Var::Local:
        case Var::Param:
            v.code = var->cname;
            break;
        case Var::PtrParam:
            v.code = "(*" + var->cname + ")";
            break;
        case Var::Global:
            if (var->type->kind == Type::FunctionBlock)
                v.code = var->cname;
            else
                v.code = var->pointerForm ? "(*" + var->cname + ".value)" : var->cname + ".value";
            break;
        }
        return v;
    }
    auto en = m_enumValues.find(e.name);
    // If several types share the value name, the first in the list is used and a warning suggests
    // the qualified form.
    if (en != m_enumValues.end()) {
        if (en->second.size() > 1)
            m_diag.warning(e.pos,
                "enumeration value '" + e.name
                    + "' belongs to several types; "
                      "write "
                    + en->second[0].first->name + "#" + e.name);
        v.type = en->second[0].first;
        v.code = v.type->enumCode(en->second[0].second);
        return v;
    }
    if (!e.name.empty() && e.name[0] == '%') {
        unsigned rec;
        char size;
        if (!parseLocation(e.name, rec, size)) {
            m_diag.error(e.pos, "invalid direct address " + e.name);
            return errorVal();
        }
        // Direct addresses are matched by their record, not their spelling, so two spellings with
        // the same record share one C variable. m_directByRecord leads to the spelling that was
        // entered first.
        auto known = m_directByRecord.find(rec);
        auto it = known == m_directByRecord.end() ? m_directAddrs.end() : m_directAddrs.find(known->second);
        if (it == m_directAddrs.end()) {
            static const std::map<char, const char *> typeOf
                = {{'X', "BOOL"}, {'B', "BYTE"}, {'W', "WORD"}, {'D', "DWORD"}, {'L', "LWORD"}};
            DirectAddress d;
            // The map lookup throws for a size letter outside X, B, W, D and L, so parseLocation
            // must let no other letter through.
            d.type = types::elementary(typeOf.at(size));
            d.record = rec;
            d.cname = "__IEC_DIRECT_" + std::to_string(m_directAddrs.size() + 1);
            it = m_directAddrs.emplace(e.name, d).first;
            m_directByRecord[rec] = e.name;
        }
        v.type = it->second.type;
        v.code = "(*" + it->second.cname + ".value)";
        v.lvalue = true;
        return v;
    } else
        m_diag.error(e.pos, "undeclared identifier '" + e.name + "'");
    return errorVal();
}

// Handles the three uses of the dot: a bit of a number, a member of a function block instance and
// a field of a structure. The base is generated first, and its error value is passed up without a
// second message.
Val CodeGen::genMember(const Expr &e)
{
    Val base = genExpr(*e.args[0]);
    if (base.type->kind == Type::Error)
        return base;
    Val v;
    v.lvalue = base.lvalue;
    v.var = base.var;
    if (!e.name.empty() && std::isdigit((unsigned char)e.name[0])) {
        int bit = std::atoi(e.name.c_str());
        // An untyped literal has no width of its own, so it has no bits to select.
        if (!types::isBitString(base.type) && !(types::isInt(base.type) && !base.literal())) {
            m_diag.error(e.pos, "bit access needs a bit string or integer, not " + base.type->name);
            return errorVal();
        }
        if (bit >= types::bits(base.type)) {
            m_diag.error(e.pos, "bit " + e.name + " is beyond the width of " + base.type->name);
            return errorVal();
        }
        v.type = types::elementary("BOOL");
        // The base is shifted as unsigned, so the sign bit of a negative number moves down like
        // any other: bit 15 of INT -1 is (65535 >> 15) & 1 = 1.
        v.code = "((IEC_BOOL)(((" + types::unsignedC(base.type) + ")(" + base.code + ") >> " + e.name + ") & 1u))";
        // The result is a computed value without an address, although lvalue is taken over from
        // the base. The base code, its type and the bit number are kept beside it, since a write
        // to the bit has to go through the base.
        v.addressable = false;
        v.bitBase = base.code;
        v.bitBaseType = base.type;
        v.bit = bit;
        return v;
    }
    if (base.type->kind == Type::FunctionBlock) {
        const Scope &fs = m_scopes[base.type->pou];
        const Var *m = fs.find(e.name);
        if (!m || m->storage != Var::Member) {
            m_diag.error(e.pos, "'" + e.name + "' is not a member of function block " + base.type->name);
            return errorVal();
        }
        if (m->section != VarSection::Input && m->section != VarSection::Output && m->section != VarSection::InOut) {
            m_diag.error(e.pos,
                "'" + e.name + "' is internal to function block " + base.type->name
                    + "; only inputs and outputs can be reached");
            return errorVal();
        }
        v.type = m->type;
        v.viaInstance = true;
        v.member = m;
        if (m->name == "EN" || m->name == "ENO")
            m_enableWired.insert(base.type->pou);
        if (m->type->kind == Type::FunctionBlock)
            v.code = base.code + "." + m->name;
        else
            v.code = m->valueIn(base.code + ".");
        return v;
    }
    if (base.type->kind == Type::Struct) {
        const Type::Field *f = base.type->field(e.name);
        if (!f) {
            m_diag.error(e.pos, "'" + e.name + "' is not a field of structure " + base.type->name);
            return errorVal();
        }
        v.type = f->type;
        // The marks of the instance are handed down, so a field of a structure output can still be
        // traced to that output.
        v.viaInstance = base.viaInstance;
        v.member = base.member;
        v.code = base.code + "." + f->name;
        return v;
    }
    m_diag.error(e.pos, "'" + e.name + "' cannot be selected from a value of type " + base.type->name);
    return errorVal();
}

// Generates an array access and picks a form for each dimension: a constant is checked now, an
// index with a known range is used directly, and others are checked at run time. Offsets start at
// the lower bound, so index 7 of ARRAY[5..10] is element 2 in C.
Val CodeGen::genIndex(const Expr &e)
{
    Val base = genExpr(*e.args[0]);
    if (base.type->kind == Type::Error)
        return base;
    if (base.type->kind != Type::Array) {
        m_diag.error(e.pos, "a value of type " + base.type->name + " cannot be indexed");
        return errorVal();
    }
    size_t n = e.args.size() - 1;
    if (n != base.type->dims.size()) {
        m_diag.error(e.pos,
            "array needs " + std::to_string(base.type->dims.size()) + " index(es), " + std::to_string(n) + " given");
        return errorVal();
    }
    std::string code = base.code + ".table";
    // offsets not known to lie inside: each is checked, and an element out
    // of range is reported as a program fault and reads and writes a spare
    std::string checkedDecls, checks;
    // an instance's spare is one of its type, initialised at start-up; an
    // array of arrays of instances has none and keeps the nearest end
    const TypePtr &elem = base.type->elem;
    const bool spare = !types::holdsFunctionBlock(elem) || elem->kind == Type::FunctionBlock;
    for (size_t i = 0; i < n; ++i) {
        auto &d = base.type->dims[i];
        long long c;
        if (constInt(e.args[i + 1].get(), c)) {
            if (c < d.first || c > d.second)
                m_diag.error(e.args[i + 1]->pos,
                    "index " + std::to_string(c) + " is outside the range " + std::to_string(d.first) + ".."
                        + std::to_string(d.second));
            code += "[" + std::to_string(c - d.first) + "]";
            continue;
        }
        const Expr &index = *e.args[i + 1];
        long long lo = 0, hi = 0;
        const bool counted = loopIndexRange(index, lo, hi) && lo >= d.first && hi <= d.second;
        // Results of proveIndexes are found by the address of the index expression, so the tree
        // must stay in place between that call and this one.
        auto proved = m_indexRanges.find(&index);
        const bool bounded
            = proved != m_indexRanges.end() && proved->second.first >= d.first && proved->second.second <= d.second;
        Val ix = genExpr(index);
        if (ix.type->kind != Type::Error && !types::isInt(ix.type))
            m_diag.error(index.pos, "array index must be an integer, not " + ix.type->name);
        long double typeLo = 0, typeHi = 0;
        // a wrap in the index's type leaves it anywhere in the type: a hull short of that saw none
        const bool neverWraps = counted
            || (bounded && types::intRange(ix.type->name, typeLo, typeHi)
                && ((long double)proved->second.first > typeLo || (long double)proved->second.second < typeHi));
        // The offset form does its sum in long long. That equals the sum in the index's own type
        // just as long as the latter does not wrap, hence the condition.
        const std::string offset = neverWraps ? offsetIndex(index, d.first) : "";
        if ((counted || bounded) && types::isInt(ix.type))
            code += offset.empty() ? "[(long long)(" + ix.code + ") - " + std::to_string(d.first) + "LL]"
                                   : "[" + offset + "]";
        else if (!spare) // an instance has no spare: its index stays in range, reported
            code += "[__iec_idx(" + ix.code + ", " + std::to_string(d.first) + "LL, " + std::to_string(d.second)
                + "LL)]";
        else {
            // The offset goes into a temporary, so an index with side effects is evaluated once
            // though it is both checked and used.
            const std::string k = tmp();
            checkedDecls += "long long " + k + " = (long long)(" + ix.code + ") - " + std::to_string(d.first) + "LL; ";
            // A single unsigned comparison covers both ends: for ARRAY[1..10] index 0 gives -1,
            // which as unsigned is far above 9, and index 11 gives 10.
            checks += std::string(checks.empty() ? "" : " && ") + "(unsigned long long)" + k
                + " <= " + std::to_string((unsigned long long)d.second - (unsigned long long)d.first) + "ULL";
            code += "[" + k + "]";
        }
    }
    if (!checks.empty()) {
        const std::string &ec = elem->cname;
        std::string fault;
        // The generated code refers to a spare object by name, so the type is recorded here for
        // its definition: one per instance type, and one shared block for plain data, for which
        // the element types are collected.
        if (elem->kind == Type::FunctionBlock) {
            m_spareInstances[ec] = elem->pou;
            fault = "__iec_index_fault_in(&__iec_spare_" + ec + "__)";
        } else {
            m_spareTypes.insert(ec);
            fault = "__iec_index_fault(&__iec_spare__, sizeof(" + ec + "))";
        }
        // The GNU statement expression yields a pointer that is dereferenced outside it, so the
        // result can still stand left of an assignment. The element's address is formed just after
        // the checks of the other dimensions have passed too, as they are joined into one
        // condition.
        code = "(*({ " + checkedDecls + "__builtin_expect(" + checks + ", 1) ? &" + code + " : (" + ec + " *)" + fault
            + "; }))";
    }
    Val v;
    v.type = base.type->elem;
    v.code = code;
    v.lvalue = base.lvalue;
    v.var = base.var;
    v.viaInstance = base.viaInstance;
    v.member = base.member;
    return v;
}

// v + c, v - c or c + v that never wraps, counted in long long from v, which
// the C compiler follows better than the step in the index's type
std::string CodeGen::offsetIndex(const Expr &index, long long first)
{
    const Expr *name = nullptr;
    long long offset = 0;
    // A plain name returns an empty text here, which tells genIndex to use its ordinary form.
    if (index.kind != Expr::Binary || !nameAndOffset(index, name, offset))
        return {};
    // The constant and the lower bound merge into one number: i + 3 in an array starting at 1
    // becomes i + 2.
    return "(long long)(" + genName(*name).code + ") + " + std::to_string(offset - first) + "LL";
}

// Works out index ranges for a whole body and replaces those of the body before. It needs m_scope
// to be set and has to run before the body's code is generated, or genIndex falls back on loop
// ranges and run-time checks.
void CodeGen::proveIndexes(const StmtList &body)
{
    IndexRanges ranges(
        *m_scope, [this](const Expr *e, long long &v) { return constInt(e, v); },
        [this](const Expr &call) { return callTakesByValue(call); });
    m_indexRanges = ranges.run(body);
}

// Splits an index into a name and a constant offset: i gives 0, i - 2 gives -2 and 2 + i gives 2.
// Forms such as 5 - i are refused because the name counts backwards. The output arguments are
// meaningful just when it returns true.
bool CodeGen::nameAndOffset(const Expr &index, const Expr *&name, long long &offset)
{
    name = &index;
    offset = 0;
    if (index.kind == Expr::Binary && (index.name == "+" || index.name == "-") && index.args.size() == 2) {
        long long c = 0;
        if (index.args[0]->kind == Expr::Name && constInt(index.args[1].get(), c))
            name = index.args[0].get();
        else if (index.name == "+" && index.args[1]->kind == Expr::Name && constInt(index.args[0].get(), c))
            name = index.args[1].get();
        else
            return false;
        // The limit of 2^40 leaves room in long long for the loop limits and array bounds that
        // callers add to or subtract from the offset.
        if (c > (1LL << 40) || c < -(1LL << 40))
            return false;
        offset = index.name == "-" ? -c : c;
    }
    return name->kind == Expr::Name;
}

// Gives the range of an index made from a loop variable: with i running from 1 to 10, i + 2 lies
// in 3..12. The innermost loop on that variable decides, and outer ones are not consulted.
bool CodeGen::loopIndexRange(const Expr &index, long long &lo, long long &hi)
{
    const Expr *name = nullptr;
    long long offset = 0;
    if (!nameAndOffset(index, name, offset) || !m_scope)
        return false;
    const Var *v = m_scope->find(name->name);
    for (auto it = m_loopBounds.rbegin(); v && it != m_loopBounds.rend(); ++it) {
        if (it->var != v)
            continue;
        long double typeLo = 0, typeHi = 0;
        // v + c is computed in the variable's type: it must not wrap
        if (!types::intRange(it->type->name, typeLo, typeHi) || (long double)(it->lo + offset) < typeLo
            || (long double)(it->hi + offset) > typeHi)
            return false;
        lo = it->lo + offset;
        hi = it->hi + offset;
        return true;
    }
    return false;
}

static std::string arith(const std::string &op, const TypePtr &t, const std::string &a, const std::string &b)
{
    // Signed overflow is undefined in C, so integers are calculated in the unsigned type and cast
    // back.
    std::string ct = t->cname;
    if (types::isReal(t))
        return "((" + ct + ")((" + a + ") " + op + " (" + b + ")))";
    std::string ut = types::unsignedC(t);
    return "((" + ct + ")((" + ut + ")(" + a + ") " + op + " (" + ut + ")(" + b + ")))";
}

Val CodeGen::genUnary(const Expr &e, const TypePtr &expected)
{
    Val a = genExpr(*e.args[0], expected);
    if (a.type->kind == Type::Error)
        return a;
    Val v;
    if (e.name == "NOT") {
        if (types::isBool(a.type)) {
            v.type = a.type;
            // The logical operator is needed for BOOL, because the bitwise complement of 1 is -2,
            // which still counts as true.
            v.code = "(!(" + a.code + "))";
        } else if (types::isBitString(a.type)) {
            v.type = a.type;
            // C widens small types to int before the complement, so the cast cuts the extra bits
            // off again: for BYTE 16#0F the result is 16#F0.
            v.code = "((" + a.type->cname + ")~(" + a.code + "))";
        } else {
            m_diag.error(e.pos, "NOT needs a BOOL or bit string operand, not " + a.type->name);
            return errorVal();
        }
        return v;
    }
    // NEG
    if (a.literal()) {
        // The literal stays a literal with its sign flipped, so the range test waits for the
        // target type. That is what lets -32768 reach an INT.
        a.litNeg = !a.litNeg;
        a.code = "(-" + a.code + ")";
        return a;
    }
    if (types::isReal(a.type)) {
        v.type = a.type;
        v.code = "((" + a.type->cname + ")(-(" + a.code + ")))";
    } else if ((types::isInt(a.type) && types::isSigned(a.type)) || types::isTime(a.type)) {
        v.type = a.type;
        // Negation is written as 0 - a in unsigned arithmetic, so negating the smallest value does
        // not overflow a signed type.
        v.code = arith("-", a.type, "0", a.code);
    } else {
        m_diag.error(e.pos, "unary minus needs a signed number, not " + a.type->name);
        return errorVal();
    }
    return v;
}

// Generates a binary operation. Mixed time arithmetic, scaling of TIME and powers come first,
// because their operands may differ in type and unify would refuse them. After unify both operands
// share one type.
Val CodeGen::genBinary(const Expr &e, const TypePtr &expected)
{
    const std::string &op = e.name;
    Val a = genExpr(*e.args[0], expected);
    Val b = genExpr(*e.args[1], expected);
    if (a.type->kind == Type::Error || b.type->kind == Type::Error)
        return errorVal();
    Val v;
    auto bad = [&](const std::string &why) {
        m_diag.error(e.pos, "operator " + op + " " + why);
        return errorVal();
    };
    const TypePtr TIME = types::elementary("TIME");
    // time arithmetic with operands of different types
    if (op == "+" || op == "-") {
        auto is = [](const Val &x, const char *n) { return types::isElem(x.type, n); };
        if (op == "+" && (is(a, "TOD") || is(a, "DT")) && (is(b, "TIME") || b.literal())) {
            if (b.literal() && !assignable(b, TIME, e.pos, "operator +", true))
                return errorVal();
            // DT counts seconds and TIME milliseconds, so a duration added to a DT is divided by
            // 1000: T#1500ms moves it by one second.
            v.type = a.type;
            v.code = is(a, "TOD")
                ? "((IEC_TOD)(((int64_t)(" + a.code + ") + (" + b.code + ")) % 86400000 + 86400000) % 86400000)"
                : "((IEC_DT)((int64_t)(" + a.code + ") + (int64_t)(" + b.code + ") / 1000))";
            // A time of day wraps at midnight: 23:00 plus two hours is 90000000 ms and gives
            // 3600000, 01:00. The sum is made in 64 bits, and the second modulus turns a negative
            // remainder positive: 1000 - 2000 becomes 86399000.
            if (is(a, "TOD"))
                v.code
                    = "((IEC_TOD)((((int64_t)(" + a.code + ") + (" + b.code + ")) % 86400000 + 86400000) % 86400000))";
            return v;
        }
        if (op == "-" && (is(a, "TOD") || is(a, "DT")) && (is(b, "TIME"))) {
            v.type = a.type;
            if (is(a, "TOD"))
                v.code
                    = "((IEC_TOD)((((int64_t)(" + a.code + ") - (" + b.code + ")) % 86400000 + 86400000) % 86400000))";
            else
                v.code = "((IEC_DT)((int64_t)(" + a.code + ") - (int64_t)(" + b.code + ") / 1000))";
            return v;
        }
        // The difference of two times or dates is a duration. TOD values are in milliseconds
        // already, the others in seconds and therefore multiplied by 1000: two dates one day apart
        // give 86400000.
        if (op == "-" && types::isDateLike(a.type) && types::same(a.type, b.type)) {
            v.type = TIME;
            if (is(a, "TOD"))
                v.code = "((IEC_TIME)((int64_t)(" + a.code + ") - (int64_t)(" + b.code + ")))";
            else
                v.code = "((IEC_TIME)(((int64_t)(" + a.code + ") - (int64_t)(" + b.code + ")) * 1000))";
            return v;
        }
    }
    if ((op == "*" || op == "/") && types::isTime(a.type) && (types::isNum(b.type))) {
        v.type = a.type;
        // A real factor is applied in double, and the conversion back to TIME is given the limits
        // of a signed 32-bit number.
        if (types::isReal(b.type))
            v.code = "((IEC_TIME)__iec_real_to_int((double)(" + a.code + ") " + op + " (double)(" + b.code
                + "), -2147483648.0, 2147483647.0, 0))";
        else if (op == "*")
            v.code = "((IEC_TIME)((uint64_t)(int64_t)(" + a.code + ") * (uint64_t)(int64_t)(" + b.code + ")))";
        else
            v.code = "((IEC_TIME)__iec_div_LINT((IEC_LINT)(" + a.code + "), (IEC_LINT)(" + b.code + ")))";
        return v;
    }
    // The exponent does not influence the result type: a REAL base gives REAL, and a typed base of
    // another kind gives LREAL.
    if (op == "**") {
        // a literal base takes the type its context needs
        TypePtr rt = types::isElem(a.type, "REAL") || (a.literal() && types::isElem(expected, "REAL"))
            ? types::elementary("REAL")
            : types::elementary("LREAL");
        if (!types::isNum(a.type) || !types::isNum(b.type))
            return bad("needs numbers, not " + a.type->name + " and " + b.type->name);
        v.type = a.literal() && b.literal() ? types::litReal() : rt;
        if (v.type->kind == Type::LitReal) {
            // With two literals the value is worked out as well, so that an enclosing literal
            // expression can be folded. The result is a real literal even for whole numbers: 2 **
            // 3 is 8.0 and does not fit an INT.
            v.lit = std::pow((double)(a.litNeg ? -a.lit : a.lit), (double)(b.litNeg ? -b.lit : b.lit));
            v.litNeg = v.lit < 0;
            if (v.litNeg)
                v.lit = -v.lit;
        }
        v.code = "((" + rt->cname + ")pow((double)(" + a.code + "), (double)(" + b.code + ")))";
        return v;
    }
    TypePtr t = unify(a, b, e.pos, op.c_str());
    if (t->kind == Type::Error)
        return errorVal();
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        std::string cop = op == "=" ? "==" : op == "<>" ? "!=" : op;
        v.type = types::elementary("BOOL");
        // Strings are compared as a three-way result against 0, so one helper serves the six
        // comparison operators.
        if (types::isString(t))
            v.code = "(__iec_strcmp(" + strView(a) + ", " + strView(b) + ") " + cop + " 0)";
        else if (t->kind == Type::Enum && op != "=" && op != "<>")
            return bad("cannot order enumeration values");
        else if (!types::isElementaryLike(t) && !types::isLiteral(t))
            return bad("cannot compare values of type " + t->name);
        else
            v.code = "((" + a.code + ") " + cop + " (" + b.code + "))";
        return v;
    }
    if (op == "AND" || op == "OR" || op == "XOR") {
        if (types::isBool(t)) {
            // For BOOL the C operators && and || are used, so the right operand is not evaluated
            // once the left one settles the result. XOR negates both sides first, which reduces
            // them to 0 or 1 before they are compared.
            v.type = t;
            if (op == "AND")
                v.code = "((" + a.code + ") && (" + b.code + "))";
            else if (op == "OR")
                v.code = "((" + a.code + ") || (" + b.code + "))";
            else
                v.code = "((!(" + a.code + ")) != (!(" + b.code + ")))";
            return v;
        }
        if (types::isBitString(t) || t->kind == Type::LitInt) {
            v.type = t;
            std::string cop = op == "AND" ? "&" : op == "OR" ? "|" : "^";
            v.code = "((" + t->cname + ")((" + a.code + ") " + cop + " (" + b.code + ")))";
            return v;
        }
        return bad("needs BOOL or bit string operands, not " + t->name);
    }
    // + - * / MOD
    bool numeric = types::isNum(t) || (types::isTime(t) && (op == "+" || op == "-"));
    if (!numeric)
        return bad("needs numeric operands, not " + t->name);
    if (op == "MOD" && !types::isInt(t))
        return bad("needs integer operands, not " + t->name);
    v.type = t;
    if (types::isLiteral(t)) {
        // Two literals are folded now, and the result remains a literal that can take the type of
        // its target. Integer division cuts towards zero and MOD keeps the sign of the left
        // operand: -7 / 2 is -3 and -7 MOD 3 is -1.
        long double x = a.litNeg ? -a.lit : a.lit, y = b.litNeg ? -b.lit : b.lit, r = 0;
        if ((op == "/" || op == "MOD") && y == 0)
            return bad("divides by zero");
        if (op == "+")
            r = x + y;
        else if (op == "-")
            r = x - y;
        else if (op == "*")
            r = x * y;
        else if (op == "/")
            r = t->kind == Type::LitInt ? std::trunc(x / y) : x / y;
        else
            r = std::fmod(x, y);
        // The result is split into magnitude and sign again, the form that litCode, assignable and
        // genUnary expect of a literal.
        v.lit = r < 0 ? -r : r;
        v.litNeg = r < 0;
        v.code = t->kind == Type::LitInt ? num(r) : realNum(r);
        return v;
    }
    // Division by zero is undefined for integers in C, so integer division and MOD go through a
    // helper named after the type, while reals use the C operator directly. A type that reaches
    // this point needs its helper in the C runtime.
    if (op == "/") {
        if (types::isReal(t))
            v.code = "((" + t->cname + ")((" + a.code + ") / (" + b.code + ")))";
        else
            v.code = "__iec_div_" + t->name + "(" + a.code + ", " + b.code + ")";
    } else if (op == "MOD") {
        v.code = "__iec_mod_" + t->name + "(" + a.code + ", " + b.code + ")";
    } else {
        v.code = arith(op, t, a.code, b.code);
    }
    return v;
}

} // namespace iec2c
