// The types a compiled program knows: elementary, derived (arrays, structures,
// enumerations) and function blocks.
#pragma once

#include "Ast.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace iec2c {

struct Type;
using TypePtr = std::shared_ptr<Type>;

struct Type
{
    enum Kind { Elem, Array, Struct, Enum, FunctionBlock, LitInt, LitReal, Void, Error } kind = Error;
    std::string name; // IEC name: INT, MYSTRUCT, TON, ARRAY[..] OF ..
    std::string cname; // C type of a value: IEC_INT, MYSTRUCT, TON, ARRAY__3
    // arrays
    std::vector<std::pair<long long, long long>> dims;
    TypePtr elem;
    // structures
    struct Field
    {
        std::string name;
        TypePtr type;
        InitPtr init;
    };
    std::vector<Field> fields;
    // enumerations: the values and their numbers (position unless the type gives them)
    std::vector<std::string> values;
    std::vector<long long> numbers;
    // function blocks
    const Pou *pou = nullptr;
    InitPtr init; // initial value given with a derived type
    TypePtr aliasOf; // a named copy that only adds an initial value or a range: C uses the original
    bool ranged = false; // subrange: literals must lie in [lo, hi]
    long long lo = 0, hi = 0;
    int strMax = 0; // STRING[n] with n below the 126 characters the stored form holds: n
    bool named = false; // declared in TYPE (or a POU)
    bool emitted = false;

    long long elementCount() const;
    const Field *field(const std::string &n) const;
    int enumIndex(const std::string &v) const;
    // C text of the value at that position
    std::string enumCode(int index) const;
};

namespace types {
TypePtr elementary(const std::string &name); // null when not elementary
TypePtr litInt();
TypePtr litReal();
TypePtr error();

bool isElem(const TypePtr &t, const char *name);
bool isInt(const TypePtr &t); // the eight integers (and integer literals)
bool isSigned(const TypePtr &t);
bool isReal(const TypePtr &t); // REAL, LREAL, real literals
bool isNum(const TypePtr &t);
bool isBitString(const TypePtr &t); // BYTE..LWORD
bool isBool(const TypePtr &t);
bool isBit(const TypePtr &t); // BOOL and bit strings
bool isString(const TypePtr &t);
int stringMax(const TypePtr &t); // the characters a STRING type keeps (126 unless it declares fewer)
// the name with the declared lengths of strings, for messages: ARRAY[1..2] OF STRING[3]
std::string spelled(const TypePtr &t);
bool isTime(const TypePtr &t);
bool isDateLike(const TypePtr &t); // DATE, TOD, DT
bool isLiteral(const TypePtr &t);
bool isElementaryLike(const TypePtr &t); // elementary or enumeration
int bits(const TypePtr &t);
std::string unsignedC(const TypePtr &t); // uint32_t or uint64_t: the arithmetic type for wrap-around
bool intRange(const std::string &name, long double &lo, long double &hi);

// does the concrete type t belong to the (possibly generic) class?
bool isOfClass(const TypePtr &t, const std::string &cls);
bool same(const TypePtr &a, const TypePtr &b);
// a function block instance, or an array of them at any depth
bool holdsFunctionBlock(const TypePtr &t);
const std::vector<std::string> &concreteNames(); // in the order of the generic type hierarchy
bool isGenericName(const std::string &name);
} // namespace types

} // namespace iec2c
