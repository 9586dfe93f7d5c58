// The dynamic value of the binding: schema records, codec results, element
// objects and the functions stored in records all travel as Value.
//
// Records (TypeInfos, ClassInfos, MemberInfos, attribute maps of extracted
// schema elements) are shared by reference: copying a Value that holds a
// record copies the reference, so in-place rewrites are seen by every holder.
#pragma once

#include "ElementHandle.h"
#include "OrderedMap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace xmlbinding {

class Value;
class Record;
class ElementClass;
class ClassFactory;
struct SchemaNode;
class Element;

// Exact integers; 128 bits hold every bound the schemas use (2^64 and beyond).
using Integer = __int128;

std::string integerToString(Integer v);
// Decimal integer text: blanks around, optional sign, digits with single
// underscores between them. Empty when the text is no integer or overflows.
std::optional<Integer> parseInteger(const std::string &text, int base = 10);
// Float text in the accepted syntax (also inf, infinity, nan in any case).
std::optional<double> parseFloat(const std::string &text);
// The plain forms only ([+-]digits of at most 18; [+-]digits[.digits]), as
// parseInteger and parseFloat read them; false for every other text.
bool readPlainInteger(const char *text, Integer &value);
bool readPlainFloat(const char *text, double &value);
// Shortest text that reads back as the same double ("1000.0", "1e+16", "inf").
std::string floatToString(double v);

// Fixed-offset time zone of parsed dates and date-times.
class XmlTimezone
{
public:
    // "Z", or a sign, hours, ":" and minutes (no range test).
    void SetOffset(const std::string &offset);
    int utcoffset() const { return m_offset; } // minutes
    std::string tzname() const { return m_name; }
    int dst() const { return 0; }
    bool operator==(const XmlTimezone &o) const { return m_offset == o.m_offset && m_name == o.m_name; }

private:
    int m_offset = 0;
    std::string m_name;
};

struct Time
{
    int hour = 0, minute = 0, second = 0, microsecond = 0;
    bool operator==(const Time &o) const
    {
        return hour == o.hour && minute == o.minute && second == o.second && microsecond == o.microsecond;
    }
};

struct Date
{
    int year = 1, month = 1, day = 1;
    std::optional<XmlTimezone> tz;
    bool operator==(const Date &o) const { return year == o.year && month == o.month && day == o.day && tz == o.tz; }
};

struct DateTime
{
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, microsecond = 0;
    std::optional<XmlTimezone> tz;
    bool operator==(const DateTime &o) const
    {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute
            && second == o.second && microsecond == o.microsecond && tz == o.tz;
    }
};

using List = std::vector<Value>;
using ListPtr = std::shared_ptr<List>;
using RecordPtr = std::shared_ptr<Record>;
using ClassPtr = std::shared_ptr<ElementClass>;
using SchemaNodePtr = std::shared_ptr<SchemaNode>;
using Args = std::vector<Value>;
// Every function stored in a record or a members table takes its arguments
// as a list; the typed makers below wrap the usual shapes.
using Function = std::function<Value(const Args &)>;
using FunctionPtr = std::shared_ptr<const Function>;

// Anything else a record may hold (compiled patterns, compiled XPath).
class ValueObject
{
public:
    virtual ~ValueObject() = default;
};
using ObjectPtr = std::shared_ptr<const ValueObject>;

class Value
{
public:
    enum Kind {
        None,
        Bool,
        Int,
        Float,
        Text,
        TimeOfDay,
        DateOnly,
        DateAndTime,
        ListKind,
        RecordKind,
        FunctionKind,
        NodeKind,
        ElementKind,
        ClassKind,
        FactoryKind,
        ObjectKind
    };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool b) : m_v(b) { }
    Value(int i) : m_v(Integer(i)) { }
    Value(long i) : m_v(Integer(i)) { }
    Value(long long i) : m_v(Integer(i)) { }
    Value(unsigned i) : m_v(Integer(i)) { }
    Value(unsigned long i) : m_v(Integer(i)) { }
    Value(unsigned long long i) : m_v(Integer(i)) { }
    Value(Integer i) : m_v(i) { }
    Value(double d) : m_v(d) { }
    Value(const char *s) : m_v(std::in_place_index<Text>, s) { }
    Value(std::string s) : m_v(std::move(s)) { }
    Value(const Time &t) : m_v(t) { }
    Value(const Date &d) : m_v(d) { }
    Value(const DateTime &d) : m_v(d) { }
    Value(ListPtr l) : m_v(std::move(l)) { }
    Value(List l) : m_v(std::make_shared<List>(std::move(l))) { }
    Value(RecordPtr r) : m_v(std::move(r)) { }
    Value(FunctionPtr f) : m_v(std::move(f)) { }
    Value(SchemaNodePtr n) : m_v(std::move(n)) { }
    Value(const Element &e);
    Value(Element &&e);
    Value(ClassPtr c) : m_v(std::move(c)) { }
    Value(ClassFactory *f) : m_v(f) { }
    Value(ObjectPtr o) : m_v(std::move(o)) { }

    Kind kind() const { return Kind(m_v.index()); }
    bool isNone() const { return kind() == None; }
    bool isBool() const { return kind() == Bool; }
    bool isInt() const { return kind() == Int; }
    bool isFloat() const { return kind() == Float; }
    bool isText() const { return kind() == Text; }
    bool isList() const { return kind() == ListKind; }
    bool isRecord() const { return kind() == RecordKind; }
    bool isFunction() const { return kind() == FunctionKind; }
    bool isNode() const { return kind() == NodeKind; }
    bool isElement() const { return kind() == ElementKind; }
    bool isClass() const { return kind() == ClassKind; }
    bool isFactory() const { return kind() == FactoryKind; }
    bool isObject() const { return kind() == ObjectKind; }

    // Accessors throw ValueError on a kind mismatch.
    bool toBool() const;
    Integer toInt() const;
    double toFloat() const; // also from Int
    const std::string &toText() const;
    const Time &toTime() const;
    const Date &toDate() const;
    const DateTime &toDateTime() const;
    const ListPtr &toList() const;
    const RecordPtr &toRecord() const;
    const FunctionPtr &toFunction() const;
    const SchemaNodePtr &toNode() const;
    Element toElement() const;
    const ClassPtr &toClass() const;
    ClassFactory *toFactory() const;
    const ObjectPtr &toObject() const;
    template<typename T> std::shared_ptr<const T> as() const
    {
        return isObject() ? std::dynamic_pointer_cast<const T>(std::get<ObjectKind>(m_v)) : nullptr;
    }

    // Python-like truth: None, false, 0, "", empty list are false.
    bool truthy() const;

    // Calls a function value.
    Value operator()(const Args &args = {}) const;
    Value call(const Args &args = {}) const { return (*this)(args); }

    // Equality by value for numbers, dates and texts; a value equals a text
    // only when it is a text with the same characters; records, classes and
    // functions by identity; elements by node.
    bool operator==(const Value &o) const;
    bool operator!=(const Value &o) const { return !(*this == o); }

    // Short readable form for messages and tests.
    std::string repr() const;

private:
    std::variant<std::monostate, bool, Integer, double, std::string, Time, Date, DateTime, ListPtr, RecordPtr,
        FunctionPtr, SchemaNodePtr, ElementHandle, ClassPtr, ClassFactory *, ObjectPtr>
        m_v;
};

// A record: fields in insertion order. An absent field differs from a field
// present with no value (has() tells them apart).
class Record
{
public:
    Record() = default;
    explicit Record(Value type) { set("type", std::move(type)); }

    bool has(const std::string &field) const { return m_fields.contains(field); }
    bool has(const char *field) const { return m_fields.contains(field); }
    // The field's value; None when absent.
    const Value &get(const std::string &field) const;
    // Inline so that a literal's length is known where it is written.
    const Value &get(const char *field) const { return get(field, std::char_traits<char>::length(field)); }
    const Value &get(const char *field, size_t length) const;
    Value &operator[](const std::string &field) { return m_fields[field]; }
    void set(const std::string &field, Value v) { m_fields.set(field, std::move(v)); }
    void remove(const std::string &field) { m_fields.erase(field); }

    // The `type` field: a kind number, or a text for the reader's own records.
    const Value &type() const { return get("type"); }
    // The kind number, or -1 when `type` is a text or absent.
    int kind() const;
    bool isKind(int k) const { return kind() == k; }
    bool typeIs(const std::string &text) const;

    const OrderedMap<std::string, Value> &fields() const { return m_fields; }
    // Shallow copy: field values are shared.
    RecordPtr copy() const { return std::make_shared<Record>(*this); }

private:
    OrderedMap<std::string, Value> m_fields;
};

// The roles a record plays, by the names the rest of the converter uses.
using TypeInfos = Record;
using ClassInfos = Record;
using MemberInfos = Record;
// A typed value read from or written to a document.
using SimpleValue = Value;
using SchemaValue = Value;
using xml_timezone = XmlTimezone;

inline RecordPtr makeRecord(Value type) { return std::make_shared<Record>(std::move(type)); }
inline RecordPtr makeMap() { return std::make_shared<Record>(); }
inline ListPtr makeList(List items = {}) { return std::make_shared<List>(std::move(items)); }

Value makeFunction(Function f);

// Typed makers and callers for the function-valued record fields.
// extract(attr, extract = true): attr is a schema DOM node (extract true) or
// the text itself (extract false).
using CodecFn = std::function<Value(const Value &attr, bool extract)>;
Value makeCodec(CodecFn f);
// A codec that is one of the plain conversions says so: a read of a text
// in place then converts the common forms itself and leaves every other
// text, and every rejection with its message, to the codec.
struct PlainCodec
{
    enum Kind { Text, Boolean, Number, Real } kind = Text;
    // Number: the bounds the codec tests.
    std::optional<Integer> minInclusive, maxInclusive, minExclusive, maxExclusive;
};
Value makeCodec(CodecFn f, PlainCodec plain);
// The plain conversion of a codec value, or null.
const PlainCodec *plainCodecOf(const Value &fn);
// callExtract(fn, Value(text), false), with `plain` the plainCodecOf(fn).
Value extractText(const Value &fn, const PlainCodec *plain, const char *text);
Value callExtract(const Value &fn, const Value &attr, bool extract = true);

// generate(value, name = None, indent = 0) -> text.
using GenerateFn = std::function<std::string(const Value &value, const Value &name, int indent)>;
Value makeGenerate(GenerateFn f);
std::string callGenerate(const Value &fn, const Value &value, const Value &name = Value(), int indent = 0);

// initial() -> value (a new element for content types).
using InitialFn = std::function<Value()>;
Value makeInitial(InitialFn f);

// check(value) -> bool.
using CheckFn = std::function<bool(const Value &value)>;
Value makeCheck(CheckFn f);
bool callCheck(const Value &fn, const Value &value);

} // namespace xmlbinding
