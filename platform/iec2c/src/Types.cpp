/*
 * Answers questions about IEC types: their class in the generic hierarchy, their width and range,
 * whether two are the same, and how they are spelled. The hierarchy table is the source for the
 * shared elementary types, the list of concrete names and the class test, which climbs from parent
 * to parent. Untyped literals and the error type have kinds of their own, so the tests treat them
 * apart from elementary types. Most predicates accept a null type and answer false.
 */
#include "Types.h"

#include <cstdint>
#include <set>

namespace iec2c {

// Both bounds are inclusive: [1..10, 0..4] gives 10 * 5 = 50. Without dimensions the result is 1.
// Elements that are arrays themselves are not multiplied in.
long long Type::elementCount() const
{
    long long n = 1;
    for (auto &d : dims)
        n *= d.second - d.first + 1;
    return n;
}

// The pointer leads into this type's own field list and is null when no name matches exactly.
const Type::Field *Type::field(const std::string &n) const
{
    for (auto &f : fields)
        if (f.name == n)
            return &f;
    return nullptr;
}

// Gives the position in the list, not the number assigned to the value; enumCode() turns the one
// into the other. An unknown name gives -1.
int Type::enumIndex(const std::string &v) const
{
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == v)
            return int(i);
    return -1;
}

// Uses the assigned number if there is one, else the position: with numbers {10, 20}, index 1
// gives 20, and with none it gives 1. A negative index becomes huge as size_t, misses the list and
// is written as it is.
std::string Type::enumCode(int index) const
{
    const long long n = size_t(index) < numbers.size() ? numbers[size_t(index)] : index;
    // the smallest DINT has no C literal of its own
    const std::string literal = n == INT32_MIN ? "(-2147483647 - 1)" : std::to_string(n);
    return "((" + cname + ")" + literal + ")";
}

namespace types {

namespace {
// One row of the tree; only the root ANY has a null parent. Names starting with "ANY" are generic,
// the rest concrete, and other functions tell them apart by that prefix alone.
struct Hier
{
    const char *name;
    const char *parent;
};
// the generic type hierarchy, in its listing order
const Hier hierarchy[] = {{"ANY", nullptr}, {"ANY_DERIVED", "ANY"}, {"ANY_ELEMENTARY", "ANY"},
    {"ANY_MAGNITUDE", "ANY_ELEMENTARY"}, {"ANY_BIT", "ANY_ELEMENTARY"}, {"ANY_NBIT", "ANY_BIT"},
    {"ANY_STRING", "ANY_ELEMENTARY"}, {"ANY_DATE", "ANY_ELEMENTARY"}, {"ANY_NUM", "ANY_MAGNITUDE"},
    {"ANY_REAL", "ANY_NUM"}, {"ANY_INT", "ANY_NUM"}, {"ANY_SINT", "ANY_INT"}, {"ANY_UINT", "ANY_INT"},
    {"BOOL", "ANY_BIT"}, {"SINT", "ANY_SINT"}, {"INT", "ANY_SINT"}, {"DINT", "ANY_SINT"}, {"LINT", "ANY_SINT"},
    {"USINT", "ANY_UINT"}, {"UINT", "ANY_UINT"}, {"UDINT", "ANY_UINT"}, {"ULINT", "ANY_UINT"}, {"REAL", "ANY_REAL"},
    {"LREAL", "ANY_REAL"}, {"TIME", "ANY_MAGNITUDE"}, {"DATE", "ANY_DATE"}, {"TOD", "ANY_DATE"}, {"DT", "ANY_DATE"},
    {"STRING", "ANY_STRING"}, {"BYTE", "ANY_NBIT"}, {"WORD", "ANY_NBIT"}, {"DWORD", "ANY_NBIT"}, {"LWORD", "ANY_NBIT"}};

// Tells two ends apart: an empty string for the root, null for a name that is not in the table.
const char *parentOf(const std::string &n)
{
    for (auto &h : hierarchy)
        if (n == h.name)
            return h.parent ? h.parent : "";
    return nullptr;
}

// Holds one shared object per concrete name, so equal elementary types are usually the same
// pointer. INT gets the C name IEC_INT.
std::map<std::string, TypePtr> &elemTable()
{
    static std::map<std::string, TypePtr> table = [] {
        std::map<std::string, TypePtr> m;
        for (auto &h : hierarchy) {
            std::string n = h.name;
            if (n.rfind("ANY", 0) == 0)
                continue;
            auto t = std::make_shared<Type>();
            t->kind = Type::Elem;
            t->name = n;
            t->cname = "IEC_" + n;
            m[n] = t;
        }
        return m;
    }();
    return table;
}

TypePtr makeSpecial(Type::Kind k, const char *name, const char *cname)
{
    auto t = std::make_shared<Type>();
    t->kind = k;
    t->name = name;
    t->cname = cname;
    return t;
}
} // namespace

// Accepts the long spellings TIME_OF_DAY and DATE_AND_TIME, which share the objects of TOD and DT.
// Generic and unknown names give null, and callers use that to tell a concrete name from others.
TypePtr elementary(const std::string &name)
{
    std::string n = name;
    if (n == "TIME_OF_DAY")
        n = "TOD";
    else if (n == "DATE_AND_TIME")
        n = "DT";
    auto &m = elemTable();
    auto it = m.find(n);
    return it == m.end() ? nullptr : it->second;
}

// An integer literal without a type of its own: named as a class, but carried in C as the widest
// signed integer.
TypePtr litInt()
{
    static TypePtr t = makeSpecial(Type::LitInt, "ANY_INT", "IEC_LINT");
    return t;
}
TypePtr litReal()
{
    static TypePtr t = makeSpecial(Type::LitReal, "ANY_REAL", "IEC_LREAL");
    return t;
}
TypePtr error()
{
    static TypePtr t = makeSpecial(Type::Error, "<error>", "int");
    return t;
}

// Compares the name and not the pointer, so a STRING with its own length still counts as STRING.
bool isElem(const TypePtr &t, const char *name) { return t && t->kind == Type::Elem && t->name == name; }

bool isInt(const TypePtr &t)
{
    if (!t)
        return false;
    if (t->kind == Type::LitInt)
        return true;
    if (t->kind != Type::Elem)
        return false;
    static const std::set<std::string> s = {"SINT", "INT", "DINT", "LINT", "USINT", "UINT", "UDINT", "ULINT"};
    return s.count(t->name) > 0;
}

// TIME counts as signed although isInt() refuses it.
bool isSigned(const TypePtr &t)
{
    if (!t)
        return false;
    if (t->kind == Type::LitInt)
        return true;
    return t->kind == Type::Elem
        && (t->name == "SINT" || t->name == "INT" || t->name == "DINT" || t->name == "LINT" || t->name == "TIME");
}

bool isReal(const TypePtr &t) { return t && (t->kind == Type::LitReal || isElem(t, "REAL") || isElem(t, "LREAL")); }

bool isNum(const TypePtr &t) { return isInt(t) || isReal(t); }

bool isBitString(const TypePtr &t)
{
    return isElem(t, "BYTE") || isElem(t, "WORD") || isElem(t, "DWORD") || isElem(t, "LWORD");
}
bool isBool(const TypePtr &t) { return isElem(t, "BOOL"); }
bool isBit(const TypePtr &t) { return isBool(t) || isBitString(t); }
bool isString(const TypePtr &t) { return isElem(t, "STRING"); }
// A string without a declared length holds 126 characters. Other types and null give 126 too,
// which lets same() compare the elements of any two arrays with it.
int stringMax(const TypePtr &t) { return isString(t) && t->strMax > 0 ? t->strMax : 126; }

std::string spelled(const TypePtr &t)
{
    if (!t)
        return {};
    if (isString(t) && t->strMax > 0)
        return "STRING[" + std::to_string(t->strMax) + "]";
    // An array's name ends in its element's name, which is cut off and replaced by the full
    // spelling. "ARRAY [1..3] OF STRING" with a STRING[5] element becomes "ARRAY [1..3] OF
    // STRING[5]". The size check keeps the subtraction from wrapping below zero.
    if (t->kind == Type::Array && t->elem && t->name.size() > t->elem->name.size())
        return t->name.substr(0, t->name.size() - t->elem->name.size()) + spelled(t->elem);
    return t->name;
}
bool isTime(const TypePtr &t) { return isElem(t, "TIME"); }
bool isDateLike(const TypePtr &t) { return isElem(t, "DATE") || isElem(t, "TOD") || isElem(t, "DT"); }
bool isLiteral(const TypePtr &t) { return t && (t->kind == Type::LitInt || t->kind == Type::LitReal); }
bool isElementaryLike(const TypePtr &t) { return t && (t->kind == Type::Elem || t->kind == Type::Enum); }

// BOOL takes a whole byte. Names not listed, such as DINT, REAL and TIME, fall through to 32.
int bits(const TypePtr &t)
{
    if (!t || t->kind == Type::LitInt)
        return 64;
    if (t->kind == Type::Enum)
        return 32;
    const std::string &n = t->name;
    if (n == "BOOL" || n == "SINT" || n == "USINT" || n == "BYTE")
        return 8;
    if (n == "INT" || n == "UINT" || n == "WORD")
        return 16;
    if (n == "LINT" || n == "ULINT" || n == "LWORD" || n == "LREAL")
        return 64;
    return 32;
}

// Types narrower than 32 bits also get uint32_t, so an INT is handled in 32 bits.
std::string unsignedC(const TypePtr &t) { return bits(t) == 64 ? "uint64_t" : "uint32_t"; }

// Covers bit strings and BOOL besides the integers. For other names it returns false and leaves lo
// and hi untouched. The ULINT limit is exact only where long double has a mantissa of at least 64
// bits.
bool intRange(const std::string &name, long double &lo, long double &hi)
{
    static const std::map<std::string, std::pair<long double, long double>> r
        = {{"SINT", {-128.0L, 127.0L}}, {"INT", {-32768.0L, 32767.0L}}, {"DINT", {-2147483648.0L, 2147483647.0L}},
            {"LINT", {-9223372036854775808.0L, 9223372036854775807.0L}}, {"USINT", {0, 255.0L}},
            {"UINT", {0, 65535.0L}}, {"UDINT", {0, 4294967295.0L}}, {"ULINT", {0, 18446744073709551615.0L}},
            {"BYTE", {0, 255.0L}}, {"WORD", {0, 65535.0L}}, {"DWORD", {0, 4294967295.0L}},
            {"LWORD", {0, 18446744073709551615.0L}}, {"BOOL", {0, 1}}};
    auto it = r.find(name);
    if (it == r.end())
        return false;
    lo = it->second.first;
    hi = it->second.second;
    return true;
}

static bool nameIsOf(const std::string &type, const std::string &cls)
{
    std::string cur = type;
    // The longest climb, from INT through ANY_SINT, ANY_INT, ANY_NUM, ANY_MAGNITUDE and
    // ANY_ELEMENTARY to ANY, visits seven names. A deeper hierarchy has to stay within these ten.
    for (int guard = 0; guard < 10; ++guard) {
        if (cur == cls)
            return true;
        const char *p = parentOf(cur);
        if (!p || !*p)
            return false;
        cur = p;
    }
    return false;
}

// ANY is settled first, since it also takes arrays, structures and literals, which the climb by
// name does not cover.
bool isOfClass(const TypePtr &t, const std::string &cls)
{
    if (!t)
        return false;
    if (cls == "ANY")
        return t->kind != Type::Void && t->kind != Type::FunctionBlock;
    // For a concrete class a literal is judged by what it may become: an integer literal fits
    // REAL, BYTE or BOOL but not TIME, a real literal only REAL and LREAL.
    if (TypePtr c = elementary(cls)) {
        if (t->kind == Type::LitInt)
            return isNum(c) || isBit(c);
        if (t->kind == Type::LitReal)
            return isReal(c);
    }
    // For a generic class an integer literal belongs if one of these sample types does. ANY_UINT
    // is met through ULINT and ANY_NBIT through BYTE, while ANY_DATE and ANY_STRING are met by
    // none.
    if (t->kind == Type::LitInt)
        return nameIsOf("LINT", cls) || nameIsOf("ULINT", cls) || nameIsOf("REAL", cls) || nameIsOf("BYTE", cls)
            || nameIsOf("LWORD", cls) || nameIsOf("BOOL", cls);
    if (t->kind == Type::LitReal)
        return nameIsOf("REAL", cls);
    if (t->kind == Type::Elem)
        return nameIsOf(t->name, cls);
    if (cls == "ANY_DERIVED")
        return t->kind == Type::Array || t->kind == Type::Struct || t->kind == Type::Enum;
    return t->name == cls;
}

// Null is not the same as anything, not even another null. Outside arrays the string length plays
// no part, so STRING[5] and STRING are the same here.
bool same(const TypePtr &a, const TypePtr &b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    if (a->kind != b->kind)
        return false;
    if (a->kind == Type::Array) {
        // ARRAY OF STRING[5] and ARRAY OF STRING store differently
        return a->dims == b->dims && stringMax(a->elem) == stringMax(b->elem) && same(a->elem, b->elem);
    }
    return a->name == b->name && a->cname == b->cname;
}

// Looks through arrays of any depth, but not into the fields of a structure.
bool holdsFunctionBlock(const TypePtr &t)
{
    TypePtr at = t;
    while (at && at->kind == Type::Array)
        at = at->elem;
    return at && at->kind == Type::FunctionBlock;
}

// Keeps the order of the hierarchy table, which the expansion of the standard functions follows;
// moving rows there reorders its entries.
const std::vector<std::string> &concreteNames()
{
    static std::vector<std::string> v = [] {
        std::vector<std::string> r;
        for (auto &h : hierarchy)
            if (std::string(h.name).rfind("ANY", 0) != 0)
                r.push_back(h.name);
        return r;
    }();
    return v;
}

bool isGenericName(const std::string &name) { return name.rfind("ANY", 0) == 0; }

} // namespace types
} // namespace iec2c
